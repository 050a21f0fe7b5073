// The composition of the application's frames: the screen's widgets, the
// queued GUI commands, the cursor and the tap effect, drawn into the window.
//
// With a back render target (when the renderer has render targets) the
// screen is drawn into the target at the game's size and the target copied
// onto the window's screen area, or drawn straight into the window when that
// copy would be one to one. Without one the screen is drawn into the window
// under the letterbox transform of the zoom manager, with black bars in full
// screen.
#pragma once

#include <memory>

namespace Vela {

class Graphics;
class GuiGraphics;
class Image;
class Renderer;
class VelaAppBase;
class Widget;
struct ZoomRect;

class AppFrameComposer {
public:
    explicit AppFrameComposer(VelaAppBase& app) : mApp(app) {}
    AppFrameComposer(const AppFrameComposer&) = delete;
    AppFrameComposer& operator=(const AppFrameComposer&) = delete;

    // Makes the back render target when the renderer can, and tells the
    // fonts whether frames go through it.
    void Start();
    // Frees the target's picture at shutdown.
    void ReleaseBackTarget();
    void Render();
    bool UsesBackRenderTarget() const { return mUseBackRenderTarget; }
    std::shared_ptr<Image> GetBackRenderTarget() const { return mBackRenderTarget; }
    // The back render target holding the current screen; null without a
    // target or when the renderer refuses the frame. Outside a frame.
    std::shared_ptr<Image> DrawScreenIntoBackTarget();
    // Without a back render target: the zoom manager set up for the screen
    // (or the top screen, or the default view) and its letterbox applied.
    void UpdateViewTransform(Widget* screen);

private:
    bool CreateBackRenderTarget();
    // The screen (widgets and queued GUI commands) drawn into the back render
    // target in a frame of its own; false when the renderer refused the frame.
    bool DrawIntoBackTarget(Graphics& g, GuiGraphics& gui);
    // The view fills the game area and the game area fills the window pixel
    // for pixel: a copy through the back render target would change nothing.
    bool MapsOneToOne(Renderer& renderer, const ZoomRect& view, const ZoomRect& screen) const;
    void NoteFramesRefused(bool refused);

    VelaAppBase& mApp;
    std::shared_ptr<Image> mBackRenderTarget;
    bool mUseBackRenderTarget = true;
    bool mFramesRefused = false;
};

} // namespace Vela
