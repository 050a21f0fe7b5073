/*
 * Wraps one OpenGL framebuffer object, with an optional depth renderbuffer, made through the
 * renderer's entry points and tracked by one process-wide current pointer. Create or
 * CreateWithDepth makes the objects, and Bind makes this framebuffer the current one.
 * AttachTexture and ReadPixels work only while it is current, and Unbind returns to the window's
 * framebuffer. Release and the destructor delete the objects when a context is current, and both
 * clear the current pointer if it names this object.
 */
#include "Renderer/OpenGl/GlFramebuffer.h"

#include "Renderer/OpenGl/GlRenderer.h"
#include "Renderer/OpenGl/GlTexture.h"

namespace Vela {

namespace {
// The framebuffer bound now; null for the window's. Main thread only.
GlFramebuffer* gCurrentFramebuffer = nullptr;

// These are selectors for FramebufferEnum, which turns each one into the renderer's enum value.
enum { kFramebuffer = 0, kRenderbuffer = 1, kDepthAttachment = 2, kColorAttachment = 3, kComplete = 4,
       kDepthFormat = 7 };
} // namespace

GlFramebuffer* GlFramebuffer::GetCurrent() { return gCurrentFramebuffer; }
bool GlFramebuffer::IsCurrent() const { return gCurrentFramebuffer == this; }

GlFramebuffer::~GlFramebuffer()
{
    Release();
    if (gCurrentFramebuffer == this)
        gCurrentFramebuffer = nullptr;
}

bool GlFramebuffer::Create(const std::shared_ptr<GlRenderer>& renderer)
{
    // Any earlier objects are deleted first, so Create may be called again on the same
    // framebuffer.
    Release();
    // Only a weak reference is kept, so Bind, Unbind and AttachTexture fail once the renderer is
    // gone.
    mRenderer = renderer ? renderer : CurrentGlRenderer();
    const std::shared_ptr<GlRenderer> owner = mRenderer.lock();
    if (!owner || !owner->HasCurrentContext())
        return false;
    owner->GenFramebuffers(1, &mFramebuffer);
    // A name of 0 counts as failure even when no GL error was raised.
    return CHECK_GL_ERROR() && mFramebuffer != 0;
}

bool GlFramebuffer::CreateWithDepth(int w, int h, const std::shared_ptr<GlRenderer>& owner)
{
    if (!Create(owner))
        return false;
    const std::shared_ptr<GlRenderer> renderer = mRenderer.lock();
    // Create succeeded, so the renderer is alive here and its context is current.
    renderer->GenRenderbuffers(1, &mRenderbuffer);
    // Bind also binds the renderbuffer, which RenderbufferStorage then works on. On success the
    // framebuffer is unbound again, so the window's framebuffer is current afterwards.
    if (CHECK_GL_ERROR() && Bind()) {
        renderer->RenderbufferStorage(renderer->FramebufferEnum(kRenderbuffer), renderer->FramebufferEnum(kDepthFormat),
                                      w, h);
        renderer->FramebufferRenderbuffer(renderer->FramebufferEnum(kFramebuffer),
                                          renderer->FramebufferEnum(kDepthAttachment),
                                          renderer->FramebufferEnum(kRenderbuffer), mRenderbuffer);
        if (CHECK_GL_ERROR()) {
            // The size is recorded only once the depth buffer is attached, and from then on
            // AttachTexture refuses textures of any other size.
            mWidth = w;
            mHeight = h;
            Unbind();
            return true;
        }
    }
    // On failure both objects are deleted and the size is reset, and Release unbinds the
    // framebuffer if the Bind above made it current.
    Release();
    return false;
}

bool GlFramebuffer::Bind()
{
    const std::shared_ptr<GlRenderer> renderer = mRenderer.lock();
    // Binding again while already current returns false without making any GL call.
    if (!renderer || IsCurrent())
        return false;
    if (mFramebuffer != 0) {
        renderer->BindFramebuffer(renderer->FramebufferEnum(kFramebuffer), mFramebuffer);
        if (!CHECK_GL_ERROR())
            return false;
    }
    if (mRenderbuffer != 0) {
        renderer->BindRenderbuffer(renderer->FramebufferEnum(kRenderbuffer), mRenderbuffer);
        if (!CHECK_GL_ERROR()) {
            // On a renderbuffer error the window's framebuffer is bound again and the current
            // pointer is left unchanged.
            renderer->BindFramebuffer(renderer->FramebufferEnum(kFramebuffer), 0);
            return false;
        }
    }
    gCurrentFramebuffer = this;
    return true;
}

bool GlFramebuffer::Unbind()
{
    const std::shared_ptr<GlRenderer> renderer = mRenderer.lock();
    if (!renderer || !IsCurrent())
        return false;
    if (mFramebuffer != 0)
        renderer->BindFramebuffer(renderer->FramebufferEnum(kFramebuffer), 0);
    if (mRenderbuffer != 0)
        renderer->BindRenderbuffer(renderer->FramebufferEnum(kRenderbuffer), 0);
    // After a GL error the current pointer stays set, so Unbind can be called again.
    if (!CHECK_GL_ERROR())
        return false;
    gCurrentFramebuffer = nullptr;
    return true;
}

bool GlFramebuffer::AttachTexture(GlTexture* texture)
{
    const std::shared_ptr<GlRenderer> renderer = mRenderer.lock();
    if (!renderer || !IsCurrent())
        return false;
    // A null texture only clears the renderer's bound texture and detaches nothing from the
    // framebuffer.
    if (!texture) {
        renderer->BindTexture({});
        return true;
    }
    // A size of -1 means no depth buffer fixed the size, so any texture fits; otherwise the
    // texture's width and height must match exactly.
    if (mWidth != -1 && mHeight != -1 && (mWidth != texture->GetWidth() || mHeight != texture->GetHeight()))
        return false;
    renderer->BindTexture(texture->GetSelf());
    if (!CHECK_GL_ERROR())
        return false;
    renderer->FramebufferTexture2D(renderer->FramebufferEnum(kFramebuffer), renderer->FramebufferEnum(kColorAttachment),
                                   GL_TEXTURE_2D, texture->GetName(), 0);
    if (!CHECK_GL_ERROR())
        return false;
    // Completeness is checked while the texture is attached, and the texture binding is cleared
    // before the answer is returned.
    const GLenum status = renderer->CheckFramebufferStatus(renderer->FramebufferEnum(kFramebuffer));
    renderer->BindTexture({});
    return status == renderer->FramebufferEnum(kComplete);
}

bool GlFramebuffer::ReadPixels(int x, int y, int w, int h, std::uint8_t* out)
{
    if (!IsCurrent() || !out)
        return false;
    // Batched draws are flushed first so the pixels include them; without a renderer the read
    // still goes ahead.
    if (const std::shared_ptr<GlRenderer> renderer = mRenderer.lock())
        renderer->FlushBatch();
    // The buffer must hold w * h * 4 bytes.
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return glGetError() == GL_NO_ERROR;
}

void GlFramebuffer::Release()
{
    const std::shared_ptr<GlRenderer> renderer = mRenderer.lock();
    // Without a live renderer and a current context the GL objects are not deleted, but their
    // names are still forgotten below.
    if (renderer && renderer->HasCurrentContext()) {
        if (IsCurrent())
            Unbind();
        if (mFramebuffer != 0)
            renderer->DeleteFramebuffers(1, &mFramebuffer);
        if (mRenderbuffer != 0)
            renderer->DeleteRenderbuffers(1, &mRenderbuffer);
    }
    if (IsCurrent())
        gCurrentFramebuffer = nullptr;
    mFramebuffer = 0;
    mRenderbuffer = 0;
    mWidth = -1;
    mHeight = -1;
}

} // namespace Vela
