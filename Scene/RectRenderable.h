// A filled rectangle centred on the clip's origin, drawn in its fill colour
// tinted by the clip's colour.
#pragma once

#include "Renderer/Color.h"
#include "Scene/ClipContent.h"

namespace Vela {

class TRectRenderable : public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    TRectRenderable(float width, float height) : mWidth(width), mHeight(height) {}

    std::shared_ptr<TClipContent> Clone() const override { return std::make_shared<TRectRenderable>(*this); }
    void Draw(Graphics& graphics, const Matrix3& m) override;
    void SetColor(const Color& inherited) override { mInheritedColor = inherited; }

    void SetFillColor(const Color& color) { mFillColor = color; }
    const Color& GetFillColor() const { return mFillColor; }
    void SetDrawEnabled(bool drawn) { mDrawn = drawn; }
    bool IsDrawEnabled() const { return mDrawn; }
    float GetWidth() const { return mWidth; }
    float GetHeight() const { return mHeight; }

protected:
    // Colour, blending and the fill, shared with the framed rectangle.
    void DrawFill(Graphics& graphics, const Matrix3& m) const;

    Color mFillColor{0, 0, 0, 170};
    Color mInheritedColor{255, 255, 255, 255};
    bool mDrawn = true;
    float mWidth;
    float mHeight;
};

} // namespace Vela
