// TGA files: 32-bit pixels (blue, green, red, alpha) with the origin at the
// top left, uncompressed or run-length encoded.
#pragma once

#include "Renderer/ImageFiles/ImageLib.h"

namespace Vela::ImageLib {

std::unique_ptr<Image> DecodeTgaImage(const uint8_t* data, std::size_t size, std::string& message);

} // namespace Vela::ImageLib
