// PNG files through libpng: every colour type and bit depth arrives as
// 8-bit blue, green, red, alpha.
#pragma once

#include "Renderer/ImageFiles/ImageLib.h"

namespace Vela::ImageLib {

std::unique_ptr<Image> DecodePngImage(const uint8_t* data, std::size_t size, std::string& message);

} // namespace Vela::ImageLib
