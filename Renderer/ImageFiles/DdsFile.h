// Reader of the ".dds" texture container: the "DDS " signature, the 124-byte
// header with its pixel format (a FourCC for DXT1 to DXT5, or bit masks for
// 32-bit ARGB) and the mipmap chain. Every size in the header is checked
// against the bytes present before anything is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vela {

struct DdsFile {
    int mWidth = 0;
    int mHeight = 0;
    int mType = 0;  // a TextureType: 9..13 for DXT1..DXT5, 0 for 32-bit ARGB words
    int mMipCount = 0;
    // One byte buffer per mipmap level, level 0 first: DXT blocks row by row,
    // or 0xAARRGGBB words in little-endian order.
    std::vector<std::vector<std::uint8_t>> mLevels;
};

// Bytes of one level of a texture type this reader produces.
std::size_t DdsLevelBytes(int type, int width, int height);

// Parses a whole ".dds" file held in memory. False (logged) for a damaged or
// unsupported file; out is then left empty.
bool ReadDds(const std::uint8_t* bytes, std::size_t size, DdsFile& out);

// Reads the file at path and parses it with ReadDds.
bool LoadDdsFromArchive(const std::string& path, DdsFile& out);

} // namespace Vela
