// A drawable image of the OpenGL renderer. Loading, padding and pixels are the
// shared device-image work; its textures keep R, G, B, A bytes on the CPU until
// uploaded, an atlas texture takes pieces only until it is uploaded, and a
// loaded texture is queued for upload. Render targets are power-of-two
// textures rendered bottom-up, shown through a flipped quad.
#pragma once

#include "Renderer/DeviceImage.h"

#include <memory>

namespace Vela {

class GlTexture;

class GlImage : public DeviceImage {
public:
    GlImage() = default;
    ~GlImage() override = default;

    void SetSelf(const std::weak_ptr<GlImage>& self) { mSelf = self; }
    const std::weak_ptr<GlImage>& GetSelf() const { return mSelf; }

    void Reset() override;
    // Binds the image's texture on the stage.
    bool Apply(int stage) override;
    std::shared_ptr<ImageTexture> GetTexture() override;
    bool SetTexture(std::shared_ptr<ImageTexture> texture) override;
    bool CreateRenderTarget(int w, int h) override;

    std::shared_ptr<ImageTexture> CreateTextureObject() { return ReplaceTexture(); }
    GlTexture* GetGlTexture() const;

protected:
    std::shared_ptr<Renderer> DeviceRenderer() override;
    const char* DeviceName() const override { return "OpenGL"; }
    bool StoresRgbaBytes() const override { return true; }
    std::shared_ptr<ImageTexture> MakeTexture() override;
    bool AtlasTakesPieces(ImageTexture& atlas) override { return !atlas.IsRealized(); }
    void OnTextureFilled(int generation) override;

private:
    std::weak_ptr<GlImage> mSelf;
};

} // namespace Vela
