/*
 * Reads a PVR texture file with a 44- or 52-byte header from memory into a PvrFile. ReadPvr checks
 * the header's size, surfaces, flags, format and dimensions, then copies the pixel data, either
 * uncompressed in one of eight layouts or PVRTC-compressed. PVRTC data is kept as it is for the
 * driver or, when asked, decoded to RGBA 8888 after its bytes are taken from the pixel budget. A
 * failure logs its reason and resets out to an empty PvrFile.
 */
#include "Renderer/ImageFiles/PvrFile.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/PvrtcDecoder.h"
#include "Renderer/ImageFiles/TextureFileBytes.h"
#include "Renderer/TextureType.h"

#include <algorithm>

namespace Vela {

namespace {

constexpr std::uint32_t kHeaderSizeOld = 44;
constexpr std::uint32_t kHeaderSize = 52;
constexpr std::uint32_t kFlagTwiddled = 0x200;
constexpr std::uint32_t kFlagCubeMap = 0x1000;
constexpr std::uint32_t kFirstFormat = 0x10;
constexpr std::uint32_t kFormatPvrtc2 = 0x18;
constexpr std::uint32_t kFormatPvrtc4 = 0x19;

// Bytes per pixel of the uncompressed reader codes 0..7.
constexpr int kBytesPerPixel[8] = {2, 2, 4, 2, 2, 3, 1, 2};

struct PvrHeader {
    std::uint32_t mHeaderSize;
    std::uint32_t mHeight;
    std::uint32_t mWidth;
    std::uint32_t mFlags;
    std::uint32_t mBitsPerPixel;
    std::uint32_t mAlphaMask;
    std::uint32_t mSurfaceCount;
};

// The surface count at offset 48 exists only in the 52-byte header. Older headers get 0 and
// nothing past byte 44 is read.
PvrHeader ParseHeader(const std::uint8_t* bytes)
{
    const std::uint32_t headerSize = LoadLE32(bytes);
    return {headerSize,         LoadLE32(bytes + 4),  LoadLE32(bytes + 8),
            LoadLE32(bytes + 16), LoadLE32(bytes + 24), LoadLE32(bytes + 40),
            headerSize == kHeaderSize ? LoadLE32(bytes + 48) : 0};
}

bool CheckSurfaces(const PvrHeader& header)
{
    const bool cubeMap = (header.mFlags & kFlagCubeMap) != 0;
    // A 52-byte header accepts one surface, or a count of 0 for a texture that is not a cube map.
    // Older headers have no count and refuse only cube maps.
    if (header.mHeaderSize == kHeaderSize) {
        if (header.mSurfaceCount == 1 || (header.mSurfaceCount == 0 && !cubeMap))
            return true;
        LOG_ERROR("PVR file with %u surfaces%s is not supported", header.mSurfaceCount, cubeMap ? " (cube map)" : "");
        return false;
    }
    if (cubeMap) {
        LOG_ERROR("PVR cube maps are not supported");
        return false;
    }
    return true;
}

// Bytes kept for PVRTC data handed to the driver: at least a 2 x 2 block grid.
std::size_t KeptPvrtcBytes(std::uint32_t format, std::size_t bitsPerPixel, std::size_t width, std::size_t height)
{
    // For example, a 4 x 4 texture at 2 bits per pixel is padded to 16 x 8 and keeps 2 * 16 * 8 /
    // 8 = 32 bytes. At 4 bits it is padded to 8 x 8, which is also 32 bytes.
    if (format == kFormatPvrtc2)
        return (bitsPerPixel * std::max<std::size_t>(height, 8) * std::max<std::size_t>(width, 16) + 7) / 8;
    return (bitsPerPixel * std::max<std::size_t>(width, 8) * std::max<std::size_t>(height, 8) + 7) / 8;
}

bool ReadPvrtc(const std::uint8_t* pixels, std::size_t available, const PvrHeader& header, std::uint32_t format,
               bool decode, PvrFile& out)
{
    const bool twoBpp = format == kFormatPvrtc2;
    const std::uint32_t expectedBits = twoBpp ? 2 : 4;
    if (header.mBitsPerPixel != expectedBits) {
        LOG_ERROR("PVRTC file announces %u bits per pixel instead of %u", header.mBitsPerPixel, expectedBits);
        return false;
    }
    if (decode) {
        std::string message;
        // The decoded picture's 4 bytes per pixel are taken into out.mShare before decompressing,
        // so a refusal comes before any pixel memory is made.
        if (!PixelBudget::Take(std::size_t(out.mWidth) * std::size_t(out.mHeight) * 4, out.mShare, message)) {
            LOG_ERROR("PVRTC texture of %d x %d not decoded: %s", out.mWidth, out.mHeight, message.c_str());
            return false;
        }
        if (!PvrtcDecompress(pixels, available, twoBpp, out.mWidth, out.mHeight, false, out.mData))
            return false;
        out.mFormat = PvrRgba8888;
        return true;
    }
    // Without decoding, only the padded byte count is copied, and any bytes after it in the file
    // are dropped.
    const std::size_t kept = KeptPvrtcBytes(format, expectedBits, out.mWidth, out.mHeight);
    if (kept > available) {
        LOG_ERROR("PVRTC file holds %zu bytes of pixel data, %zu needed", available, kept);
        return false;
    }
    out.mData.assign(pixels, pixels + kept);
    out.mFormat = twoBpp ? PvrPvrtc2 : PvrPvrtc4;
    return true;
}

} // namespace

int PvrFormatToTextureType(int format)
{
    static const int kTypes[10] = {TextureRgba4444, TextureRgba5551, TextureRgba8888, TextureRgb565, TextureRgb555,
                                   TextureRgb888,   TextureL8,       TextureLa88,     TexturePvrtc2, TexturePvrtc4};
    // Indexes 0 to 7 follow the uncompressed codes that ReadPvr stores (format minus
    // kFirstFormat), then come the two PVRTC formats. Any other value falls back to RGBA 8888.
    if (format < 0 || format > PvrPvrtc4)
        return TextureRgba8888;
    return kTypes[format];
}

bool ReadPvr(const std::uint8_t* bytes, std::size_t size, bool decodePvrtc, PvrFile& out)
{
    out = PvrFile();
    // The shorter header's size is checked first, so the size field and the fields ParseHeader
    // reads for a 44-byte header lie inside the buffer. A 52-byte header is checked again below.
    if (bytes == nullptr || size < kHeaderSizeOld) {
        LOG_ERROR("PVR file of %zu bytes is shorter than its header", size);
        return false;
    }
    const std::uint32_t headerSize = LoadLE32(bytes);
    if (headerSize != kHeaderSize && headerSize != kHeaderSizeOld) {
        LOG_ERROR("PVR header size %u is neither %u nor %u", headerSize, kHeaderSize, kHeaderSizeOld);
        return false;
    }
    if (size < headerSize) {
        LOG_ERROR("PVR file of %zu bytes is shorter than its %u-byte header", size, headerSize);
        return false;
    }
    const PvrHeader header = ParseHeader(bytes);
    if (!CheckSurfaces(header))
        return false;
    const std::uint32_t format = header.mFlags & 0xFF;
    const bool pvrtc = format == kFormatPvrtc2 || format == kFormatPvrtc4;
    if ((header.mFlags & kFlagTwiddled) && !pvrtc) {
        LOG_ERROR("twiddled PVR data of format 0x%02X is not supported", format);
        return false;
    }
    // The low byte of the flags is the pixel format. For example, flags 0x12 give code 2, which is
    // 4 bytes per pixel, so a 64 x 32 file needs 8192 bytes after its header.
    if (format < kFirstFormat || format > kFormatPvrtc4) {
        LOG_ERROR("PVR pixel format 0x%02X is not supported", format);
        return false;
    }
    if (!CheckTextureFileSize("PVR", header.mWidth, header.mHeight))
        return false;
    out.mWidth = int(header.mWidth);
    out.mHeight = int(header.mHeight);
    out.mHasAlpha = header.mAlphaMask != 0;

    const std::uint8_t* pixels = bytes + headerSize;
    const std::size_t available = size - headerSize;
    bool read = false;
    if (pvrtc) {
        read = ReadPvrtc(pixels, available, header, format, decodePvrtc, out);
    } else {
        const int code = int(format - kFirstFormat);
        const std::size_t needed = std::size_t(out.mWidth) * out.mHeight * kBytesPerPixel[code];
        if (needed > available) {
            LOG_ERROR("PVR file holds %zu bytes of pixel data, %zu needed for %d x %d", available, needed,
                      out.mWidth, out.mHeight);
        } else {
            out.mData.assign(pixels, pixels + needed);
            out.mFormat = code;
            read = true;
        }
    }
    // Any failure, including a failed PVRTC decode after data was written, resets out, so the
    // caller never gets a partly filled file.
    if (!read)
        out = PvrFile();
    return read;
}

bool LoadPvrFromArchive(const std::string& path, bool decodePvrtc, PvrFile& out)
{
    // Reset first so that out is empty even when ParseTextureFile never calls ReadPvr.
    out = PvrFile();
    return ParseTextureFile(path, "PVR", [&](const std::uint8_t* bytes, std::size_t size) {
        return ReadPvr(bytes, size, decodePvrtc, out);
    });
}

} // namespace Vela
