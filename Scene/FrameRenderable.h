// A filled rectangle with a frame: four edges cut from the middle half of a
// border image, stretched along the sides, and four corners of a corner image
// kept at their size and turned to face outwards.
#pragma once

#include "Scene/RectRenderable.h"

#include <memory>
#include <string>

namespace Vela {

class Image;

class TFrameRenderable : public TRectRenderable {
public:
    // Images are looked up by id; an unknown id leaves that part undrawn.
    TFrameRenderable(float width, float height, const std::string& borderImageId, const std::string& cornerImageId);

    std::shared_ptr<TClipContent> Clone() const override { return std::make_shared<TFrameRenderable>(*this); }
    void Draw(Graphics& graphics, const Matrix3& m) override;

private:
    void DrawEdges(Graphics& graphics, const Matrix3& m) const;
    void DrawCorners(Graphics& graphics, const Matrix3& m) const;

    std::shared_ptr<Image> mBorder;
    std::shared_ptr<Image> mCorner;
};

} // namespace Vela
