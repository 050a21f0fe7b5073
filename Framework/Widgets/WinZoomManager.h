// The zoom manager of the desktop: a 1024 x 768 game by default, shown whole
// (both default view rectangles are the game area), filling a window of the
// game's size or letterboxed into a full screen. Zoom interpolates the view
// size between the two configured rectangles; the centre stays inside the game.
#pragma once

#include "Framework/Widgets/IZoomManager.h"

namespace Vela {

class WinZoomManager : public IZoomManager {
public:
    WinZoomManager();

    void SetGameSize(int width, int height) override;
    void SetWindowSize(int width, int height, int mode) override;
    void SetCenter(double x, double y) override;
    void SetZoom(double zoom) override;
    void Setup(const ZoomViewRects& rects) override;
    ZoomViewRects GetSetup() const override { return mRects; }
    void Recompute() override;
    void Refresh() override;
    void UpdateAnimation(float) override {}
    void GetDefaultGameSize(int& width, int& height) const override;
    ZoomViewRects GetDefaultViewRects() const override;
    ZoomRect GetVisibleViewRect() override;
    ZoomRect GetScreenArea() override;
    ZoomRect GetOrientedScreenArea() override { return GetScreenArea(); }
    void Shutdown() override {}

    int GetWindowMode() const { return mMode; }

private:
    int mGameWidth;
    int mGameHeight;
    int mWindowWidth;
    int mWindowHeight;
    int mMode = kModeFill;
    ZoomViewRects mRects;
    double mZoom = 0.0;
    double mCenterX;
    double mCenterY;
    double mViewWidth;
    double mViewHeight;
    ZoomRect mView;
    ZoomRect mScreen;
    bool mDirty = true;
};

} // namespace Vela
