// Hands the reports of a controller's button widgets to the controller.
#pragma once

#include "Widgets/ButtonListener.h"

namespace Vela {

class TButtonController;

class ButtonListenerWrapper : public ButtonListener {
public:
    explicit ButtonListenerWrapper(TButtonController* controller) : mController(controller) {}

    void ButtonPressBtn(int id, int button, int clicks) override;
    void ButtonDepress(int id, int button) override;
    void ButtonMouseEnter(int id) override;
    void ButtonMouseLeave(int id) override;
    void ButtonMouseDrag(int id, int x, int y) override;

private:
    TButtonController* mController;
};

} // namespace Vela
