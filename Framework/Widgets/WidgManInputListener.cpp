#include "Framework/Widgets/WidgManInputListener.h"

#include "Framework/System.h"
#include "Framework/Widgets/IZoomManager.h"
#include "Framework/Widgets/WidgetManager.h"

namespace Vela {

// Forwards input events to a weakly held widget manager, converting mouse positions from window
// pixels to game pixels through the system zoom manager while keys and characters pass unchanged.
// Each handler answers true whenever the manager still exists, whether or not a widget used the
// event.
WidgManInputListener::WidgManInputListener(std::weak_ptr<WidgetManager> manager) : mManager(std::move(manager))
{
}

void WidgManInputListener::ToGame(int x, int y, float& gameX, float& gameY) const
{
    double gx = x;
    double gy = y;
    // Without a zoom manager the window coordinates pass through unchanged.
    if (auto zoom = System::GetZoomManager())
        zoom->WindowToGame(x, y, gx, gy);
    gameX = static_cast<float>(gx);
    gameY = static_cast<float>(gy);
}

bool WidgManInputListener::Deliver(const std::function<void(WidgetManager&)>& call) const
{
    // Once the widget manager is gone events are dropped and reported as unused.
    auto manager = mManager.lock();
    if (!manager)
        return false;
    call(*manager);
    return true;
}

bool WidgManInputListener::OnKeyDown(int key, bool)
{
    // The repeat flag is ignored, so held-key repeats reach the widgets as ordinary key-downs.
    return Deliver([key](WidgetManager& m) { m.KeyDown(key); });
}

bool WidgManInputListener::OnKeyUp(int key)
{
    return Deliver([key](WidgetManager& m) { m.KeyUp(key); });
}

bool WidgManInputListener::OnChar(wchar_t character)
{
    return Deliver([character](WidgetManager& m) { m.KeyChar(character); });
}

bool WidgManInputListener::OnMouseMove(int x, int y)
{
    float gx, gy;
    // Conversion happens before the liveness check, even when the event is then dropped.
    ToGame(x, y, gx, gy);
    return Deliver([gx, gy](WidgetManager& m) { m.MouseMove(gx, gy); });
}

bool WidgManInputListener::OnMouseDown(int x, int y, int button)
{
    float gx, gy;
    ToGame(x, y, gx, gy);
    return Deliver([gx, gy, button](WidgetManager& m) { m.MouseDown(gx, gy, button); });
}

bool WidgManInputListener::OnMouseUp(int x, int y, int button)
{
    float gx, gy;
    ToGame(x, y, gx, gy);
    return Deliver([gx, gy, button](WidgetManager& m) { m.MouseUp(gx, gy, button); });
}

} // namespace Vela
