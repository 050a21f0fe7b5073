// Integer rectangles and points of the widget tree, in game pixels.
#pragma once

#include <algorithm>

namespace Vela {

struct WidgetPoint {
    int x = 0;
    int y = 0;
    bool operator==(const WidgetPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const WidgetPoint& o) const { return !(*this == o); }
};

struct WidgetRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WidgetRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const WidgetRect& o) const { return !(*this == o); }

    // Right and bottom edges exclusive.
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    // Overlap with a positive area; touching edges do not count.
    bool Intersects(const WidgetRect& o) const
    {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // All zero when the two do not overlap.
    WidgetRect Intersection(const WidgetRect& o) const
    {
        const int left = std::max(x, o.x);
        const int top = std::max(y, o.y);
        const int right = std::min(x + width, o.x + o.width);
        const int bottom = std::min(y + height, o.y + o.height);
        if (right <= left || bottom <= top)
            return {};
        return {left, top, right - left, bottom - top};
    }
};

} // namespace Vela
