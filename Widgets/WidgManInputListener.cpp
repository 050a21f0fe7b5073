/*
 * Turns window input into widget-manager calls. Every pointer event passes through ToGame, which
 * maps window coordinates to game coordinates with the zoom manager and clamps them to ints. Touch
 * mode adds pointer placement around presses and releases. The manager is held weakly, so each
 * event first locks it and is dropped once the manager is gone. Each handled press, release and
 * move also records its raw window position.
 */
#include "Widgets/WidgManInputListener.h"

#include "Base/ServiceRegistry.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/InputManager.h"
#include "Widgets/WidgetManager.h"

#include <cmath>
#include <limits>

namespace Vela {

namespace {

// Game positions are ints; a mapping far outside that range (a broken window
// size) is held at the range's ends instead of overflowing.
int ToInt(float value)
{
    // NaN would make the cast undefined, so it maps to 0. Other values are clamped to ±1e9 and
    // then truncated toward zero: 2.5e10 becomes 1000000000 and -3.7 becomes -3.
    if (std::isnan(value))
        return 0;
    constexpr float kLimit = 1.0e9f;
    return static_cast<int>(std::fmax(-kLimit, std::fmin(kLimit, value)));
}

} // namespace

WidgManInputListener::WidgManInputListener(std::weak_ptr<WidgetManager> manager) : mManager(std::move(manager)) {}

WidgetPoint WidgManInputListener::ToGame(float x, float y) const
{
    // Without a zoom manager, window and game coordinates are the same.
    const auto zoom = ServiceRegistry::GetZoomManager();
    if (!zoom)
        return {ToInt(x), ToInt(y)};
    // Feeding the position in updates the zoom manager's own mouse state, which the read on the
    // next line depends on.
    zoom->SetMouseWindowPos(x, y);
    const VelaVector2 game = zoom->GetMouseGamePos();
    return {ToInt(game.x), ToInt(game.y)};
}

bool WidgManInputListener::IsTouchMode() const
{
    const InputManager* input = GetInputManager();
    return input && input->IsTouchMode();
}

void WidgManInputListener::KeyDown(int key)
{
    if (auto manager = mManager.lock())
        manager->KeyDown(key);
}

void WidgManInputListener::KeyUp(int key)
{
    if (auto manager = mManager.lock())
        manager->KeyUp(key);
}

void WidgManInputListener::KeyChar(wchar_t character)
{
    if (auto manager = mManager.lock())
        manager->KeyChar(character);
}

void WidgManInputListener::MouseDown(float x, float y, int code)
{
    auto manager = mManager.lock();
    if (!manager)
        return;
    const WidgetPoint g = ToGame(x, y);
    // A touch has no hover before it lands, so the pointer is moved under the finger first. The
    // press then hits the widget there.
    if (IsTouchMode())
        manager->MousePosition(g.x, g.y);
    manager->MouseDown(g.x, g.y, code);
    mLastWindowPos = {x, y};
}

void WidgManInputListener::MouseUp(float x, float y, int code)
{
    auto manager = mManager.lock();
    if (!manager)
        return;
    const WidgetPoint g = ToGame(x, y);
    const bool touch = IsTouchMode();
    if (touch)
        manager->MousePosition(g.x, g.y);
    manager->MouseUp(g.x, g.y, code);
    // Parking after the release keeps any widget from staying hovered under a lifted finger.
    if (touch)
        manager->MousePosition(kParked, kParked);
    mLastWindowPos = {x, y};
}

void WidgManInputListener::MouseMove(float x, float y)
{
    auto manager = mManager.lock();
    if (!manager)
        return;
    WidgetPoint target = ToGame(x, y);
    // A touch move with no button held would only hover, so the pointer stays parked.
    if (IsTouchMode() && !manager->IsButtonHeld())
        target = {kParked, kParked};
    manager->MousePosition(target.x, target.y);
    mLastWindowPos = {x, y};
}

void WidgManInputListener::MouseWheel(float x, float y, int delta)
{
    auto manager = mManager.lock();
    if (!manager)
        return;
    // A wheel event does not update mLastWindowPos.
    const WidgetPoint at = ToGame(x, y);
    manager->MouseWheel(at.x, at.y, delta);
}

void WidgManInputListener::MouseLeaveWindow()
{
    if (auto manager = mManager.lock())
        manager->MouseExit();
}

} // namespace Vela
