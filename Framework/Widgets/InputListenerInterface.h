// A receiver of input events from the input manager. Positions are window
// client pixels; buttons 1 left, 2 middle, 3 right. An answer of true says the
// event was used. Listeners are called in the order they were added.
#pragma once

namespace Vela {

class InputManager;

class InputListenerInterface {
public:
    virtual ~InputListenerInterface() = default;

    virtual bool OnKeyDown(int, bool) { return false; }
    virtual bool OnKeyUp(int) { return false; }
    virtual bool OnChar(wchar_t) { return false; }
    virtual bool OnMouseMove(int, int) { return false; }
    virtual bool OnMouseDown(int, int, int) { return false; }
    virtual bool OnMouseUp(int, int, int) { return false; }
    virtual bool OnMouseWheel(int) { return false; }

    void SetInputManager(InputManager* manager) { mInputManager = manager; }
    InputManager* GetInputManager() const { return mInputManager; }

private:
    InputManager* mInputManager = nullptr;
};

} // namespace Vela
