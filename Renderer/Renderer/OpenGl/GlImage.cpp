/*
 * Implements the OpenGL image on a GlTexture whose pixels stay on the CPU until uploaded. A load
 * decodes outside the renderer lock, then under it either copies into a not-yet-uploaded atlas
 * texture at the image's placement or fills a texture of its own. That own texture is padded when
 * the driver lacks non-power-of-two support and registered with the renderer when its generation
 * is current. Render targets use a bottom-up texture drawn through a flipped quad. Reset clears
 * the texture, the valid flag and any atlas placement before the base class's own reset.
 */
#include "Renderer/Renderer/OpenGl/GlImage.h"

#include "Framework/Log.h"
#include "Renderer/Renderer/ImageFileGlue.h"
#include "Renderer/Renderer/OpenGl/GlRenderer.h"
#include "Renderer/Renderer/OpenGl/GlTexture.h"
#include "Renderer/Renderer/RendererLock.h"
#include "Renderer/Renderer/RendererTypes.h"

namespace Vela {

void GlImage::TextureSizeFor(int w, int h, int& textureWidth, int& textureHeight)
{
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    // With no renderer, support counts as absent: 100 x 60 is padded to 128 x 64.
    const bool nonPow2 = renderer && renderer->SupportsNonPow2Textures();
    textureWidth = nonPow2 ? w : NextPowerOfTwo(w);
    textureHeight = nonPow2 ? h : NextPowerOfTwo(h);
}

void GlImage::Reset()
{
    mTexture.reset();
    mTextureValid = false;
    ClearAtlasPlacement();
    Image::Reset();
}

bool GlImage::Apply(int stage)
{
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    // Unlike the Direct3D image, this leaves the next stage untouched and sets no filter or blend
    // state.
    if (!renderer || !renderer->SetTextureStage(stage))
        return false;
    renderer->SetTexture(this);
    // Each part starts as texture times what came before (the vertex colour on stage 0).
    renderer->SetColorOp(kStageModulate);
    renderer->SetAlphaOp(kStageModulate);
    return true;
}

std::shared_ptr<ImageTexture> GlImage::CreateTextureObject()
{
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    if (!renderer)
        return nullptr;
    // The old texture is released and the image marked invalid before the new one arrives. A
    // texture that is not a GlTexture leaves the image empty.
    mTexture.reset();
    mTextureValid = false;
    mTexture = std::dynamic_pointer_cast<GlTexture>(renderer->CreateTexture());
    return mTexture;
}

std::shared_ptr<ImageTexture> GlImage::CreateBlankTexture(int w, int h)
{
    if (!CreateTextureObject())
        return nullptr;
    // If the blank cannot be made, the image keeps no texture and stays invalid.
    if (!mTexture->MakeBlank(w, h)) {
        mTexture.reset();
        mTextureValid = false;
    }
    return mTexture;
}

// No upload happens here; the texture may still hold pending CPU pixels.
std::shared_ptr<ImageTexture> GlImage::GetTexture() { return mTexture; }

bool GlImage::SetTexture(std::shared_ptr<ImageTexture> texture)
{
    if (texture == mTexture)
        return true;
    mTexture = std::dynamic_pointer_cast<GlTexture>(texture);
    // Valid only when the texture's generation has reached its required generation.
    mTextureValid = mTexture && mTexture->IsCurrent();
    return true;
}

bool GlImage::PlaceInAtlas(PixelArray& pixels, int w, int h)
{
    // The caller guarantees mTexture is set. Placement needs the atlas's CPU pixels, with rows 4
    // bytes per pixel of the atlas width.
    GlTexture* atlas = mTexture.get();
    const bool placed = atlas->HasPixels() &&
                        CopyPixelBlock(reinterpret_cast<std::uint32_t*>(atlas->GetPixels()), atlas->GetWidth(),
                                       atlas->GetHeight(), atlas->GetWidth() * 4, pixels.get(), w, h, mAtlasX, mAtlasY,
                                       mRotated);
    // The decoded buffer is freed whether or not the piece fits.
    pixels.reset();
    if (!placed)
        LOG_ERROR("atlas piece of %d x %d at (%d, %d) does not fit its atlas texture", w, h, mAtlasX, mAtlasY);
    return placed;
}

bool GlImage::LoadFromFile(const char* colorPath, const char* alphaPath)
{
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    if (!renderer) {
        LOG_ERROR("image %s not loaded: no OpenGL renderer", colorPath ? colorPath : "(none)");
        return false;
    }
    int w = 0;
    int h = 0;
    bool result = true;
    PixelArray pixels = LoadImageOrCheckerboard(colorPath, alphaPath, w, h, true, result);
    RendererLock lock;
    // The generation is taken from the held texture before any replacement. It is 0 when there is
    // none, and it drives the registration at the end.
    const int generation = mTexture ? mTexture->BumpGeneration() : 0;
    // Once the atlas is uploaded, the image stops writing into it and loads into a texture of its
    // own.
    const bool atlasPiece = mInAtlas && mTexture && !mTexture->IsRealized();
    if (atlasPiece) {
        if (!PlaceInAtlas(pixels, w, h))
            return false;
    } else {
        ClearAtlasPlacement();
        if (!mTexture || mTexture->IsRealized())
            CreateTextureObject();
        if (!mTexture)
            return false;
        int textureWidth = 0;
        int textureHeight = 0;
        TextureSizeFor(w, h, textureWidth, textureHeight);
        // Here the checkerboard is used at exactly w x h, so it is adopted unpadded even where the
        // driver wants powers of two.
        if (std::max(textureWidth, textureHeight) > renderer->GetMaxTextureSize()) {
            LOG_ERROR("image %s of %d x %d exceeds the largest texture side %d; a checkerboard stands in",
                      colorPath ? colorPath : "(none)", w, h, renderer->GetMaxTextureSize());
            pixels = Checkerboard(w, h);
            textureWidth = w;
            textureHeight = h;
            result = false;
        }
        if (textureWidth == w && textureHeight == h) {
            if (!mTexture->AdoptPixels(pixels, w, h))
                return false;
        } else {
            // The zeroed padded texture takes the picture at its top-left, with rows of
            // textureWidth * 4 bytes.
            if (!mTexture->MakeBlank(textureWidth, textureHeight))
                return false;
            CopyPixelBlock(reinterpret_cast<std::uint32_t*>(mTexture->GetPixels()), textureWidth, textureHeight,
                           textureWidth * 4, pixels.get(), w, h, 0, 0, false);
            pixels.reset();
        }
    }
    SetPixelSize(w, h);
    mTextureValid = true;
    OnLoaded(colorPath ? colorPath : "", alphaPath ? alphaPath : "");
    // Registration compares the generation captured at the start with the required generation of
    // the texture held now. For example, with no texture at the start, 0 registers only a texture
    // whose required generation is 0 or less.
    if (mTexture && generation >= mTexture->GetRequiredGeneration())
        renderer->RegisterTexture(mTexture->GetSelf());
    return result;
}

bool GlImage::CreateRenderTarget(int w, int h)
{
    // Reset comes first, so a rejected size still leaves the image without its old texture.
    Reset();
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    if (!renderer || w <= 0 || h <= 0)
        return false;
    const int maxSide = renderer->GetMaxTextureSize();
    int textureWidth = 0;
    int textureHeight = 0;
    RenderTargetTextureSize(w, h, maxSide, textureWidth, textureHeight);
    if (!CreateTextureObject() || !mTexture->CreateRenderTargetTexture(textureWidth, textureHeight, false)) {
        mTexture.reset();
        return false;
    }
    // For example, a target 100 high in a texture 128 high gives v of about 0.78. A side above the
    // device limit uses the whole texture.
    const float u = maxSide >= w ? static_cast<float>(w) / static_cast<float>(textureWidth) : 1.0f;
    const float v = maxSide >= h ? static_cast<float>(h) / static_cast<float>(textureHeight) : 1.0f;
    // OpenGL renders into the texture from its first row upward: the picture
    // is the bottom-left region, shown turned upright.
    mUVs = Quad(0.0f, v, u, -v);
    SetPixelSize(w, h);
    // The unused rows lie above the picture: 128 - 100 = 28 in that example.
    SetTextureRowOffset(textureHeight - h);
    mStageCount = 1;
    mTextureValid = true;
    return true;
}

bool GlImage::CreateFromPixels(const std::uint32_t* pixels, int w, int h)
{
    // Bad input is rejected before Reset, so the old texture survives.
    if (!pixels || w <= 0 || h <= 0)
        return false;
    Reset();
    int textureWidth = 0;
    int textureHeight = 0;
    TextureSizeFor(w, h, textureWidth, textureHeight);
    if (!CreateBlankTexture(textureWidth, textureHeight))
        return false;
    // Each word is converted by ArgbToGlColor while copying. Rows step by the texture width: in a
    // 3 x 2 image padded to 4 x 2, pixels[5] lands at out[6]. Padding keeps the zeros the blank
    // gave it.
    auto* out = reinterpret_cast<std::uint32_t*>(mTexture->GetPixels());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * textureWidth + x] = ArgbToGlColor(pixels[static_cast<size_t>(y) * w + x]);
    SetPixelSize(w, h);
    UpdateUVs();
    mStageCount = 1;
    mTextureValid = true;
    return true;
}

bool GlImage::ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // Without a texture, nothing is read and the result is false.
    return mTexture && mTexture->ReadPixels(x, y, w, h, out);
}

} // namespace Vela
