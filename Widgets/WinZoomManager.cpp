/*
 * Builds the desktop zoom mapping: the game size and window size both start at the game's size,
 * the default view rectangles are installed, and the mapping is recomputed once. Refresh resets
 * transforms and scale before the base refresh.
 */
#include "Widgets/WinZoomManager.h"

namespace Vela {

WinZoomManager::WinZoomManager()
{
    SetGameSize(kGameWidth, kGameHeight);
    SetWindowSize(kGameWidth, kGameHeight, false);
    Setup(WinZoomManager::GetDefaultViewRects());
    Recompute();
}

void WinZoomManager::Refresh()
{
    // Every refresh forces transforms on and the scale back to 1.0, then runs the base refresh.
    mTransformsEnabled = true;
    mScale = 1.0;
    IZoomManager::Refresh();
}

void WinZoomManager::GetDefaultGameSize(int& width, int& height) const
{
    width = kGameWidth;
    height = kGameHeight;
}

ZoomViewRects WinZoomManager::GetDefaultViewRects() const
{
    const ZoomRect game{0.0, 0.0, static_cast<double>(kGameWidth), static_cast<double>(kGameHeight)};
    return ZoomViewRects{game, game};
}

} // namespace Vela
