// Byte-order helpers for readers of binary files. The platform is little-endian.
#pragma once

#include <cstdint>

namespace Vela {

constexpr bool IsLittleEndian() { return true; }

// A little-endian unsigned field of 1 to 8 bytes, read from a byte buffer
// whatever its alignment.
inline std::uint64_t ReadLittleEndian(const std::uint8_t* p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

inline void SwapBytes16(std::uint16_t& v) { v = static_cast<std::uint16_t>((v >> 8) | (v << 8)); }

inline void SwapBytes32(std::uint32_t& v)
{
    v = (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

// The two 32-bit halves exchange places and each is reversed.
inline void SwapBytes64(std::uint64_t& v)
{
    std::uint32_t low = static_cast<std::uint32_t>(v);
    std::uint32_t high = static_cast<std::uint32_t>(v >> 32);
    SwapBytes32(low);
    SwapBytes32(high);
    v = (static_cast<std::uint64_t>(low) << 32) | high;
}

} // namespace Vela
