// One framebuffer object with an optional depth renderbuffer. A render-target
// texture owns one with its colour texture attached; the renderer keeps one to
// read texture pixels back. One framebuffer is current in the process at a
// time (none: the window's); binding the current one again is refused.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>

namespace Vela {

class GlRenderer;
class GlTexture;

class GlFramebuffer {
public:
    GlFramebuffer() = default;
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    // Makes the framebuffer object on the renderer (the current one when none is given).
    bool Create(const std::shared_ptr<GlRenderer>& renderer = nullptr);
    // Also a w x h depth buffer; textures attached later must have that size.
    bool CreateWithDepth(int w, int h, const std::shared_ptr<GlRenderer>& renderer = nullptr);
    bool Bind();
    bool Unbind();
    // Attaches the texture as colour buffer and answers whether the framebuffer is complete.
    bool AttachTexture(GlTexture* texture);
    // Rows bottom-up as OpenGL delivers them, bytes R, G, B, A.
    bool ReadPixels(int x, int y, int w, int h, std::uint8_t* out);
    void Release();

    bool IsCurrent() const;
    GLuint GetName() const { return mFramebuffer; }
    static GlFramebuffer* GetCurrent();

private:
    GLuint mFramebuffer = 0;
    GLuint mRenderbuffer = 0;
    std::weak_ptr<GlRenderer> mRenderer;
    int mWidth = -1;
    int mHeight = -1;
};

} // namespace Vela
