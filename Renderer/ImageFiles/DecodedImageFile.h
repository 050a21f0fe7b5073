// An image file (and its alpha companion) decoded into pixels, waiting to be
// installed into an image. Decoding needs no device and no lock, so it may run
// on any thread; only installing the pixels touches the texture.
#pragma once

#include "Renderer/ImageFiles/ImageFileGlue.h"

#include <string>

namespace Vela {

struct DecodedImageFile {
    std::string mColorPath;
    std::string mAlphaPath;
    // Empty when the image reads its files itself at install time.
    PixelArray mPixels;
    int mWidth = 0;
    int mHeight = 0;
    // False when the pixels are the checkerboard standing in for a bad file.
    bool mDecoded = false;
    // A file of the picture was there and its reader refused it (its size,
    // its work, damage, the budget of decoded pictures): no later load in
    // this run decodes it, so the picture is lost for the run.
    bool mRefused = false;
    // The byte order of the pixels: R, G, B, A bytes, else 0xAARRGGBB words.
    bool mRgbaBytes = false;
};

} // namespace Vela
