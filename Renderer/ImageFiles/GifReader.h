// GIF files: the first image of the file, with its interlacing and the
// transparent index of a graphic control extension before it.
#pragma once

#include "Renderer/ImageFiles/ImageLib.h"

namespace Vela::ImageLib {

std::unique_ptr<Image> DecodeGifImage(const uint8_t* data, std::size_t size, std::string& message);

} // namespace Vela::ImageLib
