// The mapping between window pixels and game pixels: which part of the game
// area is shown (the view) and where in the window it appears (the screen
// area). Mode 0 fills the window; mode 1 letterboxes the view into it with the
// aspect ratio kept. The application creates it; the main loop feeds it the
// window size; screens configure the view through their zoom rectangles.
#pragma once

#include "Framework/Widgets/ZoomViewRects.h"

namespace Vela {

class IZoomManager {
public:
    static constexpr int kModeFill = 0;
    static constexpr int kModeLetterbox = 1;

    virtual ~IZoomManager() = default;

    virtual void SetGameSize(int width, int height) = 0;
    virtual void SetWindowSize(int width, int height, int mode) = 0;
    virtual void SetCenter(double x, double y) = 0;
    virtual void SetZoom(double zoom) = 0;
    virtual void Setup(const ZoomViewRects& rects) = 0;
    virtual ZoomViewRects GetSetup() const = 0;
    virtual void Recompute() = 0;
    virtual void Refresh() = 0;
    virtual void UpdateAnimation(float seconds) = 0;
    virtual void GetDefaultGameSize(int& width, int& height) const = 0;
    virtual ZoomViewRects GetDefaultViewRects() const = 0;
    virtual ZoomRect GetVisibleViewRect() = 0;
    virtual ZoomRect GetScreenArea() = 0;
    virtual ZoomRect GetOrientedScreenArea() = 0;
    virtual void Shutdown() = 0;

    // Window pixels to game pixels through the current view and screen area.
    void WindowToGame(double windowX, double windowY, double& gameX, double& gameY);
};

} // namespace Vela
