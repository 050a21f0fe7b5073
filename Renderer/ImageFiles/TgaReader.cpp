// Only the layout our art tools write is accepted: pixel depth 32 and image
// descriptor 0x28 (8 alpha bits, first row at the top). Other depths and
// bottom-up files are refused rather than shown upside down or with the
// wrong channels. Image types 2 (raw) and 10 (run-length encoded) are read;
// the id field and any colour map before the pixels are skipped.
#include "Renderer/ImageFiles/TgaReader.h"

#include "Renderer/ImageFiles/ImageLibByteReader.h"

#include <algorithm>
#include <cstring>

namespace Vela::ImageLib {

namespace {

constexpr uint8_t kDepth = 32;
constexpr uint8_t kTopLeftWithAlpha = 0x28;
constexpr uint8_t kTypeRaw = 2;
constexpr uint8_t kTypeRunLength = 10;
constexpr std::size_t kPixelBytes = 4;

struct TgaHeader
{
    uint8_t idLength = 0, colourMapType = 0, imageType = 0;
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    uint8_t depth = 0, descriptor = 0;
};

bool ReadHeader(ByteReader& in, TgaHeader& h)
{
    return in.ReadU8(h.idLength) && in.ReadU8(h.colourMapType) && in.ReadU8(h.imageType) &&
           in.ReadU16(h.mapFirst) && in.ReadU16(h.mapLength) && in.ReadU8(h.mapEntryBits) &&
           in.ReadU16(h.xOrigin) && in.ReadU16(h.yOrigin) && in.ReadU16(h.width) &&
           in.ReadU16(h.height) && in.ReadU8(h.depth) && in.ReadU8(h.descriptor);
}

// Packets: a header byte whose low 7 bits give count - 1; with bit 7 set one
// pixel follows and is repeated, otherwise count pixels follow. A packet that
// runs past the last pixel is cut there.
bool DecodeRunLength(ByteReader& in, Image& image)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(image.mPixels.get());
    std::size_t left = image.PixelCount();
    while (left > 0) {
        uint8_t packet = 0;
        if (!in.ReadU8(packet))
            return false;
        const std::size_t count = std::min<std::size_t>((packet & 0x7F) + 1, left);
        const bool repeated = packet & 0x80;
        const uint8_t* source = in.Take(repeated ? kPixelBytes : count * kPixelBytes);
        if (!source)
            return false;
        for (std::size_t i = 0; i < count; ++i, out += kPixelBytes)
            std::memcpy(out, repeated ? source : source + i * kPixelBytes, kPixelBytes);
        left -= count;
    }
    return true;
}

} // namespace

std::unique_ptr<Image> DecodeTgaImage(const uint8_t* data, std::size_t size, std::string& message)
{
    ByteReader in(data, size);
    TgaHeader h;
    if (!ReadHeader(in, h)) {
        message = "TGA header is shorter than 18 bytes";
        return nullptr;
    }
    if (h.depth != kDepth || h.descriptor != kTopLeftWithAlpha) {
        message = "TGA pixel depth " + std::to_string(h.depth) + " with descriptor " +
                  std::to_string(h.descriptor) + " is not supported (only 32 bits, top-left origin)";
        return nullptr;
    }
    if (h.imageType != kTypeRaw && h.imageType != kTypeRunLength) {
        message = "TGA image type " + std::to_string(h.imageType) + " is not supported";
        return nullptr;
    }
    const std::size_t mapBytes = h.colourMapType ? std::size_t(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
    if (!in.Skip(h.idLength) || !in.Skip(mapBytes)) {
        message = "TGA file ends inside its id field or colour map";
        return nullptr;
    }
    if (!Image::SizeAllowed(h.width, h.height, message))
        return nullptr;
    // The pixel data must be able to cover the image before anything is
    // allocated: 4 bytes a pixel raw, 5 bytes per 128 pixels at best encoded.
    const std::size_t pixels = std::size_t(h.width) * h.height;
    const bool runLength = h.imageType == kTypeRunLength;
    const std::size_t needed = runLength ? (pixels + 127) / 128 * (1 + kPixelBytes) : pixels * kPixelBytes;
    if (in.Remaining() < needed) {
        message = "TGA pixel data holds " + std::to_string(in.Remaining()) + " bytes, too few for " +
                  std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels";
        return nullptr;
    }
    std::unique_ptr<Image> image = Image::Create(h.width, h.height, message);
    if (!image)
        return nullptr;
    if (!runLength) {
        std::memcpy(image->mPixels.get(), in.Take(needed), needed);
        return image;
    }
    if (!DecodeRunLength(in, *image)) {
        message = "TGA run-length data ends before the last pixel";
        return nullptr;
    }
    return image;
}

} // namespace Vela::ImageLib
