// The record of one image of the manifests: the loaded image, its cel grid and
// animation, and the display attributes that the image layer reads (display
// size, the scale of images made for small screens, hot spot).
#pragma once

#include "Framework/AtlasInfo.h"
#include "Framework/BaseRes.h"
#include "Framework/ImageAnimation.h"

#include <memory>

namespace Vela {

class Image;

class ImageRes : public BaseRes {
public:
    ImageRes() { mType = kImage; }
    void Unload() override
    {
        mImage.reset();
        mAtlasInfo.reset();
    }

    std::shared_ptr<Image> mImage;
    int mRows = 1;
    int mCols = 1;
    float mCelWidth = 1.0f;
    float mCelHeight = 1.0f;
    ImageAnimation mAnimInfo;
    std::shared_ptr<AtlasInfo> mAtlasInfo; // set while an atlas names the image
    float mWidth = -1.0f;  // explicit display width, -1 for none
    float mHeight = -1.0f; // explicit display height, -1 for none
    bool mIPhoneSpecific = false;
    float mIPhoneScale = 0.46875f;
    bool mPCOnly = false;
    bool mHighQuality = false;
    int mHotSpotX = 0;
    int mHotSpotY = 0;
};

} // namespace Vela
