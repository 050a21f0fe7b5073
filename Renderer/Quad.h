// Four corners in the order top-left, top-right, bottom-right, bottom-left for a
// rectangle. A material's texture quad uses the same order, so corner k of the
// texture quad belongs to corner k of the drawn rectangle; a quad that is not a
// rectangle (a rotated atlas piece) is still addressed corner by corner.
#pragma once

#include "Base/Math/VelaVector2.h"

namespace Vela {

struct Quad {
    VelaVector2 c[4];

    Quad() = default;
    Quad(float x, float y, float w, float h) { SetRect(x, y, w, h); }

    void SetRect(float x, float y, float w, float h)
    {
        c[0] = {x, y};
        c[1] = {x + w, y};
        c[2] = {x + w, y + h};
        c[3] = {x, y + h};
    }

    // The zero vector for an index beyond 3.
    VelaVector2 GetCorner(unsigned index) const { return index < 4 ? c[index] : VelaVector2(); }

    // Cyclic shift by one place: the new corner k is the old corner k - 1.
    void RotateCorners()
    {
        const VelaVector2 last = c[3];
        c[3] = c[2];
        c[2] = c[1];
        c[1] = c[0];
        c[0] = last;
    }

    // Corner k of the result is this quad's point at the fractional position of
    // other's corner k (x along c0->c1, y along c0->c3).
    Quad SubQuad(const Quad& other) const
    {
        Quad r;
        const VelaVector2 across = c[1] - c[0];
        const VelaVector2 down = c[3] - c[0];
        for (int k = 0; k < 4; ++k)
            r.c[k] = c[0] + across * other.c[k].x + down * other.c[k].y;
        return r;
    }

    bool operator==(const Quad& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3]; }
};

// The part of a texture quad that a fractional source rectangle selects.
inline void SubQuadOfRect(const Quad& quad, float x, float y, float w, float h, Quad& out)
{
    out = quad.SubQuad(Quad(x, y, w, h));
}

} // namespace Vela
