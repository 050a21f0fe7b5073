/*
 * Tracks the game size, window size, zoom level and view centre, and derives from them the visible
 * part of the game and the window rectangle that part is drawn into. Setters store their values
 * and set mDirty; Recompute rebuilds mView and mScreen only when dirty, and both getters call it
 * first. The view size is interpolated between the configured rectangles, and ClampCentre limits
 * every change of the centre.
 */
#include "Framework/Widgets/WinZoomManager.h"

#include <algorithm>

namespace Vela {

namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

ZoomRect WholeArea(int width, int height)
{
    return ZoomRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
}

// A centre coordinate that keeps a view of `size` inside [0, extent]; a view
// larger than the game is centred on it.
double ClampCentre(double centre, double size, double extent)
{
    if (size >= extent)
        return extent * 0.5;
    // A view 512 wide in a game 1024 wide keeps its centre between 256 and 768.
    return std::clamp(centre, size * 0.5, extent - size * 0.5);
}

} // namespace

WinZoomManager::WinZoomManager()
    : mGameWidth(kDefaultWidth), mGameHeight(kDefaultHeight), mWindowWidth(kDefaultWidth),
      mWindowHeight(kDefaultHeight), mCenterX(kDefaultWidth * 0.5), mCenterY(kDefaultHeight * 0.5),
      mViewWidth(kDefaultWidth), mViewHeight(kDefaultHeight)
{
    mRects = GetDefaultViewRects();
}

void WinZoomManager::SetGameSize(int width, int height)
{
    mGameWidth = std::max(1, width);
    mGameHeight = std::max(1, height);
    mRects.zoomedOut = WholeArea(mGameWidth, mGameHeight);
    mRects.zoomedIn = mRects.zoomedOut;
    mViewWidth = mGameWidth;
    mViewHeight = mGameHeight;
    // View sizes are set before SetCenter, which clamps against them.
    SetCenter(mGameWidth * 0.5, mGameHeight * 0.5);
}

void WinZoomManager::SetWindowSize(int width, int height, int mode)
{
    mWindowWidth = std::max(1, width);
    mWindowHeight = std::max(1, height);
    mMode = mode;
    mDirty = true;
}

void WinZoomManager::SetCenter(double x, double y)
{
    mCenterX = ClampCentre(x, mViewWidth, mGameWidth);
    mCenterY = ClampCentre(y, mViewHeight, mGameHeight);
    mDirty = true;
}

void WinZoomManager::SetZoom(double zoom)
{
    mZoom = std::clamp(zoom, 0.0, 1.0);
    const ZoomRect& out = mRects.zoomedOut;
    const ZoomRect& in = mRects.zoomedIn;
    // Zoom 0 gives the zoomed-out size and 1 the zoomed-in size; halfway between widths 1024 and
    // 512 gives 768.
    mViewWidth = out.width + (in.width - out.width) * mZoom;
    mViewHeight = out.height + (in.height - out.height) * mZoom;
    SetCenter(mCenterX, mCenterY);
}

void WinZoomManager::Setup(const ZoomViewRects& rects)
{
    mRects = rects;
    mCenterX = rects.zoomedOut.x + rects.zoomedOut.width * 0.5;
    mCenterY = rects.zoomedOut.y + rects.zoomedOut.height * 0.5;
    SetZoom(0.0);
}

void WinZoomManager::Recompute()
{
    if (!mDirty)
        return;
    mDirty = false;
    mView = ZoomRect{mCenterX - mViewWidth * 0.5, mCenterY - mViewHeight * 0.5, mViewWidth, mViewHeight};
    // Any other mode, or an empty view, stretches the view across the whole window.
    if (mMode != kModeLetterbox || mViewWidth <= 0.0 || mViewHeight <= 0.0) {
        mScreen = WholeArea(mWindowWidth, mWindowHeight);
        return;
    }
    // Letterboxing uses the smaller scale so the view fits: a 1024 x 768 view in a 1920 x 1080
    // window scales by 1.40625 to 1440 x 1080, offset 240 from the left.
    const double scale = std::min(mWindowWidth / mViewWidth, mWindowHeight / mViewHeight);
    const double width = mViewWidth * scale;
    const double height = mViewHeight * scale;
    mScreen = ZoomRect{(mWindowWidth - width) * 0.5, (mWindowHeight - height) * 0.5, width, height};
}

void WinZoomManager::Refresh()
{
    Setup(GetDefaultViewRects());
    mDirty = true;
    Recompute();
}

void WinZoomManager::GetDefaultGameSize(int& width, int& height) const
{
    width = kDefaultWidth;
    height = kDefaultHeight;
}

ZoomViewRects WinZoomManager::GetDefaultViewRects() const
{
    const ZoomRect whole = WholeArea(mGameWidth, mGameHeight);
    return ZoomViewRects{whole, whole};
}

ZoomRect WinZoomManager::GetVisibleViewRect()
{
    Recompute();
    return mView;
}

ZoomRect WinZoomManager::GetScreenArea()
{
    Recompute();
    return mScreen;
}

} // namespace Vela
