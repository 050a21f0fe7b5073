/*
 * Holds one clip edge: the constructor precomputes normal and offset for Distance, and Intersect
 * locates where a segment crosses the line.
 */
#include "Renderer/ClipLine.h"

namespace Vela {

namespace {
float Cross(const VelaVector2& a, const VelaVector2& b) { return a.x * b.y - b.x * a.y; }
} // namespace

ClipLine::ClipLine(const VelaVector2& from, const VelaVector2& to)
    : p1(from), p2(to), direction(to - from), normal(VelaVector2(-direction.y, direction.x).Normalized()),
      offset(-normal.Dot(from))
{
}

bool ClipLine::Intersect(const VelaVector2& a, const VelaVector2& b, float& t) const
{
    const float denominator = Cross(b - a, direction);
    if (denominator == 0.0f) {
        t = 0.0f;
        return false;
    }
    // Solves Cross(a + t(b - a) - p1, direction) = 0; for the line (0,0)->(1,0) with a = (0,-1), b
    // = (0,1), t = -1 / -2 = 0.5.
    t = Cross(p1 - a, direction) / denominator;
    return true;
}

} // namespace Vela
