/*
 * Implements the Direct3D image on top of a D3DTexture. Each method that needs the device looks up
 * the current Direct3D renderer afresh instead of keeping one. A load decodes its files outside
 * the renderer lock. Under the lock, it then either writes into an atlas texture at the image's
 * placement or fills a texture of its own, padded when the device lacks non-power-of-two support.
 * Render targets and images built from raw pixels first drop the old texture through Reset. The
 * texture holds its pixels until GetD3DTexture realizes it.
 */
#include "Renderer/Renderer/DirectX/D3DImage.h"

#include "Framework/Log.h"
#include "Renderer/Renderer/DirectX/D3DRenderer.h"
#include "Renderer/Renderer/DirectX/D3DTexture.h"
#include "Renderer/Renderer/ImageFileGlue.h"
#include "Renderer/Renderer/RendererLock.h"

namespace Vela {

namespace {

// The texture size for w x h: rounded up to powers of two without device support.
void TextureSizeFor(int w, int h, int& textureWidth, int& textureHeight)
{
    // Without a renderer, the image is treated as lacking support and padded: 100 x 60 becomes 128
    // x 64.
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    const bool nonPow2 = renderer && renderer->SupportsNonPow2Textures();
    textureWidth = nonPow2 ? w : NextPowerOfTwo(w);
    textureHeight = nonPow2 ? h : NextPowerOfTwo(h);
}

} // namespace

void D3DImage::Reset() { mTexture.reset(); }

std::shared_ptr<D3DTexture> D3DImage::NewTexture()
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer)
        return nullptr;
    // This replaces the image's current texture. If the renderer's texture is not a D3DTexture,
    // the cast yields empty and the image is left with no texture.
    mTexture = std::dynamic_pointer_cast<D3DTexture>(renderer->CreateTexture());
    return mTexture;
}

std::shared_ptr<ImageTexture> D3DImage::CreateBlankTexture(int w, int h)
{
    if (!NewTexture())
        return nullptr;
    mTexture->CreateBlank(w, h);
    // A texture that ends up with no pixels after CreateBlank counts as a failure: it is dropped
    // and the caller gets an empty pointer.
    if (!mTexture->HasPixels())
        mTexture.reset();
    return mTexture;
}

std::shared_ptr<D3DTexture> D3DImage::GetD3DTexture()
{
    // Realizing here uploads any pending pixels before a caller uses the device texture.
    if (mTexture)
        mTexture->Realize();
    return mTexture;
}

std::shared_ptr<ImageTexture> D3DImage::GetTexture() { return GetD3DTexture(); }

bool D3DImage::SetTexture(std::shared_ptr<ImageTexture> texture)
{
    // Setting the same texture returns early and keeps mTextureValid as it was.
    if (texture == mTexture)
        return true;
    mTexture = std::dynamic_pointer_cast<D3DTexture>(texture);
    // A texture whose pixels still wait for upload leaves the image marked not valid.
    mTextureValid = mTexture && mTexture->IsRealized();
    return true;
}

bool D3DImage::Apply(int stage)
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || !mTexture)
        return false;
    // The next stage is cleared first, so a texture left there by an earlier draw does not mix in.
    // The call ignores a missing next stage.
    if (renderer->SetTextureStage(stage + 1))
        renderer->SetStageTexture(nullptr);
    // Only a missing stage for the image itself fails the apply.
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

bool D3DImage::LoadFromFile(const char* colorPath, const char* alphaPath)
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer) {
        LOG_ERROR("image %s not loaded: no Direct3D renderer", colorPath ? colorPath : "(none)");
        return false;
    }
    int w = 0;
    int h = 0;
    bool result = true;
    // result can come back false when a checkerboard replaces the files; w and h are the size of
    // whatever was produced.
    PixelArray pixels = LoadImageOrCheckerboard(colorPath, alphaPath, w, h, false, result);
    // The lock is taken only after decoding and is held until the function returns.
    RendererLock lock;
    if (mTexture)
        mTexture->BumpGeneration();
    // As an atlas piece, the image writes into the shared atlas texture at its placement and
    // rotation. The decoded buffer is freed whether or not the write fits.
    if (mInAtlas && mTexture) {
        const bool written = mTexture->WritePixels(pixels.get(), w, h, mAtlasX, mAtlasY, mRotated);
        pixels.reset();
        if (!written) {
            LOG_ERROR("atlas piece of %d x %d at (%d, %d) does not fit its atlas texture", w, h, mAtlasX, mAtlasY);
            return false;
        }
    } else {
        ClearAtlasPlacement();
        // A fresh texture is made when the current one is missing, already uploaded or a render
        // target, so new pixels never go into one of those.
        if (!mTexture || mTexture->IsRealized() || mTexture->IsRenderTarget())
            NewTexture();
        if (!mTexture)
            return false;
        int textureWidth = 0;
        int textureHeight = 0;
        TextureSizeFor(w, h, textureWidth, textureHeight);
        // The check uses the padded size. For example, a 600-pixel side pads to 1024 and fails
        // against a 1024 limit only if the limit is smaller.
        if (textureWidth > renderer->GetMaxTextureSize() || textureHeight > renderer->GetMaxTextureSize()) {
            LOG_ERROR("image %s of %d x %d exceeds the largest texture side %d; a checkerboard stands in",
                      colorPath ? colorPath : "(none)", w, h, renderer->GetMaxTextureSize());
            pixels = Checkerboard(w, h);
            // The checkerboard has the same w x h, so the recomputed texture size matches the one
            // before.
            TextureSizeFor(w, h, textureWidth, textureHeight);
            result = false;
        }
        // At an exact fit, the decoded pixels are adopted as they are. Otherwise a zeroed padded
        // texture takes them at its top-left corner: 100 x 60 in 128 x 64 leaves 28 columns and 4
        // rows of zeros.
        if (textureWidth == w && textureHeight == h) {
            if (!mTexture->AdoptPixels(pixels, w, h))
                return false;
        } else {
            mTexture->CreateBlank(textureWidth, textureHeight);
            const bool written = mTexture->WritePixels(pixels.get(), w, h, 0, 0, false);
            pixels.reset();
            if (!written)
                return false;
        }
    }
    // These lines run after both branches, so atlas pieces and own textures finish the same way. A
    // null path reaches OnLoaded as an empty string.
    SetPixelSize(w, h);
    mTextureValid = true;
    OnLoaded(colorPath ? colorPath : "", alphaPath ? alphaPath : "");
    // The return can be false while the image still holds a usable checkerboard.
    return result;
}

bool D3DImage::CreateRenderTarget(int w, int h)
{
    // Reset runs before the checks, so even a rejected size leaves the image without its old
    // texture.
    Reset();
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || w <= 0 || h <= 0)
        return false;
    const int maxSide = renderer->GetMaxTextureSize();
    int textureWidth = 0;
    int textureHeight = 0;
    RenderTargetTextureSize(w, h, maxSide, textureWidth, textureHeight);
    // If either the texture or its render-target surface fails, nothing is kept.
    if (!NewTexture() || !mTexture->MakeRenderTarget(textureWidth, textureHeight)) {
        mTexture.reset();
        return false;
    }
    // u is the share of the texture the picture covers; a 300-wide target in a 512-wide texture
    // gives about 0.586. A side above the device limit uses the whole texture (1).
    const float u = w <= maxSide ? static_cast<float>(w) / static_cast<float>(textureWidth) : 1.0f;
    const float v = h <= maxSide ? static_cast<float>(h) / static_cast<float>(textureHeight) : 1.0f;
    mUVs = Quad(0.0f, 0.0f, u, v);
    SetPixelSize(w, h);
    mColorPath.clear();
    // A render target draws with one stage.
    mStageCount = 1;
    mTextureValid = true;
    return true;
}

bool D3DImage::CreateFromPixels(const std::uint32_t* pixels, int w, int h)
{
    // Bad input is rejected before Reset, so the image keeps its old texture.
    if (!pixels || w <= 0 || h <= 0)
        return false;
    Reset();
    int textureWidth = 0;
    int textureHeight = 0;
    TextureSizeFor(w, h, textureWidth, textureHeight);
    // The caller's words go to the top-left of a zeroed, possibly padded texture; a failed write
    // returns false.
    if (!CreateBlankTexture(textureWidth, textureHeight) || !mTexture->WritePixels(pixels, w, h, 0, 0, false))
        return false;
    mColorPath.clear();
    mAlphaPath.clear();
    SetPixelSize(w, h);
    // UpdateUVs runs after SetPixelSize, so it sees the new size.
    UpdateUVs();
    mStageCount = 1;
    mTextureValid = true;
    return true;
}

bool D3DImage::ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // Without a texture, nothing is read and the result is false.
    return mTexture && mTexture->ReadPixels(x, y, w, h, out);
}

} // namespace Vela
