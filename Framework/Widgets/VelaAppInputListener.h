// The application's own keys: Alt+Enter asks for the other display mode,
// Ctrl+Shift+S saves a screenshot.
#pragma once

#include "Framework/Widgets/InputListenerInterface.h"

namespace Vela {

class VelaAppBase;

class VelaAppInputListener : public InputListenerInterface {
public:
    explicit VelaAppInputListener(VelaAppBase* app) : mApp(app) {}

    bool OnKeyDown(int key, bool repeat) override;

private:
    VelaAppBase* mApp;
};

} // namespace Vela
