/*
 * Returns the image for an id. While the scene image generation and the id stay the same and the
 * weakly held image still has a valid texture, it reuses the last answer. Otherwise it asks
 * SceneGetImage again and stores that result, even a null one.
 */
#include "Scene/SceneImageCache.h"

#include "Renderer/Image.h"
#include "Scene/SceneServices.h"

namespace Vela {

std::shared_ptr<Image> SceneImageCache::Get(const std::string& idOrPath)
{
    const std::uint64_t generation = SceneImageGeneration();
    if (generation == mGeneration && idOrPath == mId) {
        std::shared_ptr<Image> image = mImage.lock();
        if (image && image->IsTextureValid())
            return image;
    }
    std::shared_ptr<Image> image = SceneGetImage(idOrPath);
    mId = idOrPath;
    mImage = image;
    mGeneration = generation;
    return image;
}

} // namespace Vela
