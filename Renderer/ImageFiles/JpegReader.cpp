// libjpeg reports fatal errors through error_exit, which here jumps back to the
// setjmp in RunDecode; all state sits in the JpegDecode record owned by the
// caller, so no destructor is skipped. The memory source answers a read past
// the end with the library's premature-end warning and an end-of-image
// marker, so a truncated file still decodes (the rest as the library fills
// it); an empty buffer is an error.
//
// The work a file asks for is counted from its scan headers before anything
// is decoded or allocated, and counted again as the library starts each scan
// (JpegScanWork): a file that asks too much is refused before its first scan
// when the headers show it, and within the bound when only the library sees
// it.
//
// Colour, RGB and greyscale files are decoded straight into blue, green, red,
// alpha rows. CMYK and YCCK files come out as CMYK and are turned into RGB
// here (Adobe files store the inks inverted).
#include "Renderer/ImageFiles/JpegReader.h"

#include "Renderer/ImageFiles/JpegScanWork.h"
#include "Renderer/ImageFiles/JpegWorkingMemory.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <optional>
#include <string>

namespace Vela::ImageLib {

namespace {

// Working memory the library may take for coefficient buffers.
constexpr long kMaxWorkingMemory = 768L * 1024 * 1024;

struct JpegDecode
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    // The work of the scans the library has started, and the last one counted.
    std::optional<JpegScanWork> work;
    int countedScan = 0;
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    bool created = false;
    // The library's working memory, taken from the budget before it starts;
    // given back after the decompressor is destroyed.
    PixelShare working;
    std::unique_ptr<Image> image;
    std::string message;
};

JpegDecode& DecodeOf(j_common_ptr info)
{
    return *static_cast<JpegDecode*>(info->client_data);
}

std::string LibraryMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    return std::string("JPEG: ") + text;
}

void OnErrorExit(j_common_ptr info)
{
    DecodeOf(info).message = LibraryMessage(info);
    std::longjmp(DecodeOf(info).jump, 1);
}

// Warnings (a premature end, corrupt data) are kept as a notice; the first
// one says the most.
void OnOutputMessage(j_common_ptr info)
{
    JpegDecode& decode = DecodeOf(info);
    if (decode.message.empty())
        decode.message = LibraryMessage(info);
}

// The library calls this before each step of its input: the first call after
// a scan's header comes before any of that scan's data is decoded. It counts
// what the library itself starts, whatever the headers read beforehand said.
void OnProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    JpegDecode& decode = DecodeOf(info);
    if (!decode.work || decompress->input_scan_number == decode.countedScan)
        return;
    decode.countedScan = decompress->input_scan_number;
    if (decode.work->AddScan(decompress->cur_comp_info, decompress->comps_in_scan))
        return;
    decode.message = decode.work->Refusal();
    std::longjmp(decode.jump, 1);
}

void CmykRowToPixels(const JSAMPLE* cmyk, uint32_t* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        out[x] = 0xFF000000u | uint32_t(c * k / 255) << 16 | uint32_t(m * k / 255) << 8 | uint32_t(y * k / 255);
    }
}

// Every 8 x 8 block of every component is coded with at least one bit: a
// Huffman code for its DC value, in the component's one scan of a sequential
// file or in its first DC scan of a progressive one. So the bytes after the
// first scan's header hold at least one bit per block of the whole picture,
// whichever component the first scan codes. A file that promises more would
// be filled out by the library's end-of-data padding, its coefficient buffers
// and pixels made at the header's size; it is refused before any of that.
// Arithmetic coding goes far below one bit for flat blocks (a solid picture
// of 256 x 256 takes a few bytes), so it is held to no such measure.
bool ScanDataCanFill(JpegDecode& d)
{
    if (d.info.arith_code)
        return true;
    const unsigned long long blocks = JpegPictureBlocks(d.info);
    const unsigned long long left = d.info.src->bytes_in_buffer;
    if (left * 8 >= blocks)
        return true;
    d.message = "JPEG image of " + std::to_string(d.info.image_width) + " x " + std::to_string(d.info.image_height) +
                " cannot come from the " + std::to_string(left) + " bytes left in the file";
    return false;
}

bool RunDecode(JpegDecode& d)
{
    if (setjmp(d.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.progress = &d.progress;
    d.info.mem->max_memory_to_use = kMaxWorkingMemory;
    jpeg_mem_src(&d.info, d.data, static_cast<unsigned long>(d.size));
    jpeg_read_header(&d.info, TRUE);

    const bool inks = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRA;
    if (d.info.image_width > JDIMENSION(kMaxImageSide) || d.info.image_height > JDIMENSION(kMaxImageSide)) {
        d.message = "JPEG image of " + std::to_string(d.info.image_width) + " x " +
                    std::to_string(d.info.image_height) + " exceeds the size limit";
        return false;
    }
    JpegScanWork fileWork(d.info);
    if (!fileWork.AddFileScans()) {
        d.message = fileWork.Refusal();
        return false;
    }
    if (!ScanDataCanFill(d))
        return false;
    if (!PixelBudget::Take(JpegWorkingBytes(d.info), d.working, d.message)) {
        d.message = "JPEG decoder's working memory refused: " + d.message;
        return false;
    }
    d.image = Image::Create(int(d.info.image_width), int(d.info.image_height), d.message);
    if (!d.image)
        return false;
    d.work.emplace(d.info);
    jpeg_start_decompress(&d.info);
    if (int(d.info.output_width) != d.image->mWidth || int(d.info.output_height) != d.image->mHeight) {
        d.message = "JPEG output size differs from the header";
        return false;
    }
    JSAMPARRAY inkRow = inks ? (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                                          d.info.output_width * 4, 1)
                             : nullptr;
    while (d.info.output_scanline < d.info.output_height) {
        uint32_t* row = d.image->Row(int(d.info.output_scanline));
        if (!inks) {
            JSAMPROW target = reinterpret_cast<JSAMPROW>(row);
            jpeg_read_scanlines(&d.info, &target, 1);
            continue;
        }
        jpeg_read_scanlines(&d.info, inkRow, 1);
        CmykRowToPixels(inkRow[0], row, d.image->mWidth, d.info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

std::unique_ptr<Image> DecodeJpegImage(const uint8_t* data, std::size_t size, std::string& message)
{
    JpegDecode d;
    d.data = data;
    d.size = size;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = OnErrorExit;
    d.errors.output_message = OnOutputMessage;
    d.progress.progress_monitor = OnProgress;
    d.info.client_data = &d;
    const bool decoded = RunDecode(d);
    if (d.created)
        jpeg_destroy_decompress(&d.info);
    message = d.message;
    if (!decoded)
        return nullptr;
    return std::move(d.image);
}

} // namespace Vela::ImageLib
