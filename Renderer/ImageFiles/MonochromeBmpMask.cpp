/*
 * Reads an uncompressed 1-bit Windows BMP from memory into a packed bit vector, one bit per pixel
 * with rows from top to bottom, setting a bit wherever a pixel uses palette index 0.
 * DecodeMonochromeBmpMask reads the 54 header bytes through a ByteReader, checks the signature,
 * header kind, format and size, and makes sure the pixel data fits before reading it.
 * LoadMonochromeBmpMask reads a file's bytes first and logs the reason when decoding fails.
 */
#include "Renderer/ImageFiles/MonochromeBmpMask.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/ImageFiles/ImageLibByteReader.h"

namespace Vela {

namespace {

constexpr uint16_t kSignature = 0x4D42; // "BM"
constexpr uint32_t kInfoHeaderSize = 40;
// The 64-byte header is OS/2's, whose fields after the first ones differ.
constexpr uint32_t kOs2HeaderSize = 64;

// The 14-byte file header followed by the 40-byte info header, with the fields in file order,
// which is the order ReadHeaders reads them.
struct BmpHeaders
{
    uint16_t signature = 0, reserved1 = 0, reserved2 = 0, planes = 0, bitsPerPixel = 0;
    uint32_t fileSize = 0, dataOffset = 0, headerSize = 0, width = 0, height = 0, compression = 0,
             imageSize = 0, xResolution = 0, yResolution = 0, coloursUsed = 0, coloursImportant = 0;
};

bool ReadHeaders(ImageLib::ByteReader& in, BmpHeaders& h)
{
    // The && chain stops at the first read that fails, and any such failure refuses the file.
    return in.ReadU16(h.signature) && in.ReadU32(h.fileSize) && in.ReadU16(h.reserved1) &&
           in.ReadU16(h.reserved2) && in.ReadU32(h.dataOffset) && in.ReadU32(h.headerSize) &&
           in.ReadU32(h.width) && in.ReadU32(h.height) && in.ReadU16(h.planes) && in.ReadU16(h.bitsPerPixel) &&
           in.ReadU32(h.compression) && in.ReadU32(h.imageSize) && in.ReadU32(h.xResolution) &&
           in.ReadU32(h.yResolution) && in.ReadU32(h.coloursUsed) && in.ReadU32(h.coloursImportant);
}

} // namespace

bool DecodeMonochromeBmpMask(const uint8_t* data, std::size_t size, std::vector<uint32_t>& bits, int& width,
                             int& height, std::string& message)
{
    ImageLib::ByteReader in(data, size);
    BmpHeaders h;
    if (!ReadHeaders(in, h)) {
        message = "BMP headers are shorter than 54 bytes";
        return false;
    }
    // Any header of 40 bytes or more other than the 64-byte one is taken as a Windows header. Only
    // its first 40 bytes are read, and the pixels are found through dataOffset.
    if (h.signature != kSignature || h.headerSize < kInfoHeaderSize || h.headerSize == kOs2HeaderSize) {
        message = "not a Windows BMP file";
        return false;
    }
    if (h.compression != 0 || h.planes != 1 || h.bitsPerPixel != 1) {
        message = "BMP mask is not uncompressed 1 bit per pixel (compression " + std::to_string(h.compression) +
                  ", " + std::to_string(h.bitsPerPixel) + " bits)";
        return false;
    }
    // A negative height marks rows stored top-down.
    const int32_t signedHeight = static_cast<int32_t>(h.height);
    const bool bottomUp = signedHeight > 0;
    // Widened to 64 bits before negating, so a height of INT32_MIN becomes a large positive count
    // that is refused below instead of overflowing.
    const int64_t rows = bottomUp ? int64_t(signedHeight) : -int64_t(signedHeight);
    const int32_t columns = static_cast<int32_t>(h.width);
    if (columns < 1 || columns > ImageLib::kMaxImageSide || rows < 1 || rows > ImageLib::kMaxImageSide) {
        message = "BMP mask size " + std::to_string(columns) + " x " + std::to_string(signedHeight) +
                  " is outside 1.." + std::to_string(ImageLib::kMaxImageSide);
        return false;
    }
    // Rows are padded to whole 32-bit words. For example, 10 columns give a stride of 4 bytes, of
    // which 2 hold pixels. The last row only needs those 2, so the data after dataOffset must hold
    // (rows - 1) * stride + usedBytes bytes.
    const std::size_t stride = (std::size_t(columns) + 31) / 32 * 4;
    const std::size_t usedBytes = (std::size_t(columns) + 7) / 8;
    if (h.dataOffset > size || (size - h.dataOffset) < (std::size_t(rows) - 1) * stride + usedBytes) {
        message = "BMP pixel data is shorter than its " + std::to_string(rows) + " rows";
        return false;
    }
    std::vector<uint32_t> mask((std::size_t(columns) * std::size_t(rows) + 31) / 32, 0u);
    for (int64_t y = 0; y < rows; ++y) {
        // Bottom-up files store the picture's last row first, so reading them in reverse makes
        // mask row 0 the top row.
        const int64_t fileRow = bottomUp ? rows - 1 - y : y;
        const uint8_t* row = data + h.dataOffset + std::size_t(fileRow) * stride;
        for (int32_t x = 0; x < columns; ++x) {
            // Bit 7 of each byte is the leftmost pixel. A set bit selects palette entry 1 and is
            // not a hit.
            if (row[x / 8] & (0x80 >> (x % 8)))
                continue;
            const std::size_t bit = std::size_t(y) * std::size_t(columns) + std::size_t(x);
            mask[bit / 32] |= 1u << (bit % 32);
        }
    }
    // The outputs are written only now, so a failed decode leaves the caller's vector and sizes
    // untouched.
    bits.swap(mask);
    width = columns;
    height = int(rows);
    return true;
}

bool LoadMonochromeBmpMask(const std::string& path, std::vector<uint32_t>& bits, int& width, int& height)
{
    std::vector<uint8_t> bytes;
    if (!ImageLib::ReadFileBytes(path, bytes))
        return false;
    std::string message;
    if (DecodeMonochromeBmpMask(bytes.data(), bytes.size(), bits, width, height, message))
        return true;
    LOG_WARNING("hit mask '%s' not loaded: %s", path.c_str(), message.c_str());
    return false;
}

} // namespace Vela
