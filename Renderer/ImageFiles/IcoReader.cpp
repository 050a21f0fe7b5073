/*
 * Picks the largest picture listed in an icon directory and hands its bytes to the PNG decoder
 * when they begin with the PNG signature. Multi-byte fields are read little-endian through Read16
 * and Read32, and the directory and picture bounds are checked against the buffer size before they
 * are read.
 */
#include "Renderer/ImageFiles/IcoReader.h"

#include "Renderer/ImageFiles/PngReader.h"

#include <cstring>

namespace Vela::ImageLib {

namespace {

constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

unsigned Read16(const uint8_t* p)
{
    return p[0] | (unsigned(p[1]) << 8);
}

uint32_t Read32(const uint8_t* p)
{
    return Read16(p) | (uint32_t(Read16(p + 2)) << 16);
}

} // namespace

std::unique_ptr<Image> DecodeIcoImage(const uint8_t* data, std::size_t size, std::string& message)
{
    // The 6-byte header holds a reserved 0, the type 1 and the entry count.
    if (!data || size < kDirectoryBytes || Read16(data) != 0 || Read16(data + 2) != 1) {
        message = "not an icon file";
        return nullptr;
    }
    const unsigned count = Read16(data + 4);
    // Each entry is 16 bytes and all of them must fit inside the buffer before the loop reads
    // them.
    if (count == 0 || size < kDirectoryBytes + count * kEntryBytes) {
        message = "icon directory of " + std::to_string(count) + " entries does not fit the file";
        return nullptr;
    }
    // The largest entry (a side byte of 0 means 256).
    const uint8_t* best = nullptr;
    unsigned bestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* entry = data + kDirectoryBytes + i * kEntryBytes;
        const unsigned area = (entry[0] ? entry[0] : 256u) * (entry[1] ? entry[1] : 256u);
        // Strict comparison keeps the first of equally large entries. Because count is at least 1
        // and every area is at least 1, best is always set.
        if (area > bestArea) {
            best = entry;
            bestArea = area;
        }
    }
    const uint32_t length = Read32(best + 8);
    const uint32_t offset = Read32(best + 12);
    // Checking length against size - offset, after offset <= size, avoids the overflow that offset
    // + length could cause.
    if (offset > size || length > size - offset) {
        message = "icon picture of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
                  " lies outside the file";
        return nullptr;
    }
    if (length < sizeof kPngSignature || std::memcmp(data + offset, kPngSignature, sizeof kPngSignature) != 0) {
        message = "icon pictures other than PNG data are not read";
        return nullptr;
    }
    return DecodePngImage(data + offset, length, message);
}

} // namespace Vela::ImageLib
