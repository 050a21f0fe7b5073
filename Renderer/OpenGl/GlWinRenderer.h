// The window-system layer of the OpenGL renderer, on the platform layer's
// OpenGL context: Init makes the context on the main window, checks the
// driver and looks the extension entry points up; frames end by presenting
// the window (or, for a render target, by going back to the window's
// framebuffer). This is the renderer that "-gl" selects.
//
// A driver without "GL_ARB_multitexture" or without one of the entry points
// fails Init with a warning box and a logged reason; renderer selection then
// goes on to the next renderer.
#pragma once

#include "Renderer/OpenGl/GlRendererDesktop.h"

#include <GL/glext.h>

#include <memory>
#include <string>
#include <vector>

namespace Platform {
class TGlContext;
}

namespace Vela {

class GlWinRenderer : public GlRendererDesktop {
public:
    // Hides parts of the driver, so that tests can play a driver that lacks them.
    struct DriverMask {
        std::vector<std::string> extensions;  // extension words left out of the extension string
        std::vector<std::string> entryPoints; // names whose look-up answers nothing
        int maxTextureSize = 0;               // a smaller maximum texture side; 0 keeps the driver's
    };

    GlWinRenderer();
    ~GlWinRenderer() override;

    // Registers this renderer as the OpenGL kind of renderer selection.
    static void RegisterFactory();

    void SetDriverMask(DriverMask mask) { mMask = std::move(mask); }

    bool Init(OsData* window, int width, int height) override;
    bool Shutdown() override;
    bool BeginFrame() override;
    bool EndFrame() override;

    bool HasCurrentContext() override;
    void BlendColor(float r, float g, float b, float a) override;
    void CompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei w, GLsizei h, GLint border,
                              GLsizei size, const void* data) override;
    void ActiveTexture(unsigned stage) override;
    void ClientActiveTexture(unsigned stage) override;
    void GenFramebuffers(GLsizei count, GLuint* names) override;
    void GenRenderbuffers(GLsizei count, GLuint* names) override;
    void DeleteFramebuffers(GLsizei count, const GLuint* names) override;
    void DeleteRenderbuffers(GLsizei count, const GLuint* names) override;
    void GetCompressedTexImage(GLenum target, GLint level, void* data) override;
    bool SetSwapInterval(int interval) override;
    int GetSwapInterval() override;
    void BindRenderbuffer(GLenum target, GLuint name) override;
    void RenderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) override;
    GLenum CheckFramebufferStatus(GLenum target) override;
    void BindFramebuffer(GLenum target, GLuint name) override;
    void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint name,
                              GLint level) override;
    void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint name) override;

    // The window's current frame, w x h pixels from game position (x, y), top
    // row first, 0xAARRGGBB; false outside a frame or while drawing into a
    // render target.
    bool ReadFramePixels(int x, int y, int w, int h, std::uint32_t* out);

private:
    struct EntryPoints {
        PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
        PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
        PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers = nullptr;
        PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffers = nullptr;
        PFNGLBINDRENDERBUFFEREXTPROC bindRenderbuffer = nullptr;
        PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorage = nullptr;
        PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatus = nullptr;
        PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer = nullptr;
        PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2D = nullptr;
        PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbuffer = nullptr;
        PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffers = nullptr;
        PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers = nullptr;
        PFNGLBLENDCOLOREXTPROC blendColor = nullptr;
        PFNGLCOMPRESSEDTEXIMAGE2DARBPROC compressedTexImage2D = nullptr;
        PFNGLGETCOMPRESSEDTEXIMAGEPROC getCompressedTexImage = nullptr;
    };

    void* Lookup(const char* name) const;
    // False, naming the first missing one, when an entry point is absent.
    bool LookupEntryPoints(EntryPoints& table, std::string& missing) const;
    std::string MaskedExtensions() const;

    DriverMask mMask;
    std::unique_ptr<Platform::TGlContext> mContext;
    EntryPoints mEntry;
};

} // namespace Vela
