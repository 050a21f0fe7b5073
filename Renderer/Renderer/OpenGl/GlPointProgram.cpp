#include "Renderer/Renderer/OpenGl/GlPointProgram.h"

#include "Framework/Log.h"

#include <cstring>
#include <type_traits>

namespace Vela {

namespace {

// From the position the fixed-function transform gives the point's centre
// under the viewport in force, in window pixels: what a fragment's window
// position is multiplied by and added to for its texture coordinate, one
// multiply-add per fragment. Window rows run upwards and texture rows
// downwards: the top of the point is the texture's first row, as with point
// sprites.
const char* const kVertexSource = R"(#version 110
uniform vec4 viewport;
uniform float side;
varying vec2 offset;
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    vec2 centre = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * viewport.zw + viewport.xy;
    vec2 corner = centre - vec2(side * 0.5);
    offset = vec2(-corner.x, side + corner.y) / side;
}
)";

// The texture alone (white points), or modulated by the vertex colour: the
// colour costs the rasteriser a varying of its own, so white points go without.
const char* const kTextureAloneSource = R"(#version 110
uniform sampler2D image;
uniform float side;
varying vec2 offset;
void main()
{
    gl_FragColor = texture2D(image, vec2(gl_FragCoord.x, -gl_FragCoord.y) * (1.0 / side) + offset);
}
)";

const char* const kModulatedSource = R"(#version 110
uniform sampler2D image;
uniform float side;
varying vec2 offset;
void main()
{
    gl_FragColor = texture2D(image, vec2(gl_FragCoord.x, -gl_FragCoord.y) * (1.0 / side) + offset) * gl_Color;
}
)";

GLuint Compile(const GlPointProgram::Calls& calls, GLenum kind, const char* source)
{
    const GLuint shader = calls.createShader(kind);
    if (shader == 0)
        return 0;
    calls.shaderSource(shader, 1, &source, nullptr);
    calls.compileShader(shader);
    GLint compiled = GL_FALSE;
    calls.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    calls.deleteShader(shader);
    return 0;
}

} // namespace

bool GlPointProgram::LookUp(const std::function<void*(const char*)>& lookup, Calls& calls)
{
    const auto take = [&lookup](const char* name, auto& slot) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(lookup(name));
        return slot != nullptr;
    };
    return take("glCreateShader", calls.createShader) && take("glShaderSource", calls.shaderSource) &&
           take("glCompileShader", calls.compileShader) && take("glGetShaderiv", calls.getShaderiv) &&
           take("glDeleteShader", calls.deleteShader) && take("glCreateProgram", calls.createProgram) &&
           take("glAttachShader", calls.attachShader) && take("glLinkProgram", calls.linkProgram) &&
           take("glGetProgramiv", calls.getProgramiv) && take("glDeleteProgram", calls.deleteProgram) &&
           take("glUseProgram", calls.useProgram) && take("glGetUniformLocation", calls.getUniformLocation) &&
           take("glUniform1f", calls.uniform1f) && take("glUniform1i", calls.uniform1i) &&
           take("glUniform4f", calls.uniform4f);
}

GLuint GlPointProgram::Link(const Calls& calls, GLuint vertex, const char* fragmentSource)
{
    const GLuint fragment = Compile(calls, GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = fragment ? calls.createProgram() : 0;
    GLint linked = GL_FALSE;
    if (program) {
        calls.attachShader(program, vertex);
        calls.attachShader(program, fragment);
        calls.linkProgram(program);
        calls.getProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // The program keeps what it was linked from.
    if (fragment)
        calls.deleteShader(fragment);
    if (linked == GL_TRUE)
        return program;
    if (program)
        calls.deleteProgram(program);
    return 0;
}

std::unique_ptr<GlPointProgram> GlPointProgram::Create(const Calls& calls)
{
    const GLuint vertex = Compile(calls, GL_VERTEX_SHADER, kVertexSource);
    const GLuint alone = vertex ? Link(calls, vertex, kTextureAloneSource) : 0;
    const GLuint modulated = alone ? Link(calls, vertex, kModulatedSource) : 0;
    if (vertex)
        calls.deleteShader(vertex);
    if (!modulated) {
        if (alone)
            calls.deleteProgram(alone);
        LOG_INFO("OpenGL: no point program; point sprites stay on the fixed-function pipeline");
        return nullptr;
    }
    return std::unique_ptr<GlPointProgram>(new GlPointProgram(calls, alone, modulated));
}

GlPointProgram::GlPointProgram(const Calls& calls, GLuint alone, GLuint modulated) : mCalls(calls)
{
    mVariants[0].program = alone;
    mVariants[1].program = modulated;
    for (Variant& variant : mVariants) {
        variant.sideAt = mCalls.getUniformLocation(variant.program, "side");
        variant.viewportAt = mCalls.getUniformLocation(variant.program, "viewport");
        mCalls.useProgram(variant.program);
        // Texture unit 0, the unit the queued runs draw from.
        mCalls.uniform1i(mCalls.getUniformLocation(variant.program, "image"), 0);
    }
    mCalls.useProgram(0);
}

GlPointProgram::~GlPointProgram()
{
    for (const Variant& variant : mVariants)
        mCalls.deleteProgram(variant.program);
}

void GlPointProgram::Use(float side, bool modulate)
{
    Variant& variant = mVariants[modulate ? 1 : 0];
    mCalls.useProgram(variant.program);
    if (side != variant.side) {
        variant.side = side;
        mCalls.uniform1f(variant.sideAt, side);
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (std::memcmp(viewport, variant.viewport, sizeof viewport) != 0) {
        std::memcpy(variant.viewport, viewport, sizeof viewport);
        mCalls.uniform4f(variant.viewportAt, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                         static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    }
}

void GlPointProgram::Stop() { mCalls.useProgram(0); }

} // namespace Vela
