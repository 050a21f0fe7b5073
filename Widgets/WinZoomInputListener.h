// Keyboard pan and zoom of the view: arrows move the centre by 5 game units,
// the plus keys zoom in and the minus keys zoom out by 0.05. The main loop
// registers it, but the input manager never calls OnKey, so the view of this
// game stays fixed; it is kept for games that wire it up.
#pragma once

#include "Widgets/InputListenerInterface.h"

namespace Vela {

class IZoomManager;

class WinZoomInputListener : public InputListenerInterface {
public:
    explicit WinZoomInputListener(IZoomManager* zoom) : mZoom(zoom) {}

    void OnKey(int key);

private:
    IZoomManager* mZoom;
};

} // namespace Vela
