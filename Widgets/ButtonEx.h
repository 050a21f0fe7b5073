// A button widget with optional callbacks of its own, run before the
// listener hears of the event: left press, right press, left release (also
// when the release is away from the button), pointer enter and leave.
#pragma once

#include "Widgets/ButtonWidget.h"

#include <array>
#include <functional>

namespace Vela {

class ButtonEx : public ButtonWidget {
public:
    enum Event { kLeftPress, kRightPress, kLeftRelease, kEnter, kLeave, kEventCount };
    using Handler = std::function<void()>;

    using ButtonWidget::ButtonWidget;

    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDownBtn(int x, int y, int button, int clicks) override;
    void MouseUpBtn(int x, int y, int button, int clicks) override;

    void SetHandler(Event event, Handler handler);
    // The left-press handler.
    void SetClickHandler(Handler handler) { SetHandler(kLeftPress, std::move(handler)); }

private:
    void Run(Event event) const;

    std::array<Handler, kEventCount> mHandlers;
};

} // namespace Vela
