// Helpers for tests that build texture files byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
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

inline void WriteBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace TestSupport
