/*
 * Loads colour images for the renderer, optionally merged with a separate alpha file, and falls
 * back to a checkerboard when nothing decodes. Small helpers cover power-of-two sizes, block
 * copies and 24-bit BMP output. LoadImagePixels strips the extension, asks ImageLib for the base
 * name and retries briefly while a listed .jpg stays unread. LoadImageWithAlpha calls it for the
 * colour file and again for the alpha file, copying byte 0 of each alpha pixel into byte 3 of the
 * colour pixel. LoadImageOrCheckerboard wraps that with the fallback.
 */
#include "Renderer/ImageFiles/ImageFileGlue.h"

#include "Base/Files/Pak.h"
#include "Base/Log.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/RendererTypes.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace Vela {

namespace {

// A ".jpg" that exists but cannot be read may still be being written by a
// development tool; a few short retries, never an endless wait. A file whose
// bytes were refused is not retried: the same bytes come to the same answer.
const int kJpegRetries = 3;

// The position of the extension's ".", or npos when the file name has none.
size_t ExtensionDot(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return dot;
    const size_t separator = path.find_last_of("/\\");
    // A dot that comes before the last separator belongs to a directory name. For example,
    // "dir.v/file" has no extension.
    if (separator != std::string::npos && separator > dot)
        return std::string::npos;
    return dot;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Byte 0 of each pixel becomes its alpha: what an alpha file's pixels give.
void AlphaFromFirstByte(std::uint32_t* pixels, int width, int height)
{
    // This works on the in-memory byte order of each 32-bit pixel, whatever the host's integer
    // byte order is.
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
        bytes[i * 4 + 3] = bytes[i * 4];
}

} // namespace

bool IsPowerOfTwo(int value)
{
    // Zero and negative values are not powers of two, and the check clears the lowest set bit.
    return value > 0 && (value & (value - 1)) == 0;
}

int NextPowerOfTwo(int value)
{
    int p = 1;
    // For example, 300 gives 512. Values of 1 or less give 1, and the result is capped at 1 << 30
    // so the shift cannot overflow.
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

PixelArray Checkerboard(int& width, int& height)
{
    constexpr int kCheckerSide = 32;
    width = kCheckerSide;
    height = kCheckerSide;
    PixelArray pixels(new std::uint32_t[kCheckerSide * kCheckerSide]);
    for (int r = 0; r < kCheckerSide; ++r)
        for (int c = 0; c < kCheckerSide; ++c)
            pixels[r * kCheckerSide + c] = ((r + c) & 1) ? 0xFF0000FFu : 0xFFFF0000u;
    return pixels;
}

void RenderTargetTextureSize(int w, int h, int maxSide, int& textureWidth, int& textureHeight)
{
    // A side at or above maxSide is set to maxSide itself. For example, w = 300 with maxSide 1024
    // gives 512, while w = 2000 gives 1024.
    textureWidth = w < maxSide ? NextPowerOfTwo(w) : maxSide;
    textureHeight = h < maxSide ? NextPowerOfTwo(h) : maxSide;
}

PixelArray LoadImageOrCheckerboard(const char* colorPath, const char* alphaPath, int& width, int& height,
                                   bool swapToRgba, bool& decoded, bool& refused)
{
    // decoded and refused are separate: refused tells whether the colour file's bytes were
    // rejected, which the caller can use to decide about retrying.
    PixelArray pixels = LoadImageWithAlpha(colorPath, alphaPath, width, height, swapToRgba, &refused);
    decoded = pixels != nullptr;
    if (decoded)
        return pixels;
    LOG_ERROR("image %s could not be decoded; a checkerboard stands in", colorPath ? colorPath : "(none)");
    return Checkerboard(width, height);
}

std::string MaskPathFor(const std::string& colorPath)
{
    const size_t dot = ExtensionDot(colorPath);
    // For example, "art/ship.tga" gives "art/ship_mask.bmp", and a name with no extension gets the
    // suffix appended.
    return (dot == std::string::npos ? colorPath : colorPath.substr(0, dot)) + "_mask.bmp";
}

bool LoadImagePixels(const char* path, PixelArray& pixels, int& width, int& height, bool swapToRgba, bool optional,
                     bool* refused)
{
    if (refused)
        *refused = false;
    const std::string name = path ? path : "";
    const size_t anyDot = name.rfind('.');
    const std::string extension = anyDot == std::string::npos ? std::string() : name.substr(anyDot);
    // The extension here comes from the last dot anywhere in the path, unlike the base name below,
    // which uses ExtensionDot.
    if (extension == ".bmp") {
        LOG_WARNING("colour images are never read from BMP files: %s", name.c_str());
        return false;
    }
    if (extension == ".dds") {
        // A .dds path succeeds with no pixels and a 0 × 0 size, so callers must test pixels before
        // using them.
        pixels.reset();
        width = 0;
        height = 0;
        return true;
    }
    const size_t dot = ExtensionDot(name);
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    ImageLib::ReadResult result = ImageLib::ReadResult::kUnread;
    std::unique_ptr<ImageLib::Image> image = ImageLib::GetImage(base, result);
    const std::string jpegName = base + ".jpg";
    // The loop retries only while the result is still kUnread and the .jpg is listed in the pak. A
    // refused result ends it at once.
    for (int retry = 0; result == ImageLib::ReadResult::kUnread && retry < kJpegRetries &&
                        PakIsListed(jpegName.c_str());
         ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        image = ImageLib::GetImage(base, result);
    }
    if (refused)
        *refused = result == ImageLib::ReadResult::kRefused;
    if (!image || !image->mPixels) {
        if (optional)
            LOG_DEBUG("optional image not loaded: %s", name.c_str());
        else
            LOG_WARNING("image not loaded: %s", name.c_str());
        return false;
    }
    // Each pixel is converted in place by ArgbToGlColor before ownership moves to the caller.
    if (swapToRgba) {
        const size_t count = image->PixelCount();
        for (size_t i = 0; i < count; ++i)
            image->mPixels[i] = ArgbToGlColor(image->mPixels[i]);
    }
    width = image->mWidth;
    height = image->mHeight;
    // The pixel array is moved out, so the ImageLib::Image that is destroyed at return no longer
    // owns it.
    pixels = std::move(image->mPixels);
    return true;
}

PixelArray LoadImageWithAlpha(const char* colorPath, const char* alphaPath, int& width, int& height, bool swapToRgba,
                              bool* refused)
{
    // The alpha companion is optional: most images carry their alpha themselves,
    // so only a picture with neither file is worth a warning. Only the colour
    // file decides whether the picture is refused: a companion that is
    // missing, damaged or refused (its reader's warning says why) leaves the
    // picture as it is, without the companion's alpha.
    const bool hasAlphaPath = alphaPath && *alphaPath;
    PixelArray color;
    bool colorRefused = false;
    // When an alpha path is given, a missing colour file is logged at debug level only, because
    // the alpha file may stand in for it.
    const bool colorLoaded =
        LoadImagePixels(colorPath, color, width, height, swapToRgba, hasAlphaPath, &colorRefused);
    if (refused)
        *refused = colorRefused;
    if (!colorLoaded) {
        // The alpha file alone: its own first byte becomes its alpha.
        const bool alphaLoaded =
            hasAlphaPath && LoadImagePixels(alphaPath, color, width, height, swapToRgba, true) && color;
        if (!alphaLoaded) {
            if (hasAlphaPath)
                LOG_WARNING("image not loaded: %s (nor its alpha file %s)", colorPath ? colorPath : "", alphaPath);
            return nullptr;
        }
        AlphaFromFirstByte(color.get(), width, height);
        return color;
    }
    if (!color || !hasAlphaPath)
        return color;
    // A picture that is its own alpha file (a font's coverage map) takes the
    // alpha from the pixels in hand: the file is not decoded a second time.
    if (std::strcmp(alphaPath, colorPath) == 0) {
        AlphaFromFirstByte(color.get(), width, height);
        return color;
    }
    PixelArray alpha;
    int alphaWidth = 0;
    int alphaHeight = 0;
    // The alpha file is optional. On failure the colour pixels are returned unchanged, and
    // LoadImagePixels has already logged why.
    if (!LoadImagePixels(alphaPath, alpha, alphaWidth, alphaHeight, swapToRgba, true) || !alpha)
        return color;
    if (alphaWidth != width || alphaHeight != height) {
        LOG_WARNING("alpha file %s is %dx%d, the colour file %dx%d; alpha ignored", alphaPath, alphaWidth,
                    alphaHeight, width, height);
        return color;
    }
    auto* colorBytes = reinterpret_cast<std::uint8_t*>(color.get());
    const auto* alphaBytes = reinterpret_cast<const std::uint8_t*>(alpha.get());
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Byte 0 of each alpha pixel goes into byte 3 of the colour pixel, the same byte placement
    // AlphaFromFirstByte uses.
    for (size_t i = 0; i < count; ++i)
        colorBytes[i * 4 + 3] = alphaBytes[i * 4];
    return color;
}

bool CopyPixelBlock(std::uint32_t* destination, int destWidth, int destHeight, int destStrideBytes,
                    const std::uint32_t* source, int sourceWidth, int sourceHeight, int x, int y, bool rotate)
{
    // The stride is in bytes, so a destination row may be padded beyond destWidth pixels.
    if (!destination || !source || x < 0 || y < 0 || sourceWidth < 0 || sourceHeight < 0 ||
        destStrideBytes < destWidth * 4)
        return false;
    // A rotated block swaps its sides. For example, a 2-wide, 3-high source fills 3 columns by 2
    // rows.
    const int blockWidth = rotate ? sourceHeight : sourceWidth;
    const int blockHeight = rotate ? sourceWidth : sourceHeight;
    if (destWidth < x + blockWidth || destHeight < y + blockHeight)
        return false;
    auto* base = reinterpret_cast<std::uint8_t*>(destination);
    const auto rowOf = [&](int row) {
        return reinterpret_cast<std::uint32_t*>(base + static_cast<size_t>(y + row) * destStrideBytes) + x;
    };
    if (!rotate) {
        for (int row = 0; row < sourceHeight; ++row)
            std::memcpy(rowOf(row), source + static_cast<size_t>(row) * sourceWidth, sizeof(std::uint32_t) * sourceWidth);
        return true;
    }
    // Destination (x + j, y + i) = source (column i, row sh - 1 - j).
    for (int i = 0; i < sourceWidth; ++i) {
        // Destination row i takes source column i read from bottom to top, so the block is turned
        // a quarter turn clockwise.
        std::uint32_t* out = rowOf(i);
        for (int j = 0; j < sourceHeight; ++j)
            out[j] = source[static_cast<size_t>(sourceHeight - 1 - j) * sourceWidth + i];
    }
    return true;
}

bool WriteBmp24(const std::uint32_t* pixels, int width, int height, int strideBytes, const char* path, bool flip)
{
    if (!pixels || width <= 0 || height <= 0 || strideBytes < width * 4 || !path)
        return false;
    // BMP rows are padded to 4 bytes. For example, width 5 gives 15 bytes, padded to 16.
    const size_t rowStride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t imageSize = rowStride * static_cast<size_t>(height);
    // The file size field is 32 bits, so images whose 54-byte header plus pixels exceed it are
    // refused.
    if (imageSize + 54 > std::numeric_limits<std::uint32_t>::max())
        return false;
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    // A 14-byte file header, then a 40-byte BITMAPINFOHEADER: 1 plane, 24 bits, no compression,
    // then four zeroed fields.
    PutU32(out, static_cast<std::uint32_t>(54 + imageSize));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as stored bottom-up, and flip chooses whether source row 0
    // is written first or last.
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(imageSize));
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    const auto* base = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int i = 0; i < height; ++i) {
        const int row = flip ? height - 1 - i : i;
        const std::uint8_t* source = base + static_cast<size_t>(row) * strideBytes;
        for (int x = 0; x < width; ++x)
            out.insert(out.end(), source + x * 4, source + x * 4 + 3);
        out.resize(out.size() + rowStride - static_cast<size_t>(width) * 3, 0);
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        LOG_ERROR("cannot write %s", path);
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Close failures are also reported, since buffered data may be written only at close.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        LOG_ERROR("writing %s failed", path);
    return written && closed;
}

} // namespace Vela
