/*
 * Runs a stored callback for each event before passing the event on to ButtonWidget, so a handler
 * always runs before the listener hears of it. SetHandler fills one slot of a fixed array indexed
 * by Event. Run copies that slot and calls it if it is set.
 */
#include "Widgets/ButtonEx.h"

namespace Vela {

void ButtonEx::SetHandler(Event event, Handler handler)
{
    mHandlers[event] = std::move(handler);
}

void ButtonEx::Run(Event event) const
{
    // A copy: the handler may replace itself while it runs.
    const Handler handler = mHandlers[event];
    if (handler)
        handler();
}

void ButtonEx::MouseEnter()
{
    Run(kEnter);
    ButtonWidget::MouseEnter();
}

void ButtonEx::MouseLeave()
{
    Run(kLeave);
    ButtonWidget::MouseLeave();
}

void ButtonEx::MouseDownBtn(int x, int y, int button, int clicks)
{
    // Middle and other buttons run no handler but still reach the base class.
    if (button == kButtonLeft)
        Run(kLeftPress);
    else if (button == kButtonRight)
        Run(kRightPress);
    ButtonWidget::MouseDownBtn(x, y, button, clicks);
}

void ButtonEx::MouseUpBtn(int x, int y, int button, int clicks)
{
    if (button == kButtonLeft)
        Run(kLeftRelease);
    ButtonWidget::MouseUpBtn(x, y, button, clicks);
}

} // namespace Vela
