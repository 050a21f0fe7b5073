#include "Renderer/ImageFiles/JpegReader.h"

#include "Support/ImageEncoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::EncodeJpeg;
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

// The frame header (SOF0, or SOF2 when progressive) with another size; its
// fields are big-endian.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> file, int width, int height)
{
    for (std::size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = uint8_t(height >> 8);
            file[i + 6] = uint8_t(height);
            file[i + 7] = uint8_t(width >> 8);
            file[i + 8] = uint8_t(width);
            return file;
        }
    ADD_FAILURE() << "no frame header";
    return file;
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

// The process's resident memory: ResetPeakKib starts a new peak and answers
// the memory now, PeakKib the peak since; -1 where the system cannot say.
long ResidentKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

long ResetPeakKib()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return clear ? ResidentKib("VmRSS:") : -1;
}

long PeakKib() { return ResidentKib("VmHWM:"); }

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

// The work of a file is the blocks its scans walk: refinement scans of
// end-of-band runs walk a whole component in a few bytes each, so a picture
// of a thousand of them held the start for many seconds while the count of
// scans stayed within its limit. Past 32 walks over all the picture's blocks
// the file is refused, counted per component (a luma scan of a colour
// picture is a third of a walk); real scripts, the library's own or one of
// twenty narrow bands, walk far fewer and decode.
TEST(JpegReaderTest, FilesWhoseScansWalkTheBlocksTooOftenAreRefused)
{
    constexpr int kSide = 64;
    const std::vector<uint8_t> grey(std::size_t(kSide) * kSide, 90);
    std::vector<uint8_t> colour(std::size_t(kSide) * kSide * 3);
    for (std::size_t i = 0; i < colour.size(); ++i)
        colour[i] = uint8_t(40 + i % 3 * 70);
    // Grey: a DC scan, the first AC pass and its refinement, one walk each.
    TestSupport::JpegLayout greyRefined;
    greyRefined.scans = {DcScan(1, 0, 0), Scan(0, 1, 63, 0, 1), Scan(0, 1, 63, 1, 0)};
    // Colour without subsampling: the DC scan walks all, each AC scan a third.
    TestSupport::JpegLayout colourRefined;
    colourRefined.sampling = {{1, 1}, {1, 1}, {1, 1}};
    colourRefined.scans = {DcScan(3, 0, 0), Scan(0, 1, 63, 0, 1), Scan(1, 1, 63), Scan(2, 1, 63),
                           Scan(0, 1, 63, 1, 0)};
    // Twenty scans: the DC pass and its refinement, sixteen narrow bands and
    // two refinements of them.
    TestSupport::JpegLayout narrowBands;
    narrowBands.scans = {DcScan(1, 0, 1), DcScan(1, 1, 0)};
    for (int band = 0; band < 16; ++band)
        narrowBands.scans.push_back(Scan(0, 1 + band * 4, std::min(63, 4 + band * 4), 0, 2));
    narrowBands.scans.push_back(Scan(0, 1, 63, 2, 1));
    narrowBands.scans.push_back(Scan(0, 1, 63, 1, 0));
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
        bool decodes;
    } cases[] = {
        {"the library's script", EncodeJpeg(colour.data(), kSide, kSide, 3, 90, true), true},
        {"grey, twenty narrow bands", EncodeJpeg(grey.data(), kSide, kSide, 1, 90, true, narrowBands), true},
        {"grey, 32 walks", WithLastScanRepeated(EncodeJpeg(grey.data(), kSide, kSide, 1, 90, true, greyRefined), 29),
         true},
        {"grey, 33 walks", WithLastScanRepeated(EncodeJpeg(grey.data(), kSide, kSide, 1, 90, true, greyRefined), 30),
         false},
        {"grey, a thousand scans",
         WithLastScanRepeated(EncodeJpeg(grey.data(), kSide, kSide, 1, 90, true, greyRefined), 997), false},
        // Two walks and a third, then a third a copy: 96 thirds in 89 copies.
        {"colour, 32 walks in luma scans",
         WithLastScanRepeated(EncodeJpeg(colour.data(), kSide, kSide, 3, 90, true, colourRefined), 89), true},
        {"colour, past 32 walks in luma scans",
         WithLastScanRepeated(EncodeJpeg(colour.data(), kSide, kSide, 3, 90, true, colourRefined), 90), false},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        std::string message;
        const auto image = Decode(c.file, message);
        EXPECT_EQ(image != nullptr, c.decodes) << c.name << ": " << message;
        if (c.decodes)
            continue;
        EXPECT_NE(message.find("JPEG image of 64 x 64: its first "), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find("32 times the blocks of the picture"), std::string::npos) << c.name << ": " << message;
    }
}

} // namespace
