// How an image of the manifests is shown: its cel grid and animation, an
// explicit display size, the scale of images made for small screens and the
// hot spot. The resource manager's image record carries it and lends it to
// the image it loads, so that the image layer reads it without knowing the
// record (which sits above the renderers).
#pragma once

#include "Base/ImageAnimation.h"

namespace Vela {

struct ImageDisplayInfo {
    int mRows = 1;
    int mCols = 1;
    float mCelWidth = 1.0f;
    float mCelHeight = 1.0f;
    ImageAnimation mAnimInfo;
    float mWidth = -1.0f;  // explicit display width, -1 for none
    float mHeight = -1.0f; // explicit display height, -1 for none
    bool mIPhoneSpecific = false;
    float mIPhoneScale = 0.46875f;
    int mHotSpotX = 0;
    int mHotSpotY = 0;
};

} // namespace Vela
