// The texture of the Direct3D renderers. It is, in turn: empty (1 x 1,
// nothing held); pending (0xAARRGGBB pixels on the CPU, no device texture);
// realized (a managed device texture, uploaded at the first draw that needs
// it, or a ".dds" file read straight into a DXT5 texture); or a render target
// (a default-pool texture with its frame buffer, registered with the renderer
// so that a device reset releases and remakes it). Unload returns any of them
// to empty.
//
// Everything that touches the pixels or the device takes the renderer lock,
// because images are also loaded on the background loading thread.
#pragma once

#include "Platform/D3D/D3DDevice.h"
#include "Renderer/DirectX/D3DFrameBuffer.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageTexture.h"

#include <memory>
#include <string>

namespace Vela {

class D3DRenderer;

// w x h may be a texture on the current renderer: not above its maximum side,
// and powers of two (0 counting as one) unless non-power-of-two sizes are allowed.
bool CheckTextureSize(int w, int h, bool nonPow2Allowed);

class D3DTexture : public ImageTexture {
public:
    D3DTexture() = default;
    ~D3DTexture() override;

    void SetSelf(const std::weak_ptr<D3DTexture>& self) { mSelf = self; }

    bool IsRealized() override;
    void Realize() override;
    bool DumpToBmp(const std::string& path) override;
    void CreateBlank(int w, int h) override;
    // The ".dds" file of the path: level 0 into a device texture.
    bool LoadPvr(const std::string& path, int w, int h) override;
    void Unload();

    bool CheckSize(int w, int h) const;
    // Takes the buffer (the caller's pointer becomes empty) as the pending pixels.
    bool AdoptPixels(PixelArray& pixels, int w, int h) override;
    // A w x h block at (x, y), turned a quarter when `rotated`; into the
    // pending pixels, else into the device texture. Refused for render targets.
    bool WritePixels(const std::uint32_t* pixels, int w, int h, int x, int y, bool rotated) override;
    bool ReadPixels(int x, int y, int w, int h, std::uint32_t* out) override;
    void ReleaseDeviceObjects();
    void ReleaseAndUnregister();
    void OnDeviceLost();
    void OnDeviceReset();
    bool CreateRenderTargetTexture(int w, int h);
    bool MakeRenderTarget(int w, int h);

    bool HasPixels() const override { return mPixels != nullptr; }
    bool IsRenderTarget() const override { return mRenderTargetFlag; }
    bool MarkCounted(int frameNumber);
    const std::shared_ptr<Platform::TD3DTexture>& GetDeviceTexture() const { return mDeviceTexture; }
    D3DFrameBuffer& GetFrameBuffer() { return mFrameBuffer; }

protected:
    bool SizeAllowed(int w, int h) const override { return CheckSize(w, h); }
    void DropContent() override { Unload(); }
    // Uploaded at once.
    bool OnFileLoaded() override;

private:
    bool ReadSurface(Platform::TD3DSurface& surface, int x, int y, int w, int h, std::uint32_t* out);
    void FreePixels();

    PixelArray mPixels;
    int mCountedFrame = -1;
    bool mRenderTargetFlag = false;
    bool mRegistered = false;
    std::shared_ptr<Platform::TD3DTexture> mDeviceTexture;
    std::weak_ptr<D3DTexture> mSelf;
    D3DFrameBuffer mFrameBuffer;
};

} // namespace Vela
