/*
 * Binds an OpenGL image's texture to stages, creates render targets, and holds the image's texture
 * as a GlTexture. Textures come from the current OpenGL renderer, and each filled texture is
 * registered with that renderer.
 */
#include "Renderer/OpenGl/GlImage.h"

#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/OpenGl/GlRenderer.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Renderer/RendererTypes.h"

namespace Vela {

void GlImage::Reset()
{
    // The OpenGL texture and the atlas placement are dropped before the shared image state is
    // reset.
    mTexture.reset();
    mTextureValid = false;
    ClearAtlasPlacement();
    Image::Reset();
}

bool GlImage::Apply(int stage)
{
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    // Fails when no OpenGL renderer is current or the stage cannot be selected, and leaves the
    // texture unbound.
    if (!renderer || !renderer->SetTextureStage(stage))
        return false;
    renderer->SetTexture(this);
    // Each part starts as texture times what came before (the vertex colour on stage 0).
    renderer->SetColorOp(kStageModulate);
    renderer->SetAlphaOp(kStageModulate);
    return true;
}

std::shared_ptr<Renderer> GlImage::DeviceRenderer()
{
    return CurrentGlRenderer();
}

std::shared_ptr<ImageTexture> GlImage::MakeTexture()
{
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    // The renderer's texture is kept only if it is a GlTexture; otherwise, or with no renderer,
    // the result is null.
    return renderer ? std::dynamic_pointer_cast<GlTexture>(renderer->CreateTexture()) : nullptr;
}

GlTexture* GlImage::GetGlTexture() const
{
    return static_cast<GlTexture*>(mTexture.get());
}

void GlImage::OnTextureFilled(int)
{
    // Nothing is registered while no OpenGL renderer is current.
    if (const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer())
        renderer->RegisterTexture(GetGlTexture()->GetSelf());
}

std::shared_ptr<ImageTexture> GlImage::GetTexture() { return mTexture; }

bool GlImage::SetTexture(std::shared_ptr<ImageTexture> texture)
{
    // Setting the same texture again changes nothing, not even the valid flag.
    if (texture == mTexture)
        return true;
    // A texture of another type becomes null and leaves the image invalid, yet the call still
    // reports success.
    mTexture = std::dynamic_pointer_cast<GlTexture>(texture);
    mTextureValid = mTexture && mTexture->IsCurrent();
    return true;
}

bool GlImage::CreateRenderTarget(int w, int h)
{
    Reset();
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    // Reset has already run, so any failure from here on leaves the image without a texture.
    if (!renderer || w <= 0 || h <= 0)
        return false;
    const int maxSide = renderer->GetMaxTextureSize();
    int textureWidth = 0;
    int textureHeight = 0;
    RenderTargetTextureSize(w, h, maxSide, textureWidth, textureHeight);
    if (!CreateTextureObject() || !GetGlTexture()->CreateRenderTargetTexture(textureWidth, textureHeight, false)) {
        mTexture.reset();
        return false;
    }
    // When a side exceeds the maximum, the quad spans the whole texture on that axis. Otherwise it
    // covers w / textureWidth: 300 pixels in a 512-wide texture give 0.5859375.
    const float u = maxSide >= w ? static_cast<float>(w) / static_cast<float>(textureWidth) : 1.0f;
    const float v = maxSide >= h ? static_cast<float>(h) / static_cast<float>(textureHeight) : 1.0f;
    // OpenGL renders into the texture from its first row upward: the picture
    // is the bottom-left region, shown turned upright.
    mUVs = Quad(0.0f, v, u, -v);
    SetPixelSize(w, h);
    // The offset is the number of unused texture rows, textureHeight - h.
    SetTextureRowOffset(textureHeight - h);
    mStageCount = 1;
    mTextureValid = true;
    return true;
}

} // namespace Vela
