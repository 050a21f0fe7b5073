// The record of one image of the manifests: the loaded image, its atlas
// placement while one names it, and how it is shown (cel grid, animation,
// display size, the scale of images made for small screens, hot spot), which
// the image reads through the record's ImageDisplayInfo.
#pragma once

#include "Renderer/ImageDisplayInfo.h"
#include "Scene/Resources/AtlasInfo.h"
#include "Scene/Resources/BaseRes.h"

#include <memory>

namespace Vela {

class Image;

class ImageRes : public BaseRes, public ImageDisplayInfo {
public:
    ImageRes() { mType = kImage; }
    void Unload() override
    {
        mImage.reset();
        mAtlasInfo.reset();
    }

    std::shared_ptr<Image> mImage;
    std::shared_ptr<AtlasInfo> mAtlasInfo; // set while an atlas names the image
    bool mPCOnly = false;
    bool mHighQuality = false;
    // The image's own file was refused (by its reader, or by its archive,
    // which cannot give its bytes; never for its optional alpha file): every
    // later load in this run fails at once without reading it (unloading
    // keeps this).
    bool mRefused = false;
};

} // namespace Vela
