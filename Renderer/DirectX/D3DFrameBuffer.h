// The render-target binding inside a Direct3D texture: the texture's colour
// surface, a depth surface of the same size (made, never bound), and the
// targets saved while a frame draws into the texture.
#pragma once

#include "Platform/D3D/D3DDevice.h"

#include <memory>

namespace Vela {

class D3DRenderer;

class D3DFrameBuffer {
public:
    D3DFrameBuffer() = default;
    ~D3DFrameBuffer() { Release(); }
    D3DFrameBuffer(const D3DFrameBuffer&) = delete;
    D3DFrameBuffer& operator=(const D3DFrameBuffer&) = delete;

    bool Create(const std::shared_ptr<D3DRenderer>& renderer, Platform::TD3DTexture& texture);
    // Binds the colour surface (no depth) and begins a scene.
    bool Begin();
    // Ends the scene and binds the saved targets again.
    bool End();
    void RestoreTargets();
    void ReleaseSaved();
    void Release();

    const std::shared_ptr<Platform::TD3DSurface>& GetColorSurface() const { return mColor; }
    bool IsActive() const { return mActive; }

private:
    Platform::TD3DDevice* Device() const;

    std::weak_ptr<D3DRenderer> mRenderer;
    std::shared_ptr<Platform::TD3DSurface> mColor;
    std::shared_ptr<Platform::TD3DSurface> mDepth;
    std::shared_ptr<Platform::TD3DSurface> mSavedColor;
    std::shared_ptr<Platform::TD3DSurface> mSavedDepth;
    bool mActive = false;
};

} // namespace Vela
