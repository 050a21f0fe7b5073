// What the JPEG library takes besides the pixels it writes, estimated from a
// file's header before decoding starts, so that the budget of decoded
// pictures holds it too: a decode of a large progressive file keeps every
// coefficient of the picture, twice the bytes of its pixels for a CMYK file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace Vela::ImageLib {

// After jpeg_read_header: a file coded in several scans (progressive, or with
// components in scans of their own) keeps the coefficients of every block of
// every component until its last scan, 64 of 2 bytes a block, the blocks
// rounded up to whole MCUs as the library lays them out; any file keeps a few
// rows of samples a component.
std::size_t JpegWorkingBytes(const jpeg_decompress_struct& info);

} // namespace Vela::ImageLib
