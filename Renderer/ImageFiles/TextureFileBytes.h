// Byte-level helpers of the texture file readers: little-endian fields read
// from memory, the size check of headers, and the whole-file read through the
// archive file layer that feeds the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Vela {

inline std::uint16_t LoadLE16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadLE32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// True when a header's texture size is 1..kMaxTextureSide on both sides;
// otherwise logs the refusal for the given kind of file.
bool CheckTextureFileSize(const char* kind, std::uint32_t width, std::uint32_t height);

// Reads the file at path through the archive file layer and hands its bytes
// to parse; a file that cannot be read or parsed is logged with its kind
// ("PVR", "DDS") and name.
bool ParseTextureFile(const std::string& path, const char* kind,
                      const std::function<bool(const std::uint8_t*, std::size_t)>& parse);

} // namespace Vela
