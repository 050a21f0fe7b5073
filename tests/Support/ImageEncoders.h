// PNG and JPEG files made in memory by the libraries' own encoders, for the
// image-decoding tests and benchmarks. Header-only so that the benchmarks,
// which do not link the test support library, can use it too.
#pragma once

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace TestSupport {

// What to write: rows of raw samples exactly as PNG stores them (16-bit
// samples big-endian, sub-byte samples packed from the high bit).
struct PngSpec
{
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency; // tRNS alpha per palette entry
    int compression = 6;
};

inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

inline void FlushNothing(png_structp) {}

// The encoded file; empty when libpng refused the description.
inline std::vector<uint8_t> EncodePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
    png_set_compression_level(png, spec.compression);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    const std::size_t stride = spec.rows.size() / std::size_t(spec.height);
    std::vector<png_bytep> rows(std::size_t(spec.height));
    for (int y = 0; y < spec.height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(spec.rows.data() + std::size_t(y) * stride);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What EncodeJpeg changes from libjpeg's defaults beyond quality and progression.
struct JpegLayout
{
    // Horizontal and vertical sampling factor of every component, in order;
    // empty keeps the library's (2 x 2 luma and 1 x 1 chroma for colour).
    std::vector<std::pair<int, int>> sampling;
    // The scans in order; empty keeps the library's script.
    std::vector<jpeg_scan_info> scans;
    // Huffman tables made for the picture rather than the standard ones.
    bool optimize = false;
    // Arithmetic coding in place of Huffman coding.
    bool arithmetic = false;
};

// Samples interleaved per pixel: 1 (grey), 3 (RGB) or 4 (CMYK) components.
inline std::vector<uint8_t> EncodeJpeg(const uint8_t* samples, int width, int height, int components, int quality,
                                       bool progressive = false, const JpegLayout& layout = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    for (std::size_t c = 0; c < layout.sampling.size() && int(c) < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = layout.sampling[c].first;
        info.comp_info[c].v_samp_factor = layout.sampling[c].second;
    }
    if (!layout.scans.empty()) {
        info.scan_info = layout.scans.data();
        info.num_scans = int(layout.scans.size());
    }
    if (layout.optimize)
        info.optimize_coding = TRUE;
    if (layout.arithmetic)
        info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + std::size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// The JPEG file with another size in its frame header (SOF0 to SOF2: the
// first baseline, sequential or progressive one; its fields are big-endian).
// Empty when it has none.
inline std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> file, int width, int height)
{
    for (std::size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] >= 0xC0 && file[i + 1] <= 0xC2) {
            file[i + 5] = uint8_t(height >> 8);
            file[i + 6] = uint8_t(height);
            file[i + 7] = uint8_t(width >> 8);
            file[i + 8] = uint8_t(width);
            return file;
        }
    return {};
}

// The JPEG file with its last scan (header and data) repeated `copies` more
// times before the end-of-image marker: each copy walks the blocks of that
// scan's components again, in the few bytes its end-of-band runs take. Empty
// when the file has no scan before a closing end marker.
inline std::vector<uint8_t> WithLastScanRepeated(const std::vector<uint8_t>& file, int copies)
{
    std::size_t last = 0;
    for (std::size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            last = i;
    if (last == 0 || file.size() < last + 4 || file[file.size() - 2] != 0xFF || file.back() != 0xD9)
        return {};
    const auto scan = file.begin() + std::ptrdiff_t(last);
    const auto end = file.end() - 2;
    std::vector<uint8_t> out(file.begin(), end);
    for (int i = 0; i < copies; ++i)
        out.insert(out.end(), scan, end);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace TestSupport
