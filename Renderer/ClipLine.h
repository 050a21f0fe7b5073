// One edge of the clip rectangle as an oriented line: the inside lies on the
// positive side (signed distance N . v + c > 0).
#pragma once

#include "Base/Math/VelaVector2.h"

namespace Vela {

struct ClipLine {
    VelaVector2 p1;
    VelaVector2 p2;
    VelaVector2 direction; // p2 - p1
    VelaVector2 normal;    // (-D.y, D.x) normalised
    float offset = 0.0f;   // -(N . p1)

    ClipLine(const VelaVector2& from, const VelaVector2& to);

    float Distance(float x, float y) const { return normal.x * x + normal.y * y + offset; }

    // The parameter t of the crossing on the segment a -> b. False, with t = 0,
    // when the segment runs parallel to the line.
    bool Intersect(const VelaVector2& a, const VelaVector2& b, float& t) const;
};

} // namespace Vela
