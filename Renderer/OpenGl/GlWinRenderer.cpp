/*
 * Makes the OpenGL context on the main window, checks the driver's extension string and resolves
 * the extension entry points into a table, then calls InitDevice with the masked extension string
 * and the mask's texture size. The driver mask acts in two places: Lookup answers null for masked
 * entry-point names and MaskedExtensions drops masked words, so Init sees a driver that lacks
 * them. Each GL wrapper goes through Call, which does nothing while its table slot is empty, so
 * calls made before a successful Init fall through. A frame drawn into a render target binds that
 * target's framebuffer and unbinds it at the end; any other frame ends by swapping the window's
 * buffers.
 */
#include "Renderer/OpenGl/GlWinRenderer.h"

#include "Base/Log.h"
#include "Platform/GlContext.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlPointProgram.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererSelection.h"

#include <algorithm>
#include <sstream>

namespace Vela {

namespace {

const char* const kMultitextureMissing = "GL_ARB_multitexture extension was not found";
const char* const kDriversOutdated =
    "OpenGL drivers on your desktop are not up to date. Please update your graphics card drivers.";

void WarnUser(const char* text)
{
    Platform::ShowMessageBox(nullptr, text, "ERROR", Platform::MB_ICONWARNING);
}

// Calls an entry point; before a successful Init there is none and nothing happens.
template <class Function, class... Args>
auto Call(Function function, Args... args)
{
    using Result = decltype(function(args...));
    // Result() is value-initialized: a GLenum result comes back as 0, and a void call simply
    // returns.
    if (!function)
        return Result();
    return function(args...);
}

template <class Function>
bool Take(void* address, Function& slot)
{
    // The cast runs even for a null address, which leaves the slot null; the return value records
    // whether the entry point is present.
    slot = reinterpret_cast<Function>(address);
    return slot != nullptr;
}

} // namespace

GlWinRenderer::GlWinRenderer() = default;
GlWinRenderer::~GlWinRenderer() { Shutdown(); }

void GlWinRenderer::RegisterFactory()
{
    GetRendererFactories().Register(RendererKind::OpenGL, [] { return std::make_shared<GlWinRenderer>(); });
}

void* GlWinRenderer::Lookup(const char* name) const
{
    // A masked name gets null without the driver being asked, so LookupEntryPoints reports it
    // missing exactly as if the driver lacked it.
    if (std::find(mMask.entryPoints.begin(), mMask.entryPoints.end(), name) != mMask.entryPoints.end())
        return nullptr;
    return Platform::GlGetProcAddress(name);
}

bool GlWinRenderer::LookupEntryPoints(EntryPoints& t, std::string& missing) const
{
    // In the order the driver is asked; the unit selector has an older name.
    void* clientActive = Lookup("glClientActiveTexture");
    // The ARB name is asked only when the core name is absent, and either result is reported under
    // the core name.
    if (!clientActive)
        clientActive = Lookup("glClientActiveTextureARB");
    // Every lookup runs while the array is built, even after a miss, so the table can be left
    // partly filled on failure; Init therefore fills a local table and copies it into mEntry only
    // on success.
    const std::pair<const char*, bool> found[] = {
        {"glActiveTextureARB", Take(Lookup("glActiveTextureARB"), t.activeTexture)},
        {"glClientActiveTexture", Take(clientActive, t.clientActiveTexture)},
        {"glGenFramebuffersEXT", Take(Lookup("glGenFramebuffersEXT"), t.genFramebuffers)},
        {"glGenRenderbuffersEXT", Take(Lookup("glGenRenderbuffersEXT"), t.genRenderbuffers)},
        {"glBindRenderbufferEXT", Take(Lookup("glBindRenderbufferEXT"), t.bindRenderbuffer)},
        {"glRenderbufferStorageEXT", Take(Lookup("glRenderbufferStorageEXT"), t.renderbufferStorage)},
        {"glCheckFramebufferStatusEXT", Take(Lookup("glCheckFramebufferStatusEXT"), t.checkFramebufferStatus)},
        {"glBindFramebufferEXT", Take(Lookup("glBindFramebufferEXT"), t.bindFramebuffer)},
        {"glFramebufferTexture2DEXT", Take(Lookup("glFramebufferTexture2DEXT"), t.framebufferTexture2D)},
        {"glFramebufferRenderbufferEXT", Take(Lookup("glFramebufferRenderbufferEXT"), t.framebufferRenderbuffer)},
        {"glDeleteRenderbuffersEXT", Take(Lookup("glDeleteRenderbuffersEXT"), t.deleteRenderbuffers)},
        {"glDeleteFramebuffersEXT", Take(Lookup("glDeleteFramebuffersEXT"), t.deleteFramebuffers)},
        {"glBlendColorEXT", Take(Lookup("glBlendColorEXT"), t.blendColor)},
        {"glCompressedTexImage2DARB", Take(Lookup("glCompressedTexImage2DARB"), t.compressedTexImage2D)},
        {"glGetCompressedTexImage", Take(Lookup("glGetCompressedTexImage"), t.getCompressedTexImage)},
    };
    // Reports the first missing entry point in array order, not every missing one.
    for (const auto& [name, present] : found) {
        if (!present) {
            missing = name;
            return false;
        }
    }
    return true;
}

std::string GlWinRenderer::MaskedExtensions() const
{
    const char* driver = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A null extension string reads as empty, so Init then fails the multitexture check.
    std::istringstream words(driver ? driver : "");
    std::string kept;
    std::string word;
    // With driver words "GL_A GL_B GL_C" and mask {"GL_B"}, the result is "GL_A GL_C " with a
    // trailing space.
    while (words >> word) {
        if (std::find(mMask.extensions.begin(), mMask.extensions.end(), word) != mMask.extensions.end())
            continue;
        kept += word;
        kept += ' ';
    }
    return kept;
}

bool GlWinRenderer::Init(OsData* window, int width, int height)
{
    // Calling Init again first tears down the previous context and device.
    if (mContext)
        Shutdown();
    // A record that is not OsWinData, or one holding a dead window handle, fails Init before any
    // context is made.
    auto* record = dynamic_cast<OsWinData*>(window);
    auto* hwnd = record ? static_cast<Platform::HWND>(record->mWindow) : nullptr;
    if (!hwnd || !Platform::IsWindow(hwnd)) {
        LOG_ERROR("OpenGL needs a live platform window");
        return false;
    }
    mContext = Platform::TGlContext::Create(hwnd);
    if (!mContext) {
        LOG_ERROR("no OpenGL context on the main window");
        return false;
    }
    const std::string extensions = MaskedExtensions();
    // The check searches the masked string, so putting this word in the mask makes Init fail here.
    if (extensions.find("GL_ARB_multitexture") == std::string::npos) {
        LOG_ERROR("%s", kMultitextureMissing);
        WarnUser(kMultitextureMissing);
        return false;
    }
    EntryPoints table;
    std::string missing;
    if (!LookupEntryPoints(table, missing)) {
        LOG_ERROR("OpenGL entry point %s is missing", missing.c_str());
        WarnUser(kDriversOutdated);
        return false;
    }
    // mEntry is replaced only once every entry point has been found.
    mEntry = table;
    StoreViewport(0, 0, width, height);
    if (!InitDevice(extensions.c_str(), mMask.maxTextureSize))
        return false;
    GlPointProgram::Calls calls;
    // The point program needs both program extensions and its own entry points; if any of these is
    // missing, mPointProgram is not set and Init still succeeds.
    if (HasExtension("GL_ARB_vertex_program") && HasExtension("GL_ARB_fragment_program") &&
        GlPointProgram::LookUp([this](const char* name) { return Lookup(name); }, calls))
        mPointProgram = GlPointProgram::Create(calls);
    return true;
}

bool GlWinRenderer::Shutdown()
{
    // The main loop closes the window before the renderer shuts down; the
    // context then goes with everything it holds, without being made current.
    if (mContext && !HasCurrentContext() && mContext->HasWindow())
        mContext->MakeCurrent();
    // ShutdownDevice runs even when no context exists, and the context is released after it.
    ShutdownDevice();
    mContext.reset();
    return true;
}

bool GlWinRenderer::BeginFrame()
{
    if (!mContext) {
        LOG_ERROR("frame begun without an OpenGL context");
        return false;
    }
    if (!TryBeginFrame())
        return false;
    // A render target gets its framebuffer bound and a viewport of the target's size before
    // StartFrame.
    if (GlImage* target = GetRenderTargetImage()) {
        target->GetGlTexture()->GetFramebuffer().Bind();
        glViewport(0, 0, target->GetWidthInt(), target->GetHeightInt());
    } else {
        ResetClipRect();
    }
    return StartFrame();
}

bool GlWinRenderer::EndFrame()
{
    if (!IsInFrame())
        return false;
    // Queued draws are flushed before the framebuffer is unbound or the buffers are swapped, so
    // they land in the frame being finished.
    FlushBatch();
    if (GlImage* target = GetRenderTargetImage()) {
        target->GetGlTexture()->GetFramebuffer().Unbind();
        glViewport(mViewportX, mViewportY, mViewportWidth, mViewportHeight);
    } else {
        mContext->SwapBuffers();
    }
    return FinishFrame();
}

bool GlWinRenderer::ReadFramePixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // Reading the frame is refused while drawing into a render target, for a null output and for a
    // zero or negative size.
    if (!IsInFrame() || GetRenderTargetImage() || !out || w <= 0 || h <= 0)
        return false;
    int drawableWidth = 0;
    int drawableHeight = 0;
    // The rectangle must lie wholly inside the drawable, for example x + w at most drawableWidth.
    if (!mContext->GetDrawableSize(drawableWidth, drawableHeight) || x < 0 || y < 0 || x + w > drawableWidth ||
        y + h > drawableHeight)
        return false;
    FlushBatch();
    std::vector<std::uint8_t> rows(static_cast<size_t>(w) * h * 4);
    // GL counts rows from the bottom. With a drawable height of 600, y = 0 and h = 10, this reads
    // GL rows 590 to 599.
    glReadPixels(x, drawableHeight - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (!CHECK_GL_ERROR())
        return false;
    // Rows come back bottom-up, so output row j is taken from buffer row h - 1 - j. Each R, G, B,
    // A byte group is repacked as 0xAARRGGBB.
    for (int j = 0; j < h; ++j) {
        const std::uint8_t* row = rows.data() + static_cast<size_t>(h - 1 - j) * w * 4;
        for (int i = 0; i < w; ++i) {
            const std::uint8_t* p = row + i * 4;
            out[static_cast<size_t>(j) * w + i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                                   (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    return true;
}

bool GlWinRenderer::HasCurrentContext() { return Platform::GlHasCurrentContext(); }

void GlWinRenderer::BlendColor(float r, float g, float b, float a)
{
    Call(mEntry.blendColor, r, g, b, a);
}

void GlWinRenderer::CompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei w, GLsizei h, GLint border,
                                         GLsizei size, const void* data)
{
    Call(mEntry.compressedTexImage2D, target, level, format, w, h, border, size, data);
}

void GlWinRenderer::ActiveTexture(unsigned stage)
{
    // A stage at or beyond mStageCount is ignored, and mActiveStage keeps its old value.
    if (stage >= static_cast<unsigned>(mStageCount))
        return;
    mActiveStage = static_cast<int>(stage);
    Call(mEntry.activeTexture, GL_TEXTURE0 + stage);
}

void GlWinRenderer::ClientActiveTexture(unsigned stage)
{
    Call(mEntry.clientActiveTexture, GL_TEXTURE0 + stage);
}

void GlWinRenderer::GenFramebuffers(GLsizei count, GLuint* names) { Call(mEntry.genFramebuffers, count, names); }
void GlWinRenderer::GenRenderbuffers(GLsizei count, GLuint* names) { Call(mEntry.genRenderbuffers, count, names); }
void GlWinRenderer::DeleteFramebuffers(GLsizei count, const GLuint* names) { Call(mEntry.deleteFramebuffers, count, names); }
void GlWinRenderer::DeleteRenderbuffers(GLsizei count, const GLuint* names)
{
    Call(mEntry.deleteRenderbuffers, count, names);
}
void GlWinRenderer::GetCompressedTexImage(GLenum target, GLint level, void* data)
{
    Call(mEntry.getCompressedTexImage, target, level, data);
}
bool GlWinRenderer::SetSwapInterval(int interval) { return Platform::GlSetSwapInterval(interval); }
int GlWinRenderer::GetSwapInterval() { return Platform::GlGetSwapInterval(); }
void GlWinRenderer::BindRenderbuffer(GLenum target, GLuint name) { Call(mEntry.bindRenderbuffer, target, name); }
void GlWinRenderer::RenderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h)
{
    Call(mEntry.renderbufferStorage, target, format, w, h);
}
// Returns 0 when the entry point has not been resolved.
GLenum GlWinRenderer::CheckFramebufferStatus(GLenum target) { return Call(mEntry.checkFramebufferStatus, target); }
void GlWinRenderer::BindFramebuffer(GLenum target, GLuint name)
{
    // Batched draws are flushed first, so they reach the framebuffer they were queued for and not
    // the newly bound one.
    FlushBatch();
    Call(mEntry.bindFramebuffer, target, name);
}
void GlWinRenderer::FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint name,
                                         GLint level)
{
    Call(mEntry.framebufferTexture2D, target, attachment, textureTarget, name, level);
}
void GlWinRenderer::FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint name)
{
    Call(mEntry.framebufferRenderbuffer, target, attachment, renderbufferTarget, name);
}

} // namespace Vela
