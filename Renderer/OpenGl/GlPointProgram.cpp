/*
 * Builds and runs ARB vertex and fragment programs that draw each point as a textured square, as
 * point sprites do. Create makes three program names and loads one vertex program and two fragment
 * programs: one returns the texel alone, the other multiplies it by the vertex colour. If any
 * program is refused, all three names are deleted and the result is null. Use binds the vertex
 * program with the chosen fragment program and uploads the viewport and the side only when they
 * have changed. Stop switches both program targets off.
 */
#include "Renderer/OpenGl/GlPointProgram.h"

#include "Base/Log.h"

#include <cstring>
#include <type_traits>

namespace Vela {

namespace {

// The point's centre in window pixels, from the position the fixed-function
// transform gives it (which the program keeps) under the viewport in force
// (local 0: x, y, width, height; local 1: side, 1 / side). A fragment's
// texture coordinate is its window position times (1 / side, -1 / side) plus
// 0.5 + (-centre x, centre y) / side, one multiply-add per fragment: 0 to 1
// across the point, the top of the point the texture's first row (window
// rows run upwards, texture rows downwards), as with point sprites.
const char* const kVertexProgram = R"(!!ARBvp1.0
OPTION ARB_position_invariant;
PARAM mvp[4] = { state.matrix.mvp };
PARAM viewport = program.local[0];
PARAM side = program.local[1];
TEMP clip, window;
DP4 clip.x, mvp[0], vertex.position;
DP4 clip.y, mvp[1], vertex.position;
DP4 clip.w, mvp[3], vertex.position;
RCP clip.w, clip.w;
MUL clip.xy, clip, clip.w;
MAD window.xy, clip, 0.5, 0.5;
MAD window.xy, window, viewport.zwzw, viewport.xyxy;
MAD result.texcoord[0].x, -window.x, side.y, 0.5;
MAD result.texcoord[0].y, window.y, side.y, 0.5;
MOV result.texcoord[0].zw, 0;
MOV result.color, vertex.color;
END
)";

// Local 0: (1 / side, -1 / side, 0, 0).
const char* const kTextureAloneProgram = R"(!!ARBfp1.0
PARAM scale = program.local[0];
TEMP at;
MAD at, fragment.position, scale, fragment.texcoord[0];
TEX result.color, at, texture[0], 2D;
END
)";

// The same lookup as the texture-alone program, with the texel multiplied by the interpolated
// vertex colour.
const char* const kModulatedProgram = R"(!!ARBfp1.0
PARAM scale = program.local[0];
TEMP at, texel;
MAD at, fragment.position, scale, fragment.texcoord[0];
TEX texel, at, texture[0], 2D;
MUL result.color, texel, fragment.color;
END
)";

// Binds, loads and unbinds one program. OpenGL reports an error position of -1 for accepted
// source; any other position is logged with the error string.
bool Load(const GlPointProgram::Calls& calls, GLenum target, GLuint name, const char* source)
{
    calls.bindProgram(target, name);
    calls.programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(source)), source);
    GLint errorAt = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
    calls.bindProgram(target, 0);
    if (errorAt == -1)
        return true;
    const auto* error = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    LOG_INFO("OpenGL: point program refused at %d: %s", errorAt, error ? error : "");
    return false;
}

} // namespace

bool GlPointProgram::LookUp(const std::function<void*(const char*)>& lookup, Calls& calls)
{
    // Each entry point is cast to the type of its slot in Calls, and a null result fails the
    // lookup.
    const auto take = [&lookup](const char* name, auto& slot) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(lookup(name));
        return slot != nullptr;
    };
    // The chain stops at the first name not found, so the later slots keep their previous values.
    return take("glGenProgramsARB", calls.genPrograms) && take("glBindProgramARB", calls.bindProgram) &&
           take("glProgramStringARB", calls.programString) &&
           take("glProgramLocalParameter4fARB", calls.programLocalParameter4f) &&
           take("glDeleteProgramsARB", calls.deletePrograms);
}

std::unique_ptr<GlPointProgram> GlPointProgram::Create(const Calls& calls)
{
    GLuint names[3] = {0, 0, 0};
    calls.genPrograms(3, names);
    // Loading stops at the first program refused, and then every name is deleted, including those
    // already loaded.
    const bool loaded = Load(calls, GL_VERTEX_PROGRAM_ARB, names[0], kVertexProgram) &&
                        Load(calls, GL_FRAGMENT_PROGRAM_ARB, names[1], kTextureAloneProgram) &&
                        Load(calls, GL_FRAGMENT_PROGRAM_ARB, names[2], kModulatedProgram);
    if (!loaded) {
        calls.deletePrograms(3, names);
        LOG_INFO("OpenGL: point sprites stay on the fixed-function pipeline");
        return nullptr;
    }
    return std::unique_ptr<GlPointProgram>(new GlPointProgram(calls, names));
}

GlPointProgram::GlPointProgram(const Calls& calls, const GLuint names[3]) : mCalls(calls)
{
    std::memcpy(mNames, names, sizeof mNames);
}

GlPointProgram::~GlPointProgram() { mCalls.deletePrograms(3, mNames); }

void GlPointProgram::Use(float side, bool modulate)
{
    // Indices 1 and 2 of mNames and mSide belong to the fragment programs; index 0 belongs to the
    // vertex program.
    const int fragment = modulate ? 2 : 1;
    mCalls.bindProgram(GL_VERTEX_PROGRAM_ARB, mNames[0]);
    mCalls.bindProgram(GL_FRAGMENT_PROGRAM_ARB, mNames[fragment]);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    GLint viewport[4] = {0, 0, 0, 0};
    // The viewport is read back on every call but uploaded only when it differs from the last one
    // uploaded.
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (std::memcmp(viewport, mViewport, sizeof viewport) != 0) {
        std::memcpy(mViewport, viewport, sizeof viewport);
        mCalls.programLocalParameter4f(GL_VERTEX_PROGRAM_ARB, 0, static_cast<float>(viewport[0]),
                                       static_cast<float>(viewport[1]), static_cast<float>(viewport[2]),
                                       static_cast<float>(viewport[3]));
    }
    // Each program caches its own side, because local parameters belong to the bound program. Side
    // must be nonzero, since its reciprocal is uploaded.
    if (side != mSide[0]) {
        mSide[0] = side;
        mCalls.programLocalParameter4f(GL_VERTEX_PROGRAM_ARB, 1, side, 1.0f / side, 0.0f, 0.0f);
    }
    if (side != mSide[fragment]) {
        mSide[fragment] = side;
        // For side 16 in an 800 x 600 viewport, a point at the centre gets texcoord (-24.5,
        // 19.25). The upload (0.0625, -0.0625) then maps the fragment at window (400, 300) to 400
        // * 0.0625 - 24.5 = 0.5 and 300 * -0.0625 + 19.25 = 0.5, the middle of the texture.
        mCalls.programLocalParameter4f(GL_FRAGMENT_PROGRAM_ARB, 0, 1.0f / side, -1.0f / side, 0.0f, 0.0f);
    }
}

void GlPointProgram::Stop()
{
    // The programs stay bound and only the targets are disabled; the next Use binds them again
    // anyway.
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

} // namespace Vela
