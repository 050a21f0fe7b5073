// GlRenderer's point-sprite path: which quads a single point can draw with
// the very pixels their two triangles give, and queuing them as points.
#include "Renderer/OpenGl/GlRenderer.h"

#include <cmath>
#include <cstdint>

namespace Vela {

namespace {

// A whole number of pixels or texels, checked for every quad queued: rounding
// by conversion, not through the maths library.
bool IsWhole(float f)
{
    if (!(std::fabs(f) < 1e9f))
        return false;
    const auto nearest = static_cast<std::int64_t>(f >= 0.0f ? f + 0.5f : f - 0.5f);
    return std::fabs(f - static_cast<float>(nearest)) < 1e-3f;
}

} // namespace

GlRenderer::QuadCorners GlRenderer::CornersOfQuad(const QuadVertex q[4])
{
    // Corners 0 (top left), 1 (top right), 2 (bottom right), 3 (bottom left).
    QuadCorners c;
    c.aligned = q[3].x == q[0].x && q[2].x == q[1].x && q[1].y == q[0].y && q[2].y == q[3].y && q[3].u == q[0].u &&
                q[2].u == q[1].u && q[1].v == q[0].v && q[2].v == q[3].v;
    c.x0 = q[0].x;
    c.y0 = q[0].y;
    c.x1 = q[1].x;
    c.y1 = q[3].y;
    c.u0 = q[0].u;
    c.v0 = q[0].v;
    c.u1 = q[1].u;
    c.v1 = q[3].v;
    c.glColor = q[0].glColor;
    c.oneColour = q[1].glColor == c.glColor && q[3].glColor == c.glColor && q[2].glColor == c.glColor;
    return c;
}

bool GlRenderer::OnWholePixels(const QuadCorners& c) const
{
    // Only where a vertex unit is a pixel: the 2-D projection and no model-view transform.
    return c.aligned && mProjectionKind == kProjection2D && mModelViewIdentity && IsWhole(c.x0) && IsWhole(c.y0) &&
           IsWhole(c.x1) && IsWhole(c.y1);
}

bool GlRenderer::IsPixelExact(const QuadCorners& c) const
{
    if (mStages[0].textureWidth <= 0 || mStages[0].textureHeight <= 0 || !OnWholePixels(c))
        return false;
    const float w = static_cast<float>(mStages[0].textureWidth);
    const float h = static_cast<float>(mStages[0].textureHeight);
    const float dx = c.x1 - c.x0;
    const float dy = c.y1 - c.y0;
    const float du = (c.u1 - c.u0) * w;
    const float dv = (c.v1 - c.v0) * h;
    return dx != 0.0f && dy != 0.0f && IsWhole(c.u0 * w) && IsWhole(c.v0 * h) &&
           std::fabs(std::fabs(du) - std::fabs(dx)) < 1e-3f && std::fabs(std::fabs(dv) - std::fabs(dy)) < 1e-3f;
}

float GlRenderer::PointSpriteSide(const QuadCorners& c, bool exact) const
{
    // A square on whole pixels showing the whole texture, pixel for pixel or
    // scaled: the point's coordinates run 0 to 1 across it as the quad's do,
    // sampled at the same pixel centres with the same filter. Scaled, a
    // pixel centre may fall on a border between texels, where the nearest
    // texel is a matter of rounding that the point and the triangles may
    // settle apart: scaled squares are points under linear filtering, or
    // magnified a whole number of times (no centre on a border).
    // A point sprite covers the pixels of its square and gives texture
    // coordinates 0 to 1 from its top left, sampled at pixel centres as the
    // pixel-exact quad samples texel centres. It is clipped by its centre and
    // stands upright in window coordinates only: the quad must lie inside the
    // window's viewport, unturned, and show the whole texture unmirrored, in
    // one colour, with polygons filled.
    const float side = c.x1 - c.x0;
    if (mMaxPointSide <= 0.0f || !mSolidFill || mOrientation != 0 || !mRenderTarget.expired() || side <= 0.0f ||
        side > mMaxPointSide || c.y1 - c.y0 != side || !c.oneColour)
        return 0.0f;
    if (c.u0 != 0.0f || c.v0 != 0.0f || c.u1 != 1.0f || c.v1 != 1.0f || !OnWholePixels(c))
        return 0.0f;
    const Stage& stage = mStages[0];
    const auto whole = static_cast<int>(side + 0.5f);
    if (!exact && !(stage.currentMin == kFilterLinear && stage.currentMag == kFilterLinear) &&
        (stage.textureWidth <= 0 || stage.textureHeight <= 0 || whole % stage.textureWidth != 0 ||
         whole % stage.textureHeight != 0))
        return 0.0f;
    if (c.x0 < 0.0f || c.y0 < 0.0f || c.x1 > static_cast<float>(mViewportWidth) ||
        c.y1 > static_cast<float>(mViewportHeight))
        return 0.0f;
    return side;
}

bool GlRenderer::QueuePointSprite(float x, float y, float w, float h, std::uint32_t argb, const Quad& uvs)
{
    // The quad as given is the quad drawn: no display scale, pixel snapping or
    // clipping moves it. Only a square can be a point (its sides as
    // PointSpriteSide measures them): anything else is turned away before the
    // pixel tests.
    if (mSnap || mScaled || mClipActive || mStages[0].boundName == 0 || (x + w) - x != (y + h) - y)
        return false;
    QuadCorners c;
    c.aligned = uvs.c[3].x == uvs.c[0].x && uvs.c[2].x == uvs.c[1].x && uvs.c[1].y == uvs.c[0].y &&
                uvs.c[2].y == uvs.c[3].y;
    c.x0 = x;
    c.y0 = y;
    c.x1 = x + w;
    c.y1 = y + h;
    c.u0 = uvs.c[0].x;
    c.v0 = uvs.c[0].y;
    c.u1 = uvs.c[1].x;
    c.v1 = uvs.c[3].y;
    c.glColor = ArgbToGlColor(argb);
    c.oneColour = true;
    const bool exact = IsPixelExact(c);
    const float side = PointSpriteSide(c, exact);
    if (side <= 0.0f)
        return false;
    if (!mQueue.Fits(1))
        FlushBatch();
    QueuePoint(mQueue.RunFor(Stage0RunKey(), c.x0, c.y0, c.x1, c.y1, side, exact), c, side);
    return true;
}

void GlRenderer::QueuePoint(GlQuadRun& run, const QuadCorners& c, float side)
{
    QuadVertex centre;
    centre.x = c.x0 + side * 0.5f;
    centre.y = c.y0 + side * 0.5f;
    centre.glColor = c.glColor;
    ++mPointSpriteCount;
    mQueue.AddPoint(run, centre);
}

} // namespace Vela
