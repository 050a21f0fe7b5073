// The input hub: what the system offers (mouse, touch), the touch mode, the
// suspended state and the listeners that receive every event in the order they
// were added. The platform subclass turns window messages into events.
#pragma once

#include "Framework/Widgets/InputListenerInterface.h"

#include <functional>
#include <memory>
#include <vector>

namespace Vela {

class InputManager {
public:
    InputManager(bool hasMouse, bool hasTouch);
    virtual ~InputManager() = default;

    bool HasMouse() const { return mHasMouse; }
    bool HasTouch() const { return mHasTouch; }
    int GetTouchMode() const { return mTouchMode; }
    void SetTouchMode(int mode);

    // Once a frame; nothing while suspended.
    void Poll();
    void Suspend() { mSuspended = true; }
    bool IsSuspended() const { return mSuspended; }
    void Resume();
    void Reset();
    void ResumeAndReset();

    void AddListener(const std::shared_ptr<InputListenerInterface>& listener);
    std::size_t GetListenerCount() const { return mListeners.size(); }

    bool IsMouseInClient() const { return mMouseInClient; }
    int GetMouseX() const { return mMouseX; }
    int GetMouseY() const { return mMouseY; }

protected:
    virtual void PlatformPoll() {}
    virtual void PlaceCursor(int, int) {}
    virtual void ReleaseKeys() {}
    // Calls every listener in order; true when any used the event.
    bool Notify(const std::function<bool(InputListenerInterface&)>& call);
    void ClearMouseState();

    bool mMouseInClient = false;
    int mMouseX = 0;
    int mMouseY = 0;
    int mHeldButtons = 0;

private:
    std::vector<std::shared_ptr<InputListenerInterface>> mListeners;
    bool mHasMouse;
    bool mHasTouch;
    int mTouchMode = 0;
    bool mSuspended = false;
};

} // namespace Vela
