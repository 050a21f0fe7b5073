// Float rectangle: top-left corner and size.
#pragma once

namespace Vela {

// x and y are the top-left corner. The size is not checked, so a negative width or height is kept
// as given.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rect() = default;
    Rect(float ax, float ay, float w, float h) : x(ax), y(ay), width(w), height(h) {}

    void Set(float ax, float ay, float w, float h)
    {
        x = ax;
        y = ay;
        width = w;
        height = h;
    }
    // Init is the same as Set.
    void Init(float ax, float ay, float w, float h) { Set(ax, ay, w, h); }

    // Position and size scale together. The rect (10, 20, 30, 40) scaled by (2, 0.5) becomes (20,
    // 10, 60, 20).
    void Scale(float sx, float sy)
    {
        x *= sx;
        width *= sx;
        y *= sy;
        height *= sy;
    }
};

} // namespace Vela
