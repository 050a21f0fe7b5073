// A receiver of the input manager's events. Positions are window client pixels
// (floats); click codes are 1 left, -1 right, 3 middle; a wheel delta is 120 a
// notch, positive away from the user. A tap is a touch contact that ended
// close to where it began. Every operation does
// nothing by default, so a listener overrides only what it reacts to.
// Listeners are called in the order they were added to the manager.
#pragma once

namespace Vela {

class InputManager;

class InputListenerInterface {
public:
    virtual ~InputListenerInterface() = default;

    virtual void KeyDown(int) {}
    virtual void KeyUp(int) {}
    virtual void KeyChar(wchar_t) {}
    virtual void MouseDown(float, float, int) {}
    virtual void MouseUp(float, float, int) {}
    virtual void MouseMove(float, float) {}
    virtual void MouseWheel(float, float, int) {}
    virtual void MouseEnterWindow() {}
    virtual void MouseLeaveWindow() {}
    virtual void TouchBegin(int, float, float, bool) {}
    virtual void TouchEnd(int, float, float, bool) {}
    virtual void TouchMove(int, float, float, bool) {}
    virtual void TouchCancel(int, float, float, bool) {}
    virtual void Tap(float, float) {}

    void SetInputManager(InputManager* manager) { mInputManager = manager; }
    InputManager* GetInputManager() const { return mInputManager; }

private:
    InputManager* mInputManager = nullptr;
};

} // namespace Vela
