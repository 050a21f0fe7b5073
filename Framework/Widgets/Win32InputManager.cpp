/*
 * Translates window messages into calls on the input listeners and keeps the state behind them:
 * the last mouse position, whether it lies in the client area, held buttons and held keys.
 * HandleMessage returns what Notify reports, and false for any message it does not handle.
 * ReleaseKeys sends a key-up for each key still recorded as down.
 */
#include "Framework/Widgets/Win32InputManager.h"

#include "Platform/Display.h"
#include "Platform/Window.h"

namespace Vela {

using namespace Platform;

Win32InputManager::Win32InputManager(bool hasMouse, bool hasTouch) : InputManager(hasMouse, hasTouch)
{
}

std::shared_ptr<InputManager> Win32InputManager::Create()
{
    const bool touch = (GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0;
    // A system that reports no touch digitizer is treated as having a mouse even when no mouse is
    // reported.
    const bool mouse = GetSystemMetrics(SM_MOUSEPRESENT) != 0 || !touch;
    return std::make_shared<Win32InputManager>(mouse, touch);
}

void Win32InputManager::TrackMouse(LPARAM lParam, HWND window)
{
    mMouseX = GetXLParam(lParam);
    mMouseY = GetYLParam(lParam);
    RECT client;
    mMouseInClient = GetClientRect(window, client) && mMouseX >= 0 && mMouseY >= 0 && mMouseX < client.right &&
                     mMouseY < client.bottom;
}

bool Win32InputManager::HandleMessage(UINT message, LPARAM lParam, WPARAM wParam, HWND window)
{
    const int key = static_cast<int>(wParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // The previous-key-state bit marks auto-repeat; inserting an already held key into the set
        // changes nothing.
        const bool repeat = (lParam & kKeyPreviousBit) != 0;
        mKeysDown.insert(key);
        return Notify([&](InputListenerInterface& l) { return l.OnKeyDown(key, repeat); });
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        mKeysDown.erase(key);
        return Notify([&](InputListenerInterface& l) { return l.OnKeyUp(key); });
    case WM_CHAR:
    case WM_UNICHAR:
        // UNICODE_NOCHAR only asks whether the window accepts WM_UNICHAR, so the message is
        // answered with true and no listener hears it.
        if (wParam == UNICODE_NOCHAR)
            return true;
        return Notify([&](InputListenerInterface& l) { return l.OnChar(static_cast<wchar_t>(wParam)); });
    case WM_MOUSEMOVE:
        TrackMouse(lParam, window);
        return Notify([&](InputListenerInterface& l) { return l.OnMouseMove(mMouseX, mMouseY); });
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        TrackMouse(lParam, window);
        const int button = message == WM_LBUTTONDOWN ? 1 : (message == WM_MBUTTONDOWN ? 2 : 3);
        // Same numbering as the widget manager: button 1 sets bit 2, button 2 sets bit 4, button 3
        // sets bit 8.
        mHeldButtons |= 1 << button;
        return Notify([&](InputListenerInterface& l) { return l.OnMouseDown(mMouseX, mMouseY, button); });
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
        TrackMouse(lParam, window);
        const int button = message == WM_LBUTTONUP ? 1 : (message == WM_MBUTTONUP ? 2 : 3);
        mHeldButtons &= ~(1 << button);
        return Notify([&](InputListenerInterface& l) { return l.OnMouseUp(mMouseX, mMouseY, button); });
    }
    case WM_MOUSEWHEEL:
        return Notify([&](InputListenerInterface& l) { return l.OnMouseWheel(GetWheelDeltaWParam(wParam)); });
    default:
        return false;
    }
}

void Win32InputManager::ReleaseKeys()
{
    // Copying and clearing first means listeners already see no keys down when each key-up
    // arrives.
    const auto held = mKeysDown;
    mKeysDown.clear();
    for (int key : held)
        Notify([&](InputListenerInterface& l) { return l.OnKeyUp(key); });
}

} // namespace Vela
