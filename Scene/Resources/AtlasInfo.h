// Where one image record lies in an atlas texture, in atlas pixels. The
// description is dropped once the piece has its texture.
#pragma once

#include "Scene/Resources/AtlasDesc.h"

#include <cstdint>
#include <memory>

namespace Vela {

struct AtlasInfo {
    std::int32_t mX = 0;
    std::int32_t mY = 0;
    std::int32_t mW = 0;
    std::int32_t mH = 0;
    bool mRotated = false;
    std::shared_ptr<AtlasDesc> mDesc;
};

} // namespace Vela
