// Shared body of the image-decoder fuzz targets: a decoder given arbitrary
// bytes must give an image within the size limit, or none with a reason,
// and never read or write out of bounds (the sanitizers watch that).
#pragma once

#include "Renderer/ImageFiles/ImageLib.h"

#include <cstdlib>

inline int CheckImageDecoder(Vela::ImageLib::Decoder decoder, const uint8_t* data, std::size_t size)
{
    using Vela::ImageLib::kMaxImageSide;
    std::string message;
    std::unique_ptr<Vela::ImageLib::Image> image = decoder(data, size, message);
    if (!image) {
        if (message.empty())
            std::abort();
        return 0;
    }
    if (image->mWidth < 1 || image->mWidth > kMaxImageSide || image->mHeight < 1 || image->mHeight > kMaxImageSide)
        std::abort();
    // Touch the first and last pixel so that a short array shows.
    volatile uint32_t edge = image->mPixels[0] ^ image->mPixels[image->PixelCount() - 1];
    (void)edge;
    return 0;
}
