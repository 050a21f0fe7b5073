#include "Renderer/ImageFiles/JpegReader.h"

#include "Support/ImageEncoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::EncodeJpeg;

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

// A header may promise far more pixels than its scan data can code: each
// 8 x 8 block takes at least one bit. Such a file is refused before the
// picture is made, where the end-of-data padding used to fill out hundreds of
// megabytes; a large picture whose data is all there still decodes.
TEST(JpegReaderTest, HeaderPromisingMorePixelsThanTheDataCanHoldIsRefused)
{
    const std::vector<uint8_t> samples = Gradient(3);
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> file =
            WithFrameSize(EncodeJpeg(samples.data(), kJpegWidth, kJpegHeight, 3, 90, progressive), 8192, 8192);
        std::string message;
        EXPECT_FALSE(Decode(file, message)) << "progressive " << progressive;
        EXPECT_NE(message.find("8192 x 8192 cannot come from the"), std::string::npos) << message;
    }
    const int side = 2048;
    const std::vector<uint8_t> flat(std::size_t(side) * side, 128);
    for (bool progressive : {false, true}) {
        std::string message;
        const auto image = Decode(EncodeJpeg(flat.data(), side, side, 1, 75, progressive), message);
        ASSERT_TRUE(image) << message;
        EXPECT_EQ(image->mWidth, side);
        EXPECT_NEAR(Channel(image->Row(side - 1)[side - 1], 8), 128, 2);
    }
}

} // namespace
