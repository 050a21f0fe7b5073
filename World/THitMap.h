// One hit region of a character: a clip, the bottom centre of its image as
// drawn, relative to the character clip, the image size, whether the image is
// drawn mirrored and, unless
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
    bool mMirrored = false;
    std::shared_ptr<Vela::cImageHitMap> mImageMask;
};
