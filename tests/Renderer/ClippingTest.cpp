// Software clipping of triangle lists against the clip rectangle, and the
// texture-coordinate quad arithmetic.
#include "Renderer/Quad.h"
#include "Renderer/RendererCommon.h"
#include "Renderer/TriangleClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Vela;

namespace {

QuadVertex V(float x, float y, float u = 0.0f, float v = 0.0f, std::uint32_t argb = 0xFFFFFFFF)
{
    QuadVertex q;
    q.x = x;
    q.y = y;
    q.u = u;
    q.v = v;
    q.argb = argb;
    q.glColor = ArgbToGlColor(argb);
    return q;
}

std::vector<QuadVertex> QuadOf(float x, float y, float w, float h)
{
    std::vector<QuadVertex> out(6);
    RendererCommon::BuildQuad(out.data(), x, y, w, h, 0xFFFFFFFF, Quad(0, 0, 1, 1));
    return out;
}

float Area(const std::vector<QuadVertex>& list)
{
    float area = 0.0f;
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        const QuadVertex& a = list[i];
        const QuadVertex& b = list[i + 1];
        const QuadVertex& c = list[i + 2];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

void ExpectVertex(const QuadVertex& v, float x, float y, float u, float vv)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.u, u, 1e-4f);
    EXPECT_NEAR(v.v, vv, 1e-4f);
    EXPECT_EQ(v.z, 0.0f);
}

} // namespace

// Clip takes the triangle count (here 2 for a six-vertex quad) and returns 0 when every triangle
// was inside and written as it came.
TEST(TriangleClipperTest, QuadInsideComesOutUnchanged)
{
    TriangleClipper clipper;
    std::vector<QuadVertex> out;
    const std::vector<QuadVertex> quad = QuadOf(20, 20, 30, 30);
    // The clip Rect reads as x, y, width, height, so this one spans 10..110 on both axes and holds
    // the quad at 20..50.
    EXPECT_EQ(clipper.Clip(Rect(10, 10, 100, 100), quad.data(), 2, out), 0);
    ASSERT_EQ(out.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(out[i].x, quad[i].x);
        EXPECT_EQ(out[i].y, quad[i].y);
        EXPECT_EQ(out[i].u, quad[i].u);
    }
}

// Each quad lies wholly past one edge: x = 200 begins beyond 10 + 100 = 110, and x = -100 ends at
// -80, before 10.
TEST(TriangleClipperTest, QuadBeyondAnyEdgeLeavesNothing)
{
    const struct {
        float x, y;
    } outside[] = {{200, 50}, {-100, 50}, {50, 200}, {50, -100}};
    TriangleClipper clipper;
    for (const auto& place : outside) {
        std::vector<QuadVertex> out;
        const std::vector<QuadVertex> quad = QuadOf(place.x, place.y, 20, 20);
        // A nonzero result comes back even when nothing at all is written.
        EXPECT_NE(clipper.Clip(Rect(10, 10, 100, 100), quad.data(), 2, out), 0) << place.x << "," << place.y;
        EXPECT_TRUE(out.empty());
    }
}

TEST(TriangleClipperTest, LeftHalfCutAwayWithExactSplitVertices)
{
    // A 20 x 10 quad over the left edge x = 0, black on the left, blue on the right.
    const std::uint32_t left = 0xFF000000;
    const std::uint32_t right = 0xFF0000FF;
    const QuadVertex tl = V(-10, 0, 0, 0, left), tr = V(10, 0, 1, 0, right), br = V(10, 10, 1, 1, right),
                     bl = V(-10, 10, 0, 1, left);
    const QuadVertex list[6] = {tl, tr, bl, tr, br, bl};
    TriangleClipper clipper;
    std::vector<QuadVertex> out;
    EXPECT_EQ(clipper.Clip(Rect(0, 0, 100, 100), list, 2, out), 1);
    // First triangle keeps TR between its two cuts; the second, with BL outside, becomes two.
    ASSERT_EQ(out.size(), 9u);
    // The cut on the top edge lies halfway from x = -10 to x = 10, so u is 0.5; the diagonal from
    // TR (10, 0) to BL (-10, 10) crosses x = 0 at y = 5, which gives v = 0.5.
    ExpectVertex(out[0], 0, 0, 0.5f, 0);
    ExpectVertex(out[1], 10, 0, 1, 0);
    ExpectVertex(out[2], 0, 5, 0.5f, 0.5f);
    // Vertices 3..8 are the second triangle's inside quad (0,5), (10,10), (0,10), (10,0) split in
    // two: 25 + 75 with the first piece makes the 100 inside.
    ExpectVertex(out[3], 0, 5, 0.5f, 0.5f);
    ExpectVertex(out[4], 10, 10, 1, 1);
    ExpectVertex(out[5], 0, 10, 0.5f, 1);
    ExpectVertex(out[6], 10, 0, 1, 0);
    ExpectVertex(out[7], 10, 10, 1, 1);
    ExpectVertex(out[8], 0, 5, 0.5f, 0.5f);
    // Colours interpolate per byte and truncate: half of 0xFF is 0x7F.
    EXPECT_EQ(out[0].argb, 0xFF00007Fu);
    EXPECT_EQ(out[0].glColor, ArgbToGlColor(0xFF00007Fu));
    EXPECT_EQ(out[1].argb, right);
    // Only the 10 x 10 right half of the 20 x 10 quad lies inside x >= 0.
    EXPECT_FLOAT_EQ(Area(out), 100.0f);
}

TEST(TriangleClipperTest, EachEdgeCutsToTheIntersection)
{
    // This clip covers x 10..110 and y 20..70; "top", for instance, spans y 10..30, so only 20 x
    // 10 lies inside, and "corner" keeps x 10..20 by y 20..30, which is 100.
    const Rect clip(10, 20, 100, 50);
    const struct {
        const char* edge;
        float x, y, w, h;
        float area; // of the part inside
    } cases[] = {
        {"top", 30, 10, 20, 20, 20 * 10},
        {"right", 100, 30, 20, 20, 10 * 20},
        {"bottom", 30, 60, 20, 20, 20 * 10},
        {"left", 0, 30, 20, 20, 10 * 20},
        {"corner", 0, 10, 20, 20, 10 * 10},
        {"all four", 0, 0, 200, 200, 100 * 50},
    };
    TriangleClipper clipper;
    for (const auto& c : cases) {
        std::vector<QuadVertex> out;
        const std::vector<QuadVertex> quad = QuadOf(c.x, c.y, c.w, c.h);
        EXPECT_NE(clipper.Clip(clip, quad.data(), 2, out), 0) << c.edge;
        EXPECT_NEAR(Area(out), c.area, 1e-2f) << c.edge;
        for (const QuadVertex& v : out) {
            // The 1e-3 slack lets split vertices land a rounding step past the edge.
            EXPECT_GE(v.x, clip.x - 1e-3f) << c.edge;
            EXPECT_LE(v.x, clip.x + clip.width + 1e-3f) << c.edge;
            EXPECT_GE(v.y, clip.y - 1e-3f) << c.edge;
            EXPECT_LE(v.y, clip.y + clip.height + 1e-3f) << c.edge;
            // Texture coordinates follow the position across the 0..1 quad.
            EXPECT_NEAR(v.u, (v.x - c.x) / c.w, 1e-4f) << c.edge;
            EXPECT_NEAR(v.v, (v.y - c.y) / c.h, 1e-4f) << c.edge;
        }
    }
}

// Vertices within 0.01 of an edge count as on it, so -0.005 is neither moved nor cut and the
// triangle returns 0.
TEST(TriangleClipperTest, VerticesWithinAHundredthOfAPixelCountAsOnTheEdge)
{
    TriangleClipper clipper;
    std::vector<QuadVertex> out;
    // 0.005 outside the left edge: on the line, not cut.
    const QuadVertex nearly[3] = {V(-0.005f, 0), V(10, 0), V(10, 10)};
    EXPECT_EQ(clipper.Clip(Rect(0, -50, 100, 100), nearly, 1, out), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, -0.005f);

    // Two vertices on the line, the third outside: no area inside, dropped.
    const QuadVertex outsideSliver[3] = {V(0, 0), V(0, 10), V(-5, 5)};
    // The vector still held three vertices from the last call and ends empty, so Clip replaces out
    // rather than appending to it.
    EXPECT_NE(clipper.Clip(Rect(0, -50, 100, 100), outsideSliver, 1, out), 0);
    EXPECT_TRUE(out.empty());

    // Two vertices on the line, the third inside: written whole.
    const QuadVertex insideSliver[3] = {V(0, 0), V(0, 10), V(5, 5)};
    EXPECT_EQ(clipper.Clip(Rect(0, -50, 100, 100), insideSliver, 1, out), 0);
    EXPECT_EQ(out.size(), 3u);
}

// The quad runs from (-7, -3) to (33, 27), so it crosses all four edges of the 0..20 square and
// gets cut on every side.
TEST(TriangleClipperTest, WindingIsKept)
{
    // Every cut triangle keeps the sign of its source triangle's area.
    const std::vector<QuadVertex> quad = QuadOf(-7, -3, 40, 30);
    TriangleClipper clipper;
    std::vector<QuadVertex> out;
    clipper.Clip(Rect(0, 0, 20, 20), quad.data(), 2, out);
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i < out.size(); i += 3) {
        const float cross = (out[i + 1].x - out[i].x) * (out[i + 2].y - out[i].y) -
                            (out[i + 2].x - out[i].x) * (out[i + 1].y - out[i].y);
        // A positive cross product is the sign that the triangles from BuildQuad carry here.
        EXPECT_GT(cross, 0.0f) << "triangle " << i / 3;
    }
}

// Quad takes x, y, width, height: corner 2 is (0.25 + 0.5, 0.5 + 0.25), and index 4, one past the
// corners, reads as (0, 0).
TEST(QuadTest, CornersSubQuadsAndRotation)
{
    const Quad q(0.25f, 0.5f, 0.5f, 0.25f);
    EXPECT_EQ(q.GetCorner(2), VelaVector2(0.75f, 0.75f));
    EXPECT_EQ(q.GetCorner(4), VelaVector2(0, 0));

    const Quad unit(0, 0, 1, 1);
    // A sub-quad of the unit quad is the given quad itself.
    EXPECT_EQ(unit.SubQuad(q), q);

    Quad right;
    // Taking the right half of q gives x = 0.25 + 0.5 * 0.5 = 0.5 with width 0.25, and keeps y and
    // height.
    SubQuadOfRect(q, 0.5f, 0, 0.5f, 1, right);
    EXPECT_EQ(right, Quad(0.5f, 0.5f, 0.25f, 0.25f));

    Quad turned = q;
    // Each rotation shifts the corners by one place, so four rotations give the starting quad
    // back.
    turned.RotateCorners();
    EXPECT_EQ(turned.c[0], q.c[3]);
    EXPECT_EQ(turned.c[1], q.c[0]);
    for (int i = 0; i < 3; ++i)
        turned.RotateCorners();
    EXPECT_EQ(turned, q);
}
