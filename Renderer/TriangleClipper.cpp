/*
 * Clips triangle lists against a rectangle, one edge at a time. Clip copies the input into the
 * caller's list, then runs Pass against the top, right, bottom and left edges in turn, alternating
 * between that list and mScratch. Each pass classifies every vertex once into mSides, makes one
 * interpolated vertex per cut edge in mSplits, then rebuilds each triangle from its corners and
 * those split vertices.
 */
#include "Renderer/TriangleClipper.h"

#include "Renderer/ClipLine.h"

#include <utility>

namespace Vela {

namespace {
// Distance in game pixels within which a vertex counts as on the line; such a vertex is never
// moved and never causes a cut.
const float kOnLineTolerance = 0.01f;
} // namespace

// Each byte is interpolated on its own, so channel order does not matter; e.g. bytes 16 and 48 at
// t = 0.5 give 32. The 0xFF mask stops a result outside 0..255 from spilling into the next byte.
std::uint32_t LerpColorBytes(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((a >> shift) & 0xFF);
        const float to = static_cast<float>((b >> shift) & 0xFF);
        const int value = static_cast<int>(from + (to - from) * t);
        result |= (static_cast<std::uint32_t>(value) & 0xFFu) << shift;
    }
    return result;
}

QuadVertex LerpClipVertex(const QuadVertex& a, const QuadVertex& b, float t)
{
    QuadVertex s;
    s.x = a.x + (b.x - a.x) * t;
    s.y = a.y + (b.y - a.y) * t;
    s.z = 0.0f;
    s.u = a.u + (b.u - a.u) * t;
    s.v = a.v + (b.v - a.v) * t;
    s.argb = LerpColorBytes(a.argb, b.argb, t);
    s.glColor = LerpColorBytes(a.glColor, b.glColor, t);
    return s;
}

int TriangleClipper::Clip(const Rect& clip, const QuadVertex* vertices, int triangleCount, std::vector<QuadVertex>& out)
{
    // A negative count copies nothing. With empty input the first pass finds nothing left, so Clip
    // answers 1 and the list stays empty.
    out.assign(vertices, vertices + 3 * static_cast<size_t>(triangleCount > 0 ? triangleCount : 0));
    const float right = clip.x + clip.width;
    const float bottom = clip.y + clip.height;
    // Top, right, bottom, left; the inside is on the positive side of each line.
    const ClipLine lines[4] = {
        ClipLine({0.0f, clip.y}, {1.0f, clip.y}),
        ClipLine({right, 0.0f}, {right, 1.0f}),
        ClipLine({1.0f, bottom}, {0.0f, bottom}),
        ClipLine({clip.x, 1.0f}, {clip.x, 0.0f}),
    };
    // Passes alternate between the output and the scratch list; after four
    // passes the result is back in the output list.
    std::vector<QuadVertex>* current = &out;
    std::vector<QuadVertex>* next = &mScratch;
    int cuts = 0;
    for (const ClipLine& line : lines) {
        const int result = Pass(line, *current, *next);
        if (result < 0) {
            out.clear();
            // Adding 1 keeps the answer non-zero even when no earlier pass cut; e.g. a list lying
            // wholly above the top edge answers 1.
            return cuts + 1;
        }
        cuts += result;
        std::swap(current, next);
    }
    return cuts;
}

int TriangleClipper::Pass(const ClipLine& line, const std::vector<QuadVertex>& in, std::vector<QuadVertex>& out)
{
    if (in.empty())
        return -1;
    const size_t count = in.size();
    mSides.resize(count);
    bool anyInside = false;
    bool anyOutside = false;
    for (size_t i = 0; i < count; ++i) {
        const float d = line.Distance(in[i].x, in[i].y);
        const Side side = d < -kOnLineTolerance ? kOutside : (d > kOnLineTolerance ? kInside : kOnLine);
        mSides[i] = side;
        anyInside = anyInside || side == kInside;
        anyOutside = anyOutside || side == kOutside;
    }
    // This also holds when every vertex is on the line or outside, e.g. a triangle lying along the
    // edge, which is dropped.
    if (!anyInside)
        return -1;
    // With nothing beyond the tolerance outside, the list passes through unchanged, and triangles
    // that only touch the edge stay whole.
    if (!anyOutside) {
        out = in;
        return 0;
    }

    // One split vertex per triangle edge that runs from inside to outside; a
    // shared edge of two triangles is split once for each.
    mSplits.clear();
    mSplitIndex.assign(count, -1);
    // mSplitIndex[a] names the split vertex of the edge from a to the next corner of the same
    // triangle, so a triangle's three entries cover its three edges.
    for (size_t first = 0; first + 2 < count; first += 3) {
        for (int e = 0; e < 3; ++e) {
            const size_t a = first + e;
            const size_t b = first + (e + 1) % 3;
            const bool crosses = (mSides[a] == kInside && mSides[b] == kOutside) ||
                                 (mSides[a] == kOutside && mSides[b] == kInside);
            if (!crosses)
                continue;
            float t = 0.0f;
            line.Intersect({in[a].x, in[a].y}, {in[b].x, in[b].y}, t);
            mSplitIndex[a] = static_cast<int>(mSplits.size());
            mSplits.push_back(LerpClipVertex(in[a], in[b], t));
        }
    }

    out.clear();
    auto emit = [&out](const QuadVertex& p, const QuadVertex& q, const QuadVertex& r) {
        out.push_back(p);
        out.push_back(q);
        out.push_back(r);
    };
    for (size_t first = 0; first + 2 < count; first += 3) {
        const QuadVertex& v0 = in[first];
        const QuadVertex& v1 = in[first + 1];
        const QuadVertex& v2 = in[first + 2];
        const bool in0 = mSides[first] == kInside;
        const bool in1 = mSides[first + 1] == kInside;
        const bool in2 = mSides[first + 2] == kInside;
        const int i0 = mSplitIndex[first];
        const int i1 = mSplitIndex[first + 1];
        const int i2 = mSplitIndex[first + 2];
        // Bit 0 marks edge v0-v1 as cut, bit 1 edge v1-v2, bit 2 edge v2-v0. Each piece below
        // lists its corners in the source triangle's rotational order, so winding is kept.
        const int mask = (i0 >= 0 ? 1 : 0) | (i1 >= 0 ? 2 : 0) | (i2 >= 0 ? 4 : 0);
        switch (mask) {
        // No corner pair straddles the line: the triangle is inside or on it (kept), or outside or
        // on it (dropped).
        case 0:
            if (in0 || in1 || in2)
                emit(v0, v1, v2);
            break;
        // A single cut edge means the third corner lies on the line; the triangle is halved
        // through that corner and the inside half is kept.
        case 1:
            if (in0)
                emit(v0, mSplits[i0], v2);
            else
                emit(mSplits[i0], v1, v2);
            break;
        case 2:
            if (in1)
                emit(v0, v1, mSplits[i1]);
            else
                emit(v0, mSplits[i1], v2);
            break;
        case 4:
            if (in0)
                emit(v0, v1, mSplits[i2]);
            else
                emit(mSplits[i2], v1, v2);
            break;
        // Two cut edges share a lone corner (v1 here, v0 for 5, v2 for 6). If that corner is
        // inside, one smaller triangle is kept; if it is outside, the remaining quadrilateral is
        // kept as two triangles.
        case 3:
            if (in1) {
                emit(mSplits[i0], v1, mSplits[i1]);
            } else {
                emit(v0, mSplits[i0], v2);
                emit(mSplits[i0], mSplits[i1], v2);
            }
            break;
        case 5:
            if (in0) {
                emit(v0, mSplits[i0], mSplits[i2]);
            } else {
                emit(mSplits[i2], mSplits[i0], v2);
                emit(mSplits[i0], v1, v2);
            }
            break;
        case 6:
            if (in2) {
                emit(mSplits[i2], mSplits[i1], v2);
            } else {
                emit(mSplits[i2], v1, mSplits[i1]);
                emit(v0, v1, mSplits[i2]);
            }
            break;
        default:
            // Three split edges cannot happen with two sides; nothing to write.
            break;
        }
    }
    return 1;
}

} // namespace Vela
