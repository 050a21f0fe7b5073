// A drawable image of the Direct3D renderers. Loading, padding and pixels are
// the shared device-image work; its textures keep 0xAARRGGBB words pending
// until their first use uploads them, and an atlas texture takes pieces even
// after upload (they are written into the device texture). It also makes
// render targets.
#pragma once

#include "Renderer/DeviceImage.h"

#include <memory>

namespace Vela {

class D3DTexture;

class D3DImage : public DeviceImage {
public:
    D3DImage() = default;
    ~D3DImage() override = default;

    void SetSelf(const std::weak_ptr<D3DImage>& self) { mSelf = self; }

    void Reset() override;
    // The image's texture on the stage, modulated, filtered linearly and
    // blended by source alpha; the next stage is left without texture.
    bool Apply(int stage) override;
    std::shared_ptr<ImageTexture> GetTexture() override;
    bool SetTexture(std::shared_ptr<ImageTexture> texture) override;
    bool CreateRenderTarget(int w, int h) override;

    // A fresh texture from the renderer in place of the image's own; empty without a renderer.
    std::shared_ptr<D3DTexture> NewTexture();
    // The texture, realized first so that pending pixels reach the device.
    std::shared_ptr<D3DTexture> GetD3DTexture();

protected:
    std::shared_ptr<Renderer> DeviceRenderer() override;
    const char* DeviceName() const override { return "Direct3D"; }
    bool StoresRgbaBytes() const override { return false; }
    std::shared_ptr<ImageTexture> MakeTexture() override;
    bool AtlasTakesPieces(ImageTexture&) override { return true; }

private:
    std::weak_ptr<D3DImage> mSelf;
};

} // namespace Vela
