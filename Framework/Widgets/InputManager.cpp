/*
 * Keeps the input hub's suspended state and touch mode consistent and fans each event out to all
 * listeners, synthesising mouse-ups for held buttons whenever mouse state is cleared.
 */
#include "Framework/Widgets/InputManager.h"

namespace Vela {

InputManager::InputManager(bool hasMouse, bool hasTouch) : mHasMouse(hasMouse), mHasTouch(hasTouch)
{
}

void InputManager::SetTouchMode(int mode)
{
    // Only a real change clears the mouse state, so listeners get their button-ups before the new
    // mode applies.
    if (mode == mTouchMode)
        return;
    ClearMouseState();
    mTouchMode = mode;
}

void InputManager::Poll()
{
    if (!mSuspended)
        PlatformPoll();
}

void InputManager::Resume()
{
    if (!mSuspended)
        return;
    mSuspended = false;
    // The cursor is put back only when a mouse exists or touch mode is non-zero.
    if (mHasMouse || mTouchMode != 0)
        PlaceCursor(mMouseX, mMouseY);
}

void InputManager::Reset()
{
    ClearMouseState();
    ReleaseKeys();
}

void InputManager::ResumeAndReset()
{
    // Unlike Resume, this always places the cursor, even when input was not suspended.
    mSuspended = false;
    PlaceCursor(mMouseX, mMouseY);
    Reset();
}

void InputManager::AddListener(const std::shared_ptr<InputListenerInterface>& listener)
{
    if (!listener)
        return;
    listener->SetInputManager(this);
    mListeners.push_back(listener);
}

bool InputManager::Notify(const std::function<bool(InputListenerInterface&)>& call)
{
    // A copy: a listener may add listeners while it runs.
    const auto listeners = mListeners;
    bool used = false;
    for (const auto& listener : listeners)
        used = call(*listener) || used;
    return used;
}

void InputManager::ClearMouseState()
{
    // Bit n holds button n (1 to 3); the field is zeroed before notifying, so listeners already
    // see no held buttons.
    const int held = mHeldButtons;
    mHeldButtons = 0;
    for (int button = 1; button <= 3; ++button) {
        if (held & (1 << button))
            Notify([&](InputListenerInterface& l) { return l.OnMouseUp(mMouseX, mMouseY, button); });
    }
}

} // namespace Vela
