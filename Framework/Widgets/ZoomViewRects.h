// The two view rectangles a screen may ask for: the zoomed-out and the
// zoomed-in part of the game area, in game pixels. The zoom manager
// interpolates between them.
#pragma once

namespace Vela {

struct ZoomRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

struct ZoomViewRects {
    ZoomRect zoomedOut;
    ZoomRect zoomedIn;
};

} // namespace Vela
