// What a button widget reports, each call carrying the button's id. Mouse
// buttons are numbered as Widget::MouseDownBtn gives them: 0 left, 1 right,
// 2 middle. A listener overrides only the reports it needs.
#pragma once

namespace Vela {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPressBtn(int, int, int) {}
    // Not raised by ButtonWidget; kept for listeners that share the interface.
    virtual void ButtonPressOnce(int) {}
    virtual void ButtonPress(int) {}
    virtual void ButtonDepress(int, int) {}
    // Every update while the button is held under the pointer.
    virtual void ButtonDownTick(int) {}
    virtual void ButtonMouseEnter(int) {}
    virtual void ButtonMouseLeave(int) {}
    virtual void ButtonMouseMove(int, int, int) {}
    virtual void ButtonMouseDrag(int, int, int) {}
};

} // namespace Vela
