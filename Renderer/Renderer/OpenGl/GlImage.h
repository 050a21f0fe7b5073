// A drawable image of the OpenGL renderer. It decodes its files into the CPU
// copy of its own texture (or into its atlas texture at its placement), pads
// to powers of two when the driver needs it, and makes render targets: a
// power-of-two texture rendered bottom-up, shown through a flipped quad.
#pragma once

#include "Renderer/Renderer/Image.h"
#include "Renderer/Renderer/ImageFileGlue.h"

#include <memory>

namespace Vela {

class GlTexture;

class GlImage : public Image {
public:
    GlImage() = default;
    ~GlImage() override = default;

    void SetSelf(const std::weak_ptr<GlImage>& self) { mSelf = self; }
    const std::weak_ptr<GlImage>& GetSelf() const { return mSelf; }

    void Reset() override;
    // Binds the image's texture on the stage.
    bool Apply(int stage) override;
    std::shared_ptr<ImageTexture> CreateBlankTexture(int w, int h) override;
    std::shared_ptr<ImageTexture> GetTexture() override;
    bool SetTexture(std::shared_ptr<ImageTexture> texture) override;
    bool IsTextureValid() override { return mTextureValid; }
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override;
    bool CreateRenderTarget(int w, int h) override;
    // pixels are 0xAARRGGBB words.
    bool CreateFromPixels(const std::uint32_t* pixels, int w, int h) override;
    bool ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out) override;
    bool HasDeviceTexture() override { return mTexture != nullptr; }

    std::shared_ptr<ImageTexture> CreateTextureObject();
    GlTexture* GetGlTexture() const { return mTexture.get(); }

private:
    // The texture size for an image of w x h: padded to powers of two without driver support.
    static void TextureSizeFor(int w, int h, int& textureWidth, int& textureHeight);
    bool PlaceInAtlas(PixelArray& pixels, int w, int h);

    std::shared_ptr<GlTexture> mTexture;
    std::weak_ptr<GlImage> mSelf;
};

} // namespace Vela
