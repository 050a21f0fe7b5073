/*
 * Redirects Direct3D drawing into a texture's top surface. Create takes that surface and a
 * matching D16 depth surface; Begin saves the device's current targets, binds the texture and
 * begins a scene; End ends the scene and puts the saved targets back. The renderer is held weakly,
 * so every call re-reads the device and does nothing once it is gone; versions 8 and 9 bind
 * targets through different calls.
 */
#include "Renderer/DirectX/D3DFrameBuffer.h"

#include "Renderer/DirectX/D3DRenderer.h"

namespace Vela {

using namespace Platform;

TD3DDevice* D3DFrameBuffer::Device() const
{
    const std::shared_ptr<D3DRenderer> renderer = mRenderer.lock();
    return renderer ? renderer->GetDevice() : nullptr;
}

bool D3DFrameBuffer::Create(const std::shared_ptr<D3DRenderer>& renderer, TD3DTexture& texture)
{
    // Create succeeds only once, and any failed step undoes all of it.
    if (mColor || !renderer || !renderer->GetDevice())
        return false;
    mRenderer = renderer;
    D3DSURFACE_DESC desc;
    if (D3DFailed(texture.GetSurfaceLevel(0, &mColor)) || D3DFailed(mColor->GetDesc(&desc)) ||
        D3DFailed(renderer->GetDevice()->CreateDepthStencilSurface(desc.Width, desc.Height, D3DFMT_D16, &mDepth))) {
        mColor.reset();
        mDepth.reset();
        mRenderer.reset();
        return false;
    }
    return true;
}

bool D3DFrameBuffer::Begin()
{
    TD3DDevice* device = Device();
    if (mActive || !mColor || !device)
        return false;
    if (D3DFailed(device->GetRenderTarget(0, &mSavedColor)))
        return false;
    // A target without depth buffer has none to save.
    device->GetDepthStencilSurface(&mSavedDepth);
    // Version 9 binds colour and clears depth separately; version 8 sets both in one call.
    const bool version9 = mRenderer.lock()->GetVersion() == 9;
    const HRESULT bound = version9 ? device->SetRenderTarget(0, mColor) : device->SetRenderTarget8(mColor, nullptr);
    // Nothing was bound yet, so the saved surfaces are only released.
    if (D3DFailed(bound)) {
        ReleaseSaved();
        return false;
    }
    if ((version9 && D3DFailed(device->SetDepthStencilSurface(nullptr))) || D3DFailed(device->BeginScene())) {
        RestoreTargets();
        return false;
    }
    mActive = true;
    return true;
}

bool D3DFrameBuffer::End()
{
    TD3DDevice* device = Device();
    if (!mActive || !device)
        return false;
    // The targets are restored even when EndScene fails.
    const bool ended = !D3DFailed(device->EndScene());
    RestoreTargets();
    mActive = false;
    return ended;
}

void D3DFrameBuffer::RestoreTargets()
{
    TD3DDevice* device = Device();
    const std::shared_ptr<D3DRenderer> renderer = mRenderer.lock();
    if (device && renderer && renderer->GetVersion() == 8) {
        if (mSavedColor)
            device->SetRenderTarget8(mSavedColor, mSavedDepth);
    } else if (device) {
        if (mSavedColor)
            device->SetRenderTarget(0, mSavedColor);
        if (mSavedDepth)
            device->SetDepthStencilSurface(mSavedDepth);
    }
    ReleaseSaved();
}

void D3DFrameBuffer::ReleaseSaved()
{
    mSavedColor.reset();
    mSavedDepth.reset();
}

void D3DFrameBuffer::Release()
{
    // An open scene is ended and the targets restored before the surfaces go.
    if (mActive) {
        if (TD3DDevice* device = Device())
            device->EndScene();
        RestoreTargets();
        mActive = false;
    }
    ReleaseSaved();
    mColor.reset();
    mDepth.reset();
    mRenderer.reset();
}

} // namespace Vela
