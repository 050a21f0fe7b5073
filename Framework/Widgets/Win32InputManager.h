// The input manager of the desktop: keyboard, character and mouse window
// messages become listener events. The main window's procedure hands them in;
// a message no listener used goes on to the default handling.
#pragma once

#include "Framework/Widgets/InputManager.h"
#include "Platform/Messages.h"

#include <memory>
#include <set>

namespace Vela {

class Win32InputManager : public InputManager {
public:
    Win32InputManager(bool hasMouse, bool hasTouch);

    // Mouse and touch availability from the system.
    static std::shared_ptr<InputManager> Create();

    bool HandleMessage(Platform::UINT message, Platform::LPARAM lParam, Platform::WPARAM wParam,
                       Platform::HWND window);

protected:
    void ReleaseKeys() override;

private:
    void TrackMouse(Platform::LPARAM lParam, Platform::HWND window);

    std::set<int> mKeysDown;
};

} // namespace Vela
