// Icon files (".ico"): a directory of pictures of several sizes. The largest
// entry is read; entries stored as PNG data are decoded, the older bitmap
// entries are refused with a message.
#pragma once

#include "Renderer/ImageFiles/ImageLib.h"

namespace Vela::ImageLib {

std::unique_ptr<Image> DecodeIcoImage(const uint8_t* data, std::size_t size, std::string& message);

} // namespace Vela::ImageLib
