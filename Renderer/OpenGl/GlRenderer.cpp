/*
 * Implements the OpenGL device's start-up, viewport and orientation, matrices, factories, frames
 * and render targets. InitDevice sets pixel storage and blending, sizes textures and projections,
 * reads the extension string into an upper-case word list for HasExtension, and makes the
 * read-back framebuffer and checkerboard texture. Every matrix, viewport or target change first
 * draws the quad queue (FlushBatch), because queued quads depend on the state in force. It then
 * rebuilds the model-view as world × view, followed by the orientation when drawing to the window.
 * A frame runs TryBeginFrame (lock), StartFrame (clear, restore state) and FinishFrame (flush,
 * pending uploads, unlock).
 */
#include "Renderer/OpenGl/GlRenderer.h"

#include "Base/Log.h"
#include "Renderer/OpenGl/GlCombiner.h"
#include "Renderer/OpenGl/GlFramebuffer.h"
#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlPointProgram.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Renderer/RendererAccess.h"

#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace Vela {

namespace {

// A quarter turn in radians.
constexpr float kQuarterTurn = 1.5707964f;
constexpr int kCheckerSide = 32;

} // namespace

std::shared_ptr<GlRenderer> CurrentGlRenderer()
{
    // Null when the current renderer is not an OpenGL one.
    return std::dynamic_pointer_cast<GlRenderer>(RendererAccess::GetShared());
}

bool CheckGlError(const char* file, int line)
{
    // Reads one error flag per call, so any other error flags GL holds are left for later calls.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return true;
    LogMessage(file, line, "CheckGlError", LogWarning, "OpenGL error 0x%04X", error);
    return false;
}

GlRenderer::GlRenderer()
{
    // Entries 10 and 11 stay 0 here, as do the second wrap mode and the framebuffer and
    // combine-source tables, for the desktop layer to fill.
    const GLenum blend[12] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                              GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                              GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, 0,           0};
    std::copy(std::begin(blend), std::end(blend), mBlendTable);
    mWrapTable[0] = GL_REPEAT;
    mWrapTable[1] = 0;
    std::fill(std::begin(mFramebufferTable), std::end(mFramebufferTable), 0);
    std::fill(std::begin(mCombineSourceTable), std::end(mCombineSourceTable), 0);
}

GlRenderer::~GlRenderer() = default;

// ---------------------------------------------------------------- start-up

bool GlRenderer::InitDevice(const char* extensions, int maxTextureLimit)
{
    // Alignment 1 lets rows of any width unpack and pack without padding. The query below then
    // records it in the cache.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    QueryUnpackAlignment();
    // The local starts at 1024, so if the query writes nothing that default stays. Example: a
    // driver maximum of 4096 with a limit of 2048 gives 2048, and a limit of 0 gives 4096.
    mMaxTextureSize = 1024;
    GLint maxSize = mMaxTextureSize;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    mMaxTextureSize = maxTextureLimit > 0 ? std::min(maxSize, maxTextureLimit) : maxSize;
    Make2DProjection(mViewportWidth, mViewportHeight);
    Make3DProjection(45.0f, mViewportWidth, mViewportHeight);
    mDrawAreaWidth = mViewportWidth;
    mDrawAreaHeight = mViewportHeight;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ReadExtensions(extensions);
    // The interval the window layer reports, not an assumed default.
    mVSync = GetSwapInterval() != 0;
    mNonPow2 = HasExtension("GL_ARB_texture_non_power_of_two");
    if (HasExtension("GL_ARB_point_sprite")) {
        GLfloat range[2] = {0.0f, 0.0f};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        // Index 1 is the largest aliased point side. Without the extension it stays 0, which means
        // no point sprites.
        mMaxPointSide = range[1];
    }
    mPvrtc = HasExtension("GL_IMG_texture_compression_pvrtc");
    // These names match whatever case the driver uses, because HasExtension upper-cases both
    // sides.
    mFramebufferObjects = HasExtension("GL_ARB_FRAMEBUFFER_OBJECT") || HasExtension("GL_EXT_FRAMEBUFFER_OBJECT") ||
                          HasExtension("GL_OES_FRAMEBUFFER_OBJECT");
    // Kept to 1..kMaxStages so mStages is never indexed past its end.
    mStageCount = std::clamp(GetMaxTextureCoords(), 1, kMaxStages);
    mFramebuffer = std::make_shared<GlFramebuffer>();
    // weak_from_this().lock() is null unless a shared_ptr owns the renderer.
    if (!mFramebuffer->Create(weak_from_this().lock()))
        LOG_WARNING("the read-back framebuffer could not be made; texture read-back will fail");

    // A 32 × 32 texture whose texels alternate between two colours by the parity of row + column.
    PixelArray checker(new std::uint32_t[kCheckerSide * kCheckerSide]);
    for (int r = 0; r < kCheckerSide; ++r)
        for (int c = 0; c < kCheckerSide; ++c)
            checker[r * kCheckerSide + c] = ((r + c) & 1) ? 0xFF0000FFu : 0xFF00FF00u;
    // CreateTexture always makes a GlTexture, so this cast does not yield null. Upload happens
    // only when the pixels were adopted.
    mCheckerboard = std::dynamic_pointer_cast<GlTexture>(CreateTexture());
    if (mCheckerboard->AdoptPixels(checker, kCheckerSide, kCheckerSide))
        mCheckerboard->Upload();

    LOG_INFO("OpenGL: %s, %s, %s; %d texture stages, maximum texture %d, non-power-of-two %s, render targets %s",
             reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
             reinterpret_cast<const char*>(glGetString(GL_VERSION)), mStageCount, mMaxTextureSize,
             mNonPow2 ? "yes" : "no", mFramebufferObjects ? "yes" : "no");
    return true;
}

void GlRenderer::ReadExtensions(const char* extensions)
{
    mExtensions.clear();
    if (!extensions)
        return;
    std::string word;
    // Splits on spaces, upper-casing each letter and skipping empty words. Example: "gl_a  GL_b"
    // gives {"GL_A", "GL_B"}.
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

bool GlRenderer::HasExtension(const char* name) const
{
    if (!name)
        return false;
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A linear search of the upper-cased words, so the lookup ignores case.
    return std::find(mExtensions.begin(), mExtensions.end(), upper) != mExtensions.end();
}

void GlRenderer::ShutdownDevice()
{
    mPointProgram.reset();
    mCheckerboard.reset();
    mFramebuffer.reset();
    // The context goes next, and every name it still holds with it.
    mLiveTextures.clear();
}

int GlRenderer::QueryUnpackAlignment()
{
    // GL is queried only outside a frame and with a context current. Otherwise the cached value (4
    // at first) is returned.
    if (!mInFrame && HasCurrentContext()) {
        GLint alignment = mUnpackAlignment;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        mUnpackAlignment = alignment;
    }
    return mUnpackAlignment;
}

// ---------------------------------------------------------------- display and viewport

void GlRenderer::SetDisplayOffset(float x, float y)
{
    mDisplayOffset[0] = x;
    mDisplayOffset[1] = y;
}

void GlRenderer::SetDisplayScale(float sx, float sy)
{
    mDisplayScale[0] = sx;
    mDisplayScale[1] = sy;
    // mScaled is true when either axis differs from 1. QueuesAsBuilt then stops quads going to the
    // queue as built.
    mScaled = sx != 1.0f || sy != 1.0f;
}

void GlRenderer::SetOrientation(int quarterTurns)
{
    // C++ keeps the sign of %: 5 gives 1, -4 gives 0, and -1 gives -1, which is ignored and leaves
    // the orientation unchanged.
    const int q = quarterTurns % 4;
    if (q < 0)
        return;
    mOrientation = q;
    BuildOrientation();
}

void GlRenderer::BuildOrientation()
{
    // Built from the stored viewport size, so SetViewport rebuilds it after storing a new one.
    const float w = static_cast<float>(mViewportWidth);
    const float h = static_cast<float>(mViewportHeight);
    switch (mOrientation) {
    case 1:
        // Turns a quarter one way, then shifts by the height (case 1) or the width (case 3) so the
        // turned area lands back on positive coordinates. Case 2 negates both axes and shifts by
        // both sides. Any other value gives identity.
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
    // Queued quads are drawn under the old viewport before it changes.
    FlushBatch();
    StoreViewport(x, y, w, h);
    BuildOrientation();
    // While a render target is set its own viewport and projections stay; the
    // window's come back when the target is left.
    if (GetRenderTargetImage())
        return;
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
    if (on == mVSync)
        return on;
    // The result is read back from the window layer, so it reports the interval actually in force,
    // which may differ from `on`.
    SetSwapInterval(on ? 1 : 0);
    mVSync = GetSwapInterval() != 0;
    return mVSync;
}

// ---------------------------------------------------------------- matrices

void GlRenderer::ApplyModelView()
{
    FlushBatch();
    const Matrix4x4 identity;
    // The orientation ends the product only when drawing to the window, and mEndWithOrientation is
    // cleared for a render target.
    mModelView = mWorld.Multiply(mView).Multiply(mEndWithOrientation ? mOrientationMatrix : identity);
    // A bitwise comparison: only an exact identity counts.
    mModelViewIdentity = std::memcmp(mModelView.m, identity.m, sizeof identity.m) == 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Flips z before the caller's matrices.
    glScalef(1.0f, 1.0f, -1.0f);
    glMultMatrixf(mModelView.m);
}

void GlRenderer::SetViewMatrix(const Matrix4x4* m)
{
    if (!m)
        return;
    mView = *m;
    ApplyModelView();
}

void GlRenderer::SetWorldMatrix(const Matrix4x4* m)
{
    if (!m)
        return;
    mWorld = *m;
    ApplyModelView();
}

void GlRenderer::SetProjectionMatrix(const Matrix4x4* m)
{
    // The common layer is told even of a null matrix. Nothing reaches GL then.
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
    // Each image and texture is given itself via SetSelf. SetRenderTarget later recovers its owner
    // with GetSelf().lock().
    auto image = std::make_shared<GlImage>();
    image->SetSelf(image);
    return image;
}

std::shared_ptr<Combiner> GlRenderer::CreateCombiner() { return std::make_shared<GlCombiner>(); }

std::shared_ptr<ImageTexture> GlRenderer::CreateTexture()
{
    auto texture = std::make_shared<GlTexture>();
    texture->SetSelf(texture);
    texture->SetRenderer(weak_from_this());
    return texture;
}

// ---------------------------------------------------------------- frames and targets

bool GlRenderer::TryBeginFrame()
{
    // Returns false during a frame without taking the lock.
    if (mInFrame)
        return false;
    Lock();
    return true;
}

bool GlRenderer::StartFrame()
{
    ClearColorBuffer();
    ApplyModelView();
    // Every cached state is sent again, because the cache may no longer match GL at a frame start.
    RestoreStates();
    mInFrame = true;
    ++mFrameNumber;
    return true;
}

bool GlRenderer::FinishFrame()
{
    FlushBatch();
    // mInFrame is cleared before the pending uploads, so QueryUnpackAlignment may query GL during
    // them. The lock is released last.
    mInFrame = false;
    ProcessPendingTextures();
    Unlock();
    return true;
}

GlImage* GlRenderer::GetRenderTargetImage() const
{
    return dynamic_cast<GlImage*>(mRenderTarget.lock().get());
}

void GlRenderer::SetRenderTargetProjections(int w, int h, bool toTarget)
{
    mDrawAreaWidth = w;
    mDrawAreaHeight = h;
    Make3DProjection(45.0f, w, h);
    Make2DProjection(w, h);
    // A render target is drawn unrotated, and only the window ends the model-view with the
    // orientation.
    mEndWithOrientation = !toTarget;
}

bool GlRenderer::SetRenderTarget(Image* target)
{
    // Refused during a frame, before anything changes.
    if (mInFrame)
        return false;
    FlushBatch();
    if (GlImage* old = GetRenderTargetImage())
        if (GlTexture* texture = old->GetGlTexture())
            texture->SetRenderTargetBound(false);
    auto* image = dynamic_cast<GlImage*>(target);
    // A non-null target must be a GlImage whose texture is a render target of this renderer. A
    // null target goes back to the window.
    if (target && (!image || !image->GetGlTexture() || !image->GetGlTexture()->IsRenderTarget())) {
        LOG_ERROR("the image is not a render target of this renderer");
        return false;
    }
    mRenderTarget = image ? std::weak_ptr<Image>(image->GetSelf().lock()) : std::weak_ptr<Image>();
    if (image) {
        SetRenderTargetProjections(image->GetWidthInt(), image->GetHeightInt(), true);
        image->GetGlTexture()->SetRenderTargetBound(true);
    } else {
        SetRenderTargetProjections(mViewportWidth, mViewportHeight, false);
    }
    ApplyModelView();
    // The projection in force is sent to GL again. It goes through a copy because
    // SetProjectionMatrix assigns its argument to mProjection.
    const Matrix4x4 installed = mProjection;
    SetProjectionMatrix(&installed);
    return true;
}

} // namespace Vela
