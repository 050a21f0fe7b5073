// libpng reports errors by longjmp back to the setjmp in RunDecode. Nothing
// with a destructor lives in the frames it jumps over: all state sits in the
// PngDecode record owned by the caller, which destroys the libpng structures
// on every outcome.
#include "Renderer/ImageFiles/PngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace Vela::ImageLib {

namespace {

constexpr std::size_t kMostDeflateRatio = 1032;

struct PngDecode
{
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<Image> image;
    std::string message;
};

void OnError(png_structp png, png_const_charp text)
{
    // libpng often gives the detail as a warning just before the error.
    auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    decode->message = std::string("PNG: ") + text + (decode->message.empty() ? "" : " after " + decode->message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp text)
{
    auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    if (decode->message.empty())
        decode->message = std::string("PNG: ") + text;
}

// Delivers exactly the bytes asked for, or fails the decode.
void OnRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (count > decode->size - decode->position)
        png_error(png, "Read Error (file ends early)");
    std::memcpy(out, decode->data + decode->position, count);
    decode->position += count;
}

bool RunDecode(PngDecode& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &d, OnRead);
    png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);
    png_read_info(d.png, d.info);
    const std::size_t bitsPerPixel = std::size_t(png_get_bit_depth(d.png, d.info)) * png_get_channels(d.png, d.info);
    // Palette, low-depth grey and tRNS become full 8-bit channels; 16-bit
    // samples are cut to 8; grey becomes RGB; a 0xFF alpha is added where
    // the file has none; byte order blue, green, red, alpha; libpng merges
    // the interlace passes.
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(d.png);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);

    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (!Image::SizeAllowed(int(width), int(height), d.message))
        return false;
    // Deflate expands at most 1032 times: a header whose rows the rest of
    // the file cannot hold is refused before the pixel array is made.
    const std::size_t rowBytes = (std::size_t(width) * bitsPerPixel + 7) / 8 + 1;
    if (rowBytes * height / kMostDeflateRatio > d.size - d.position) {
        d.message = "PNG image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " cannot come from the " + std::to_string(d.size - d.position) + " bytes left in the file";
        return false;
    }
    // Every row is written below (all interlace passes together fill every
    // pixel), or the decode fails and the image is dropped.
    d.image = Image::CreateUnset(int(width), int(height), d.message);
    if (!d.image)
        return false;
    if (png_get_rowbytes(d.png, d.info) != std::size_t(width) * 4) {
        d.message = "PNG rows do not convert to 4 bytes per pixel";
        return false;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(d.png, reinterpret_cast<png_bytep>(d.image->Row(int(y))), nullptr);
    png_read_end(d.png, nullptr);
    return true;
}

} // namespace

std::unique_ptr<Image> DecodePngImage(const uint8_t* data, std::size_t size, std::string& message)
{
    PngDecode d;
    d.data = data;
    d.size = size;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    if (d.png)
        d.info = png_create_info_struct(d.png);
    if (!d.info) {
        png_destroy_read_struct(d.png ? &d.png : nullptr, nullptr, nullptr);
        message = "PNG: cannot create the decoder";
        return nullptr;
    }
    const bool decoded = RunDecode(d);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    message = d.message;
    if (!decoded)
        return nullptr;
    return std::move(d.image);
}

} // namespace Vela::ImageLib
