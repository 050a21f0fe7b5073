// The relation between the game (a fixed game size in game units) and the
// window it is shown in. The view is the part of the game world shown; it is
// zoomed between two rectangles and moved by its centre. The area is where the
// view appears in the window (the letterbox fit); the visible view and the
// screen area are the view and the area cut back where the view leaves the
// game, so the parts outside the game show as bars. The view transform maps
// screen-game space to the view for the scene's screen-space clips.
//
// Order of use: SetGameSize and SetWindowSize (fill: expand the view to the
// window's aspect, as in full screen; otherwise crop it, as in a window), then
// Setup with a screen's rectangles, then Recompute. A window-size change takes
// effect at the next Recompute, which also refits the area.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Renderer/Matrix3.h"
#include "Widgets/ZoomViewRects.h"

namespace Vela {

class IZoomManager {
public:
    // The fill flag of SetWindowSize: a window crops the view, a full screen expands it.
    static constexpr bool kModeFill = false;
    static constexpr bool kModeLetterbox = true;

    IZoomManager() = default;
    virtual ~IZoomManager() = default;

    virtual void Refresh();
    virtual void SpareHook() {}
    virtual void GetDefaultGameSize(int& width, int& height) const = 0;
    virtual ZoomViewRects GetDefaultViewRects() const = 0;
    virtual void Shutdown() {}

    void SetGameSize(int width, int height);
    void SetWindowSize(int width, int height, bool fill);
    void Setup(const ZoomViewRects& rects);
    const ZoomViewRects& GetSetup() const { return mSetupRects; }
    void SetZoom(double zoom);
    double GetZoom() const { return mZoom; }
    void SetCenter(double x, double y);
    VelaVector2 GetCenter() const { return {mCenterX, mCenterY}; }
    void Recompute();
    // Nothing starts a zoom transition, so there is nothing to advance.
    void UpdateAnimation(float) {}

    VelaVector2 WindowToGame(float x, float y) const;
    void SetMouseWindowPos(float x, float y);
    VelaVector2 GetMouseGamePos() const { return mMouseGame; }
    VelaVector2 GetMouseWindowPos() const { return mMouseWindow; }
    VelaVector2 GetMouseScreenGamePos() const { return mMouseScreenGame; }

    ZoomRect GetView() const { return mView; }
    ZoomRect GetVisibleViewRect() const { return mVisibleView; }
    ZoomRect GetArea() const { return mArea; }
    ZoomRect GetScreenArea() const { return mScreenArea; }
    ZoomRect GetOrientedScreenArea() const { return mOrientedScreenArea; }
    bool IsClipped() const { return mClipped; }
    const Matrix3& GetViewTransform() const { return mViewTransform; }
    const Matrix3& GetInverseViewTransform() const { return mInverseViewTransform; }
    int GetGameWidth() const { return mGameWidth; }
    int GetGameHeight() const { return mGameHeight; }
    int GetWindowWidth() const { return mWindowWidth; }
    int GetWindowHeight() const { return mWindowHeight; }
    bool NeedsSetup() const { return mNeedsSetup; }

    // Changes the rectangle about its centre to the aspect (width / height),
    // growing it (expand) or shrinking it; unchanged within 0.01 of the aspect.
    static ZoomRect FitAspect(const ZoomRect& rect, double aspect, bool expand);

protected:
    bool mTransformsEnabled = false;
    double mScale = 1.0;

private:
    void SizeViewFromZoom();
    void FitArea();
    void ClipToGame();

    int mGameWidth = -1;
    int mGameHeight = -1;
    int mWindowWidth = -1;
    int mWindowHeight = -1;
    bool mNeedsSetup = true;
    float mMinX = 0.0f;
    float mMinY = 0.0f;
    float mMaxX = 0.0f;
    float mMaxY = 0.0f;
    float mCenterX = 0.0f;
    float mCenterY = 0.0f;
    double mZoom = 1.0;
    ZoomRect mZoomedOut{0.0, 0.0, -1.0, -1.0};
    ZoomRect mZoomedIn{0.0, 0.0, -1.0, -1.0};
    ZoomRect mView;
    ZoomRect mVisibleView;
    ZoomRect mArea;
    bool mClipped = false;
    ZoomRect mScreenArea;
    ZoomRect mOrientedScreenArea;
    VelaVector2 mMouseWindow;
    VelaVector2 mMouseGame;
    VelaVector2 mMouseScreenGame;
    Matrix3 mViewTransform;
    Matrix3 mInverseViewTransform;
    ZoomViewRects mSetupRects;
    bool mFill = false;
};

} // namespace Vela
