/*
 * Parses DDS textures held in memory. ParseHeader reads the little-endian fields it needs.
 * CheckHeader rejects wrong header sizes, cube maps, volume textures, sides refused by
 * CheckTextureFileSize, pixel formats other than DXT1 to DXT5 or exact 32-bit ARGB masks, and a
 * mismatched pitch or linear size. ReadDds then copies each mipmap level after checking that it
 * fits in the bytes left. Each rejection is logged and leaves the output as an empty DdsFile.
 * LoadDdsFromArchive passes the file's bytes to ReadDds through ParseTextureFile.
 */
#include "Renderer/ImageFiles/DdsFile.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/TextureFileBytes.h"
#include "Renderer/TextureType.h"

#include <algorithm>
#include <cstdio>

namespace Vela {

namespace {

constexpr std::size_t kFileHeaderBytes = 128; // signature and the 124-byte header
constexpr std::uint32_t kSignature = 0x20534444; // "DDS "
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;

// Header flag bits that mark the pitch, mipmap count and linear size fields as filled.
constexpr std::uint32_t kFlagPitch = 0x8;
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kFlagLinearSize = 0x80000;

// Pixel-format flag bits: alpha present, FourCC in use, RGB masks in use.
constexpr std::uint32_t kPixelAlpha = 0x1;
constexpr std::uint32_t kPixelFourCc = 0x4;
constexpr std::uint32_t kPixelRgb = 0x40;

// Caps2 bits for the two texture kinds this reader refuses.
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;

// Packs four characters into a word with the first in the low byte, which matches how the FourCC
// field reads through LoadLE32.
constexpr std::uint32_t FourCc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8) |
           (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}

// Only the fields this reader uses; the reserved and unused ones in between are skipped.
struct DdsHeader {
    std::uint32_t mSignature;
    std::uint32_t mSize;
    std::uint32_t mFlags;
    std::uint32_t mHeight;
    std::uint32_t mWidth;
    std::uint32_t mPitchOrLinearSize;
    std::uint32_t mMipCount;
    std::uint32_t mFormatSize;
    std::uint32_t mFormatFlags;
    std::uint32_t mFourCc;
    std::uint32_t mBitCount;
    std::uint32_t mRedMask;
    std::uint32_t mGreenMask;
    std::uint32_t mBlueMask;
    std::uint32_t mAlphaMask;
    std::uint32_t mCaps2;
};

// Offsets count from the start of the file, so each is the header's own offset plus the 4-byte
// signature; for example, the pixel-format block begins at 76.
DdsHeader ParseHeader(const std::uint8_t* b)
{
    return {LoadLE32(b),      LoadLE32(b + 4),  LoadLE32(b + 8),  LoadLE32(b + 12),
            LoadLE32(b + 16), LoadLE32(b + 20), LoadLE32(b + 28), LoadLE32(b + 76),
            LoadLE32(b + 80), LoadLE32(b + 84), LoadLE32(b + 88), LoadLE32(b + 92),
            LoadLE32(b + 96), LoadLE32(b + 100), LoadLE32(b + 104), LoadLE32(b + 112)};
}

// The texture type of the header's pixel format, or -1 when unsupported.
int FormatToTextureType(const DdsHeader& header)
{
    if (header.mFormatFlags & kPixelFourCc) {
        switch (header.mFourCc) {
        case FourCc('D', 'X', 'T', '1'): return TextureDxt1;
        case FourCc('D', 'X', 'T', '2'): return TextureDxt2;
        case FourCc('D', 'X', 'T', '3'): return TextureDxt3;
        case FourCc('D', 'X', 'T', '4'): return TextureDxt4;
        case FourCc('D', 'X', 'T', '5'): return TextureDxt5;
        default: return -1;
        }
    }
    // Only this exact layout is accepted. An XRGB file without the alpha flag, or one with its
    // masks in another order, gives -1.
    const bool argb = (header.mFormatFlags & kPixelRgb) && (header.mFormatFlags & kPixelAlpha) &&
                      header.mBitCount == 32 && header.mRedMask == 0x00FF0000 && header.mGreenMask == 0x0000FF00 &&
                      header.mBlueMask == 0x000000FF && header.mAlphaMask == 0xFF000000;
    return argb ? TextureRgba8888 : -1;
}

void DescribeFormat(const DdsHeader& header, char* text, std::size_t size)
{
    if (header.mFormatFlags & kPixelFourCc) {
        const std::uint32_t c = header.mFourCc;
        // Bytes that cannot be printed are shown as '?', which keeps control characters from a
        // damaged FourCC out of the log.
        const auto printable = [](std::uint32_t v) { return v >= 32 && v < 127 ? char(v) : '?'; };
        std::snprintf(text, size, "FourCC '%c%c%c%c'", printable(c & 0xFF), printable((c >> 8) & 0xFF),
                      printable((c >> 16) & 0xFF), printable(c >> 24));
        return;
    }
    std::snprintf(text, size, "%u-bit masks %08X %08X %08X %08X (flags 0x%X)", header.mBitCount, header.mRedMask,
                  header.mGreenMask, header.mBlueMask, header.mAlphaMask, header.mFormatFlags);
}

// Without the mipmap-count flag the file holds level 0 only; a count above 64
// is capped so the comparison with the largest possible chain stays in range.
int DeclaredMipCount(const DdsHeader& header)
{
    if (!(header.mFlags & kFlagMipCount) || header.mMipCount == 0)
        return 1;
    return int(std::min<std::uint32_t>(header.mMipCount, 64));
}

// The number of levels in a full chain, halving the longer side down to 1. For example, 256 x 64
// gives 9: 256, 128, and so on down to 1.
int MaxMipCount(int width, int height)
{
    int count = 1;
    for (int side = std::max(width, height); side > 1; side /= 2)
        ++count;
    return count;
}

// A pitch or linear size, when the header claims one, must describe level 0.
bool CheckDeclaredSize(const DdsHeader& header, int type, int width)
{
    // A zero field is not checked.
    if (header.mPitchOrLinearSize == 0)
        return true;
    if (IsDxtType(type) && (header.mFlags & kFlagLinearSize)) {
        const std::size_t expected = DdsLevelBytes(type, width, int(header.mHeight));
        if (header.mPitchOrLinearSize == expected)
            return true;
        LOG_ERROR("DDS linear size %u does not match the %zu bytes of level 0", header.mPitchOrLinearSize, expected);
        return false;
    }
    // For ARGB the pitch is the bytes in one row at 4 per pixel; for example, a width of 100 means
    // 400.
    if (type == TextureRgba8888 && (header.mFlags & kFlagPitch)) {
        const std::size_t expected = std::size_t(width) * 4;
        if (header.mPitchOrLinearSize == expected)
            return true;
        LOG_ERROR("DDS pitch %u does not match the %zu bytes of a row", header.mPitchOrLinearSize, expected);
        return false;
    }
    // Other combinations of type and flag are not checked.
    return true;
}

bool CheckHeader(const DdsHeader& header, int& type)
{
    if (header.mSignature != kSignature) {
        LOG_ERROR("file does not start with the DDS signature");
        return false;
    }
    if (header.mSize != kHeaderSize || header.mFormatSize != kPixelFormatSize) {
        LOG_ERROR("DDS header sizes %u and %u are not %u and %u", header.mSize, header.mFormatSize, kHeaderSize,
                  kPixelFormatSize);
        return false;
    }
    if (header.mCaps2 & (kCaps2CubeMap | kCaps2Volume)) {
        LOG_ERROR("DDS cube maps and volume textures are not supported");
        return false;
    }
    if (!CheckTextureFileSize("DDS", header.mWidth, header.mHeight))
        return false;
    type = FormatToTextureType(header);
    if (type < 0) {
        char text[96];
        DescribeFormat(header, text, sizeof text);
        LOG_ERROR("DDS pixel format %s is not supported", text);
        return false;
    }
    return CheckDeclaredSize(header, type, int(header.mWidth));
}

} // namespace

// DXT data is stored in 4 x 4 blocks, with the sides rounded up and at least one block each way.
// For example, a 6 x 2 level is 2 x 1 blocks. Other types take four bytes per pixel.
std::size_t DdsLevelBytes(int type, int width, int height)
{
    if (!IsDxtType(type))
        return std::size_t(width) * std::size_t(height) * 4;
    const std::size_t blocksX = std::max<std::size_t>(1, (std::size_t(width) + 3) / 4);
    const std::size_t blocksY = std::max<std::size_t>(1, (std::size_t(height) + 3) / 4);
    return blocksX * blocksY * DxtBlockBytes(type);
}

bool ReadDds(const std::uint8_t* bytes, std::size_t size, DdsFile& out)
{
    // Reset first, so every failure below leaves out empty.
    out = DdsFile();
    if (bytes == nullptr || size < kFileHeaderBytes) {
        LOG_ERROR("DDS file of %zu bytes is shorter than its %zu-byte header", size, kFileHeaderBytes);
        return false;
    }
    const DdsHeader header = ParseHeader(bytes);
    int type = 0;
    if (!CheckHeader(header, type))
        return false;
    const int width = int(header.mWidth);
    const int height = int(header.mHeight);
    const int maxMips = MaxMipCount(width, height);
    const int mipCount = DeclaredMipCount(header);
    // With mipCount no higher than maxMips, each level's shift below stays within the bit width of
    // int.
    if (mipCount > maxMips) {
        LOG_ERROR("DDS file announces %d mipmap levels; a %d x %d texture has at most %d", mipCount, width, height,
                  maxMips);
        return false;
    }
    std::size_t offset = kFileHeaderBytes;
    std::vector<std::vector<std::uint8_t>> levels;
    for (int level = 0; level < mipCount; ++level) {
        // Each level halves both sides, down to no less than 1. For example, level 3 of a 16 x 4
        // DXT texture is 2 x 1, which is still one block.
        const std::size_t levelBytes =
            DdsLevelBytes(type, std::max(1, width >> level), std::max(1, height >> level));
        // Comparing with size - offset cannot wrap, because offset never passes size.
        if (levelBytes > size - offset) {
            LOG_ERROR("DDS file of %zu bytes ends inside mipmap level %d", size, level);
            return false;
        }
        levels.emplace_back(bytes + offset, bytes + offset + levelBytes);
        offset += levelBytes;
    }
    // out is filled only after every level has been read, so a failure partway through leaves it
    // empty.
    out.mWidth = width;
    out.mHeight = height;
    out.mType = type;
    out.mMipCount = mipCount;
    out.mLevels = std::move(levels);
    return true;
}

bool LoadDdsFromArchive(const std::string& path, DdsFile& out)
{
    // Reset here as well, so out is empty even when ParseTextureFile never calls ReadDds.
    out = DdsFile();
    return ParseTextureFile(path, "DDS", [&](const std::uint8_t* bytes, std::size_t size) {
        return ReadDds(bytes, size, out);
    });
}

} // namespace Vela
