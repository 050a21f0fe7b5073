// The input manager of the desktop: translates the main window's key,
// character, mouse and touch messages into the input manager's events, holds
// the mouse capture while a button is down (so drags that leave the window
// keep arriving, with coordinates outside the client area), and tracks once a
// frame whether the pointer is over the main window.
//
// Mouse coordinates are read as signed 16-bit words: a captured drag left of or
// above the window gives negative positions, not values near 65535.
#pragma once

#include "Platform/Messages.h"
#include "Widgets/InputManager.h"

#include <memory>

namespace Vela {

class Win32InputManager : public InputManager {
public:
    // touchAvailable: the system offers touch contacts (a ready digitizer).
    Win32InputManager(bool hasMouse, bool touchAvailable);

    // Mouse and touch availability from the system's metrics. A machine with
    // a touch screen and a mouse (or touchpad) counts as having a mouse, so
    // its mouse keeps working; touch is then also delivered as mouse input
    // by the window system.
    static std::shared_ptr<InputManager> Create();

    // Answers true for every message it is given.
    bool HandleMessage(Platform::UINT message, Platform::LPARAM lParam, Platform::WPARAM wParam,
                       Platform::HWND window);

    void Update() override;
    void SetCursorPos(const VelaVector2& point) override;
    bool IsPointInClient(const VelaVector2& point) override;

    bool IsPointerInWindow() const { return mPointerInWindow; }

private:
    // The window the OS services report, else the one the message came to.
    Platform::HWND MainWindow(Platform::HWND fallback) const;
    void HandleMouse(Platform::UINT message, Platform::LPARAM lParam, Platform::WPARAM wParam, Platform::HWND window);
    void HandleTouch(Platform::LPARAM lParam, Platform::WPARAM wParam, Platform::HWND window);

    bool mTouchFunctions;
    bool mPointerInWindow = false;
    Platform::HWND mLastWindow = nullptr;
};

// The factory the program runner calls.
std::shared_ptr<InputManager> CreateWin32InputManager();

} // namespace Vela
