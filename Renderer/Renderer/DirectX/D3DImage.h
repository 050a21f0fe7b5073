// A drawable image of the Direct3D renderers. It decodes its files into the
// pending pixels of its own texture (or into its atlas texture at its
// placement), pads to powers of two when the device needs it, and makes
// render targets; the texture is uploaded at its first use.
#pragma once

#include "Renderer/Renderer/Image.h"
#include "Renderer/Renderer/ImageFileGlue.h"

#include <memory>

namespace Vela {

class D3DTexture;

class D3DImage : public Image {
public:
    D3DImage() = default;
    ~D3DImage() override = default;

    void SetSelf(const std::weak_ptr<D3DImage>& self) { mSelf = self; }

    void Reset() override;
    // The image's texture on the stage, modulated, filtered linearly and
    // blended by source alpha; the next stage is left without texture.
    bool Apply(int stage) override;
    std::shared_ptr<ImageTexture> CreateBlankTexture(int w, int h) override;
    std::shared_ptr<ImageTexture> GetTexture() override;
    bool SetTexture(std::shared_ptr<ImageTexture> texture) override;
    bool IsTextureValid() override { return mTextureValid; }
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override;
    bool CreateRenderTarget(int w, int h) override;
    // pixels are 0xAARRGGBB words; the caller keeps them.
    bool CreateFromPixels(const std::uint32_t* pixels, int w, int h) override;
    bool ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out) override;
    bool HasDeviceTexture() override { return mTexture != nullptr; }

    // A fresh texture from the renderer in place of the image's own; empty without a renderer.
    std::shared_ptr<D3DTexture> NewTexture();
    // The texture, realized first so that pending pixels reach the device.
    std::shared_ptr<D3DTexture> GetD3DTexture();

private:
    std::shared_ptr<D3DTexture> mTexture;
    std::weak_ptr<D3DImage> mSelf;
};

} // namespace Vela
