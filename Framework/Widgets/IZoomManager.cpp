/*
 * Maps a window pixel to a game pixel by scaling its offset from the screen area's corner by the
 * view-to-screen size ratio.
 */
#include "Framework/Widgets/IZoomManager.h"

namespace Vela {

void IZoomManager::WindowToGame(double windowX, double windowY, double& gameX, double& gameY)
{
    const ZoomRect view = GetVisibleViewRect();
    const ZoomRect screen = GetScreenArea();
    // An empty screen area keeps scale 1 rather than dividing by zero.
    const double sx = screen.width > 0.0 ? view.width / screen.width : 1.0;
    const double sy = screen.height > 0.0 ? view.height / screen.height : 1.0;
    gameX = view.x + (windowX - screen.x) * sx;
    gameY = view.y + (windowY - screen.y) * sy;
}

} // namespace Vela
