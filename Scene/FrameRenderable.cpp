/*
 * Draws a filled rectangle, then a frame around it in the caller's transform: four edge strips cut
 * from the border image and stretched along the sides, and four corner pieces from the corner
 * image at their own size. Both images are looked up once at construction. A missing image skips
 * only its part, while the fill is still drawn.
 */
#include "Scene/FrameRenderable.h"

#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Scene/SceneServices.h"

namespace Vela {

TFrameRenderable::TFrameRenderable(float width, float height, const std::string& borderImageId,
                                   const std::string& cornerImageId)
    : TRectRenderable(width, height), mBorder(SceneGetImage(borderImageId)), mCorner(SceneGetImage(cornerImageId))
{
}

void TFrameRenderable::Draw(Graphics& graphics, const Matrix3& m)
{
    if (!mDrawn)
        return;
    graphics.SetStateFlag(false);
    graphics.SetLinearFilter(true);
    graphics.SetPixelSnapping(false);
    graphics.SetWrapMode(1);
    DrawFill(graphics, m);
    // Edges and corners share the inherited colour, set after the fill has drawn.
    graphics.SetColor(mInheritedColor);
    DrawEdges(graphics, m);
    DrawCorners(graphics, m);
}

void TFrameRenderable::DrawEdges(Graphics& graphics, const Matrix3& m) const
{
    // The edge geometry comes from the border image; without one only the fill shows.
    if (!mBorder)
        return;
    const float bh = mBorder->GetHeight();
    // a is half the border width, and the source strip starts at a / 2 with width a, the middle
    // half. For a border 64 wide, a is 32 and the strip covers x 16 to 48.
    const float a = mBorder->GetWidth() / 2.0f;
    if (a <= 0.0f)
        return;
    const Rect source(a / 2.0f, 0.0f, a, bh);
    Matrix3 side;
    // The a-wide strip is stretched to the frame height (height 200 with a 32 gives 6.25), turned
    // upright and moved to x = -width / 2.
    side.Scale(mHeight / a, 1.0f);
    side.RotateDegrees(90.0f);
    side.Translate(-mWidth / 2.0f, 0.0f);
    graphics.DrawImageTransformedRect(mBorder.get(), side.Multiply(m), source, 0.0f, 0.0f);
    // A further half turn about the centre sets the same strip on the opposite side.
    side.RotateDegrees(180.0f);
    graphics.DrawImageTransformedRect(mBorder.get(), side.Multiply(m), source, 0.0f, 0.0f);
    Matrix3 top;
    // The top strip is stretched to the frame width; a half turn gives the bottom one.
    top.Scale(mWidth / a, 1.0f);
    top.Translate(0.0f, -mHeight / 2.0f);
    graphics.DrawImageTransformedRect(mBorder.get(), top.Multiply(m), source, 0.0f, 0.0f);
    top.RotateDegrees(180.0f);
    graphics.DrawImageTransformedRect(mBorder.get(), top.Multiply(m), source, 0.0f, 0.0f);
}

void TFrameRenderable::DrawCorners(Graphics& graphics, const Matrix3& m) const
{
    if (!mCorner)
        return;
    struct Corner {
        float dx, dy, degrees;
        bool turn;
    };
    // Top-right as the image stands, then bottom-right, bottom-left, top-left.
    const Corner corners[] = {
        {mWidth / 2.0f, -mHeight / 2.0f, 0.0f, false},
        {0.0f, mHeight, -90.0f, true},
        {-mWidth, 0.0f, -180.0f, true},
        {0.0f, -mHeight, -270.0f, true},
    };
    // The translation accumulates from corner to corner: top-right, down by the height, left by
    // the width, then up by the height. The rotation is set afresh at each step, so each corner
    // image is turned a further quarter.
    Matrix3 corner;
    for (const Corner& step : corners) {
        corner.Translate(step.dx, step.dy);
        if (step.turn)
            corner.SetRotationDegrees(step.degrees);
        graphics.DrawImageTransformed(mCorner.get(), corner.Multiply(m), 0.0f, 0.0f);
    }
}

} // namespace Vela
