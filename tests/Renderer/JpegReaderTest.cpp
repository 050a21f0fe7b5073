#include "Renderer/ImageFiles/JpegReader.h"

#include "Support/ImageEncoders.h"
#include "Support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::EncodeJpeg;
using TestSupport::PeakKib;
using TestSupport::ResetPeakKib;
using TestSupport::WithFrameSize;
using TestSupport::WithLastScanRepeated;

namespace {

constexpr int kJpegWidth = 40;
constexpr int kJpegHeight = 24;
// JPEG is lossy: smooth test pictures come back within this per channel.
constexpr int kJpegTolerance = 6;

std::unique_ptr<ImageLib::Image> Decode(const std::vector<uint8_t>& file, std::string& message)
{
    return ImageLib::DecodeJpegImage(file.data(), file.size(), message);
}

// Smooth gradients, interleaved per pixel, `components` samples each.
std::vector<uint8_t> Gradient(int components)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < kJpegHeight; ++y)
        for (int x = 0; x < kJpegWidth; ++x)
            for (int c = 0; c < components; ++c)
                out.push_back(uint8_t(c == 0 ? x * 6 : c == 1 ? y * 10 : 200 - x * 2 - y));
    return out;
}

int Channel(uint32_t pixel, int shift)
{
    return int(pixel >> shift & 0xFF);
}

void ExpectNear(const ImageLib::Image& image, const std::vector<uint8_t>& samples, int components)
{
    for (int y = 0; y < kJpegHeight; ++y)
        for (int x = 0; x < kJpegWidth; ++x) {
            const uint32_t pixel = image.Row(y)[x];
            const uint8_t* s = &samples[std::size_t((y * kJpegWidth + x) * components)];
            ASSERT_EQ(Channel(pixel, 24), 0xFF);
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(Channel(pixel, 16 - 8 * c), s[components == 1 ? 0 : c], kJpegTolerance)
                    << "channel " << c << " at " << x << ", " << y;
        }
}

TEST(JpegReaderTest, ColourFilesGiveOpaqueRedGreenBlue)
{
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> samples = Gradient(3);
        std::string message;
        auto image = Decode(EncodeJpeg(samples.data(), kJpegWidth, kJpegHeight, 3, 100, progressive), message);
        ASSERT_TRUE(image) << message;
        EXPECT_TRUE(message.empty()) << message;
        ASSERT_EQ(image->mWidth, kJpegWidth);
        ASSERT_EQ(image->mHeight, kJpegHeight);
        ExpectNear(*image, samples, 3);
    }
}

TEST(JpegReaderTest, GreyFilesGiveEqualRedGreenBlue)
{
    const std::vector<uint8_t> samples = Gradient(1);
    std::string message;
    auto image = Decode(EncodeJpeg(samples.data(), kJpegWidth, kJpegHeight, 1, 100), message);
    ASSERT_TRUE(image) << message;
    ExpectNear(*image, samples, 1);
    for (std::size_t i = 0; i < image->PixelCount(); ++i) {
        const uint32_t p = image->mPixels[i];
        ASSERT_EQ(Channel(p, 16), Channel(p, 0));
        ASSERT_EQ(Channel(p, 8), Channel(p, 0));
    }
}

TEST(JpegReaderTest, CmykFilesAreTurnedIntoRgb)
{
    // libjpeg writes CMYK with an Adobe marker, so the samples are inverted inks:
    // 255 is no ink. Cyan ink alone (C sample 0) gives cyan.
    std::vector<uint8_t> samples;
    for (int i = 0; i < kJpegWidth * kJpegHeight; ++i)
        samples.insert(samples.end(), {0, 255, 255, 255});
    std::string message;
    auto image = Decode(EncodeJpeg(samples.data(), kJpegWidth, kJpegHeight, 4, 100), message);
    ASSERT_TRUE(image) << message;
    const uint32_t p = image->Row(kJpegHeight / 2)[kJpegWidth / 2];
    EXPECT_NEAR(Channel(p, 16), 0, kJpegTolerance);
    EXPECT_NEAR(Channel(p, 8), 255, kJpegTolerance);
    EXPECT_NEAR(Channel(p, 0), 255, kJpegTolerance);
    EXPECT_EQ(Channel(p, 24), 0xFF);
}

TEST(JpegReaderTest, FileCutAfterItsHeadersStillGivesAnImageWithANotice)
{
    const std::vector<uint8_t> samples = Gradient(3);
    std::vector<uint8_t> file = EncodeJpeg(samples.data(), kJpegWidth, kJpegHeight, 3, 90);
    // Keep the headers and the first three quarters of the scan data.
    std::size_t scan = 2;
    while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 1, file.size());
    file.resize(scan + (file.size() - scan) * 3 / 4);
    std::string message;
    auto image = Decode(file, message);
    ASSERT_TRUE(image) << message;
    EXPECT_EQ(image->mWidth, kJpegWidth);
    EXPECT_NE(message.find("Premature end"), std::string::npos) << message;
    // The first rows were in the file and decode as usual.
    EXPECT_NEAR(Channel(image->Row(0)[10], 16), samples[10 * 3], kJpegTolerance);
}

TEST(JpegReaderTest, BadFilesGiveNoImageAndSayWhy)
{
    const std::vector<uint8_t> samples = Gradient(3);
    const std::vector<uint8_t> good = EncodeJpeg(samples.data(), kJpegWidth, kJpegHeight, 3, 90);
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"empty", {}, "Empty input"},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "Not a JPEG"},
        {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 120), "JPEG"},
        {"wider than the limit", WithFrameSize(good, 8193, kJpegHeight), "exceeds the size limit"},
        {"taller than the limit", WithFrameSize(good, kJpegWidth, 60000), "exceeds the size limit"},
        {"zero width", WithFrameSize(good, 0, kJpegHeight), "JPEG"},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_FALSE(Decode(c.file, message)) << c.name;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
}

// Bytes after the first scan's header: what the first scan and all the later
// ones are coded in.
std::size_t BytesAfterFirstScanHeader(const std::vector<uint8_t>& file)
{
    for (std::size_t i = 2; i + 3 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            return file.size() - (i + 2 + (std::size_t(file[i + 2]) << 8 | file[i + 3]));
    return 0;
}

jpeg_scan_info Scan(int component, int ss, int se, int ah = 0, int al = 0)
{
    jpeg_scan_info scan{};
    scan.comps_in_scan = 1;
    scan.component_index[0] = component;
    scan.Ss = ss;
    scan.Se = se;
    scan.Ah = ah;
    scan.Al = al;
    return scan;
}

// 128 x 128 RGB samples of noise: coded, they take enough bytes for the
// hostile files below to pass a guard that looked at their first scan alone.
std::vector<uint8_t> Noise()
{
    std::vector<uint8_t> out(128 * 128 * 3);
    uint32_t state = 12345;
    for (uint8_t& sample : out) {
        state = state * 1664525u + 1013904223u;
        sample = uint8_t(state >> 24);
    }
    return out;
}

// A header may promise far more pixels than its scan data can code: each
// 8 x 8 block of each component takes at least one bit. Such a file is refused
// before the picture or the coefficient buffers are made, where the
// end-of-data padding used to fill out hundreds of megabytes. The first scan
// proves nothing alone: luma sampled 4 x 4 leaves a chroma scan coding a
// sixteenth of the blocks, which a few kilobytes cover, while the luma scan
// the header promises is not there. Real flat pictures, the most compressible
// there are, still decode.
TEST(JpegReaderTest, HeaderPromisingMorePixelsThanTheDataCanHoldIsRefused)
{
    const std::vector<uint8_t> gradient = Gradient(3);
    const std::vector<uint8_t> noise = Noise();
    TestSupport::JpegLayout chromaFirst;
    chromaFirst.sampling = {{4, 4}, {1, 1}, {1, 1}};
    chromaFirst.scans = {Scan(1, 0, 63), Scan(2, 0, 63), Scan(0, 0, 63)};
    TestSupport::JpegLayout chromaFirstProgressive;
    chromaFirstProgressive.sampling = chromaFirst.sampling;
    chromaFirstProgressive.scans = {Scan(1, 0, 0),  Scan(2, 0, 0),  Scan(0, 0, 0),
                                    Scan(0, 1, 63), Scan(1, 1, 63), Scan(2, 1, 63)};
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
        // Blocks the first scan codes at 8192 x 8192, 0 when it codes them all.
        unsigned firstScanBlocks;
    } cases[] = {
        {"one scan", EncodeJpeg(gradient.data(), kJpegWidth, kJpegHeight, 3, 90), 0},
        {"progressive", EncodeJpeg(gradient.data(), kJpegWidth, kJpegHeight, 3, 90, true), 0},
        {"chroma scan first", EncodeJpeg(noise.data(), 128, 128, 3, 95, false, chromaFirst), 256 * 256},
        {"progressive, chroma scan first", EncodeJpeg(noise.data(), 128, 128, 3, 95, true, chromaFirstProgressive),
         256 * 256},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        const std::vector<uint8_t> file = WithFrameSize(c.file, 8192, 8192);
        // Where the first scan codes only chroma, its blocks fit the bytes.
        ASSERT_GE(BytesAfterFirstScanHeader(file) * 8, c.firstScanBlocks) << c.name;
        const long before = ResetPeakKib();
        std::string message;
        EXPECT_FALSE(Decode(file, message)) << c.name;
        EXPECT_NE(message.find("8192 x 8192 cannot come from the"), std::string::npos) << c.name << ": " << message;
        // The picture alone would be 256 MB.
        if (before >= 0) {
            EXPECT_LT(PeakKib() - before, 32 * 1024) << c.name;
        }
    }

    const int side = 2048;
    const std::vector<uint8_t> flatGrey(std::size_t(side) * side, 128);
    std::vector<uint8_t> flatColour(std::size_t(side) * side * 3);
    for (std::size_t i = 0; i < flatColour.size(); i += 3) {
        flatColour[i] = 200;
        flatColour[i + 1] = 120;
        flatColour[i + 2] = 40;
    }
    TestSupport::JpegLayout tightest;
    tightest.optimize = true;
    TestSupport::JpegLayout unsubsampled = tightest;
    unsubsampled.sampling = {{1, 1}, {1, 1}, {1, 1}};
    const struct
    {
        const char* name;
        int components;
        const TestSupport::JpegLayout& layout;
    } flat[] = {{"grey", 1, tightest}, {"colour, 4:2:0", 3, tightest}, {"colour, 4:4:4", 3, unsubsampled}};
    for (const auto& f : flat)
        for (bool progressive : {false, true}) {
            const std::vector<uint8_t>& samples = f.components == 1 ? flatGrey : flatColour;
            std::string message;
            const auto image = Decode(EncodeJpeg(samples.data(), side, side, f.components, 75, progressive, f.layout),
                                      message);
            ASSERT_TRUE(image) << f.name << ", progressive " << progressive << ": " << message;
            EXPECT_EQ(image->mWidth, side);
            const uint32_t last = image->Row(side - 1)[side - 1];
            EXPECT_NEAR(Channel(last, 16), samples[0], kJpegTolerance) << f.name;
            EXPECT_NEAR(Channel(last, 0), samples[std::size_t(f.components - 1)], kJpegTolerance) << f.name;
        }
}

// The DC scan of every component at once, first pass (al 1) or refinement.
jpeg_scan_info DcScan(int components, int ah, int al)
{
    jpeg_scan_info scan{};
    scan.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        scan.component_index[c] = c;
    scan.Ah = ah;
    scan.Al = al;
    return scan;
}

// The file with comment segments of `bytes` in all before its end-of-image
// marker: room enough after the first scan's header for any picture size.
std::vector<uint8_t> WithPadding(std::vector<uint8_t> file, std::size_t bytes)
{
    std::vector<uint8_t> padding;
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t segment = std::min<std::size_t>(left, 65533);
        padding.insert(padding.end(), {0xFF, 0xFE, uint8_t((segment + 2) >> 8), uint8_t(segment + 2)});
        padding.resize(padding.size() + segment, 'x');
        left -= segment;
    }
    file.insert(file.end() - 2, padding.begin(), padding.end());
    return file;
}

// The count of scans a refusal names ("its first N scans"); 0 when the file
// decodes, -1 when it fails otherwise.
int RefusedAtScan(const std::vector<uint8_t>& file, std::string& message)
{
    if (Decode(file, message))
        return 0;
    const std::size_t at = message.find("its first ");
    if (at == std::string::npos)
        return -1;
    return std::atoi(message.c_str() + at + std::strlen("its first "));
}

// The work of a file is the blocks its scans walk, each scan also costing 64
// blocks of set-up: a refinement scan of end-of-band runs walks a whole
// component in a few bytes, so a small file could ask minutes. Any file may
// ask 2^20 blocks; past that, one whose scans code a component more than 64
// times (a scan for each of its coefficients) is refused, at the scan that
// passes both. Which scan that is shows that the count follows the library's
// own layout: an interleaved scan walks whole MCUs with their padding blocks.
TEST(JpegReaderTest, FilesWhoseScansWalkTheBlocksTooOftenAreRefused)
{
    const std::vector<uint8_t> small(8 * 8 * 3, 90);
    const std::vector<uint8_t> grey(1024 * 1024, 90);
    std::vector<uint8_t> colour(std::size_t(1024) * 1024 * 3);
    for (std::size_t i = 0; i < colour.size(); ++i)
        colour[i] = uint8_t(40 + i % 3 * 70);
    // Grey: a DC scan, the first AC pass and its refinement, one walk each.
    TestSupport::JpegLayout greyRefined;
    greyRefined.scans = {DcScan(1, 0, 0), Scan(0, 1, 63, 0, 1), Scan(0, 1, 63, 1, 0)};
    // Colour without subsampling: the DC scan codes all three components,
    // each AC scan one.
    TestSupport::JpegLayout colourRefined;
    colourRefined.sampling = {{1, 1}, {1, 1}, {1, 1}};
    colourRefined.scans = {DcScan(3, 0, 0), Scan(0, 1, 63, 0, 1), Scan(1, 1, 63), Scan(2, 1, 63),
                           Scan(0, 1, 63, 1, 0)};
    // The DC scan alone, of all three components at 4:2:0.
    TestSupport::JpegLayout dcOnly;
    dcOnly.scans = {DcScan(3, 0, 0)};
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
        // The scan the refusal names; 0 when the file decodes.
        int refusedAt;
    } cases[] = {
        {"the library's script", EncodeJpeg(colour.data(), 64, 64, 3, 90, true), 0},
        // 1000 x (1 + 64) blocks, under the floor.
        {"grey 8 x 8, a thousand scans",
         WithLastScanRepeated(EncodeJpeg(small.data(), 8, 8, 1, 90, true, greyRefined), 997), 0},
        // The floor holds 2^20 / 65 = 16131 scans.
        {"grey 8 x 8, twenty thousand scans",
         WithLastScanRepeated(EncodeJpeg(small.data(), 8, 8, 1, 90, true, greyRefined), 19997), 16132},
        // A 16 x 16 MCU of four luma and two chroma blocks: 2^20 / (6 + 64)
        // = 14979 scans (the picture's own three blocks would hold 15650).
        {"colour 8 x 8, twenty thousand DC scans",
         WithLastScanRepeated(EncodeJpeg(small.data(), 8, 8, 3, 90, true, dcOnly), 19999), 14980},
        // 65 x (16384 + 64) blocks, past the floor.
        {"grey, a hundred walks",
         WithLastScanRepeated(EncodeJpeg(grey.data(), 1024, 1024, 1, 90, true, greyRefined), 97), 65},
        // Luma in the DC scan, its first AC scan and then refinements: the
        // 63rd refinement, scan 67, codes it a 65th time.
        {"colour, luma refinements",
         WithLastScanRepeated(EncodeJpeg(colour.data(), 1024, 1024, 3, 90, true, colourRefined), 300), 67},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        std::string message;
        EXPECT_EQ(RefusedAtScan(c.file, message), c.refusedAt) << c.name << ": " << message;
    }
}

// The round-five files at the largest size: a grey picture of a thousand
// refinement scans and a CMYK one of 126 scans. They are refused from their
// scan headers, before the picture or the library's coefficient buffers are
// made (the grey one used to walk 32 passes first: seconds and 400 MB). The
// padding gives their data room for the picture's size, as real files have.
TEST(JpegReaderTest, ScanFloodsAreRefusedBeforeAnythingIsDecoded)
{
    const std::vector<uint8_t> grey(std::size_t(kJpegWidth) * kJpegHeight, 90);
    const std::vector<uint8_t> inks(std::size_t(kJpegWidth) * kJpegHeight * 4, 200);
    TestSupport::JpegLayout greyRefined;
    greyRefined.scans = {DcScan(1, 0, 0), Scan(0, 1, 63, 0, 1), Scan(0, 1, 63, 1, 0)};
    TestSupport::JpegLayout inksRefined;
    inksRefined.scans = {DcScan(4, 0, 0), Scan(0, 1, 63, 0, 1), Scan(1, 1, 63), Scan(2, 1, 63), Scan(3, 1, 63),
                         Scan(0, 1, 63, 1, 0)};
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"grey, a thousand scans",
         WithLastScanRepeated(EncodeJpeg(grey.data(), kJpegWidth, kJpegHeight, 1, 90, true, greyRefined), 997)},
        {"CMYK, 126 scans",
         WithLastScanRepeated(EncodeJpeg(inks.data(), kJpegWidth, kJpegHeight, 4, 90, true, inksRefined), 120)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        const std::vector<uint8_t> file = WithPadding(WithFrameSize(c.file, 8192, 8192), 1024 * 1024);
        const long before = ResetPeakKib();
        std::string message;
        EXPECT_FALSE(Decode(file, message)) << c.name;
        EXPECT_NE(message.find("JPEG image of 8192 x 8192: its first "), std::string::npos) << c.name << ": " << message;
        if (before >= 0) {
            EXPECT_LT(PeakKib() - before, 16 * 1024) << c.name;
        }
    }
}

// The picture as libjpeg alone decodes it, with none of the reader's guards:
// blue, green, red, alpha bytes.
std::vector<uint8_t> PlainDecode(const std::vector<uint8_t>& file)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> pixels(std::size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Sound files that earlier guards refused, read exactly as libjpeg reads
// them: a small picture of many scans, a full-HD one of one scan per
// coefficient (43 walks of its blocks), and arithmetic-coded flat pictures,
// whose scan data takes far less than a bit a block.
TEST(JpegReaderTest, SoundFilesReadAsTheLibraryReadsThem)
{
    std::vector<uint8_t> small(17 * 13);
    for (std::size_t i = 0; i < small.size(); ++i)
        small[i] = uint8_t(i * 37);
    TestSupport::JpegLayout bandScans;
    bandScans.scans = {DcScan(1, 0, 0)};
    for (int band = 1; band <= 63; band += 2)
        bandScans.scans.push_back(Scan(0, band, std::min(band + 1, 63)));

    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    std::vector<uint8_t> photo(std::size_t(kWidth) * kHeight * 3);
    std::vector<uint8_t> logo(photo.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &photo[(std::size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t(x / 8 + (x * y) % 7);
            p[1] = uint8_t(y / 5);
            p[2] = uint8_t((x + y) / 12);
            const bool inLogo = x >= 1700 && x < 1860 && y >= 60 && y < 140;
            uint8_t* q = &logo[(std::size_t(y) * kWidth + x) * 3];
            q[0] = inLogo ? uint8_t(x * 3) : 30;
            q[1] = inLogo ? uint8_t(y * 5) : 60;
            q[2] = inLogo ? 220 : 110;
        }
    TestSupport::JpegLayout coefficientScans;
    coefficientScans.scans = {DcScan(3, 0, 0)};
    for (int k = 1; k <= 63; ++k)
        coefficientScans.scans.push_back(Scan(0, k, k));
    coefficientScans.scans.push_back(Scan(1, 1, 63));
    coefficientScans.scans.push_back(Scan(2, 1, 63));

    const std::vector<uint8_t> solid(256 * 256 * 3, 170);
    TestSupport::JpegLayout arithmetic;
    arithmetic.arithmetic = true;
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"grey 17 x 13, a scan for each AC band", EncodeJpeg(small.data(), 17, 13, 1, 90, true, bandScans)},
        {"1920 x 1080, a scan for each coefficient",
         EncodeJpeg(photo.data(), kWidth, kHeight, 3, 85, true, coefficientScans)},
        {"arithmetic, solid 256 x 256", EncodeJpeg(solid.data(), 256, 256, 3, 90, false, arithmetic)},
        {"arithmetic, 1920 x 1080 background with a logo",
         EncodeJpeg(logo.data(), kWidth, kHeight, 3, 90, false, arithmetic)},
    };
    ASSERT_EQ(bandScans.scans.size(), 33u);
    ASSERT_EQ(coefficientScans.scans.size(), 66u);
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        std::string message;
        const auto image = Decode(c.file, message);
        EXPECT_TRUE(image) << c.name << ": " << message;
        if (!image)
            continue;
        EXPECT_TRUE(message.empty()) << c.name << ": " << message;
        const std::vector<uint8_t> expected = PlainDecode(c.file);
        ASSERT_EQ(expected.size(), image->PixelCount() * 4) << c.name;
        EXPECT_EQ(std::memcmp(expected.data(), image->mPixels.get(), expected.size()), 0) << c.name;
    }
}

} // namespace
