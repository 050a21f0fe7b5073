// Software clipping of triangle lists against the renderer's clip rectangle.
// The rectangle's four edges are applied one after the other; each pass splits
// the triangles that cross its edge and keeps only what lies inside, with
// positions, texture coordinates and both colour fields interpolated at the
// cuts. A vertex within 0.01 game pixels of an edge counts as on it, so
// triangles that merely touch an edge are never split into slivers.
//
// The scratch lists are members and keep their capacity: clipping allocates
// only when a draw has more vertices than any before it.
#pragma once

#include "Base/Math/Rect.h"
#include "Renderer/RendererTypes.h"

#include <cstdint>
#include <vector>

namespace Vela {

struct ClipLine;

class TriangleClipper {
public:
    // Clips `triangleCount` triangles (three vertices each) into `out`. Answers the
    // number of passes that cut something (0..4); when all is outside, `out` is
    // empty and the answer is non-zero.
    int Clip(const Rect& clip, const QuadVertex* vertices, int triangleCount, std::vector<QuadVertex>& out);

private:
    enum Side : std::uint8_t { kOutside, kOnLine, kInside };
    // Runs one pass from `in` into `out`; -1 when nothing is left, 1 when it cut, 0 when unchanged.
    int Pass(const ClipLine& line, const std::vector<QuadVertex>& in, std::vector<QuadVertex>& out);

    std::vector<std::uint8_t> mSides;
    std::vector<QuadVertex> mSplits;
    std::vector<int> mSplitIndex;
    std::vector<QuadVertex> mScratch;
};

// Interpolates a vertex between a and b at t (position, texture coordinates and
// every byte of both colour fields, truncated towards zero); z is 0.
QuadVertex LerpClipVertex(const QuadVertex& a, const QuadVertex& b, float t);
std::uint32_t LerpColorBytes(std::uint32_t a, std::uint32_t b, float t);

} // namespace Vela
