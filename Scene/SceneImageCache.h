// One image id and the image its last look-up gave, for code that draws the
// same picture frame after frame (a button's looks). A look-up through the
// scene services walks the service registry, a string map and two locks,
// about a thousand instructions; the cache answers from its last look-up
// while no provider has announced a change (SceneImagesChanged) and the
// image's texture is still valid, which is when a look-up would give that
// same image. The first look-up of an id always goes to the provider, so
// whatever a look-up does besides answering (a record drops its atlas
// placement once its image is valid) still happens.
//
// Empty answers are not kept: an unknown id is asked again each time. The
// image is held weakly, so the cache keeps no picture alive that its owner
// has let go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Vela {

class Image;

class SceneImageCache {
public:
    // What SceneGetImage(idOrPath) gives.
    std::shared_ptr<Image> Get(const std::string& idOrPath);

private:
    std::string mId;
    std::weak_ptr<Image> mImage;
    std::uint64_t mGeneration = 0;
};

} // namespace Vela
