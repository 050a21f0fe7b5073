// One texture of an atlas description: its name (the file it loads from), its
// size rounded up to powers of two, how many image elements are placed in it
// and the texture once the first piece loaded it. Shared by the placements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Vela {

class ImageTexture;

struct AtlasDesc {
    std::weak_ptr<ImageTexture> mTexture;
    std::int32_t mTextureWidth = 1;
    std::int32_t mTextureHeight = 1;
    std::int32_t mImageCount = 0;
    std::string mName;
    bool mLoaded = false;
};

} // namespace Vela
