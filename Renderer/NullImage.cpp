/*
 * Loads a null image by decoding its file only to learn its size. The decoded pixels give the
 * image its share of the picture budget and are then dropped. The size becomes the image's pixel
 * size only when decoding succeeded; otherwise the image keeps its old size.
 */
#include "Renderer/NullImage.h"

namespace Vela {

bool NullImage::LoadFromFile(const char* colorPath, const char* alphaPath)
{
    DecodedImageFile file = DecodeFile(colorPath, alphaPath);
    return LoadDecoded(file);
}

DecodedImageFile NullImage::DecodeFile(const char* colorPath, const char* alphaPath) const
{
    DecodedImageFile file = Image::DecodeFile(colorPath, alphaPath);
    // The base decode fills the paths and the size fields first, and the last argument lets the
    // loader set mRefused.
    file.mPixels = LoadImageWithAlpha(colorPath, alphaPath, file.mWidth, file.mHeight, false, &file.mRefused);
    file.mDecoded = file.mPixels != nullptr;
    return file;
}

bool NullImage::LoadDecoded(DecodedImageFile& file)
{
    // A refused file is not read again: it would be refused again.
    if (!file.mDecoded && !file.mRefused)
        file = DecodeFile(file.mColorPath.empty() ? nullptr : file.mColorPath.c_str(),
                          file.mAlphaPath.empty() ? nullptr : file.mAlphaPath.c_str());
    KeepAlphaOf(file);
    // The share is taken from the pixel buffer before the buffer is released, so the budget still
    // counts it.
    mShare = TakeShare(file.mPixels);
    file.mPixels.reset();
    if (file.mDecoded && file.mWidth > 0 && file.mHeight > 0)
        SetPixelSize(file.mWidth, file.mHeight);
    OnLoaded(file.mColorPath, file.mAlphaPath);
    return true;
}

} // namespace Vela
