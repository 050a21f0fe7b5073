// A small shader program that draws the renderer's point sprites as plain
// points: each fragment finds its texture coordinate from its window position
// and the point's corner, instead of the driver setting coordinates up across
// every point. On a software rasteriser that setup is a good part of a
// sprite's cost on the drawing thread. The picture is the point sprite's:
// texel centres at pixel centres, the texture modulated by the vertex colour
// or taken alone, and the fixed-function alpha test and blending after it.
//
// Optional: a driver without shader entry points, or one that does not
// compile the program, keeps the fixed-function point sprites.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <memory>

namespace Vela {

class GlPointProgram {
public:
    // The shader entry points; every one must be there.
    struct Calls {
        PFNGLCREATESHADERPROC createShader = nullptr;
        PFNGLSHADERSOURCEPROC shaderSource = nullptr;
        PFNGLCOMPILESHADERPROC compileShader = nullptr;
        PFNGLGETSHADERIVPROC getShaderiv = nullptr;
        PFNGLDELETESHADERPROC deleteShader = nullptr;
        PFNGLCREATEPROGRAMPROC createProgram = nullptr;
        PFNGLATTACHSHADERPROC attachShader = nullptr;
        PFNGLLINKPROGRAMPROC linkProgram = nullptr;
        PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
        PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
        PFNGLUSEPROGRAMPROC useProgram = nullptr;
        PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
        PFNGLUNIFORM1FPROC uniform1f = nullptr;
        PFNGLUNIFORM1IPROC uniform1i = nullptr;
        PFNGLUNIFORM4FPROC uniform4f = nullptr;
    };
    // Looks every entry point up by name; null when one is missing.
    static bool LookUp(const std::function<void*(const char*)>& lookup, Calls& calls);

    // Compiles and links the program with a current context; null (logged) on failure.
    static std::unique_ptr<GlPointProgram> Create(const Calls& calls);
    ~GlPointProgram();
    GlPointProgram(const GlPointProgram&) = delete;
    GlPointProgram& operator=(const GlPointProgram&) = delete;

    // Installs the program for points of this side, under the viewport in
    // force, the texture modulated by the vertex colour or taken alone (two
    // programs: the colour costs the rasteriser an input of its own).
    void Use(float side, bool modulate);
    // Back to the fixed-function pipeline.
    void Stop();

private:
    // One linked program and what it was given last.
    struct Variant {
        GLuint program = 0;
        GLint sideAt = -1;
        GLint viewportAt = -1;
        float side = -1.0f;
        GLint viewport[4] = {-1, -1, -1, -1};
    };

    GlPointProgram(const Calls& calls, GLuint alone, GLuint modulated);
    // A program of the shared vertex shader and this fragment shader; 0 on failure.
    static GLuint Link(const Calls& calls, GLuint vertex, const char* fragmentSource);

    Calls mCalls;
    // The texture alone, and the texture modulated by the vertex colour.
    Variant mVariants[2];
};

} // namespace Vela
