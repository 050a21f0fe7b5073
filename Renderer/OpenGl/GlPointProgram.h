// A small pair of programs (the ARB vertex and fragment program extensions,
// of the OpenGL 1.x era the renderer is written for) that draws the
// renderer's point sprites as plain points: each fragment finds its texture
// coordinate from its window position and the point's centre, instead of the
// driver setting coordinates up across every point. On a software rasteriser
// that setup is a good part of a sprite's cost on the drawing thread. The
// picture is the point sprite's: texel centres at pixel centres, the texture
// modulated by the vertex colour or taken alone, and the fixed-function alpha
// test and blending after it. Assembly programs build in a few milliseconds
// where a first shader in the driver's high-level language takes tens, which
// start-up would pay.
//
// Optional: a driver without the extensions, or one that refuses a program,
// keeps the fixed-function point sprites.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <memory>

namespace Vela {

class GlPointProgram {
public:
    // The program entry points; every one must be there.
    struct Calls {
        PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
        PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
        PFNGLPROGRAMSTRINGARBPROC programString = nullptr;
        PFNGLPROGRAMLOCALPARAMETER4FARBPROC programLocalParameter4f = nullptr;
        PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
    };
    // Looks every entry point up by name; false when one is missing.
    static bool LookUp(const std::function<void*(const char*)>& lookup, Calls& calls);

    // Builds the programs with a current context; null (logged) when the driver refuses one.
    static std::unique_ptr<GlPointProgram> Create(const Calls& calls);
    ~GlPointProgram();
    GlPointProgram(const GlPointProgram&) = delete;
    GlPointProgram& operator=(const GlPointProgram&) = delete;

    // Installs the programs for points of this side, under the viewport in
    // force, the texture modulated by the vertex colour or taken alone (two
    // fragment programs: the colour costs the rasteriser an input of its own).
    void Use(float side, bool modulate);
    // Back to the fixed-function pipeline.
    void Stop();

private:
    GlPointProgram(const Calls& calls, const GLuint names[3]);

    Calls mCalls;
    // The vertex program, then the fragment programs: the texture alone, and modulated.
    GLuint mNames[3] = {0, 0, 0};
    // What the programs were given last.
    float mSide[3] = {-1.0f, -1.0f, -1.0f};
    GLint mViewport[4] = {-1, -1, -1, -1};
};

} // namespace Vela
