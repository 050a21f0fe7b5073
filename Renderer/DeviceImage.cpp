/*
 * Loads and makes an image's device texture through hooks that a device supplies. LoadFromFile
 * decodes the file, then LoadDecoded, under the renderer lock, fills either the shared atlas
 * texture at the image's placement or a texture of the image's own. An own texture is replaced
 * when it is already realized or a render target, and padded where the device lacks
 * non-power-of-two support. A picture larger than the device allows is replaced by a checkerboard.
 * CreateFromPixels builds a texture from caller pixels converted to the device's byte order.
 */
#include "Renderer/DeviceImage.h"

#include "Base/Log.h"
#include "Renderer/ImageTexture.h"
#include "Renderer/Renderer.h"
#include "Renderer/RendererLock.h"
#include "Renderer/RendererTypes.h"

#include <algorithm>
#include <vector>

namespace Vela {

std::shared_ptr<ImageTexture> DeviceImage::ReplaceTexture()
{
    mTexture = MakeTexture();
    // The new texture stays invalid until a fill succeeds; MakeTexture may answer empty, which
    // callers check.
    mTextureValid = false;
    return mTexture;
}

void DeviceImage::TextureSizeFor(int w, int h, int& textureWidth, int& textureHeight)
{
    const std::shared_ptr<Renderer> renderer = DeviceRenderer();
    // Without a renderer the size is padded, as for a device without non-power-of-two support.
    const bool nonPow2 = renderer && renderer->SupportsNonPow2Textures();
    textureWidth = nonPow2 ? w : NextPowerOfTwo(w);
    textureHeight = nonPow2 ? h : NextPowerOfTwo(h);
}

std::shared_ptr<ImageTexture> DeviceImage::CreateBlankTexture(int w, int h)
{
    // The image's texture is replaced first; a blank that got no pixels is dropped, so the answer
    // is empty on failure.
    if (!ReplaceTexture())
        return nullptr;
    mTexture->CreateBlank(w, h);
    if (!mTexture->HasPixels())
        mTexture.reset();
    return mTexture;
}

bool DeviceImage::FillAtlasPiece(PixelArray& pixels, int w, int h)
{
    const bool written = mTexture->WritePixels(pixels.get(), w, h, mAtlasX, mAtlasY, mRotated);
    // The pixel array is released whether or not the write succeeded.
    pixels.reset();
    if (!written)
        LOG_ERROR("atlas piece of %d x %d at (%d, %d) does not fit its atlas texture", w, h, mAtlasX, mAtlasY);
    return written;
}

bool DeviceImage::FillOwnTexture(PixelArray& pixels, int& w, int& h, const char* colorPath, Renderer& renderer,
                                 bool& fits)
{
    // Loading into a texture of the image's own ends any atlas placement.
    ClearAtlasPlacement();
    // A texture already on the device (or drawn into) is never overwritten.
    if (!mTexture || mTexture->IsRealized() || mTexture->IsRenderTarget())
        ReplaceTexture();
    if (!mTexture)
        return false;
    int textureWidth = 0;
    int textureHeight = 0;
    TextureSizeFor(w, h, textureWidth, textureHeight);
    // The padded size decides the fit, so a picture just under the limit can still be refused once
    // it is padded.
    fits = std::max(textureWidth, textureHeight) <= renderer.GetMaxTextureSize();
    if (!fits) {
        LOG_ERROR("image %s of %d x %d exceeds the largest texture side %d; a checkerboard stands in",
                  colorPath ? colorPath : "(none)", w, h, renderer.GetMaxTextureSize());
        pixels = Checkerboard(w, h);
        TextureSizeFor(w, h, textureWidth, textureHeight);
    }
    // The picture's share of the budget stays with the texture that keeps it;
    // a padded texture takes its own, of its true size, before it is made
    // beside the decoded pixels, which go back after the copy.
    if (textureWidth != w || textureHeight != h) {
        // The picture lands at the top-left of the padded blank, unrotated.
        const bool filled = mTexture->CreateBlankInBudget(textureWidth, textureHeight) &&
                            mTexture->WritePixels(pixels.get(), w, h, 0, 0, false);
        pixels.reset();
        return filled;
    }
    // The share is taken before AdoptPixels consumes the array, and the texture keeps it only if
    // adoption succeeds.
    PixelShare share = TakeShare(pixels);
    const bool filled = mTexture->AdoptPixels(pixels, w, h);
    if (filled)
        mTexture->HoldShare(std::move(share));
    return filled;
}

std::shared_ptr<Renderer> DeviceImage::RendererForLoad(const char* colorPath)
{
    std::shared_ptr<Renderer> renderer = DeviceRenderer();
    if (!renderer)
        LOG_ERROR("image %s not loaded: no %s renderer", colorPath ? colorPath : "(none)", DeviceName());
    return renderer;
}

DecodedImageFile DeviceImage::DecodeFile(const char* colorPath, const char* alphaPath) const
{
    DecodedImageFile file = Image::DecodeFile(colorPath, alphaPath);
    file.mRgbaBytes = StoresRgbaBytes();
    file.mPixels = LoadImageOrCheckerboard(colorPath, alphaPath, file.mWidth, file.mHeight, file.mRgbaBytes,
                                           file.mDecoded, file.mRefused);
    return file;
}

bool DeviceImage::LoadFromFile(const char* colorPath, const char* alphaPath)
{
    if (!RendererForLoad(colorPath))
        return false;
    DecodedImageFile file = DecodeFile(colorPath, alphaPath);
    return LoadDecoded(file);
}

bool DeviceImage::LoadDecoded(DecodedImageFile& file)
{
    const std::shared_ptr<Renderer> renderer = RendererForLoad(file.mColorPath.c_str());
    if (!renderer)
        return false;
    // Empty paths are passed on as null when decoding again.
    if (!file.mPixels || file.mRgbaBytes != StoresRgbaBytes())
        file = DecodeFile(file.mColorPath.empty() ? nullptr : file.mColorPath.c_str(),
                          file.mAlphaPath.empty() ? nullptr : file.mAlphaPath.c_str());
    KeepAlphaOf(file);
    const char* colorPath = file.mColorPath.c_str();
    int w = file.mWidth;
    int h = file.mHeight;
    RendererLock lock;
    // The generation is bumped under the lock before filling; without a texture it is 0.
    const int generation = mTexture ? mTexture->BumpGeneration() : 0;
    bool fits = true;
    // The atlas path needs the image to be in an atlas whose texture still takes pieces; otherwise
    // a texture of the image's own is filled.
    const bool atlasPiece = mInAtlas && mTexture && AtlasTakesPieces(*mTexture);
    if (atlasPiece ? !FillAtlasPiece(file.mPixels, w, h)
                   : !FillOwnTexture(file.mPixels, w, h, colorPath, *renderer, fits))
        return false;
    SetPixelSize(w, h);
    mTextureValid = true;
    OnLoaded(file.mColorPath, file.mAlphaPath);
    // Only a fill whose generation has not fallen behind the texture's required generation is
    // reported to the device.
    if (mTexture && generation >= mTexture->GetRequiredGeneration())
        OnTextureFilled(generation);
    // A checkerboard load still leaves the texture valid but answers false.
    return file.mDecoded && fits;
}

bool DeviceImage::CreateFromPixels(const std::uint32_t* pixels, int w, int h)
{
    if (!pixels || w <= 0 || h <= 0)
        return false;
    // Reset runs before the new texture is made.
    Reset();
    int textureWidth = 0;
    int textureHeight = 0;
    TextureSizeFor(w, h, textureWidth, textureHeight);
    if (!CreateBlankTexture(textureWidth, textureHeight))
        return false;
    // A copy, so the caller's pixels stay untouched while the byte order is converted in place.
    std::vector<std::uint32_t> stored(pixels, pixels + static_cast<std::size_t>(w) * h);
    if (StoresRgbaBytes())
        std::transform(stored.begin(), stored.end(), stored.begin(), ArgbToGlColor);
    if (!mTexture->WritePixels(stored.data(), w, h, 0, 0, false))
        return false;
    // No file paths remain, as the picture came from memory.
    mColorPath.clear();
    mAlphaPath.clear();
    SetPixelSize(w, h);
    UpdateUVs();
    mStageCount = 1;
    mTextureValid = true;
    return true;
}

bool DeviceImage::ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // False without a texture.
    return mTexture && mTexture->ReadPixels(x, y, w, h, out);
}

} // namespace Vela
