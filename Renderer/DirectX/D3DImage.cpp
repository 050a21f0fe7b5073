/*
 * Adapts the shared device-image work to the Direct3D renderer returned by CurrentD3DRenderer.
 * Textures come from that renderer and are stored as D3DTexture. GetD3DTexture realizes a texture
 * before handing it out, so pending pixels are uploaded first. Apply sets up one texture stage and
 * binds the image through the renderer. CreateRenderTarget swaps in a render-target texture and
 * maps UVs onto the part of it that is used.
 */
#include "Renderer/DirectX/D3DImage.h"

#include "Renderer/DirectX/D3DRenderer.h"
#include "Renderer/DirectX/D3DTexture.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"

namespace Vela {

void D3DImage::Reset() { mTexture.reset(); }

std::shared_ptr<Renderer> D3DImage::DeviceRenderer()
{
    return CurrentD3DRenderer();
}

std::shared_ptr<ImageTexture> D3DImage::MakeTexture()
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    // The cast yields an empty pointer when there is no Direct3D renderer, or when the renderer's
    // texture is not a D3DTexture.
    return renderer ? std::dynamic_pointer_cast<D3DTexture>(renderer->CreateTexture()) : nullptr;
}

std::shared_ptr<D3DTexture> D3DImage::NewTexture()
{
    return std::static_pointer_cast<D3DTexture>(ReplaceTexture());
}

std::shared_ptr<D3DTexture> D3DImage::GetD3DTexture()
{
    if (mTexture)
        mTexture->Realize();
    return std::static_pointer_cast<D3DTexture>(mTexture);
}

std::shared_ptr<ImageTexture> D3DImage::GetTexture() { return GetD3DTexture(); }

bool D3DImage::SetTexture(std::shared_ptr<ImageTexture> texture)
{
    if (texture == mTexture)
        return true;
    // A texture of another kind leaves the image with no texture. The valid flag then follows
    // whether the new texture is realized.
    mTexture = std::dynamic_pointer_cast<D3DTexture>(texture);
    mTextureValid = mTexture && mTexture->IsRealized();
    return true;
}

bool D3DImage::Apply(int stage)
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || !mTexture)
        return false;
    // The next stage is emptied only when it exists, because SetTextureStage refuses a stage past
    // the stage count. The setters below act on the active stage, so the image's own stage is
    // selected last.
    if (renderer->SetTextureStage(stage + 1))
        renderer->SetStageTexture(nullptr);
    if (!renderer->SetTextureStage(stage))
        return false;
    renderer->ResetMaterialState();
    // The combiners draw without binding their parts: each part binds its own texture.
    renderer->SetTexture(this);
    renderer->SetTexCoordIndex(0);
    renderer->SetColorOp(kStageModulate);
    renderer->SetAlphaOp(kStageModulate);
    renderer->SetMinFilter(kFilterLinear);
    renderer->SetMagFilter(kFilterLinear);
    renderer->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    return true;
}

bool D3DImage::CreateRenderTarget(int w, int h)
{
    // The old texture is dropped first, so any failure below leaves the image with no texture.
    Reset();
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || w <= 0 || h <= 0)
        return false;
    const int maxSide = renderer->GetMaxTextureSize();
    int textureWidth = 0;
    int textureHeight = 0;
    RenderTargetTextureSize(w, h, maxSide, textureWidth, textureHeight);
    const std::shared_ptr<D3DTexture> texture = NewTexture();
    if (!texture || !texture->MakeRenderTarget(textureWidth, textureHeight)) {
        mTexture.reset();
        return false;
    }
    // The UVs cover only the used part of the padded texture. For example, w = 300 in a 512-wide
    // texture gives u = 300 / 512 ≈ 0.586. A side larger than maxSide uses the whole texture
    // (1.0).
    const float u = w <= maxSide ? static_cast<float>(w) / static_cast<float>(textureWidth) : 1.0f;
    const float v = h <= maxSide ? static_cast<float>(h) / static_cast<float>(textureHeight) : 1.0f;
    mUVs = Quad(0.0f, 0.0f, u, v);
    SetPixelSize(w, h);
    mColorPath.clear();
    mStageCount = 1;
    mTextureValid = true;
    return true;
}

} // namespace Vela
