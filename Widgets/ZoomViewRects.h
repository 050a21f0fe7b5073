// The rectangles of the zoom manager, in game units as doubles, and the pair of
// view rectangles a screen asks for: the zoomed-in view (zoom 1) and the
// zoomed-out view (zoom 0), which also bounds where the view centre may go.
#pragma once

namespace Vela {

struct ZoomRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const ZoomRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const ZoomRect& o) const { return !(*this == o); }
};

struct ZoomViewRects {
    ZoomRect zoomedIn;
    ZoomRect zoomedOut;
};

} // namespace Vela
