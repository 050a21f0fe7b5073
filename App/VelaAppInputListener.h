// The application's own key combinations: Alt+Enter asks for the other display
// mode (the main loop switches on its next frame), Ctrl+Shift+S saves a
// screenshot.
#pragma once

#include "Widgets/InputListenerInterface.h"

namespace Vela {

class VelaAppBase;

class VelaAppInputListener : public InputListenerInterface {
public:
    explicit VelaAppInputListener(VelaAppBase* app) : mApp(app) {}

    void KeyDown(int key) override;

private:
    VelaAppBase* mApp;
};

} // namespace Vela
