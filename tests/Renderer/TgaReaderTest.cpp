/*
 * Checks the TGA decoder against files built byte by byte in memory. TgaFile writes a TgaHeader as
 * the 18-byte little-endian header and appends a body, and Bgra lays 0xAARRGGBB values out in file
 * byte order. Pixels reads the decoded image back as the same values. Valid files must come back
 * unchanged and in order, and the bad-file table and the truncation test expect no image plus a
 * message naming the cause.
 */
#include "Renderer/ImageFiles/TgaReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace Vela;

namespace {

struct TgaHeader
{
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    // Type 2 is uncompressed true-colour; the tests also use 10, its run-length form, and 1,
    // colour-mapped, which is refused.
    uint8_t imageType = 2;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 2;
    uint16_t height = 2;
    uint8_t depth = 32;
    // 0x28 means 8 alpha bits plus the top-left origin flag 0x20; the BottomLeftOrigin case below
    // shows that 0x08 alone is refused.
    uint8_t descriptor = 0x28;
};

// Low byte first, as every 16-bit TGA field is stored.
void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

std::vector<uint8_t> TgaFile(const TgaHeader& h, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out{h.idLength, h.colourMapType, h.imageType};
    PutU16(out, 0);
    PutU16(out, h.mapLength);
    out.push_back(h.mapEntryBits);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, h.width);
    PutU16(out, h.height);
    out.push_back(h.depth);
    out.push_back(h.descriptor);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Pixels as TGA stores them: blue, green, red, alpha.
std::vector<uint8_t> Bgra(const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> out;
    for (uint32_t p : pixels)
        for (int shift : {0, 8, 16, 24})
            out.push_back(uint8_t(p >> shift));
    return out;
}

std::vector<uint32_t> Pixels(const ImageLib::Image& image)
{
    // Comparing these words with kPixels also shows that the reader packs each pixel back into
    // 0xAARRGGBB.
    return std::vector<uint32_t>(image.mPixels.get(), image.mPixels.get() + image.PixelCount());
}

std::unique_ptr<ImageLib::Image> Decode(const std::vector<uint8_t>& file, std::string& message)
{
    return ImageLib::DecodeTgaImage(file.data(), file.size(), message);
}

// Six pixels fill a 3x2 image, with alphas including 0xFF, 0x80 and 0x00, so any change to alpha
// shows up in the comparison.
const std::vector<uint32_t> kPixels = {0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC, 0x01020304, 0xFEDCBA98};

TEST(TgaReaderTest, RawPixelsKeepTheirOrderFirstRowAtTheTop)
{
    TgaHeader h;
    h.width = 3;
    std::string message;
    auto image = Decode(TgaFile(h, Bgra(kPixels)), message);
    ASSERT_TRUE(image) << message;
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(image->mHeight, 2);
    EXPECT_EQ(Pixels(*image), kPixels);
}

TEST(TgaReaderTest, IdFieldAndColourMapBeforeThePixelsAreSkipped)
{
    TgaHeader h;
    h.width = 3;
    h.idLength = 5;
    h.colourMapType = 1;
    h.mapLength = 2;
    h.mapEntryBits = 24;
    // 5 id bytes plus 2 map entries of 3 bytes each, filled with 0xEE so that reading them as
    // pixels would break the comparison.
    std::vector<uint8_t> body(5 + 2 * 3, 0xEE);
    const std::vector<uint8_t> pixels = Bgra(kPixels);
    body.insert(body.end(), pixels.begin(), pixels.end());
    std::string message;
    auto image = Decode(TgaFile(h, body), message);
    ASSERT_TRUE(image) << message;
    EXPECT_EQ(Pixels(*image), kPixels);
}

TEST(TgaReaderTest, RunLengthPacketsAreExpandedAcrossRows)
{
    TgaHeader h;
    h.imageType = 10;
    h.width = 4;
    h.height = 2;
    // A run of 3, two raw pixels, then a run of 5 cut at the last pixel.
    std::vector<uint8_t> body{0x82, 1, 2, 3, 4, 0x01, 10, 11, 12, 13, 20, 21, 22, 23, 0x84, 9, 8, 7, 6};
    std::string message;
    auto image = Decode(TgaFile(h, body), message);
    ASSERT_TRUE(image) << message;
    // 0x82 is a run of 3 (low bits 2, plus 1), and 0x01 is 2 raw pixels, the first ending row one
    // and the second starting row two. 0x84 asks for 5 copies but only 3 of the 8 pixels remain.
    const uint32_t run = 0x04030201, a = 0x0D0C0B0A, b = 0x17161514, last = 0x06070809;
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{run, run, run, a, b, last, last, last}));
}

struct BadTga
{
    const char* name;
    TgaHeader header;
    std::vector<uint8_t> body;
    const char* reason;
};

std::vector<BadTga> BadTgaFiles()
{
    // Exactly 2x2 pixels of 4 bytes, so each case fails only because of its one changed field.
    const std::vector<uint8_t> fourPixels(16, 0x7F);
    auto with = [](auto change) {
        TgaHeader h;
        change(h);
        return h;
    };
    // Each reason must appear in the message. LyingSize stays within the size limit but wants 256
    // MiB from 16 bytes.
    return {
        {"Depth24", with([](TgaHeader& h) { h.depth = 24; }), fourPixels, "depth 24"},
        {"BottomLeftOrigin", with([](TgaHeader& h) { h.descriptor = 0x08; }), fourPixels, "descriptor 8"},
        {"ColourMapped", with([](TgaHeader& h) { h.imageType = 1; }), fourPixels, "image type 1"},
        {"ZeroWidth", with([](TgaHeader& h) { h.width = 0; }), fourPixels, "outside"},
        {"ZeroHeight", with([](TgaHeader& h) { h.height = 0; }), fourPixels, "outside"},
        {"WiderThanTheLimit", with([](TgaHeader& h) { h.width = 65535; }), fourPixels, "outside"},
        {"PixelsCutShort", TgaHeader{}, std::vector<uint8_t>(15, 0x7F), "too few"},
        {"LyingSize", with([](TgaHeader& h) { h.width = h.height = 8192; }), fourPixels, "too few"},
        {"IdFieldBeyondTheEnd", with([](TgaHeader& h) { h.idLength = 200; }), fourPixels, "id field"},
        {"RunLengthCutShort", with([](TgaHeader& h) { h.imageType = 10; }),
         std::vector<uint8_t>{0x00, 1, 2, 3, 4, 0x00, 1, 2}, "run-length data ends"},
    };
}

// Lets gtest show a failing case by its name instead of its bytes.
void PrintTo(const BadTga& c, std::ostream* os)
{
    *os << c.name;
}

class BadTgaTest : public ::testing::TestWithParam<BadTga>
{};

TEST_P(BadTgaTest, GivesNoImageAndSaysWhy)
{
    std::string message;
    EXPECT_FALSE(Decode(TgaFile(GetParam().header, GetParam().body), message));
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
}

// The name field becomes the test name, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadTgaTest, ::testing::ValuesIn(BadTgaFiles()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TgaReaderTest, EveryCutOfAValidFileIsRefusedWithoutReadingPastIt)
{
    TgaHeader h;
    h.width = 3;
    const std::vector<uint8_t> file = TgaFile(h, Bgra(kPixels));
    // Sizes 0 to 41 of the 42-byte file (18 header bytes plus 24 pixel bytes): every cut must
    // fail.
    for (std::size_t size = 0; size < file.size(); ++size) {
        // A copy of exactly `size` bytes so that the sanitizers see any over-read.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(size));
        std::string message;
        EXPECT_FALSE(Decode(cut, message)) << size;
        EXPECT_FALSE(message.empty());
    }
}

} // namespace
