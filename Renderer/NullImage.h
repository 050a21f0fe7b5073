// The image of the null renderer: no texture, but the size of its file, so
// that scenes lay out, and hit masks match, as with a device. Every load
// reports success, so a program runs its frames without a device; a file that
// does not decode leaves the image 1 x 1. The picture's share of the budget of
// decoded pictures stays with the image as it would stay with a device's
// texture, so that a run without a device refuses the pictures a run with one
// refuses.
#pragma once

#include "Renderer/Image.h"

namespace Vela {

class NullImage : public Image {
public:
    void Reset() override {}
    bool Apply(int) override { return true; }
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override;
    // Decodes only to learn the size (on the loader's threads); the pixels are
    // dropped when the result is installed, their alpha and share kept.
    DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const override;
    bool LoadDecoded(DecodedImageFile& file) override;
    bool CreateRenderTarget(int, int) override { return true; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return true; }

private:
    PixelShare mShare;
};

} // namespace Vela
