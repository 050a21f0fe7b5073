/*
 * Keeps key, button, pointer and touch state and turns the platform subclass's raw calls into
 * listener events. The entry points check the touch mode and update the state before they call
 * Broadcast, so a listener that reads IsKeyDown, GetPointer or GetTouches during an event already
 * sees the new state. In a touch mode the primary contact also goes through PressButton,
 * SetPointer and ReleaseButton as the left button. Each contact is followed separately in
 * mTapStarts to decide on a Tap. Reset and SetTouchMode drop state through ClearMouse,
 * ReleaseAllKeys and CancelAllTouches.
 */
#include "Widgets/InputManager.h"

#include "Base/Log.h"

namespace Vela {

InputManager::InputManager(bool hasMouse, bool hasTouch) : mHasMouse(hasMouse), mHasTouch(hasTouch) {}

std::uint32_t InputManager::ButtonBit(int code)
{
    // Masking with 31 keeps the shift below 32 for any code, negative ones included: left (1) is
    // bit 1, middle (3) is bit 3, and right (-1) becomes 0xFFFFFFFF and so bit 31.
    return std::uint32_t{1} << (static_cast<unsigned>(code) & 31u);
}

template <class Call>
void InputManager::Broadcast(const Call& call)
{
    // The copy keeps every listener of this delivery alive and unchanged.
    const auto listeners = mListeners;
    for (const auto& listener : listeners)
        call(*listener);
}

void InputManager::AddListener(const std::shared_ptr<InputListenerInterface>& listener)
{
    // No duplicate check is made, so a listener added twice is stored twice and gets each event
    // twice.
    if (!listener) {
        LOG_WARNING("an empty input listener is not added");
        return;
    }
    listener->SetInputManager(this);
    mListeners.push_back(listener);
}

void InputManager::Poll()
{
    if (!mSuspended)
        Update();
}

bool InputManager::IsKeyDown(int key) const
{
    // Codes outside 0..255 answer false instead of indexing past the table.
    return key >= 0 && key < kKeyCount && mKeys[static_cast<std::size_t>(key)] != 0;
}

void InputManager::SetTouchMode(int mode)
{
    // Only a real change of mode drops input. The pointer and buttons are zeroed without any
    // MouseUp, and every tracked contact gets TouchCancel.
    if (mode == mTouchMode)
        return;
    ClearMouse();
    CancelAllTouches();
    mTouchMode = mode;
}

void InputManager::Resume()
{
    if (!mSuspended)
        return;
    mSuspended = false;
    // The system pointer is put back only where a pointer exists: with a mouse, or in a touch
    // mode, where the primary contact drives it.
    if (mHasMouse || mTouchMode != 0)
        SetCursorPos(mPointer);
}

void InputManager::Reset()
{
    // Listeners get KeyUp for held keys before TouchCancel for contacts; the mouse is cleared
    // without events.
    ClearMouse();
    ReleaseAllKeys();
    CancelAllTouches();
}

void InputManager::ResumeAndReset()
{
    Resume();
    Reset();
}

void InputManager::KeyPressed(int key)
{
    if (key < 0 || key >= kKeyCount) {
        LOG_WARNING("key code %d is outside the key table and is ignored", key);
        return;
    }
    auto& state = mKeys[static_cast<std::size_t>(key)];
    if (state != 0)
        return;
    state = 1;
    Broadcast([key](InputListenerInterface& listener) { listener.KeyDown(key); });
}

void InputManager::KeyReleased(int key)
{
    if (key < 0 || key >= kKeyCount) {
        LOG_WARNING("key code %d is outside the key table and is ignored", key);
        return;
    }
    auto& state = mKeys[static_cast<std::size_t>(key)];
    // A release of a key not marked down raises nothing, so a late release after ReleaseAllKeys is
    // swallowed.
    if (state == 0)
        return;
    state = 0;
    Broadcast([key](InputListenerInterface& listener) { listener.KeyUp(key); });
}

void InputManager::CharacterTyped(wchar_t character)
{
    Broadcast([character](InputListenerInterface& listener) { listener.KeyChar(character); });
}

void InputManager::SetPointer(float x, float y)
{
    // The exact comparison means a move to the same point raises no MouseMove.
    if (mPointer.x == x && mPointer.y == y)
        return;
    mPointer = {x, y};
    Broadcast([x, y](InputListenerInterface& listener) { listener.MouseMove(x, y); });
}

void InputManager::PressButton(float x, float y, int code)
{
    const std::uint32_t bit = ButtonBit(code);
    // A second press of a held button is reduced to a pointer move. Otherwise the pointer is
    // stored without a MouseMove, and MouseDown is raised at that point.
    if ((mButtons & bit) != 0) {
        SetPointer(x, y);
        return;
    }
    mPointer = {x, y};
    mButtons |= bit;
    Broadcast([x, y, code](InputListenerInterface& listener) { listener.MouseDown(x, y, code); });
}

void InputManager::ReleaseButton(float x, float y, int code)
{
    const std::uint32_t bit = ButtonBit(code);
    // A release of a button that is not held is only a pointer move, so each MouseUp matches an
    // earlier MouseDown of the same code.
    if ((mButtons & bit) == 0) {
        SetPointer(x, y);
        return;
    }
    mButtons &= ~bit;
    mPointer = {x, y};
    Broadcast([x, y, code](InputListenerInterface& listener) { listener.MouseUp(x, y, code); });
}

void InputManager::Moved(float x, float y)
{
    if (mTouchMode == 0)
        SetPointer(x, y);
}

void InputManager::ButtonDown(float x, float y, int code)
{
    if (mTouchMode == 0)
        PressButton(x, y, code);
}

void InputManager::ButtonUp(float x, float y, int code)
{
    if (mTouchMode == 0)
        ReleaseButton(x, y, code);
}

bool InputManager::RaisesTouchEvents(bool primary) const
{
    switch (mTouchMode) {
    case 0: return true;
    case 1: return false;
    case 2: return !primary;
    default: return true;
    }
}

void InputManager::Wheel(float x, float y, int delta)
{
    if (mTouchMode != 0)
        return;
    Broadcast([x, y, delta](InputListenerInterface& listener) { listener.MouseWheel(x, y, delta); });
}

void InputManager::TouchDown(int id, float x, float y, bool primary)
{
    // The tap start is noted in every mode before the mode checks, so a Tap can follow even when
    // no touch events are raised. The emulated MouseDown comes before TouchBegin.
    NoteTapStart(id, x, y);
    if (EmulatesMouse(primary))
        PressButton(x, y, kLeft);
    if (!RaisesTouchEvents(primary))
        return;
    const auto tracked = mTouches.find(id);
    if (tracked == mTouches.end()) {
        mTouches[id] = Touch{id, x, y, primary};
        Broadcast([id, x, y, primary](InputListenerInterface& listener) { listener.TouchBegin(id, x, y, primary); });
        return;
    }
    // The same contact id again without an up: the old contact is cancelled
    // and the new one takes its place without a begin of its own.
    const Touch old = tracked->second;
    tracked->second = Touch{id, x, y, primary};
    if (EmulatesMouse(old.primary))
        ReleaseButton(old.x, old.y, kLeft);
    Broadcast([&old](InputListenerInterface& listener) { listener.TouchCancel(old.id, old.x, old.y, old.primary); });
}

void InputManager::TouchMoved(int id, float x, float y, bool primary)
{
    NoteTapMove(id, x, y);
    if (EmulatesMouse(primary))
        SetPointer(x, y);
    // A move of an id that never raised TouchBegin is not passed on.
    if (!RaisesTouchEvents(primary) || mTouches.count(id) == 0)
        return;
    Broadcast([id, x, y, primary](InputListenerInterface& listener) { listener.TouchMove(id, x, y, primary); });
}

void InputManager::TouchUp(int id, float x, float y, bool primary)
{
    // Events leave in the order MouseUp, TouchEnd, Tap.
    if (EmulatesMouse(primary))
        ReleaseButton(x, y, kLeft);
    if (RaisesTouchEvents(primary) && mTouches.erase(id) != 0)
        Broadcast([id, x, y, primary](InputListenerInterface& listener) { listener.TouchEnd(id, x, y, primary); });
    NoteTapEnd(id, x, y);
}

void InputManager::NoteTapStart(int id, float x, float y)
{
    mTapStarts[id] = {x, y};
}

void InputManager::NoteTapMove(int id, float x, float y)
{
    const auto start = mTapStarts.find(id);
    if (start == mTapStarts.end())
        return;
    const float dx = x - start->second.x;
    const float dy = y - start->second.y;
    // Squared distances avoid a square root. With kTapSlop 12 the bound is 144: a drift of (8, 8)
    // gives 128 and stays a tap, while (9, 9) gives 162 and is dropped for good.
    if (dx * dx + dy * dy > kTapSlop * kTapSlop)
        mTapStarts.erase(start);
}

void InputManager::NoteTapEnd(int id, float x, float y)
{
    // The lift point is checked like a move, so a contact that jumps away just before lifting
    // raises no Tap.
    NoteTapMove(id, x, y);
    if (mTapStarts.erase(id) == 0)
        return;
    Broadcast([x, y](InputListenerInterface& listener) { listener.Tap(x, y); });
}

void InputManager::CancelAllTouches()
{
    // Both maps are emptied before any TouchCancel, so a listener that reads GetTouches sees none,
    // and no pending tap survives.
    const auto touches = mTouches;
    mTouches.clear();
    mTapStarts.clear();
    for (const auto& entry : touches) {
        const Touch& touch = entry.second;
        Broadcast([&touch](InputListenerInterface& listener) {
            listener.TouchCancel(touch.id, touch.x, touch.y, touch.primary);
        });
    }
}

void InputManager::PointerWindowChanged(bool inside)
{
    Broadcast([inside](InputListenerInterface& listener) {
        if (inside)
            listener.MouseEnterWindow();
        else
            listener.MouseLeaveWindow();
    });
}

void InputManager::ClearMouse()
{
    mPointer = {0.0f, 0.0f};
    mButtons = 0;
}

void InputManager::ReleaseAllKeys()
{
    // The table is zeroed before any KeyUp, so listeners already see every key up. KeyUp goes out
    // in ascending key-code order.
    const auto keys = mKeys;
    mKeys.fill(0);
    for (int key = 0; key < kKeyCount; ++key) {
        if (keys[static_cast<std::size_t>(key)] != 0)
            Broadcast([key](InputListenerInterface& listener) { listener.KeyUp(key); });
    }
}

} // namespace Vela
