// Helpers for tests that build texture files byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

inline void PutLE32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = std::uint8_t(value >> (8 * k));
}

// Bytes that differ from their neighbours, so a copy from the wrong offset shows.
inline std::vector<std::uint8_t> BytePattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7 + 1);
    return bytes;
}

} // namespace TestSupport
