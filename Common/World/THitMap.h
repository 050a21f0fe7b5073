// One hit region of a character: a clip, its position relative to the
// character clip (the bottom centre of its image), the image size and, unless
// the character uses box hit tests, the per-pixel mask of the image. A map
// without a mask is hit anywhere in its rectangle.
#pragma once

#include <memory>

namespace Vela {
class Clip;
class cImageHitMap;
}

struct THitMap {
    std::shared_ptr<Vela::Clip> mClip;
    float mX = 0.0f;
    float mY = 0.0f;
    int mWidth = 0;
    int mHeight = 0;
    std::shared_ptr<Vela::cImageHitMap> mImageMask;
};
