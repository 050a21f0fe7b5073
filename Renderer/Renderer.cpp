/*
 * Wraps CreateImage: a created image gets texture-valid and draw-disabled set, while an empty
 * result returns unchanged.
 */
#include "Renderer/Renderer.h"

#include "Renderer/Image.h"

namespace Vela {

std::shared_ptr<Image> Renderer::CreateImageFlagged()
{
    std::shared_ptr<Image> image = CreateImage();
    if (!image)
        return image;
    image->SetTextureValid(true);
    image->SetDrawDisabled(true);
    return image;
}

} // namespace Vela
