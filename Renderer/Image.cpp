/*
 * Implements the device-independent part of an image: display and pixel sizes, the
 * texture-coordinate quad, atlas placement, pixel read-back, the shared alpha plane and the hit
 * mask. A backend fills the texture and then calls OnLoaded, which builds the quad from the atlas
 * placement and the texture size, sets the stage count and power-of-two flag, keeps the paths and
 * loads the hit mask when the archive holds one. Sizes, cels, animation and hot spot come from the
 * lent ImageDisplayInfo record when one is set, else from the pixel size or defaults. The alpha
 * plane is shared across threads under mAlphaLock: KeepAlphaOf replaces it while a decoded file is
 * installed, and GetAlphaPlane builds one from a fresh decode when none is kept.
 */
#include "Renderer/Image.h"

#include "Base/Files/Pak.h"
#include "Renderer/ImageDisplayInfo.h"
#include "Renderer/ImageFiles/AlphaPlane.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageFiles/MonochromeBmpMask.h"
#include "Renderer/ImageTexture.h"

namespace Vela {

void Image::Reset()
{
    mResource = nullptr;
    mTextureRowOffset = 0;
    mColorPath.clear();
    mAlphaPath.clear();
    mWidth = 1;
    mHeight = 1;
    mPow2 = false;
    mType = kImage;
    mStageCount = 0;
    // The alpha plane is cleared under its lock because GetAlphaPlane and KeepAlphaOf reach it
    // under the same lock.
    std::lock_guard<std::mutex> hold(mAlphaLock);
    mAlphaPlane.reset();
}

float Image::DisplaySize(bool horizontal)
{
    const float pixels = static_cast<float>(horizontal ? mWidth : mHeight);
    if (!mResource)
        return pixels;
    // A reference into the lent record, so the scaled size written below is stored there rather
    // than in this image.
    float& explicitSize = horizontal ? mResource->mWidth : mResource->mHeight;
    // -1 is the record's mark for no explicit size.
    if (explicitSize != -1.0f)
        return explicitSize;
    // Images made for small screens are drawn larger; the result is kept in the
    // record so that later calls answer at once.
    if (mResource->mIPhoneSpecific && mResource->mIPhoneScale > 0.0f) {
        // For example, 480 pixels with a scale of 0.5 give a display size of 960.
        explicitSize = pixels / mResource->mIPhoneScale;
        return explicitSize;
    }
    return pixels;
}

float Image::GetWidth() { return DisplaySize(true); }
float Image::GetHeight() { return DisplaySize(false); }

int Image::GetTextureType()
{
    const std::shared_ptr<ImageTexture> texture = GetTexture();
    return texture ? texture->GetType() : 0;
}

// Without a texture the divisors stay 1, so the quad holds pixel coordinates instead of fractions.
// Example: a 64 x 32 piece at (128, 0) in a 512 x 256 atlas gives the rect (0.25, 0, 0.125,
// 0.125).
void Image::UpdateUVs()
{
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    const float ax = mInAtlas ? static_cast<float>(mAtlasX) : 0.0f;
    const float ay = mInAtlas ? static_cast<float>(mAtlasY) : 0.0f;
    float tw = 1.0f;
    float th = 1.0f;
    if (const std::shared_ptr<ImageTexture> texture = GetTexture()) {
        tw = static_cast<float>(texture->GetWidth());
        th = static_cast<float>(texture->GetHeight());
    }
    if (!mRotated) {
        mUVs.SetRect(ax / tw, ay / th, w / tw, h / th);
        return;
    }
    // A rotated piece lies on its side in the atlas: its quad spans h x w
    // texels, and each corner moves one place so that corner 0 is still the
    // picture's top-left.
    mUVs.SetRect(ax / tw, ay / th, h / tw, w / th);
    for (int i = 0; i < 3; ++i)
        mUVs.RotateCorners();
}

void Image::OnLoaded(const std::string& colorPath, const std::string& alphaPath)
{
    UpdateUVs();
    mStageCount = 1;
    // An atlas piece is never flagged, even when its own sides are powers of two.
    mPow2 = !mInAtlas && IsPowerOfTwo(mWidth) && IsPowerOfTwo(mHeight);
    mColorPath = colorPath;
    mAlphaPath = alphaPath;
    // The mask is optional: LoadHitMask runs only when the archive holds the mask file.
    const std::string maskPath = MaskPathFor(colorPath);
    if (PakExists(maskPath.c_str()))
        LoadHitMask(maskPath);
}

// This base version decodes nothing. It only carries the paths, with null turned into empty, so
// the pixels stay empty and LoadDecoded falls back to LoadFromFile.
DecodedImageFile Image::DecodeFile(const char* colorPath, const char* alphaPath) const
{
    DecodedImageFile file;
    file.mColorPath = colorPath ? colorPath : "";
    file.mAlphaPath = alphaPath ? alphaPath : "";
    return file;
}

// With no record, the whole display size counts as one cel.
float Image::GetCelWidth() { return mResource ? mResource->mCelWidth : GetWidth(); }
float Image::GetCelHeight() { return mResource ? mResource->mCelHeight : GetHeight(); }
const ImageAnimation* Image::GetAnimInfo() const { return mResource ? &mResource->mAnimInfo : nullptr; }
int Image::GetAnimCel(int timeMs) const { return mResource ? mResource->mAnimInfo.GetFrameAt(timeMs) : 0; }
int Image::GetHotSpotX() const { return mResource ? mResource->mHotSpotX : 0; }
int Image::GetHotSpotY() const { return mResource ? mResource->mHotSpotY : 0; }

// The given sides become the pixel size of the upright picture; the quad changes only when
// UpdateUVs next runs.
void Image::SetAtlasPlacement(int x, int y, bool rotated, int w, int h)
{
    mAtlasX = x;
    mAtlasY = y;
    mRotated = rotated;
    mInAtlas = true;
    mWidth = w;
    mHeight = h;
}

// The pixel size is left as it was.
void Image::ClearAtlasPlacement()
{
    mAtlasX = 0;
    mAtlasY = 0;
    mRotated = false;
    mInAtlas = false;
}

bool Image::GetSizeIfLoaded(int* w, int* h)
{
    const bool loaded = GetTexture() != nullptr;
    if (w)
        *w = loaded ? mWidth : 0;
    if (h)
        *h = loaded ? mHeight : 0;
    return loaded;
}

// byteCount is in bytes at four per pixel; for example, a 10 x 20 image needs at least 800.
bool Image::ReadPixels(std::uint32_t* out, std::size_t byteCount)
{
    if (!out || mWidth <= 0 || mHeight <= 0)
        return false;
    const std::size_t count = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
    if (byteCount < count * 4)
        return false;
    if (!mInAtlas)
        return ReadTexturePixels(0, mTextureRowOffset, mWidth, mHeight, out);
    if (!mRotated)
        return ReadTexturePixels(mAtlasX, mAtlasY, mWidth, mHeight, out);
    // Stored on its side: mHeight columns and mWidth rows.
    std::vector<std::uint32_t> turned(count);
    if (!ReadTexturePixels(mAtlasX, mAtlasY, mHeight, mWidth, turned.data()))
        return false;
    // The piece is stored a quarter turn round, so upright (x, y) sits at row x, column
    // mHeight-1-y of the turned buffer. For example, with mHeight 3, upright (0, 0) comes from
    // turned index 2.
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            out[x + static_cast<std::size_t>(y) * mWidth] =
                turned[static_cast<std::size_t>(x) * mHeight + (mHeight - 1 - y)];
    return true;
}

// An empty path is passed on as null, so a picture may come from its colour file, its alpha file
// or both.
bool Image::DecodePixels(PixelArray& pixels, int& width, int& height) const
{
    if (mColorPath.empty() && mAlphaPath.empty())
        return false;
    pixels = LoadImageWithAlpha(mColorPath.empty() ? nullptr : mColorPath.c_str(),
                                mAlphaPath.empty() ? nullptr : mAlphaPath.c_str(), width, height, false);
    return pixels && width > 0 && height > 0;
}

std::shared_ptr<const AlphaPlane> Image::GetAlphaPlane()
{
    {
        std::lock_guard<std::mutex> hold(mAlphaLock);
        if (mAlphaPlane)
            return mAlphaPlane;
    }
    // The lock is not held while decoding, so a slow decode blocks neither KeepAlphaOf nor other
    // readers. Two callers may both decode; the first to store its plane wins and the other's
    // plane is dropped.
    PixelArray pixels;
    int width = 0;
    int height = 0;
    if (!DecodePixels(pixels, width, height))
        return nullptr;
    std::shared_ptr<const AlphaPlane> plane = AlphaPlane::FromPixels(pixels.get(), width, height);
    std::lock_guard<std::mutex> hold(mAlphaLock);
    // A load that installed the file meanwhile brought its own.
    if (!mAlphaPlane)
        mAlphaPlane = std::move(plane);
    return mAlphaPlane;
}

void Image::KeepAlphaOf(const DecodedImageFile& file)
{
    std::shared_ptr<const AlphaPlane> plane =
        file.mDecoded ? AlphaPlane::FromPixels(file.mPixels.get(), file.mWidth, file.mHeight) : nullptr;
    std::lock_guard<std::mutex> hold(mAlphaLock);
    mAlphaPlane = std::move(plane);
}

bool Image::HitTest(float x, float y)
{
    if (!mHasHitMask)
        return true;
    // Points left of or above the image miss; truncation alone would fold the
    // first fraction of a pixel outside onto column or row 0.
    if (x < 0.0f || y < 0.0f)
        return false;
    // Display units are scaled to mask pixels. For example, a display width of 100 over a 50-pixel
    // mask maps x 30 to column 15. Points past the right or bottom edge land outside the mask and
    // miss.
    const float displayWidth = GetWidth();
    const float displayHeight = GetHeight();
    if (displayWidth <= 0.0f || displayHeight <= 0.0f)
        return false;
    return HitTestMaskPixel(static_cast<int>(static_cast<float>(mHitMaskWidth) * x / displayWidth),
                            static_cast<int>(static_cast<float>(mHitMaskHeight) * y / displayHeight));
}

bool Image::HitTestMaskPixel(int x, int y) const
{
    if (!mHasHitMask || x < 0 || y < 0 || x >= mHitMaskWidth || y >= mHitMaskHeight)
        return false;
    // Mask bits run row by row, 32 to a word, low bit first. For example, (5, 1) in a 40-wide mask
    // is bit 45: word 1, bit 13.
    const std::size_t bit = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * mHitMaskWidth;
    return (mHitMask[bit / 32] >> (bit % 32)) & 1u;
}

bool Image::LoadHitMask(const std::string& path)
{
    int width = 0;
    int height = 0;
    mHasHitMask = LoadMonochromeBmpMask(path, mHitMask, width, height);
    if (mHasHitMask) {
        mHitMaskWidth = width;
        mHitMaskHeight = height;
        return true;
    }
    // On failure the mask and its sides are cleared, and with mHasHitMask false HitTest again
    // answers true everywhere.
    mHitMask.clear();
    mHitMaskWidth = 0;
    mHitMaskHeight = 0;
    return false;
}

} // namespace Vela
