/*
 * Draws the rectangle only while drawing is enabled, through DrawFill, which the framed rectangle
 * reuses.
 */
#include "Scene/RectRenderable.h"

#include "Renderer/Graphics.h"

namespace Vela {

void TRectRenderable::DrawFill(Graphics& graphics, const Matrix3& m) const
{
    // The fill colour is modulated by the colour last passed to SetColor.
    graphics.SetColor(Color::Modulate(mFillColor, mInheritedColor));
    graphics.SetDrawMode(0);
    graphics.SetBlendingEnabled(true);
    graphics.FillRectTransformed(m, mWidth, mHeight);
}

void TRectRenderable::Draw(Graphics& graphics, const Matrix3& m)
{
    if (mDrawn)
        DrawFill(graphics, m);
}

} // namespace Vela
