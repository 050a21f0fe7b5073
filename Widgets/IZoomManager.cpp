/*
 * Maps the game world onto the window. Setup fits a screen's zoomed-out and zoomed-in rectangles
 * to the window's aspect, sets the pan bounds and centres the view; SetZoom and SetCenter then
 * size and place the view between those two ends. Recompute reruns a pending Setup, letterboxes
 * the view into the window area, cuts both back where the view leaves the game and rebuilds the
 * view transforms. Mouse positions are converted through the area and the screen area it leaves.
 */
#include "Widgets/IZoomManager.h"

#include <algorithm>
#include <cmath>

namespace Vela {

namespace {

constexpr double kAspectTolerance = 0.01;
constexpr double kAreaTolerance = 0.001;
constexpr double kClipTolerance = 0.001;

// A zero or negative height gives aspect 0, which FitAspect treats as no change.
double Aspect(double width, double height)
{
    return height > 0.0 ? width / height : 0.0;
}

} // namespace

ZoomRect IZoomManager::FitAspect(const ZoomRect& rect, double aspect, bool expand)
{
    ZoomRect fitted = rect;
    const double current = Aspect(rect.width, rect.height);
    if (aspect <= 0.0 || std::abs(aspect - current) <= kAspectTolerance)
        return fitted;
    const bool wider = aspect > current + kAspectTolerance;
    // Worked example: at aspect 2, a 100 by 100 rectangle becomes 200 wide with x moved 50 lower
    // when expanding, or 50 high with y moved 25 higher when cropping; the centre stays put.
    if (expand == wider) {
        // Width follows the height: grows when expanding to a wider aspect,
        // shrinks when cropping to a narrower one.
        fitted.width = rect.height * aspect;
        fitted.x = rect.x - (fitted.width - rect.width) / 2.0;
    } else {
        fitted.height = rect.width / aspect;
        fitted.y = rect.y - (fitted.height - rect.height) / 2.0;
    }
    return fitted;
}

void IZoomManager::Refresh()
{
    Setup(GetDefaultViewRects());
    Recompute();
}

void IZoomManager::SetGameSize(int width, int height)
{
    mGameWidth = width;
    mGameHeight = height;
    mMinX = 0.0f;
    mMinY = 0.0f;
    mMaxX = static_cast<float>(width);
    mMaxY = static_cast<float>(height);
}

void IZoomManager::SetWindowSize(int width, int height, bool fill)
{
    mWindowWidth = width;
    mWindowHeight = height;
    mFill = fill;
    mNeedsSetup = true;
}

void IZoomManager::Setup(const ZoomViewRects& rects)
{
    mSetupRects = rects;
    const double aspect = Aspect(mWindowWidth, mWindowHeight);
    // Fill mode uses one expanded rectangle for both ends, so the zoom level changes nothing
    // there.
    if (mFill) {
        mZoomedOut = FitAspect(rects.zoomedOut, aspect, true);
        mZoomedIn = mZoomedOut;
    } else {
        mZoomedOut = FitAspect(rects.zoomedOut, aspect, false);
        mZoomedIn = FitAspect(rects.zoomedIn, aspect, false);
    }
    mView = mZoomedOut;
    // The pan bounds come from the unfitted zoomed-out rectangle, so SetCenter centres an expanded
    // view that is wider than them.
    const ZoomRect& bounds = rects.zoomedOut;
    mMinX = static_cast<float>(bounds.x);
    mMinY = static_cast<float>(bounds.y);
    mMaxX = static_cast<float>(bounds.x + bounds.width);
    mMaxY = static_cast<float>(bounds.y + bounds.height);
    // SetZoom sizes the view to the zoomed-out end before SetCenter runs, because its clamping
    // depends on the view's size.
    SetZoom(0.0);
    SetCenter(bounds.x + bounds.width / 2.0, bounds.y + bounds.height / 2.0);
}

void IZoomManager::SizeViewFromZoom()
{
    // The size is linear between the two ends: a zoomed-out width of 800, a zoomed-in width of 400
    // and zoom 0.5 give 600, centred on the current centre.
    mView.width = mZoomedOut.width + mZoom * (mZoomedIn.width - mZoomedOut.width);
    mView.height = mZoomedOut.height + mZoom * (mZoomedIn.height - mZoomedOut.height);
    mView.x = mCenterX - mView.width / 2.0;
    mView.y = mCenterY - mView.height / 2.0;
}

void IZoomManager::SetZoom(double zoom)
{
    mZoom = std::clamp(zoom, 0.0, 1.0);
    SizeViewFromZoom();
    SetCenter(mCenterX, mCenterY);
}

void IZoomManager::SetCenter(double x, double y)
{
    const auto clampAxis = [](double value, float low, float high, double size) {
        // Example: bounds of 0 to 800 and a view 200 wide keep the centre within 100 to 700; a
        // view 800 wide or wider is centred at 400.
        if (high - low > size)
            return static_cast<float>(std::clamp(value, low + size / 2.0, high - size / 2.0));
        return (low + high) / 2.0f;
    };
    mCenterX = clampAxis(x, mMinX, mMaxX, mView.width);
    mCenterY = clampAxis(y, mMinY, mMaxY, mView.height);
}

void IZoomManager::FitArea()
{
    const double viewAspect = Aspect(mView.width, mView.height);
    const double w = mWindowWidth;
    const double h = mWindowHeight;
    const double windowAspect = Aspect(w, h);
    mArea = ZoomRect{0.0, 0.0, w, h};
    // Worked example: a 1600 by 900 window and a 4:3 view give an area 1200 wide at x 200, while a
    // view wider than the window gets bars above and below.
    if (viewAspect + kAreaTolerance < windowAspect) {
        mArea.width = h * viewAspect;
    } else if (windowAspect < viewAspect - kAreaTolerance) {
        mArea.height = w / viewAspect;
    }
    mArea.x = (w - mArea.width) / 2.0;
    mArea.y = (h - mArea.height) / 2.0;
}

void IZoomManager::ClipToGame()
{
    mScreenArea = mArea;
    mVisibleView = mView;
    mClipped = false;
    const double sx = mView.width > 0.0 ? mArea.width / mView.width : 0.0;
    const double sy = mView.height > 0.0 ? mArea.height / mView.height : 0.0;
    const auto clipAxis = [this](double viewStart, double viewSize, double gameSize, double scale, double& visibleStart,
                                 double& visibleSize, double& screenStart, double& screenSize) {
        // Worked example with scale 2: view x is -10, view width 100 and game width 80. The far
        // edge cuts 10, leaving a visible width of 90 and a screen width 20 smaller. The start
        // test then sets the visible start to 0 and the width to -10 + 90 = 80, moves the screen
        // start 20 later and takes another 20 off the screen width. The second test uses the size
        // the first already cut.
        if (viewStart + viewSize > gameSize + kClipTolerance) {
            mClipped = true;
            const double excess = viewStart + viewSize - gameSize;
            visibleSize -= excess;
            screenSize -= excess * scale;
        }
        if (viewStart < -kClipTolerance) {
            mClipped = true;
            visibleStart = 0.0;
            visibleSize = viewStart + visibleSize;
            screenStart -= viewStart * scale;
            screenSize += viewStart * scale;
        }
    };
    clipAxis(mView.x, mView.width, mGameWidth, sx, mVisibleView.x, mVisibleView.width, mScreenArea.x,
             mScreenArea.width);
    clipAxis(mView.y, mView.height, mGameHeight, sy, mVisibleView.y, mVisibleView.height, mScreenArea.y,
             mScreenArea.height);
    // mScale multiplies only the visible view, after the clipping has been done in game units.
    if (mScale != 1.0) {
        mVisibleView.x *= mScale;
        mVisibleView.y *= mScale;
        mVisibleView.width *= mScale;
        mVisibleView.height *= mScale;
    }
}

void IZoomManager::Recompute()
{
    const bool setupNeeded = mNeedsSetup;
    // Setup (which resets the zoom to 0 and recentres) and FitArea run only after SetWindowSize
    // has flagged a change, so the area refits only then.
    if (setupNeeded)
        Setup(mSetupRects);
    SizeViewFromZoom();
    if (setupNeeded)
        FitArea();
    mNeedsSetup = false;
    ClipToGame();
    mOrientedScreenArea = mScreenArea;
    mViewTransform.LoadIdentity();
    mInverseViewTransform.LoadIdentity();
    // With transforms off or no game size, both transforms stay identity.
    if (!mTransformsEnabled || mGameWidth <= 0 || mGameHeight <= 0)
        return;
    mViewTransform.Scale(static_cast<float>(mView.width / mGameWidth), static_cast<float>(mView.height / mGameHeight));
    mViewTransform.Translate(static_cast<float>(mView.x), static_cast<float>(mView.y));
    mInverseViewTransform = mViewTransform;
    mInverseViewTransform.Invert();
}

VelaVector2 IZoomManager::WindowToGame(float x, float y) const
{
    // A degenerate area (no window size yet) maps everything to the view's corner.
    const double fx = mArea.width > 0.0 ? (x - mArea.x) / mArea.width : 0.0;
    const double fy = mArea.height > 0.0 ? (y - mArea.y) / mArea.height : 0.0;
    return {static_cast<float>(fx * mView.width + mView.x), static_cast<float>(fy * mView.height + mView.y)};
}

void IZoomManager::SetMouseWindowPos(float x, float y)
{
    mMouseWindow = {x, y};
    mMouseGame = WindowToGame(x, y);
    // The screen-game position spreads the clipped screen area over the whole game size, whereas
    // mMouseGame maps through the view.
    const double fx = mScreenArea.width > 0.0 ? (x - mScreenArea.x) / mScreenArea.width : 0.0;
    const double fy = mScreenArea.height > 0.0 ? (y - mScreenArea.y) / mScreenArea.height : 0.0;
    mMouseScreenGame = {static_cast<float>(fx * mGameWidth), static_cast<float>(fy * mGameHeight)};
}

} // namespace Vela
