// Hit masks: 1-bit BMP files read into a bit vector, one bit per pixel, rows
// following each other without gaps (bit x + y * width is bit i % 32 of word
// i / 32). A set bit is a hit: it marks palette entry 0, normally black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vela {

bool DecodeMonochromeBmpMask(const uint8_t* data, std::size_t size, std::vector<uint32_t>& bits, int& width,
                             int& height, std::string& message);

// Reads the file through the archive file layer; false, with the reason
// logged, when it is missing or not an uncompressed 1-bit BMP.
bool LoadMonochromeBmpMask(const std::string& path, std::vector<uint32_t>& bits, int& width, int& height);

} // namespace Vela
