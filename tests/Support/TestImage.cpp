/*
 * An image and texture kept entirely in CPU memory. Every way of filling the image (loading a
 * file, building from pixels, making a render target) ends in a fresh TestTexture sized to match.
 * A texture set from outside may be larger than the image, and read-backs copy rectangles straight
 * out of its pixel vector.
 */
#include "TestImage.h"

#include "Renderer/ImageFiles/ImageFileGlue.h"

namespace TestSupport {

using namespace Vela;

void TestTexture::CreateBlank(int w, int h)
{
    mWidth = w;
    mHeight = h;
    // Four bytes per pixel, so a 4x3 texture reports 48 bytes.
    mByteSize = w * h * 4;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
}

bool TestTexture::LoadFromFile(const std::string& path, int, int)
{
    PixelArray loaded;
    int w = 0;
    int h = 0;
    // A failed load or a null pixel array answers false and leaves the existing pixels untouched.
    if (!LoadImagePixels(path.c_str(), loaded, w, h, false) || !loaded)
        return false;
    CreateBlank(w, h);
    pixels.assign(loaded.get(), loaded.get() + static_cast<size_t>(w) * static_cast<size_t>(h));
    return true;
}

bool TestImage::SetTexture(std::shared_ptr<ImageTexture> texture)
{
    mTexture = std::dynamic_pointer_cast<TestTexture>(texture);
    // A texture of any other type leaves mTexture null and answers false. Validity also requires
    // IsCurrent.
    mTextureValid = mTexture && mTexture->IsCurrent();
    return mTexture != nullptr;
}

bool TestImage::LoadFromFile(const char* colorPath, const char* alphaPath)
{
    int w = 0;
    int h = 0;
    const PixelArray pixels = LoadImageWithAlpha(colorPath, alphaPath, w, h, false);
    if (!pixels)
        return false;
    CreateFromPixels(pixels.get(), w, h);
    OnLoaded(colorPath ? colorPath : "", alphaPath ? alphaPath : "");
    return true;
}

bool TestImage::CreateRenderTarget(int w, int h)
{
    mTexture = std::make_shared<TestTexture>();
    mTexture->CreateBlank(w, h);
    SetPixelSize(w, h);
    mTextureValid = true;
    return true;
}

bool TestImage::CreateFromPixels(const std::uint32_t* pixels, int w, int h)
{
    CreateRenderTarget(w, h);
    mTexture->pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h));
    return true;
}

bool TestImage::ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // Bounds are checked against the texture, which can be wider than the image. On an 8-wide
    // texture, x = 6 with w = 3 fails because 9 > 8.
    if (!mTexture || x < 0 || y < 0 || x + w > mTexture->GetWidth() || y + h > mTexture->GetHeight())
        return false;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            out[row * w + column] = mTexture->pixels[static_cast<size_t>(y + row) * mTexture->GetWidth() + x + column];
    return true;
}

} // namespace TestSupport
