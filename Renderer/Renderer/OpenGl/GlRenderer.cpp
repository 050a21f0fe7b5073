/*
 * Draws the renderer's images, rectangles and lines through the OpenGL fixed-function pipeline,
 * keeping a copy of GL state so that unchanged settings cost no GL call. Each setter that changes
 * GL state first calls FlushBatch, which draws whatever is queued under the old state. Textured
 * quads on stage 0 go through DrawTriangles into runs grouped by texture, sampler and point size;
 * FlushBatch merges those runs, then draws them as indexed triangles, point sprites or points for
 * GlPointProgram. A frame is TryBeginFrame (takes the lock), StartFrame, the draws, then
 * FinishFrame, which drains the queue, realizes registered textures, deletes deferred texture
 * names and unlocks.
 */
#include "Renderer/Renderer/OpenGl/GlRenderer.h"

#include "Framework/Log.h"
#include "Renderer/Renderer/ImageDisplayInfo.h"
#include "Renderer/Renderer/OpenGl/GlCombiner.h"
#include "Renderer/Renderer/OpenGl/GlFramebuffer.h"
#include "Renderer/Renderer/OpenGl/GlImage.h"
#include "Renderer/Renderer/OpenGl/GlPointProgram.h"
#include "Renderer/Renderer/OpenGl/GlTexture.h"
#include "Renderer/Renderer/RendererAccess.h"
#include "Renderer/Renderer/RendererLock.h"

#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace Vela {

namespace {

// Indexed by the renderer's compare value, which SetAlphaFunc keeps between kCompareNever and
// kCompareAlways before it indexes the table.
const GLenum kAlphaCompareTable[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                      GL_ALWAYS};
// Three filter values map to GL filters; the first two both sample the nearest texel.
const GLint kFilterTable[3] = {GL_NEAREST, GL_NEAREST, GL_LINEAR};
// Both of the last two are GL_REPLACE: ApplyStageOp picks the input they keep by which source it
// puts first.
const GLint kStageOpTable[5] = {GL_MODULATE, GL_ADD, GL_SUBTRACT, GL_REPLACE, GL_REPLACE};
// A quarter turn in radians, π/2 rounded to float, for the orientation matrices.
constexpr float kQuarterTurn = 1.5707964f;
// Side of the two-colour texture that stands in for a material with no usable texture.
constexpr int kCheckerSide = 32;
// A vertex colour as GL reads it (bytes r, g, b, a): opaque white in any byte order.
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Turns channels held as alpha, red, green, blue floats into one ARGB word, with channel 0 in the
// top byte; each channel is truncated, not rounded, so {1, 0.5, 0, 0} gives 0xFF7F0000.
std::uint32_t FloatsToArgb(const float channels[4])
{
    std::uint32_t argb = 0;
    for (int i = 0; i < 4; ++i)
        argb = (argb << 8) | (static_cast<std::uint32_t>(channels[i] * 255.0f) & 0xFFu);
    return argb;
}

// Filters outside kFilterNone to kFilterLinear are dropped before they can index kFilterTable.
bool ValidFilter(int filter) { return filter >= kFilterNone && filter <= kFilterLinear; }
// Only the repeat and clamp modes are accepted as wrap requests.
bool ValidWrap(int wrap) { return wrap == kWrapRepeat || wrap == kWrapClamp; }

// A whole number of pixels or texels, checked for every quad queued: rounding
// by conversion, not through the maths library.
bool IsWhole(float f)
{
    // Rejects NaN, because every comparison with NaN is false, and magnitudes of 1e9 or more, so
    // the conversion to a 64-bit integer below always gets a value it can hold.
    if (!(std::fabs(f) < 1e9f))
        return false;
    // Rounds half away from zero: 2.9995 becomes 3, a difference of 0.0005, so it counts as whole;
    // 2.5 becomes 3, a difference of 0.5, so it does not.
    const auto nearest = static_cast<std::int64_t>(f >= 0.0f ? f + 0.5f : f - 0.5f);
    return std::fabs(f - static_cast<float>(nearest)) < 1e-3f;
}

} // namespace

// The shared renderer as a GlRenderer; dynamic_pointer_cast gives null when the renderer in use is
// another kind.
std::shared_ptr<GlRenderer> CurrentGlRenderer()
{
    return std::dynamic_pointer_cast<GlRenderer>(RendererAccess::GetShared());
}

// glGetError returns and clears one error flag, so each call reports at most one error; returns
// true when none was pending.
bool CheckGlError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return true;
    LogMessage(file, line, "CheckGlError", LogWarning, "OpenGL error 0x%04X", error);
    return false;
}

// mBlendTable is indexed by the renderer's blend factor, which SetBlendFunc range-checks against
// kBlendInvConstant before it indexes the table.
GlRenderer::GlRenderer()
{
    const GLenum blend[12] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                              GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                              GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, 0,           0};
    std::copy(std::begin(blend), std::end(blend), mBlendTable);
    mWrapTable[0] = GL_REPEAT;
    mWrapTable[1] = 0;
    // mCombineSourceTable entries 0 to 3 are read by ApplyStageOp and SendWhiteRunStage as the
    // texture-environment names for colour source 0, colour source 1, alpha source 0 and alpha
    // source 1.
    std::fill(std::begin(mFramebufferTable), std::end(mFramebufferTable), 0);
    std::fill(std::begin(mCombineSourceTable), std::end(mCombineSourceTable), 0);
}

GlRenderer::~GlRenderer() = default;

// ---------------------------------------------------------------- start-up

bool GlRenderer::InitDevice(const char* extensions, int maxTextureLimit)
{
    // Byte alignment lets rows of any width be uploaded and read back without padding at their
    // ends.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Puts the usual alpha blend in GL and in the cached factors that later SetBlendFunc calls
    // compare against.
    SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    // Outside a frame, with a context current, this reads back the alignment just set and caches
    // it for later callers.
    QueryUnpackAlignment();
    // 1024 stays only if the query writes nothing. A positive limit then caps the GL maximum: GL
    // 4096 with limit 2048 gives 2048, and limit 0 gives 4096.
    mMaxTextureSize = 1024;
    GLint maxSize = mMaxTextureSize;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    mMaxTextureSize = maxTextureLimit > 0 ? std::min(maxSize, maxTextureLimit) : maxSize;
    // Both projections are built from the viewport size stored earlier, and the draw area starts
    // as the whole viewport.
    Make2DProjection(mViewportWidth, mViewportHeight);
    Make3DProjection(45.0f, mViewportWidth, mViewportHeight);
    mDrawAreaWidth = mViewportWidth;
    mDrawAreaHeight = mViewportHeight;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The extension list has to be read before any HasExtension call below.
    ReadExtensions(extensions);
    // Taken from the interval the driver reports, so SetVSync can compare with the real state.
    mVSync = GetSwapInterval() != 0;
    mNonPow2 = HasExtension("GL_ARB_texture_non_power_of_two");
    // Without the extension, mMaxPointSide keeps its earlier value; PointSpriteSide queues no
    // points while it is 0 or less.
    if (HasExtension("GL_ARB_point_sprite")) {
        GLfloat range[2] = {0.0f, 0.0f};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        mMaxPointSide = range[1];
    }
    mPvrtc = HasExtension("GL_IMG_texture_compression_pvrtc");
    // HasExtension compares in upper case, so the case of these names makes no difference.
    mFramebufferObjects = HasExtension("GL_ARB_FRAMEBUFFER_OBJECT") || HasExtension("GL_EXT_FRAMEBUFFER_OBJECT") ||
                          HasExtension("GL_OES_FRAMEBUFFER_OBJECT");
    // At least one stage and at most kMaxStages, so every loop over mStageCount stays inside
    // mStages.
    mStageCount = std::clamp(GetMaxTextureCoords(), 1, kMaxStages);
    mFramebuffer = std::make_shared<GlFramebuffer>();
    // weak_from_this().lock() is null unless the renderer is already owned by a shared_ptr.
    if (!mFramebuffer->Create(weak_from_this().lock()))
        LOG_WARNING("the read-back framebuffer could not be made; texture read-back will fail");

    // Neighbouring pixels alternate between two colours by the parity of row plus column.
    PixelArray checker(new std::uint32_t[kCheckerSide * kCheckerSide]);
    for (int r = 0; r < kCheckerSide; ++r)
        for (int c = 0; c < kCheckerSide; ++c)
            checker[r * kCheckerSide + c] = ((r + c) & 1) ? 0xFF0000FFu : 0xFF00FF00u;
    mCheckerboard = std::dynamic_pointer_cast<GlTexture>(CreateTexture());
    // The texture is uploaded only once it has taken the pixels.
    if (mCheckerboard->AdoptPixels(checker, kCheckerSide, kCheckerSide))
        mCheckerboard->Upload();

    LOG_INFO("OpenGL: %s, %s, %s; %d texture stages, maximum texture %d, non-power-of-two %s, render targets %s",
             reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
             reinterpret_cast<const char*>(glGetString(GL_VERSION)), mStageCount, mMaxTextureSize,
             mNonPow2 ? "yes" : "no", mFramebufferObjects ? "yes" : "no");
    // Start-up reports success even when the read-back framebuffer could not be made.
    return true;
}

// Splits the space-separated list into upper-case words; runs of spaces give no empty entries, so
// "GL_a  GL_b" gives GL_A and GL_B. A null list leaves the list empty.
void GlRenderer::ReadExtensions(const char* extensions)
{
    mExtensions.clear();
    if (!extensions)
        return;
    std::string word;
    for (const char* p = extensions;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty())
                mExtensions.push_back(word);
            word.clear();
            if (*p == '\0')
                break;
            continue;
        }
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
}

// A linear search of the upper-cased name; a null name is never found.
bool GlRenderer::HasExtension(const char* name) const
{
    if (!name)
        return false;
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::find(mExtensions.begin(), mExtensions.end(), upper) != mExtensions.end();
}

// The point program, checkerboard and framebuffer let go of their GL objects while the context
// still exists.
void GlRenderer::ShutdownDevice()
{
    mPointProgram.reset();
    mCheckerboard.reset();
    mFramebuffer.reset();
    // The context goes next, and every name it still holds with it.
    mLiveTextures.clear();
}

// Inside a frame, or with no current context, the last value read is returned without a GL call.
int GlRenderer::QueryUnpackAlignment()
{
    if (!mInFrame && HasCurrentContext()) {
        GLint alignment = mUnpackAlignment;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        mUnpackAlignment = alignment;
    }
    return mUnpackAlignment;
}

// ---------------------------------------------------------------- states

void GlRenderer::RestoreStates()
{
    // Sends every stage's cached state back to GL. Queued runs are drawn first, under the state
    // they were queued with.
    FlushBatch();
    const int remembered = mActiveStage;
    for (int s = 0; s < mStageCount; ++s) {
        Stage& stage = mStages[s];
        ActiveTexture(s);
        // Drops any error left pending, so the check inside BindTextureName sees only the bind's
        // own error.
        glGetError();
        BindTextureName(stage.boundName);
        SendSampler(stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
        // Binding forgets the texture's size; the stage keeps its texture, so the size comes back with it.
        if (stage.boundName != 0)
            if (const std::shared_ptr<GlTexture> texture = stage.texture.lock(); texture && texture->GetName() == stage.boundName) {
                texture->SetSamplerCache(stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
                stage.textureWidth = texture->GetWidth();
                stage.textureHeight = texture->GetHeight();
            }
        // Stage 0's sampler has just been sent directly, so nothing is left pending for
        // FlushBatch.
        if (s == 0)
            mStage0SamplerPending = false;
        // With the pointer forgotten, the next SetTexCoordPointer on this stage sends its pointer
        // again.
        stage.texCoordPointer = nullptr;
        stage.texCoordStride = 0;
        // An operation forgotten by ForgetStageOps (-1) comes back as modulate.
        ApplyColorOp(stage.colorOp < 0 ? kStageModulate : stage.colorOp);
        ApplyAlphaOp(stage.alphaOp < 0 ? kStageModulate : stage.alphaOp);
    }
    // Each stage was made active in turn above; the unit active before is made active again.
    ActiveTexture(remembered);
    // The blend factors return to source alpha over inverse source alpha, whatever was set before,
    // while the blend and alpha-test switches keep their cached state.
    mBlendSource = kBlendSrcAlpha;
    mBlendDestination = kBlendInvSrcAlpha;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (mBlend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    if (mAlphaTest)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    // Every client array is switched off in GL and in the flags that EnableClientArray compares
    // against, so both agree again.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    for (int s = 0; s < mStageCount; ++s) {
        ClientActiveTexture(s);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        mStages[s].texCoordArray = false;
    }
    ClientActiveTexture(0);
    mColorArray = false;
    mVertexArray = false;
    // mBlendColor is held as alpha, red, green, blue; GL takes red, green, blue, alpha.
    BlendColor(mBlendColor[1], mBlendColor[2], mBlendColor[3], mBlendColor[0]);
    // The cached pointers and point size are cleared so the next draw sends them again.
    mVertexPointer = nullptr;
    mColorPointer = nullptr;
    mSentPointSize = 0.0f;
}

void GlRenderer::SetDisplayOffset(float x, float y)
{
    mDisplayOffset[0] = x;
    mDisplayOffset[1] = y;
}

void GlRenderer::SetDisplayScale(float sx, float sy)
{
    mDisplayScale[0] = sx;
    mDisplayScale[1] = sy;
    mScaled = sx != 1.0f || sy != 1.0f;
}

void GlRenderer::SetOrientation(int quarterTurns)
{
    // C++ remainder keeps the sign, so negative counts other than multiples of 4 are ignored: 5
    // gives 1, -1 is ignored, and -4 gives 0.
    const int q = quarterTurns % 4;
    if (q < 0)
        return;
    mOrientation = q;
    BuildOrientation();
}

void GlRenderer::BuildOrientation()
{
    // Built from the viewport size, so SetViewport builds it again.
    const float w = static_cast<float>(mViewportWidth);
    const float h = static_cast<float>(mViewportHeight);
    // Turns 1 and 3 rotate about z and then shift by the viewport's height or width; turn 2
    // mirrors both axes, with z scaled to 0, and shifts by both; anything else is the identity.
    switch (mOrientation) {
    case 1:
        mOrientationMatrix = Matrix4x4::MakeRotationZ(-kQuarterTurn).Multiply(Matrix4x4::MakeTranslation(0.0f, h, 0.0f));
        break;
    case 2:
        mOrientationMatrix = Matrix4x4::MakeScale(-1.0f, -1.0f, 0.0f);
        mOrientationMatrix.MultiplyBy(Matrix4x4::MakeTranslation(w, h, 0.0f));
        break;
    case 3:
        mOrientationMatrix = Matrix4x4::MakeRotationZ(kQuarterTurn).Multiply(Matrix4x4::MakeTranslation(w, 0.0f, 0.0f));
        break;
    default:
        mOrientationMatrix = Matrix4x4();
        break;
    }
}

void GlRenderer::SetViewport(int x, int y, int w, int h)
{
    // Queued runs are drawn under the old viewport before it changes.
    FlushBatch();
    StoreViewport(x, y, w, h);
    BuildOrientation();
    // While a render target is set its own viewport and projections stay; the
    // window's come back when the target is left.
    if (GetRenderTargetImage())
        return;
    // Without a render target, the window's viewport, draw area and 2-D projection are installed
    // together.
    glViewport(x, y, w, h);
    mDrawAreaWidth = w;
    mDrawAreaHeight = h;
    Make2DProjection(w, h);
    ApplyModelView();
    SetProjectionMatrix(&m2DProjection);
}

void GlRenderer::SetDisplayMode(bool fullscreen, int, int) { mFullscreen = fullscreen; }

bool GlRenderer::SetVSync(bool on)
{
    // An unchanged request makes no call; otherwise the result is the interval the driver reports
    // afterwards, which may differ from the one asked for.
    if (on == mVSync)
        return on;
    SetSwapInterval(on ? 1 : 0);
    mVSync = GetSwapInterval() != 0;
    return mVSync;
}

std::uint32_t GlRenderer::GetClearColor() { return FloatsToArgb(mClearColor); }

void GlRenderer::SetClearColor(std::uint32_t argb)
{
    // Stored as alpha, red, green, blue floats and sent to GL as red, green, blue, alpha.
    ArgbToFloats(argb, mClearColor);
    glClearColor(mClearColor[1], mClearColor[2], mClearColor[3], mClearColor[0]);
}

void GlRenderer::ClearColorBuffer()
{
    FlushBatch();
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderer::ClearDepthBuffer()
{
    FlushBatch();
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::SetBlendColor(std::uint32_t argb)
{
    // Compared with the last ARGB word given, so repeating a colour neither draws the queue nor
    // calls GL.
    if (argb == mLastBlendArgb)
        return;
    FlushBatch();
    mLastBlendArgb = argb;
    ArgbToFloats(argb, mBlendColor);
    BlendColor(mBlendColor[1], mBlendColor[2], mBlendColor[3], mBlendColor[0]);
}

std::uint32_t GlRenderer::GetBlendColor() { return FloatsToArgb(mBlendColor); }

void GlRenderer::SetAlphaFunc(int compare)
{
    // Out-of-range or unchanged compares are ignored, so kAlphaCompareTable is indexed only inside
    // its bounds.
    if (compare < kCompareNever || compare > kCompareAlways || compare == mAlphaCompare)
        return;
    FlushBatch();
    mAlphaCompare = compare;
    // The 0 to 255 reference becomes GL's 0 to 1: 128 gives about 0.502.
    glAlphaFunc(kAlphaCompareTable[compare], static_cast<float>(mAlphaRef) / 255.0f);
}

void GlRenderer::SetAlphaRef(std::uint8_t reference)
{
    if (reference == mAlphaRef)
        return;
    FlushBatch();
    mAlphaRef = reference;
    // The reference goes to GL with the compare in force.
    glAlphaFunc(kAlphaCompareTable[mAlphaCompare], static_cast<float>(mAlphaRef) / 255.0f);
}

void GlRenderer::EnableBlending(bool on)
{
    if (on == mBlend)
        return;
    // Queued runs are drawn with the blending they were queued under before the switch changes.
    FlushBatch();
    mBlend = on;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void GlRenderer::EnableAlphaTest(bool on)
{
    if (on == mAlphaTest)
        return;
    FlushBatch();
    mAlphaTest = on;
    if (on)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
}

void GlRenderer::SetBlendFunc(int source, int destination)
{
    // Out-of-range factors are ignored before they can index mBlendTable.
    if (source < 0 || destination < 0 || source > kBlendInvConstant || destination > kBlendInvConstant)
        return;
    if (source == mBlendSource && destination == mBlendDestination)
        return;
    FlushBatch();
    mBlendSource = source;
    mBlendDestination = destination;
    glBlendFunc(mBlendTable[source], mBlendTable[destination]);
}

void GlRenderer::GetBlendFunc(int* source, int* destination)
{
    // Either pointer may be null and is then skipped.
    if (source)
        *source = mBlendSource;
    if (destination)
        *destination = mBlendDestination;
}

bool GlRenderer::SetTextureStage(int stage)
{
    // Stages outside 0 to mStageCount-1 are refused with false.
    if (stage < 0 || stage >= mStageCount)
        return false;
    if (stage != mActiveStage) {
        // The queue is drawn before another texture unit becomes active.
        FlushBatch();
        ActiveTexture(stage);
    }
    return true;
}

// The member pointer selects which requested field of the active stage is set. Invalid values are
// dropped; with no texture bound the request waits, and SetTexture compares it with the texture's
// own sampler later.
void GlRenderer::RequestSampler(int Stage::*slot, int value, bool valid)
{
    if (!valid)
        return;
    mStages[mActiveStage].*slot = value;
    if (mStages[mActiveStage].boundName != 0)
        ApplySamplerState();
}

void GlRenderer::SetMinFilter(int filter) { RequestSampler(&Stage::requestedMin, filter, ValidFilter(filter)); }
void GlRenderer::SetMagFilter(int filter) { RequestSampler(&Stage::requestedMag, filter, ValidFilter(filter)); }
void GlRenderer::SetWrapU(int mode) { RequestSampler(&Stage::requestedWrapS, mode, ValidWrap(mode)); }
void GlRenderer::SetWrapV(int mode) { RequestSampler(&Stage::requestedWrapT, mode, ValidWrap(mode)); }

void GlRenderer::SetColorOp(int op)
{
    // Only a valid operation that differs from the stage's cached one reaches GL.
    if (op >= kStageModulate && op <= kStageDiffuse && op != mStages[mActiveStage].colorOp)
        ApplyColorOp(op);
}

void GlRenderer::SetAlphaOp(int op)
{
    if (op >= kStageModulate && op <= kStageDiffuse && op != mStages[mActiveStage].alphaOp)
        ApplyAlphaOp(op);
}

// -1 matches no valid operation, so the next SetColorOp and SetAlphaOp always reach GL, and
// FlushBatch does not treat the stage as modulating.
void GlRenderer::ForgetStageOps()
{
    FlushBatch();
    mStages[mActiveStage].colorOp = -1;
    mStages[mActiveStage].alphaOp = -1;
}

void GlRenderer::ApplyColorOp(int op)
{
    mStages[mActiveStage].colorOp = op;
    ApplyStageOp(op, false);
}

void GlRenderer::ApplyAlphaOp(int op)
{
    mStages[mActiveStage].alphaOp = op;
    ApplyStageOp(op, true);
}

void GlRenderer::ApplyStageOp(int op, bool alpha)
{
    // Operations 0 to 2 combine the previous stage's result (at stage 0 the
    // vertex colour) with the texture; 3 takes the texture alone and 4 the
    // previous result alone, on every renderer.
    const bool previousFirst = op != kStageTexture;
    // For kStageTexture the texture is source 0, so REPLACE keeps the texture; for every other
    // operation the previous result is source 0, so kStageDiffuse's REPLACE keeps it.
    const GLint first = previousFirst ? GL_PREVIOUS : GL_TEXTURE;
    const GLint second = previousFirst ? GL_TEXTURE : GL_PREVIOUS;
    const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    // The env is changed after the queue is drawn, because queued runs depend on stage 0's env.
    FlushBatch();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[alpha ? 2 : 0], first);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, operand);
    glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[alpha ? 3 : 1], second);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, operand);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, kStageOpTable[op]);
}

// ---------------------------------------------------------------- textures

bool GlRenderer::BindTextureName(GLuint name)
{
    // On a failed bind the stage's record stays as it was.
    FlushBatch();
    glBindTexture(GL_TEXTURE_2D, name);
    if (!CHECK_GL_ERROR())
        return false;
    mStages[mActiveStage].boundName = name;
    // Binding by name tells nothing of the texture's size; the sizes read 0 until a caller that
    // knows the texture sets them.
    mStages[mActiveStage].textureWidth = 0;
    mStages[mActiveStage].textureHeight = 0;
    if (name != 0)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    return true;
}

// Unlike BindTextureName this does not draw the queue; SetTexture decides that. GL_TEXTURE_2D is
// switched only when the stage goes from no texture to some texture or back: binding 5 over 3
// leaves it on.
bool GlRenderer::BindStageTexture(GLuint name)
{
    glBindTexture(GL_TEXTURE_2D, name);
    if (!CHECK_GL_ERROR())
        return false;
    const bool wasEnabled = mStages[mActiveStage].boundName != 0;
    mStages[mActiveStage].boundName = name;
    mStages[mActiveStage].textureWidth = 0;
    mStages[mActiveStage].textureHeight = 0;
    if ((name != 0) == wasEnabled)
        return true;
    if (name != 0)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    return true;
}

bool GlRenderer::BindTexture(const std::weak_ptr<GlTexture>& texture)
{
    // The weak texture is recorded even when it has expired; the stage is then bound to name 0.
    mStages[mActiveStage].texture = texture;
    const std::shared_ptr<GlTexture> live = texture.lock();
    return BindTextureName(live ? live->GetName() : 0);
}

// Sends all four settings without comparing with the texture's cache and indexes the tables
// unchecked.
void GlRenderer::SendSampler(int minFilter, int magFilter, int wrapS, int wrapT)
{
    FlushBatch();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[minFilter]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[magFilter]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[wrapS]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[wrapT]));
}

bool GlRenderer::SetTextureFilter(GlTexture* texture, int minFilter, int magFilter)
{
    Stage& stage = mStages[mActiveStage];
    // Only the texture bound on the active stage can be changed here; any other gives false.
    if (!texture || stage.texture.lock().get() != texture)
        return false;
    FlushBatch();
    // The filter goes to GL now, so stage 0 has nothing pending.
    if (mActiveStage == 0)
        mStage0SamplerPending = false;
    stage.currentMin = minFilter;
    stage.currentMag = magFilter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[minFilter]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[magFilter]);
    // The texture's cache is updated so later SendRunSampler calls compare against what GL now
    // holds.
    texture->SetSamplerCache(minFilter, magFilter, stage.currentWrapS, stage.currentWrapT);
    return true;
}

bool GlRenderer::SetTextureWrap(GlTexture* texture, int wrapS, int wrapT)
{
    Stage& stage = mStages[mActiveStage];
    if (!texture || stage.texture.lock().get() != texture)
        return false;
    FlushBatch();
    if (mActiveStage == 0)
        mStage0SamplerPending = false;
    stage.currentWrapS = wrapS;
    stage.currentWrapT = wrapT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[wrapS]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[wrapT]));
    texture->SetSamplerCache(stage.currentMin, stage.currentMag, wrapS, wrapT);
    return true;
}

void GlRenderer::ApplySamplerState()
{
    Stage& stage = mStages[mActiveStage];
    if (stage.boundName == 0)
        return;
    // Forced linear filtering overrides the request for textures larger than 4 texels each way: a
    // 4×64 texture keeps the filter it asked for.
    if (mForceLinear) {
        const std::shared_ptr<GlTexture> texture = stage.texture.lock();
        if (texture && texture->GetWidth() > 4 && texture->GetHeight() > 4) {
            stage.requestedMin = kFilterLinear;
            stage.requestedMag = kFilterLinear;
        }
    }
    // Nothing is sent while the requested sampler equals the one the texture already has.
    if (stage.currentMin == stage.requestedMin && stage.currentMag == stage.requestedMag &&
        stage.currentWrapS == stage.requestedWrapS && stage.currentWrapT == stage.requestedWrapT)
        return;
    stage.currentMin = stage.requestedMin;
    stage.currentMag = stage.requestedMag;
    stage.currentWrapS = stage.requestedWrapS;
    stage.currentWrapT = stage.requestedWrapT;
    // Stage 0's sampler goes to GL with the queue's runs (FlushBatch), which
    // carry their own: a sampler asked for and changed again before anything
    // is drawn costs no GL call.
    if (mActiveStage == 0) {
        mStage0SamplerPending = true;
        return;
    }
    // Other stages are drawn with the queue empty, so the sampler goes to GL at once, and only
    // settings that differ from the texture's cache are sent.
    FlushBatch();
    if (const std::shared_ptr<GlTexture> texture = stage.texture.lock())
        SendRunSampler(*texture, stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
}

// The pending flag is cleared first. Nothing is sent when no texture is bound, or when the stage's
// texture has expired or no longer carries the bound name.
void GlRenderer::SendStage0Sampler()
{
    mStage0SamplerPending = false;
    const Stage& stage = mStages[0];
    if (stage.boundName == 0)
        return;
    const std::shared_ptr<GlTexture> texture = stage.texture.lock();
    if (texture && texture->GetName() == stage.boundName)
        SendRunSampler(*texture, stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
}

GlTexture* GlRenderer::GetDeviceTexture(Material* material)
{
    if (!material)
        return nullptr;
    // Nearly every material drawn is one of this renderer's images: the exact
    // type is checked first, which costs less than the cast through the hierarchy.
    auto* image = typeid(*material) == typeid(GlImage) ? static_cast<GlImage*>(material)
                                                       : dynamic_cast<GlImage*>(material);
    GlTexture* texture = image ? image->GetGlTexture() : nullptr;
    // A missing texture, or one that does not upload, is drawn as the checkerboard.
    if (!texture || !texture->Upload())
        return mCheckerboard.get();
    // When MarkCounted(mFrameNumber) returns true, the texture's bytes are added to the frame's
    // total.
    if (texture->MarkCounted(mFrameNumber)) {
        mFrameTextureBytes += texture->GetByteSize();
        const std::shared_ptr<GlTexture> shared = texture->GetSelf().lock();
        // Owners: the image, and whoever else holds it (another image, an atlas).
        if (shared && shared.use_count() > 2)
            ++mFrameSharedTextureCount;
    }
    return texture;
}

void GlRenderer::SetTexture(Material* material)
{
    // GetDeviceTexture may return the checkerboard, whose name is then the one compared.
    GlTexture* texture = GetDeviceTexture(material);
    const GLuint name = texture ? texture->GetName() : 0;
    Stage& stage = mStages[mActiveStage];
    // The texture already bound leaves the stage, and its sampler, untouched.
    if (name == stage.boundName)
        return;
    stage.texture = texture ? texture->GetSelf() : std::weak_ptr<GlTexture>();
    // The queue's runs carry their own texture: only other stages draw the queue first.
    if (mActiveStage != 0)
        FlushBatch();
    // An error an earlier call left pending is not the bind's.
    glGetError();
    // A failed bind, or no texture at all, stops here with the stage holding the name 0 or the old
    // name.
    if (!BindStageTexture(name) || name == 0)
        return;
    // The sizes let IsPixelExact and PointSpriteSide measure texels against pixels.
    stage.textureWidth = texture->GetWidth();
    stage.textureHeight = texture->GetHeight();
    // GL keeps the sampler inside each texture object, so the texture's cached settings become the
    // stage's current ones.
    const int* sampler = texture->GetSamplerCache();
    stage.currentMin = sampler[0];
    stage.currentMag = sampler[1];
    stage.currentWrapS = sampler[2];
    stage.currentWrapT = sampler[3];
    if (mActiveStage == 0)
        mStage0SamplerPending = false;
    // The stage's requests are then compared with the texture's settings; any difference is sent,
    // or left pending on stage 0.
    ApplySamplerState();
}

void GlRenderer::DisableStagesFrom(int stage)
{
    // Out-of-range starts are ignored.
    if (stage < 0 || stage >= mStageCount)
        return;
    const int remembered = mActiveStage;
    for (int s = stage; s < mStageCount; ++s) {
        if (mStages[s].boundName == 0)
            continue;
        // SetTextureStage draws the queue whenever it changes units, so every unbind happens on an
        // empty queue.
        SetTextureStage(s);
        BindTextureName(0);
        mStages[s].texture.reset();
    }
    // The unit active before is made active again.
    SetTextureStage(remembered);
}

void GlRenderer::RegisterTexture(const std::weak_ptr<ImageTexture>& texture)
{
    // Registered textures wait under the renderer lock until ProcessPendingTextures realizes them;
    // an expired one is not kept.
    RendererLock lock;
    if (!texture.expired())
        mPendingUploads.push_back(texture);
}

void GlRenderer::UnregisterTexture(ImageTexture* texture)
{
    if (!texture)
        return;
    RendererLock lock;
    // Removes at most one entry; an expired entry locks to null and so never matches a live
    // texture.
    const auto found = std::find_if(mPendingUploads.begin(), mPendingUploads.end(),
                                    [texture](const std::weak_ptr<ImageTexture>& entry) {
                                        return entry.lock().get() == texture;
                                    });
    if (found != mPendingUploads.end())
        mPendingUploads.erase(found);
}

GLuint GlRenderer::GenTexture()
{
    RendererLock lock;
    GLuint name = 0;
    glGenTextures(1, &name);
    // A new name starts at 0 bytes until SetTextureBytes gives its size.
    if (name != 0)
        mLiveTextures[name] = 0;
    return name;
}

void GlRenderer::SetTextureBytes(GLuint name, std::size_t bytes)
{
    RendererLock lock;
    const auto found = mLiveTextures.find(name);
    // Names not generated through GenTexture, or already deleted, are ignored.
    if (found != mLiveTextures.end())
        found->second = bytes;
}

std::size_t GlRenderer::GetLiveTextureBytes() const
{
    // The sum of the sizes recorded for every name still live.
    std::size_t total = 0;
    for (const auto& [name, bytes] : mLiveTextures)
        total += bytes;
    return total;
}

void GlRenderer::DeleteTexture(GLuint& name)
{
    RendererLock lock;
    // Name 0 is ignored.
    if (name == 0)
        return;
    // Queued runs that use this name are drawn before it goes.
    FlushBatch();
    // Without a current context the name waits in mDeferredDeletes for ProcessPendingTextures;
    // either way the caller's variable is set to 0.
    if (HasCurrentContext()) {
        glDeleteTextures(1, &name);
        mLiveTextures.erase(name);
    } else {
        mDeferredDeletes.push_back(name);
    }
    name = 0;
}

void GlRenderer::ProcessPendingTextures()
{
    RendererLock lock;
    FlushBatch();
    // Realizing may unregister entries; work on the taken list.
    std::vector<std::weak_ptr<ImageTexture>> pending;
    // Taking the whole list leaves mPendingUploads empty for any entries added while textures are
    // realized.
    pending.swap(mPendingUploads);
    for (const std::weak_ptr<ImageTexture>& entry : pending)
        if (const std::shared_ptr<ImageTexture> texture = entry.lock())
            texture->Realize();
    for (GLuint name : mDeferredDeletes) {
        glDeleteTextures(1, &name);
        // An error a deletion leaves is dropped, so it is not reported by a later check.
        glGetError();
        mLiveTextures.erase(name);
    }
    mDeferredDeletes.clear();
}

// ---------------------------------------------------------------- matrices

void GlRenderer::ApplyModelView()
{
    // The queue is drawn under the old matrix first. World, then view, then the orientation, which
    // is left out while drawing into a render target.
    FlushBatch();
    const Matrix4x4 identity;
    mModelView = mWorld.Multiply(mView).Multiply(mEndWithOrientation ? mOrientationMatrix : identity);
    // An exact byte comparison: only a true identity lets OnWholePixels and OutsideDrawArea treat
    // vertex units as pixels.
    mModelViewIdentity = std::memcmp(mModelView.m, identity.m, sizeof identity.m) == 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // z is flipped ahead of the renderer's matrix.
    glScalef(1.0f, 1.0f, -1.0f);
    glMultMatrixf(mModelView.m);
}

void GlRenderer::SetViewMatrix(const Matrix4x4* m)
{
    // A null matrix leaves the view unchanged.
    if (!m)
        return;
    mView = *m;
    ApplyModelView();
}

void GlRenderer::SetWorldMatrix(const Matrix4x4* m)
{
    // A null matrix leaves the world unchanged.
    if (!m)
        return;
    mWorld = *m;
    ApplyModelView();
}

void GlRenderer::SetProjectionMatrix(const Matrix4x4* m)
{
    // The base class is told first, null included; a null matrix then changes nothing here.
    RendererCommon::SetProjectionMatrix(m);
    if (!m)
        return;
    FlushBatch();
    mProjection = *m;
    // Whatever matrix mode was selected (a caller's own GL code may have
    // chosen another) is selected again after.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    // Row-major with row vectors is the same memory as OpenGL's column-major with column vectors.
    glLoadMatrixf(mProjection.m);
    glMatrixMode(static_cast<GLenum>(mode));
}

// ---------------------------------------------------------------- factories

std::shared_ptr<Image> GlRenderer::CreateImage()
{
    // The image is given a weak pointer to itself, which SetRenderTarget later reads through
    // GetSelf.
    auto image = std::make_shared<GlImage>();
    image->SetSelf(image);
    return image;
}

std::shared_ptr<Combiner> GlRenderer::CreateCombiner() { return std::make_shared<GlCombiner>(); }

std::shared_ptr<ImageTexture> GlRenderer::CreateTexture()
{
    // The texture keeps weak pointers to itself and to this renderer.
    auto texture = std::make_shared<GlTexture>();
    texture->SetSelf(texture);
    texture->SetRenderer(weak_from_this());
    return texture;
}

// ---------------------------------------------------------------- frames and targets

bool GlRenderer::TryBeginFrame()
{
    // Refused while a frame is running; otherwise the lock taken here is held until FinishFrame
    // unlocks it.
    if (mInFrame)
        return false;
    Lock();
    return true;
}

bool GlRenderer::StartFrame()
{
    // Cleared and restored while mInFrame is still false; once it is set, QueryUnpackAlignment
    // stops reading GL.
    ClearColorBuffer();
    ApplyModelView();
    RestoreStates();
    mInFrame = true;
    // The new number lets each texture's bytes be counted once in this frame.
    ++mFrameNumber;
    return true;
}

bool GlRenderer::FinishFrame()
{
    // Queued draws go out before textures are realized and names deleted, and the lock goes last.
    FlushBatch();
    mInFrame = false;
    ProcessPendingTextures();
    Unlock();
    return true;
}

GlImage* GlRenderer::GetRenderTargetImage() const
{
    // Null when no target is set, when it has expired, or when it is not a GlImage.
    return dynamic_cast<GlImage*>(mRenderTarget.lock().get());
}

void GlRenderer::SetRenderTargetProjections(int w, int h, bool toTarget)
{
    mDrawAreaWidth = w;
    mDrawAreaHeight = h;
    Make3DProjection(45.0f, w, h);
    Make2DProjection(w, h);
    // Drawing into a target leaves the window's orientation out of the model-view matrix.
    mEndWithOrientation = !toTarget;
}

bool GlRenderer::SetRenderTarget(Image* target)
{
    // The target cannot change inside a frame.
    if (mInFrame)
        return false;
    FlushBatch();
    if (GlImage* old = GetRenderTargetImage())
        if (GlTexture* texture = old->GetGlTexture())
            texture->SetRenderTargetBound(false);
    auto* image = dynamic_cast<GlImage*>(target);
    // A null target means drawing to the window again; any other image must carry a texture made
    // as a render target.
    if (target && (!image || !image->GetGlTexture() || !image->GetGlTexture()->IsRenderTarget())) {
        LOG_ERROR("the image is not a render target of this renderer");
        return false;
    }
    // Only a weak pointer is held: a target released elsewhere reads as no target.
    mRenderTarget = image ? std::weak_ptr<Image>(image->GetSelf().lock()) : std::weak_ptr<Image>();
    if (image) {
        SetRenderTargetProjections(image->GetWidthInt(), image->GetHeightInt(), true);
        image->GetGlTexture()->SetRenderTargetBound(true);
    } else {
        SetRenderTargetProjections(mViewportWidth, mViewportHeight, false);
    }
    // The model-view is rebuilt for the new orientation setting, and mProjection is passed through
    // SetProjectionMatrix so GL's projection matrix is loaded from it.
    ApplyModelView();
    const Matrix4x4 installed = mProjection;
    SetProjectionMatrix(&installed);
    return true;
}

// ---------------------------------------------------------------- primitives

void GlRenderer::FillRectPrim(float x, float y, float w, float h, std::uint32_t argb)
{
    // Plain rectangles are never snapped, so DevicePositions only scales them.
    mSnap = false;
    BuildQuad(mQuadScratch, x, y, w, h, argb, mUnitQuad);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::FillRectMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    mSnap = false;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, mUnitQuad);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::DrawQuadPrim(Image* image, float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs)
{
    // SnapQuad decides mSnap first, and QueuePointSprite refuses any snapped quad.
    SnapQuad(image, x, y, w, h);
    if (QueuePointSprite(x, y, w, h, argb, uvs ? *uvs : mUnitQuad))
        return;
    BuildQuad(mQuadScratch, x, y, w, h, argb, uvs ? *uvs : mUnitQuad);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::DrawQuadMatrixPrim(Image* image, const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                    const Quad* uvs)
{
    // Matrix quads take no point-sprite path; they go as triangles, snapped when the matrix only
    // translates.
    SnapQuadMatrix(image, m, w, h);
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, uvs ? *uvs : mUnitQuad);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::DrawQuadBatchPrim(const Quad* uvs, const ImageBatchEntry* entries, int count)
{
    // Batched quads are not snapped; FillBatch hands its vertices on six per quad.
    mSnap = false;
    FillBatch(uvs ? *uvs : mUnitQuad, entries, count,
              [this](const QuadVertex* vertices, int n) { FlushQuads(vertices, n); });
}

void GlRenderer::DrawQuadBatchMatrixPrim(const Quad* uvs, const ImageBatchMatrixEntry* entries, int count)
{
    mSnap = false;
    FillBatch(uvs ? *uvs : mUnitQuad, entries, count,
              [this](const QuadVertex* vertices, int n) { FlushQuads(vertices, n); });
}

void GlRenderer::FlushQuads(const QuadVertex* vertices, int count)
{
    // Quad by quad, as single draws are queued: each is placed by its own box
    // and may be a point sprite.
    for (int i = 0; i + 6 <= count; i += 6)
        FlushTriangles(vertices + i, 6);
}

void GlRenderer::DrawCombinerQuadPrim(float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs,
                                      int stageCount)
{
    // Combiner quads are not queued; DrawCombinerTriangles draws them at once with their stage
    // count.
    mSnap = false;
    BuildQuad(mQuadScratch, x, y, w, h, argb, uvs ? *uvs : mUnitQuad);
    DrawCombinerTriangles(mQuadScratch, stageCount);
}

void GlRenderer::DrawCombinerQuadMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                            const Quad* uvs, int stageCount)
{
    mSnap = false;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, uvs ? *uvs : mUnitQuad);
    DrawCombinerTriangles(mQuadScratch, stageCount);
}

void GlRenderer::SnapCelSize(Image* image, float& w, float& h) const
{
    // A cel is the image's pixel size divided by its resource's columns and rows, at least 1 each:
    // a 256-wide image with 4 columns has 64-wide cels.
    int celWidth = image ? image->GetPixelWidth() : 0;
    int celHeight = image ? image->GetPixelHeight() : 0;
    if (image && image->GetResource()) {
        celWidth /= std::max(image->GetResource()->mCols, 1);
        celHeight /= std::max(image->GetResource()->mRows, 1);
    }
    // A size within 0.9 of the cel size becomes the cel size: 63.3 becomes 64.
    if (std::fabs(w - static_cast<float>(celWidth)) < 0.9f)
        w = static_cast<float>(celWidth);
    if (std::fabs(h - static_cast<float>(celHeight)) < 0.9f)
        h = static_cast<float>(celHeight);
}

void GlRenderer::SnapQuad(Image* image, float x, float y, float w, float h)
{
    // Snapping happens only under a display scale with pixel snapping on.
    mSnap = mScaled && mPixelSnapping;
    if (!mSnap)
        return;
    // Adding 0.5 and truncating rounds a positive position to the nearest pixel: x 10.3 at scale 2
    // gives 20.6, then 21.1, then 21.
    mSnapX = std::trunc(x * mDisplayScale[0] + 0.5f);
    mSnapY = std::trunc(y * mDisplayScale[1] + 0.5f);
    mSnapW = w * mDisplayScale[0];
    mSnapH = h * mDisplayScale[1];
    SnapCelSize(image, mSnapW, mSnapH);
}

void GlRenderer::SnapQuadMatrix(Image* image, const Matrix3x3* m, float w, float h)
{
    // Only a matrix that moves without turning or scaling can be snapped.
    mSnap = mScaled && mPixelSnapping && IsTranslationOnly(m);
    if (!mSnap)
        return;
    // The translation row is taken as the quad's centre: centre 50 at scale 1 with width 20 gives
    // a left edge of trunc(50 - 10 + 0.5) = 40.
    const float centreX = m->Get(2, 0) * mDisplayScale[0];
    const float centreY = m->Get(2, 1) * mDisplayScale[1];
    mSnapW = w * mDisplayScale[0];
    mSnapH = h * mDisplayScale[1];
    SnapCelSize(image, mSnapW, mSnapH);
    mSnapX = std::trunc(centreX - mSnapW * 0.5f + 0.5f);
    mSnapY = std::trunc(centreY - mSnapH * 0.5f + 0.5f);
}

void GlRenderer::FlushTriangles(const QuadVertex* vertices, int count)
{
    ClipTriangleList(vertices, count, [this](const QuadVertex* out, int n, bool cut) {
        // A clipped quad no longer matches the snapped corners, so snapping is dropped for it.
        if (cut)
            mSnap = false;
        DrawTriangles(out, n);
    });
}

const QuadVertex* GlRenderer::DevicePositions(const QuadVertex* vertices, int count, bool allowSnap)
{
    const bool snap = allowSnap && mSnap && count == 6;
    // With neither snapping nor scaling, the caller's vertices are used as they are.
    if (!snap && !mScaled)
        return vertices;
    // The returned pointer is into mSendBuffer and stays valid only until the next call here.
    mSendBuffer.assign(vertices, vertices + count);
    if (snap) {
        // The six vertices run top left, top right, bottom left, top right, bottom right, bottom
        // left, the order CornersOfVertices reads.
        const float xs[6] = {mSnapX, mSnapX + mSnapW, mSnapX, mSnapX + mSnapW, mSnapX + mSnapW, mSnapX};
        const float ys[6] = {mSnapY, mSnapY, mSnapY + mSnapH, mSnapY, mSnapY + mSnapH, mSnapY + mSnapH};
        for (int i = 0; i < 6; ++i) {
            mSendBuffer[i].x = xs[i];
            mSendBuffer[i].y = ys[i];
        }
        return mSendBuffer.data();
    }
    for (QuadVertex& v : mSendBuffer) {
        v.x *= mDisplayScale[0];
        v.y *= mDisplayScale[1];
    }
    return mSendBuffer.data();
}

void GlRenderer::EnableClientArray(GLenum array, bool& flag, bool on)
{
    // The flag mirrors GL's client state, so a repeated request makes no GL call.
    if (flag == on)
        return;
    flag = on;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

void GlRenderer::SendQuadArrays(const QuadVertex* vertices, bool colour)
{
    // Without colour the array is turned off, so GL uses its current colour.
    EnableClientArray(GL_COLOR_ARRAY, mColorArray, colour);
    EnableClientArray(GL_VERTEX_ARRAY, mVertexArray, true);
    const int stride = static_cast<int>(sizeof(QuadVertex));
    // Pointers are sent only when the array, the stride or, for vertices, the component count
    // differs from the last one sent.
    if (colour && (mColorPointer != &vertices->glColor || mColorStride != stride)) {
        mColorPointer = &vertices->glColor;
        mColorStride = stride;
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, mColorPointer);
    }
    if (mVertexPointer != vertices || mVertexStride != stride || mVertexComponents != 2) {
        mVertexPointer = vertices;
        mVertexStride = stride;
        mVertexComponents = 2;
        glVertexPointer(2, GL_FLOAT, stride, vertices);
    }
}

void GlRenderer::SendWhiteRunStage(bool textureAlone, const QuadVertex* vertices)
{
    // The choice is cached in mStage0TextureAlone, so runs alike in this make no env calls.
    if (textureAlone != mStage0TextureAlone) {
        mStage0TextureAlone = textureAlone;
        // Stage 0's modulate is (previous, texture); the texture alone is (texture) replaced.
        const GLint first = textureAlone ? GL_TEXTURE : GL_PREVIOUS;
        const GLint op = textureAlone ? GL_REPLACE : GL_MODULATE;
        glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[0], first);
        // Colour and alpha source 0 change together, and both operations follow.
        glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[2], first);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, op);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, op);
    }
    // With no vertices only the env is set back, as FlushBatch does after its runs.
    if (vertices)
        SendQuadArrays(vertices, !textureAlone);
}

GlRenderer::QuadCorners GlRenderer::CornersOfVertices(const QuadVertex* q)
{
    // Corners 0 (top left), 1 (top right), 2 (bottom left), 4 (bottom right).
    QuadCorners c;
    // Aligned means an upright rectangle whose texture coordinates are upright too: left corners
    // share x and u, top corners share y and v, and so on.
    c.aligned = q[2].x == q[0].x && q[4].x == q[1].x && q[1].y == q[0].y && q[4].y == q[2].y && q[2].u == q[0].u &&
                q[4].u == q[1].u && q[1].v == q[0].v && q[4].v == q[2].v;
    c.x0 = q[0].x;
    c.y0 = q[0].y;
    c.x1 = q[1].x;
    c.y1 = q[2].y;
    c.u0 = q[0].u;
    c.v0 = q[0].v;
    c.u1 = q[1].u;
    c.v1 = q[2].v;
    c.glColor = q[0].glColor;
    c.oneColour = q[1].glColor == c.glColor && q[2].glColor == c.glColor && q[4].glColor == c.glColor;
    return c;
}

bool GlRenderer::OnWholePixels(const QuadCorners& c) const
{
    // Only where a vertex unit is a pixel: the 2-D projection and no model-view transform.
    return c.aligned && mProjectionKind == kProjection2D && mModelViewIdentity && IsWhole(c.x0) && IsWhole(c.y0) &&
           IsWhole(c.x1) && IsWhole(c.y1);
}

bool GlRenderer::IsPixelExact(const QuadCorners& c) const
{
    // The stage's texture size must be known and the quad must lie on whole pixels.
    if (mStages[0].textureWidth <= 0 || mStages[0].textureHeight <= 0 || !OnWholePixels(c))
        return false;
    const float w = static_cast<float>(mStages[0].textureWidth);
    const float h = static_cast<float>(mStages[0].textureHeight);
    const float dx = c.x1 - c.x0;
    const float dy = c.y1 - c.y0;
    // One texel per pixel, either way round: a 64×32 texture drawn from (10, 5) to (74, 37) with
    // coordinates 0 to 1 gives du 64 against dx 64 and dv 32 against dy 32, so it is exact.
    const float du = (c.u1 - c.u0) * w;
    const float dv = (c.v1 - c.v0) * h;
    return dx != 0.0f && dy != 0.0f && IsWhole(c.u0 * w) && IsWhole(c.v0 * h) &&
           std::fabs(std::fabs(du) - std::fabs(dx)) < 1e-3f && std::fabs(std::fabs(dv) - std::fabs(dy)) < 1e-3f;
}

bool GlRenderer::OutsideDrawArea(float left, float top, float right, float bottom) const
{
    // Only where a vertex unit is a pixel of what is drawn into, unturned
    // (a render target is drawn without the window's orientation).
    if (mProjectionKind != kProjection2D || !mModelViewIdentity || (mEndWithOrientation && mOrientation != 0))
        return false;
    // Edges count as outside: a box whose right edge is at 0 covers no pixel.
    return right <= 0.0f || bottom <= 0.0f || left >= static_cast<float>(mDrawAreaWidth) ||
           top >= static_cast<float>(mDrawAreaHeight);
}

bool GlRenderer::BlendKeepsOpaqueSource() const
{
    // With source alpha 1, these factors give the source colour and alpha and nothing of the destination.
    return (mBlendSource == kBlendOne || mBlendSource == kBlendSrcAlpha) &&
           (mBlendDestination == kBlendZero || mBlendDestination == kBlendInvSrcAlpha);
}

float GlRenderer::PointSpriteSide(const QuadCorners& c, bool exact) const
{
    // A square on whole pixels showing the whole texture, pixel for pixel or
    // scaled: the point's coordinates run 0 to 1 across it as the quad's do,
    // sampled at the same pixel centres with the same filter. Scaled, a
    // pixel centre may fall on a border between texels, where the nearest
    // texel is a matter of rounding that the point and the triangles may
    // settle apart: scaled squares are points under linear filtering, or
    // magnified a whole number of times (no centre on a border).
    // A point sprite covers the pixels of its square and gives texture
    // coordinates 0 to 1 from its top left, sampled at pixel centres as the
    // pixel-exact quad samples texel centres. It is clipped by its centre and
    // stands upright in window coordinates only: the quad must lie inside the
    // window's viewport, unturned, and show the whole texture unmirrored, in
    // one colour, with polygons filled.
    const float side = c.x1 - c.x0;
    // No support, unfilled polygons, a turned window, a render target, an empty or oversized side,
    // a non-square box or mixed colours each rule the point out.
    if (mMaxPointSide <= 0.0f || !mSolidFill || mOrientation != 0 || !mRenderTarget.expired() || side <= 0.0f ||
        side > mMaxPointSide || c.y1 - c.y0 != side || !c.oneColour)
        return 0.0f;
    // The point covers the whole texture from 0 to 1, unmirrored.
    if (c.u0 != 0.0f || c.v0 != 0.0f || c.u1 != 1.0f || c.v1 != 1.0f || !OnWholePixels(c))
        return 0.0f;
    const Stage& stage = mStages[0];
    // Not exact and not linear both ways, the side must be a whole multiple of the texture: a
    // 64×64 texture on a 128 side is magnified twice and accepted, while a 96 side is refused.
    const auto whole = static_cast<int>(side + 0.5f);
    if (!exact && !(stage.currentMin == kFilterLinear && stage.currentMag == kFilterLinear) &&
        (stage.textureWidth <= 0 || stage.textureHeight <= 0 || whole % stage.textureWidth != 0 ||
         whole % stage.textureHeight != 0))
        return 0.0f;
    // A point clipped by its centre would vanish whole, so it must lie inside the viewport.
    if (c.x0 < 0.0f || c.y0 < 0.0f || c.x1 > static_cast<float>(mViewportWidth) ||
        c.y1 > static_cast<float>(mViewportHeight))
        return 0.0f;
    return side;
}

bool GlRenderer::QueuePointSprite(float x, float y, float w, float h, std::uint32_t argb, const Quad& uvs)
{
    // The quad as given is the quad drawn: no display scale, pixel snapping or clipping moves it.
    if (mSnap || mScaled || mClipActive || mStages[0].boundName == 0)
        return false;
    QuadCorners c;
    // The corners run top left, top right, bottom right, bottom left: the left two share x, the
    // top two y.
    c.aligned = uvs.c[3].x == uvs.c[0].x && uvs.c[2].x == uvs.c[1].x && uvs.c[1].y == uvs.c[0].y &&
                uvs.c[2].y == uvs.c[3].y;
    c.x0 = x;
    c.y0 = y;
    c.x1 = x + w;
    c.y1 = y + h;
    c.u0 = uvs.c[0].x;
    c.v0 = uvs.c[0].y;
    c.u1 = uvs.c[1].x;
    c.v1 = uvs.c[3].y;
    c.glColor = ArgbToGlColor(argb);
    // One ARGB value colours the whole quad, so it is one colour by construction.
    c.oneColour = true;
    const bool exact = IsPixelExact(c);
    const float side = PointSpriteSide(c, exact);
    if (side <= 0.0f)
        return false;
    // A point adds one vertex to the queue.
    if (mBatchVertices + 1 > kBatchCapacity)
        FlushBatch();
    QueuePoint(RunFor(c.x0, c.y0, c.x1, c.y1, side, exact), c, side);
    return true;
}

void GlRenderer::QueuePoint(BatchRun& run, const QuadCorners& c, float side)
{
    // A run stays white only while every point in it is opaque white.
    run.white = run.white && c.glColor == kOpaqueWhite;
    QuadVertex centre;
    // The point is centred on its square: x0 10 with side 32 gives 26.
    centre.x = c.x0 + side * 0.5f;
    centre.y = c.y0 + side * 0.5f;
    centre.glColor = c.glColor;
    ++mBatchVertices;
    ++mPointSpriteCount;
    run.vertices.push_back(centre);
}

GlRenderer::BatchRun& GlRenderer::RunFor(float left, float top, float right, float bottom, float pointSize,
                                         bool exact)
{
    const Stage& stage = mStages[0];
    const bool textured = stage.boundName != 0;
    // A run accepts a quad of the same texture name, point size and wrap. A pixel-exact quad or a
    // run with no filter fixed yet accepts any filter; otherwise the filters must match.
    const auto accepts = [&](const BatchRun& run) {
        if (run.name != stage.boundName || run.pointSize != pointSize)
            return false;
        if (!textured)
            return true;
        return run.wrapS == stage.currentWrapS && run.wrapT == stage.currentWrapT &&
               (exact || run.anyFilter || (run.minFilter == stage.currentMin && run.magFilter == stage.currentMag));
    };
    // The latest run of this texture and sampler that nothing queued after it
    // overlaps (a pixel's margin around the boxes: their pixels cannot meet).
    int target = -1;
    // At most kRunSearch of the latest runs are examined, stopping at the first one the box
    // overlaps, so quads that overlap keep their order.
    for (int r = mRunCount - 1; r >= 0 && r >= mRunCount - kRunSearch; --r) {
        const BatchRun& run = mRuns[static_cast<std::size_t>(r)];
        if (accepts(run)) {
            target = r;
            break;
        }
        if (left < run.right + 1.0f && run.left < right + 1.0f && top < run.bottom + 1.0f && run.top < bottom + 1.0f)
            break;
    }
    if (target < 0) {
        // Runs past mRunCount keep their vectors from earlier batches, so a new run reuses them
        // instead of allocating.
        if (static_cast<std::size_t>(mRunCount) == mRuns.size())
            mRuns.emplace_back();
        target = mRunCount++;
        BatchRun& run = mRuns[static_cast<std::size_t>(target)];
        run.name = stage.boundName;
        run.texture = textured ? stage.texture : std::weak_ptr<GlTexture>();
        run.minFilter = stage.currentMin;
        run.magFilter = stage.currentMag;
        run.wrapS = stage.currentWrapS;
        run.wrapT = stage.currentWrapT;
        // A new run leaves its filter open until a quad that is not pixel-exact joins it.
        run.anyFilter = true;
        run.white = true;
        run.pointSize = pointSize;
        run.left = left;
        run.right = right;
        run.top = top;
        run.bottom = bottom;
    }
    BatchRun& run = mRuns[static_cast<std::size_t>(target)];
    // The first quad that is not exact fixes the run's filter to the stage's.
    if (textured && !exact && run.anyFilter) {
        run.anyFilter = false;
        run.minFilter = stage.currentMin;
        run.magFilter = stage.currentMag;
    }
    // The run's box grows to cover every quad it holds, for later overlap tests.
    run.left = std::min(run.left, left);
    run.right = std::max(run.right, right);
    run.top = std::min(run.top, top);
    run.bottom = std::max(run.bottom, bottom);
    return run;
}

void GlRenderer::DrawTriangles(const QuadVertex* vertices, int count)
{
    if (count <= 0)
        return;
    // Positions are snapped or scaled first, and every test below uses them.
    const QuadVertex* sent = DevicePositions(vertices, count, true);
    // The queue is drawn first when these vertices would take it past kBatchCapacity.
    if (mBatchVertices + static_cast<std::size_t>(count) > kBatchCapacity)
        FlushBatch();
    // A quad's six vertices repeat two corners; they are queued once and
    // indexed twice, so the driver transforms four vertices per quad. The
    // triangles are the same, in the same order.
    const bool quad = count == 6 && std::memcmp(&sent[1], &sent[3], sizeof(QuadVertex)) == 0 &&
                      std::memcmp(&sent[2], &sent[5], sizeof(QuadVertex)) == 0;
    // The box of the vertices decides culling and the runs' overlap tests.
    float left = sent[0].x;
    float right = sent[0].x;
    float top = sent[0].y;
    float bottom = sent[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, sent[i].x);
        right = std::max(right, sent[i].x);
        top = std::min(top, sent[i].y);
        bottom = std::max(bottom, sent[i].y);
    }
    if (OutsideDrawArea(left, top, right, bottom))
        return;
    const bool textured = mStages[0].boundName != 0;
    // Only a quad gets corners; anything else can be neither exact nor a point.
    const QuadCorners corners = quad ? CornersOfVertices(sent) : QuadCorners();
    const bool exact = textured && quad && IsPixelExact(corners);
    const float pointSize = textured && quad ? PointSpriteSide(corners, exact) : 0.0f;
    BatchRun& run = RunFor(left, top, right, bottom, pointSize, exact);
    if (pointSize > 0.0f) {
        QueuePoint(run, corners, pointSize);
        return;
    }
    // One vertex that is not opaque white leaves the run needing the vertex colour.
    for (int i = 0; i < count && run.white; ++i)
        run.white = sent[i].glColor == kOpaqueWhite;
    // Each run keeps its own vertices: the driver copies the vertices a draw
    // indexes (from the lowest index to the highest), so runs that shared one
    // array would each have the span of the others copied again.
    const auto base = static_cast<GLushort>(run.vertices.size());
    if (quad) {
        mBatchVertices += 4;
        // The corners go in as top left, top right, bottom right, bottom left; indices 0, 1, 3 and
        // 1, 2, 3 give the two triangles as sent, so a run already holding 8 vertices gets 8, 9,
        // 11, 9, 10, 11.
        for (const int corner : {0, 1, 4, 2})
            run.vertices.push_back(sent[corner]);
        const GLushort triangleCorners[6] = {0, 1, 3, 1, 2, 3};
        for (const GLushort corner : triangleCorners)
            run.indices.push_back(static_cast<GLushort>(base + corner));
        return;
    }
    // Other triangle lists are queued vertex for vertex with indices in order.
    mBatchVertices += static_cast<std::size_t>(count);
    run.vertices.insert(run.vertices.end(), sent, sent + count);
    for (int i = 0; i < count; ++i)
        run.indices.push_back(static_cast<GLushort>(base + i));
}

void GlRenderer::MergeRunsForward()
{
    // A run joins the next run of its texture and sampler when it overlaps no
    // run between them: its quads are then drawn after those runs, which none
    // of them touches, and before the later run's own quads, as they came.
    const auto overlap = [](const BatchRun& a, const BatchRun& b) {
        return a.left < b.right + 1.0f && b.left < a.right + 1.0f && a.top < b.bottom + 1.0f &&
               b.top < a.bottom + 1.0f;
    };
    const auto mergeable = [](const BatchRun& a, const BatchRun& b) {
        if (a.name != b.name || a.pointSize != b.pointSize)
            return false;
        if (a.name == 0)
            return true;
        return a.wrapS == b.wrapS && a.wrapT == b.wrapT &&
               (a.anyFilter || b.anyFilter || (a.minFilter == b.minFilter && a.magFilter == b.magFilter));
    };
    // A run already merged is empty and is skipped.
    for (int i = 0; i + 1 < mRunCount; ++i) {
        BatchRun& from = mRuns[static_cast<std::size_t>(i)];
        if (from.vertices.empty())
            continue;
        // At most kRunSearch later runs are looked at.
        for (int j = i + 1; j < mRunCount && j <= i + kRunSearch; ++j) {
            BatchRun& to = mRuns[static_cast<std::size_t>(j)];
            if (to.vertices.empty())
                continue;
            if (mergeable(from, to)) {
                // A run with its filter open takes the fixed filter of the run joining it.
                if (to.anyFilter && !from.anyFilter) {
                    to.anyFilter = false;
                    to.minFilter = from.minFilter;
                    to.magFilter = from.magFilter;
                }
                // The joining run's vertices go in front, so the later run's indices move up by
                // their count: four vertices in front turn indices 0 to 3 into 4 to 7.
                const auto shift = static_cast<GLushort>(from.vertices.size());
                for (GLushort& index : to.indices)
                    index = static_cast<GLushort>(index + shift);
                to.vertices.insert(to.vertices.begin(), from.vertices.begin(), from.vertices.end());
                to.indices.insert(to.indices.begin(), from.indices.begin(), from.indices.end());
                to.white = to.white && from.white;
                to.left = std::min(to.left, from.left);
                to.right = std::max(to.right, from.right);
                to.top = std::min(to.top, from.top);
                to.bottom = std::max(to.bottom, from.bottom);
                from.vertices.clear();
                from.indices.clear();
                from.texture.reset();
                break;
            }
            // A run it overlaps stops the search: drawing past that run would change the order of
            // pixels they share.
            if (overlap(from, to))
                break;
        }
    }
}

void GlRenderer::SendRunSampler(GlTexture& texture, int minFilter, int magFilter, int wrapS, int wrapT)
{
    const int* has = texture.GetSamplerCache();
    // Only settings that differ from the texture's cache reach GL, and the cache then holds all
    // four.
    if (has[0] == minFilter && has[1] == magFilter && has[2] == wrapS && has[3] == wrapT)
        return;
    if (has[0] != minFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[minFilter]);
    if (has[1] != magFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[magFilter]);
    if (has[2] != wrapS)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[wrapS]));
    if (has[3] != wrapT)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[wrapT]));
    texture.SetSamplerCache(minFilter, magFilter, wrapS, wrapT);
}

void GlRenderer::FlushBatch()
{
    // With nothing queued, only a pending stage 0 sampler is sent, on unit 0, with the active unit
    // put back afterwards.
    if (mRunCount == 0) {
        if (mStage0SamplerPending) {
            const int active = mActiveStage;
            if (active != 0)
                ActiveTexture(0);
            SendStage0Sampler();
            if (active != 0)
                ActiveTexture(static_cast<unsigned>(active));
        }
        return;
    }
    // Coordinates left on by a combiner draw would be read past the end of its six vertices.
    for (int s = 1; s < mStageCount; ++s) {
        if (!mStages[s].texCoordArray)
            continue;
        ClientActiveTexture(s);
        EnableClientArray(GL_TEXTURE_COORD_ARRAY, mStages[s].texCoordArray, false);
        mStages[s].texCoordPointer = nullptr;
        ClientActiveTexture(0);
    }
    MergeRunsForward();
    // The runs bind on stage 0; the stage's own texture and sampler come back after.
    const int active = mActiveStage;
    if (active != 0)
        ActiveTexture(0);
    Stage& stage = mStages[0];
    GLuint bound = stage.boundName;
    // bound tracks what GL has on unit 0, so consecutive runs of one texture bind it once, and
    // GL_TEXTURE_2D changes only between texture and none.
    const auto bind = [&bound](GLuint name) {
        if (name == bound)
            return;
        glBindTexture(GL_TEXTURE_2D, name);
        if ((name != 0) != (bound != 0)) {
            if (name != 0)
                glEnable(GL_TEXTURE_2D);
            else
                glDisable(GL_TEXTURE_2D);
        }
        bound = name;
    };
    // The texture can stand alone only where stage 0 modulates both colour and alpha.
    const bool modulated = stage.colorOp == kStageModulate && stage.alphaOp == kStageModulate;
    bool pointSprites = false;
    bool programOn = false;
    for (int r = 0; r < mRunCount; ++r) {
        BatchRun& run = mRuns[static_cast<std::size_t>(r)];
        if (run.vertices.empty())
            continue;
        bind(run.name);
        bool opaqueTexture = false;
        if (run.name != 0) {
            if (const std::shared_ptr<GlTexture> texture = run.texture.lock()) {
                // Quads drawn pixel for pixel sample texel centres, where the
                // nearest texel is the linear filter's answer, at a quarter of
                // the fetches.
                SendRunSampler(*texture, run.anyFilter ? kFilterPoint : run.minFilter,
                               run.anyFilter ? kFilterPoint : run.magFilter, run.wrapS, run.wrapT);
                // A texture without alpha has opaque texels.
                opaqueTexture = !texture->HasAlpha();
            } else {
                // A texture being released draws its queue first, its GL name still valid
                // but its record of the sampler gone: send what the run needs.
                if (!run.anyFilter) {
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[run.minFilter]);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[run.magFilter]);
                }
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[run.wrapS]));
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[run.wrapT]));
            }
        }
        // A white run under modulate looks the same with the texture alone, and needs no colour
        // array.
        const bool textureAlone = run.name != 0 && run.white && modulated;
        SendWhiteRunStage(textureAlone, run.vertices.data());
        // Opaque texels alone (queued quads have stage 0 alone: binding a
        // later stage draws the queue first): blending gives each pixel its
        // texel whatever lies below, so the run is drawn without reading the
        // pixels back.
        const bool unblended = textureAlone && opaqueTexture && mBlend && BlendKeepsOpaqueSource();
        if (unblended)
            glDisable(GL_BLEND);
        const bool points = run.pointSize > 0.0f;
        // The program stands for stage 0's modulate (or the texture alone) only.
        const bool programmed = points && mPointProgram && modulated;
        // A point's texture coordinates come from the driver or the program: none are fetched.
        if (points)
            EnableClientArray(GL_TEXTURE_COORD_ARRAY, stage.texCoordArray, false);
        else
            SetTexCoordPointer(&run.vertices.data()->u, static_cast<int>(sizeof(QuadVertex)), 0);
        // The driver replaces texture coordinates of triangles too while point sprites are on.
        const bool sprites = points && !programmed;
        // Point-sprite mode changes only between runs that differ in it.
        if (sprites != pointSprites) {
            pointSprites = sprites;
            if (sprites) {
                glEnable(GL_POINT_SPRITE_ARB);
                glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
            } else {
                glDisable(GL_POINT_SPRITE_ARB);
            }
        }
        // The point size is sent only when it differs from the last one sent.
        if (points && run.pointSize != mSentPointSize) {
            mSentPointSize = run.pointSize;
            glPointSize(run.pointSize);
        }
        // The program is stopped only when it was in use for the run before.
        if (programmed)
            mPointProgram->Use(run.pointSize, !textureAlone);
        else if (programOn)
            mPointProgram->Stop();
        programOn = programmed;
        // A point run's vertices are its points in order: drawn without indices.
        if (points)
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(run.vertices.size()));
        else
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indices.size()), GL_UNSIGNED_SHORT,
                           run.indices.data());
        if (unblended)
            glEnable(GL_BLEND);
        // Each run drawn is one draw call; its vectors are cleared but keep their capacity for
        // reuse.
        ++mBatchDrawCount;
        run.indices.clear();
        run.vertices.clear();
        run.texture.reset();
    }
    // Stage 0's env goes back to modulate after runs drawn with the texture alone.
    if (mStage0TextureAlone)
        SendWhiteRunStage(false, nullptr);
    if (pointSprites)
        glDisable(GL_POINT_SPRITE_ARB);
    if (programOn)
        mPointProgram->Stop();
    // The stage's own texture and its sampler are put back, then the unit that was active.
    bind(stage.boundName);
    SendStage0Sampler();
    if (active != 0)
        ActiveTexture(static_cast<unsigned>(active));
    // The queue is empty again.
    mRunCount = 0;
    mBatchVertices = 0;
}

void GlRenderer::DrawCombinerTriangles(const QuadVertex* vertices, int stageCount)
{
    // Combiner draws go out at once, after the queue.
    FlushBatch();
    // Never snapped but scaled; every stage used reads its coordinates from the same u, v.
    const QuadVertex* sent = DevicePositions(vertices, 6, false);
    SendQuadArrays(sent, true);
    for (int s = 0; s < stageCount && s < mStageCount; ++s)
        SetTexCoordPointer(&sent->u, static_cast<int>(sizeof(QuadVertex)), s);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void GlRenderer::SetTexCoordPointer(const void* pointer, int stride, int stage)
{
    // Stages outside the device's count are ignored.
    if (stage < 0 || stage >= mStageCount)
        return;
    Stage& target = mStages[stage];
    // An unchanged pointer and stride on an enabled array cost no GL call.
    if (target.texCoordArray && target.texCoordPointer == pointer && target.texCoordStride == stride)
        return;
    // Texture-coordinate arrays belong to the client-active unit.
    ClientActiveTexture(stage);
    EnableClientArray(GL_TEXTURE_COORD_ARRAY, target.texCoordArray, true);
    target.texCoordPointer = pointer;
    target.texCoordStride = stride;
    glTexCoordPointer(2, GL_FLOAT, stride, pointer);
    // Client unit 0 is left current, as the rest of the renderer expects.
    ClientActiveTexture(0);
}

void GlRenderer::SendLines(const LineVertex* vertices, int count, int components, bool scale)
{
    // A null list or no vertices draws nothing.
    if (!vertices || count <= 0)
        return;
    FlushBatch();
    mSnap = false;
    // Lines take no texture: every stage is unbound and stage 0's coordinates are turned off.
    DisableStagesFrom(0);
    ClientActiveTexture(0);
    EnableClientArray(GL_TEXTURE_COORD_ARRAY, mStages[0].texCoordArray, false);
    mStages[0].texCoordPointer = nullptr;
    EnableClientArray(GL_COLOR_ARRAY, mColorArray, true);
    EnableClientArray(GL_VERTEX_ARRAY, mVertexArray, true);
    const LineVertex* sent = vertices;
    // Only 2-D lines follow the display scale, through a copy in mLineSendBuffer.
    if (scale && mScaled) {
        mLineSendBuffer.assign(vertices, vertices + count);
        for (LineVertex& v : mLineSendBuffer) {
            v.x *= mDisplayScale[0];
            v.y *= mDisplayScale[1];
        }
        sent = mLineSendBuffer.data();
    }
    const int stride = static_cast<int>(sizeof(LineVertex));
    if (mColorPointer != &sent->glColor || mColorStride != stride) {
        mColorPointer = &sent->glColor;
        mColorStride = stride;
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, mColorPointer);
    }
    // The component count is part of the cache, so 2-D and 3-D lines each send their own pointer.
    if (mVertexPointer != sent || mVertexStride != stride || mVertexComponents != components) {
        mVertexPointer = sent;
        mVertexStride = stride;
        mVertexComponents = components;
        glVertexPointer(components, GL_FLOAT, stride, sent);
    }
    glDrawArrays(GL_LINES, 0, count);
}

void GlRenderer::DrawLineList(const LineVertex* vertices, int count)
{
    Ensure2DProjection();
    // Screen lines get the 2-D projection, with two components and the display scale.
    SendLines(vertices, count, 2, true);
}

void GlRenderer::DrawLineList3D(const LineVertex* vertices, int count)
{
    Ensure3DProjection();
    // Lines in space get the 3-D projection, with three components and no display scale.
    SendLines(vertices, count, 3, false);
}

} // namespace Vela
