// The zoom manager of the desktop: a 1024 x 768 game shown whole (both default
// view rectangles are the game area), with the view transform enabled.
#pragma once

#include "Widgets/IZoomManager.h"

namespace Vela {

class WinZoomManager : public IZoomManager {
public:
    static constexpr int kGameWidth = 1024;
    static constexpr int kGameHeight = 768;

    // Starts as the game shown in a window of its own size (the identity
    // mapping), so a mapping exists before the main loop sets the sizes.
    WinZoomManager();

    void Refresh() override;
    void GetDefaultGameSize(int& width, int& height) const override;
    ZoomViewRects GetDefaultViewRects() const override;
};

} // namespace Vela
