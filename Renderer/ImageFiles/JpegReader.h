// JPEG files through libjpeg: colour and greyscale files give opaque pixels;
// a file cut short still gives an image, completed as the library fills it.
// A file whose scans ask more work than a sound picture of its size needs is
// refused before anything is decoded (JpegScanWork).
#pragma once

#include "Renderer/ImageFiles/ImageLib.h"

namespace Vela::ImageLib {

std::unique_ptr<Image> DecodeJpegImage(const uint8_t* data, std::size_t size, std::string& message);

} // namespace Vela::ImageLib
