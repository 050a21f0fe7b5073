/*
 * Converts screen images between 0xAARRGGBB pixels and RGBA PNG files through libpng's simplified
 * API. It also counts the pixels whose colour channels differ beyond a tolerance.
 */
#include "ScreenImage.h"

#include <png.h>

#include <cstdlib>

bool TScreenImage::SavePng(const std::string& path) const
{
    // Refuses empty images and any pixel count that does not equal width times height.
    if (mWidth <= 0 || mHeight <= 0 || mPixels.size() != static_cast<std::size_t>(mWidth) * mHeight)
        return false;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(mPixels.size() * 4);
    for (const std::uint32_t pixel : mPixels) {
        rgba.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgba.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgba.push_back(static_cast<std::uint8_t>(pixel));
        // Stored opaque: the frame's alpha is whatever blending left there.
        rgba.push_back(0xFF);
    }
    // A row stride of 0 lets libpng take tightly packed rows of four bytes per pixel.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(mWidth);
    image.height = static_cast<png_uint_32>(mHeight);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool TScreenImage::LoadPng(const std::string& path)
{
    *this = TScreenImage();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    // Setting RGBA before the size makes PNG_IMAGE_SIZE count four bytes per pixel, whatever
    // format the file holds.
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    mWidth = static_cast<int>(image.width);
    mHeight = static_cast<int>(image.height);
    mPixels.resize(static_cast<std::size_t>(mWidth) * mHeight);
    for (std::size_t i = 0; i < mPixels.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        // For example, the bytes 10 20 30 40 (R G B A) become 0x280A141E.
        mPixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return true;
}

TImageDifference CompareImages(const TScreenImage& a, const TScreenImage& b, int channelTolerance)
{
    TImageDifference difference;
    // Images of different sizes return with zero counts, so DifferentFraction reports 1.0.
    difference.mSameSize = a.mWidth == b.mWidth && a.mHeight == b.mHeight && a.mPixels.size() == b.mPixels.size();
    if (!difference.mSameSize)
        return difference;
    difference.mPixelCount = a.mPixels.size();
    for (std::size_t i = 0; i < a.mPixels.size(); ++i) {
        // Shifts 0, 8 and 16 read blue, green and red, and alpha is never read. A pixel counts
        // once, at its first channel beyond the tolerance. With a tolerance of 2, channels of 100
        // and 103 count as different.
        for (int shift = 0; shift < 24; shift += 8) {
            const int channelA = static_cast<int>((a.mPixels[i] >> shift) & 0xFF);
            const int channelB = static_cast<int>((b.mPixels[i] >> shift) & 0xFF);
            if (std::abs(channelA - channelB) > channelTolerance) {
                ++difference.mDifferentPixels;
                break;
            }
        }
    }
    return difference;
}
