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

const char* const kFragmentSource = R"(#version 110
uniform sampler2D image;
uniform float side;
uniform float modulate;
varying vec2 offset;
void main()
{
    vec2 at = vec2(gl_FragCoord.x, -gl_FragCoord.y) * (1.0 / side) + offset;
    gl_FragColor = texture2D(image, at) * mix(vec4(1.0), gl_Color, modulate);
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

std::unique_ptr<GlPointProgram> GlPointProgram::Create(const Calls& calls)
{
    const GLuint vertex = Compile(calls, GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = vertex ? Compile(calls, GL_FRAGMENT_SHADER, kFragmentSource) : 0;
    const GLuint program = fragment ? calls.createProgram() : 0;
    GLint linked = GL_FALSE;
    if (program) {
        calls.attachShader(program, vertex);
        calls.attachShader(program, fragment);
        calls.linkProgram(program);
        calls.getProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // The program keeps what it was linked from.
    if (vertex)
        calls.deleteShader(vertex);
    if (fragment)
        calls.deleteShader(fragment);
    if (linked != GL_TRUE) {
        if (program)
            calls.deleteProgram(program);
        LOG_INFO("OpenGL: no point program; point sprites stay on the fixed-function pipeline");
        return nullptr;
    }
    return std::unique_ptr<GlPointProgram>(new GlPointProgram(calls, program));
}

GlPointProgram::GlPointProgram(const Calls& calls, GLuint program) : mCalls(calls), mProgram(program)
{
    mSideAt = mCalls.getUniformLocation(mProgram, "side");
    mModulateAt = mCalls.getUniformLocation(mProgram, "modulate");
    mViewportAt = mCalls.getUniformLocation(mProgram, "viewport");
    mCalls.useProgram(mProgram);
    // Texture unit 0, the unit the queued runs draw from.
    mCalls.uniform1i(mCalls.getUniformLocation(mProgram, "image"), 0);
    mCalls.useProgram(0);
}

GlPointProgram::~GlPointProgram() { mCalls.deleteProgram(mProgram); }

void GlPointProgram::Use(float side, bool modulate)
{
    mCalls.useProgram(mProgram);
    if (side != mSide) {
        mSide = side;
        mCalls.uniform1f(mSideAt, side);
    }
    const float weight = modulate ? 1.0f : 0.0f;
    if (weight != mModulate) {
        mModulate = weight;
        mCalls.uniform1f(mModulateAt, weight);
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (std::memcmp(viewport, mViewport, sizeof viewport) != 0) {
        std::memcpy(mViewport, viewport, sizeof viewport);
        mCalls.uniform4f(mViewportAt, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                         static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    }
}

void GlPointProgram::Stop() { mCalls.useProgram(0); }

} // namespace Vela
