// The input hub between the window and everything that reacts to input. It
// keeps the state of every key (auto-repeat of a held key raises no second key
// down), the pointer position and held buttons, and the touch contacts; it
// turns touch into emulated mouse input by its touch mode; and it hands every
// event to its listeners in registration order. Each event goes to a copy of
// the listener list, so a listener added during a delivery sees the next event.
//
// Touch modes: 0 touch events only; otherwise the primary contact also drives
// the mouse (press, move, release as the left button) and real mouse input is
// ignored; mode 1 raises no touch events, mode 2 raises them for the other
// contacts only, any other mode for every contact.
//
// The wheel is mouse input: it is ignored in touch mode like the buttons.
// Every contact, whatever the mode, that lifts within kTapSlop pixels of where
// it went down raises a Tap there (a contact cancelled or moved farther away
// raises none).
//
// The platform subclass turns window messages into the protected entry points.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Widgets/InputListenerInterface.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Vela {

class Widget;

class InputManager {
public:
    static constexpr int kKeyCount = 256;
    static constexpr int kShift = 16;
    static constexpr int kCtrl = 17;
    static constexpr int kAlt = 18;
    // Click codes of the pointer events.
    static constexpr int kLeft = 1;
    static constexpr int kRight = -1;
    static constexpr int kMiddle = 3;
    // How far (window pixels) a contact may wander and still be a tap.
    static constexpr float kTapSlop = 12.0f;

    struct Touch {
        int id = 0;
        float x = 0.0f;
        float y = 0.0f;
        bool primary = false;
    };

    InputManager(bool hasMouse, bool hasTouch);
    virtual ~InputManager() = default;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    virtual void Update() {}
    // Whether an on-screen keyboard was opened; a desktop has none.
    virtual bool BeginTextInput(Widget*) { return false; }
    virtual void EndTextInput() {}
    // Moves the system pointer to a client point.
    virtual void SetCursorPos(const VelaVector2&) {}
    virtual bool IsPointInClient(const VelaVector2&) { return true; }

    void SetSelfPointer(const std::shared_ptr<InputManager>& self) { mSelf = self; }
    void AddListener(const std::shared_ptr<InputListenerInterface>& listener);
    std::size_t GetListenerCount() const { return mListeners.size(); }

    // Once a frame; nothing while suspended.
    void Poll();
    bool IsKeyDown(int key) const;
    bool HasMouse() const { return mHasMouse; }
    bool HasTouch() const { return mHasTouch; }
    bool IsTouchMode() const { return mHasTouch && mTouchMode != 0; }
    int GetTouchMode() const { return mTouchMode; }
    void SetTouchMode(int mode);
    bool IsMouseInClient() { return IsPointInClient(mPointer); }
    VelaVector2 GetPointer() const { return mPointer; }
    int GetButtons() const { return mButtons; }
    const std::map<int, Touch>& GetTouches() const { return mTouches; }

    void Suspend() { mSuspended = true; }
    bool IsSuspended() const { return mSuspended; }
    // Ends a suspension and puts the system pointer back where it was.
    void Resume();
    // Forgets the pointer and buttons, releases held keys, cancels touches.
    void Reset();
    void ResumeAndReset();

    void StartTextInput(Widget* widget) { BeginTextInput(widget); }
    void StopTextInput() { EndTextInput(); }

    // The bit a click code holds in the button set: 1 shifted by (code AND 31).
    static std::uint32_t ButtonBit(int code);

protected:
    void KeyPressed(int key);
    void KeyReleased(int key);
    void CharacterTyped(wchar_t character);
    void Moved(float x, float y);
    void ButtonDown(float x, float y, int code);
    void ButtonUp(float x, float y, int code);
    void Wheel(float x, float y, int delta);
    void TouchDown(int id, float x, float y, bool primary);
    void TouchMoved(int id, float x, float y, bool primary);
    void TouchUp(int id, float x, float y, bool primary);
    void CancelAllTouches();
    void ClearMouse();
    void ReleaseAllKeys();
    // MouseEnterWindow or MouseLeaveWindow to every listener.
    void PointerWindowChanged(bool inside);

private:
    template <class Call>
    void Broadcast(const Call& call);
    void SetPointer(float x, float y);
    void PressButton(float x, float y, int code);
    void ReleaseButton(float x, float y, int code);
    // Whether touch events of this contact reach the listeners in the current mode.
    bool RaisesTouchEvents(bool primary) const;
    bool EmulatesMouse(bool primary) const { return primary && mTouchMode != 0; }
    void NoteTapStart(int id, float x, float y);
    void NoteTapMove(int id, float x, float y);
    void NoteTapEnd(int id, float x, float y);

    std::weak_ptr<InputManager> mSelf;
    std::vector<std::shared_ptr<InputListenerInterface>> mListeners;
    bool mHasMouse;
    bool mHasTouch;
    VelaVector2 mPointer;
    std::uint32_t mButtons = 0;
    std::array<std::uint8_t, kKeyCount> mKeys{};
    std::map<int, Touch> mTouches;
    // Where each contact that may still be a tap went down.
    std::map<int, VelaVector2> mTapStarts;
    int mTouchMode = 0;
    bool mSuspended = false;
};

} // namespace Vela
