/*
 * Builds PNG files in memory with the test encoder, across colour types, bit depths and
 * interlacing, then decodes them with DecodePngImage and compares every pixel with the value the
 * case expects. Each PngCase supplies per-pixel samples, which PackRows packs into raw rows at the
 * case's bit depth. Other tests damage or cut valid files and require that decoding fails with a
 * message naming a reason. WithHeaderSize rewrites only the IHDR size and recomputes its CRC, so
 * the header checksum still passes and only the size is wrong.
 */
#include "Renderer/ImageFiles/PngReader.h"

#include "Support/ImageEncoders.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::EncodePng;
using TestSupport::PngSpec;

namespace {

std::unique_ptr<ImageLib::Image> DecodePng(const std::vector<uint8_t>& file, std::string& message)
{
    return ImageLib::DecodePngImage(file.data(), file.size(), message);
}

// One case: a PNG written with the given layout, the samples produced per
// pixel by `sample` and packed at the bit depth, and the pixel expected back.
struct PngCase
{
    const char* name;
    int colourType;
    int bitDepth;
    bool interlaced;
    // Returns one value per channel in the colour type's channel order, for example R, G, B, A or
    // a single palette index; each value must fit in bitDepth bits.
    std::function<std::vector<uint16_t>(int x, int y)> sample;
    std::function<uint32_t(int x, int y)> expected;
};

// gtest finds this overload by argument-dependent lookup, so failures print the case name instead
// of the bytes of the std::function members.
void PrintTo(const PngCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every row starts on a byte boundary because bitsUsed resets for each row; 16-bit samples go high
// byte first.
std::vector<uint8_t> PackRows(int width, int height, int bitDepth, const PngCase& c)
{
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        int bitsUsed = 0;
        for (int x = 0; x < width; ++x)
            for (uint16_t s : c.sample(x, y)) {
                if (bitDepth == 16) {
                    row.insert(row.end(), {uint8_t(s >> 8), uint8_t(s)});
                } else if (bitDepth == 8) {
                    row.push_back(uint8_t(s));
                } else {
                    // Depths below 8 pack from the most significant bit. At depth 2, samples 1, 2,
                    // 3 give 1<<6, then 2<<4, then 3<<2, which OR together to 0x6C.
                    if (bitsUsed % 8 == 0)
                        row.push_back(0);
                    row.back() |= uint8_t(s << (8 - bitDepth - bitsUsed % 8));
                    bitsUsed += bitDepth;
                }
            }
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// An odd size: at 1 bit a row of 11 pixels needs 2 bytes with 5 padding bits, so sub-byte rows do
// not end on a byte boundary.
constexpr int kPngWidth = 11;
constexpr int kPngHeight = 9;

// Packs the expected pixel with alpha in the top byte and blue in the bottom; every channel passed
// in stays within 0..255, so the shifted fields never overlap.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

uint16_t Level(int x, int y)
{
    // Mixes x and y so neighbouring pixels differ, wrapping at 256. For example, (10, 8) gives 230
    // + 56 = 286, and 286 & 0xFF = 30.
    return uint16_t((x * 23 + y * 7) & 0xFF);
}

const std::vector<png_color> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
// The transparency list is shorter than the palette; under the PNG rule, indices without an entry
// are opaque, which is why palettePixel uses 255 for i >= 2.
const std::vector<uint8_t> kPaletteAlpha = {0, 128}; // entries 2 and 3 are opaque

std::vector<PngCase> PngCases()
{
    auto rgba = [](int x, int y) {
        return std::vector<uint16_t>{Level(x, y), uint16_t(x * 20), uint16_t(y * 25), uint16_t(255 - x)};
    };
    // The channels of rgba map in order: red is Level, green x*20, blue y*25, alpha 255-x.
    auto rgbaPixel = [](int x, int y) { return Argb(255 - x, Level(x, y), x * 20, y * 25); };
    auto paletteIndex = [](int x, int y) { return std::vector<uint16_t>{uint16_t((x + y) % 4)}; };
    auto palettePixel = [](int x, int y) {
        const int i = (x + y) % 4;
        const png_color c = kPalette[std::size_t(i)];
        return Argb(i < 2 ? kPaletteAlpha[std::size_t(i)] : 255, c.red, c.green, c.blue);
    };
    auto grey = [](int x, int y) { return std::vector<uint16_t>{Level(x, y)}; };
    auto greyPixel = [](int x, int y) { return Argb(255, Level(x, y), Level(x, y), Level(x, y)); };
    return {
        {"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, rgba, rgbaPixel},
        {"Rgb8GetsOpaqueAlpha", PNG_COLOR_TYPE_RGB, 8, false,
         [](int x, int y) { return std::vector<uint16_t>{uint16_t(x), uint16_t(y), Level(x, y)}; },
         [](int x, int y) { return Argb(255, x, y, Level(x, y)); }},
        {"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, grey, greyPixel},
        {"Grey1", PNG_COLOR_TYPE_GRAY, 1, false,
         [](int x, int y) { return std::vector<uint16_t>{uint16_t((x ^ y) & 1)}; },
         [](int x, int y) { return (x ^ y) & 1 ? 0xFFFFFFFFu : 0xFF000000u; }},
        {"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, [](int x, int) { return std::vector<uint16_t>{uint16_t(x)}; },
         [](int x, int) { return Argb(255, x * 17, x * 17, x * 17); }},
        {"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
         [](int x, int y) { return std::vector<uint16_t>{Level(x, y), uint16_t(y * 20)}; },
         [](int x, int y) { return Argb(y * 20, Level(x, y), Level(x, y), Level(x, y)); }},
        {"PaletteWithTransparency", PNG_COLOR_TYPE_PALETTE, 8, false, paletteIndex, palettePixel},
        {"Palette2BitWithTransparency", PNG_COLOR_TYPE_PALETTE, 2, false, paletteIndex, palettePixel},
        {"Rgba16KeepsTheHighBytes", PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
         [](int x, int y) {
             // The low byte of each 16-bit sample is 0x7F or 0 here, and the expected pixel uses
             // only the high bytes, so it checks that 16 bits are cut to their high byte rather
             // than rounded.
             return std::vector<uint16_t>{uint16_t(Level(x, y) << 8 | 0x7F), uint16_t(x * 20 << 8), uint16_t(y << 8),
                                          0xFFFF};
         },
         [](int x, int y) { return Argb(255, Level(x, y), x * 20, y); }},
        {"Grey16", PNG_COLOR_TYPE_GRAY, 16, false,
         [](int x, int y) { return std::vector<uint16_t>{uint16_t(Level(x, y) << 8 | 0xFF)}; }, greyPixel},
        {"InterlacedRgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, rgba, rgbaPixel},
        {"InterlacedRgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true,
         [](int x, int y) {
             return std::vector<uint16_t>{uint16_t(Level(x, y) << 8), uint16_t(x * 20 << 8), uint16_t(y * 25 << 8),
                                          uint16_t((255 - x) << 8)};
         },
         rgbaPixel},
        {"InterlacedPalette", PNG_COLOR_TYPE_PALETTE, 8, true, paletteIndex, palettePixel},
    };
}

class PngLayoutTest : public ::testing::TestWithParam<PngCase>
{};

TEST_P(PngLayoutTest, ArrivesAsBlueGreenRedAlpha)
{
    const PngCase& c = GetParam();
    PngSpec spec;
    spec.width = kPngWidth;
    spec.height = kPngHeight;
    spec.colourType = c.colourType;
    spec.bitDepth = c.bitDepth;
    spec.interlaced = c.interlaced;
    spec.rows = PackRows(kPngWidth, kPngHeight, c.bitDepth, c);
    // Only palette files carry a palette and a transparency list; the other colour types leave
    // both empty.
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
        spec.palette = kPalette;
        spec.transparency = kPaletteAlpha;
    }
    const std::vector<uint8_t> file = EncodePng(spec);
    ASSERT_FALSE(file.empty());
    std::string message;
    auto image = DecodePng(file, message);
    ASSERT_TRUE(image) << message;
    ASSERT_EQ(image->mWidth, kPngWidth);
    ASSERT_EQ(image->mHeight, kPngHeight);
    for (int y = 0; y < kPngHeight; ++y)
        for (int x = 0; x < kPngWidth; ++x)
            ASSERT_EQ(image->Row(y)[x], c.expected(x, y)) << "at " << x << ", " << y;
}

// Test names come from the case names, so they must be unique and contain only letters and digits,
// as gtest requires.
INSTANTIATE_TEST_SUITE_P(Table, PngLayoutTest, ::testing::ValuesIn(PngCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

std::vector<uint8_t> SmallRgbaPng(int width = 6, int height = 5)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    // Fills width*height*4 bytes with i*37 truncated to 8 bits, giving varied bytes at 4 bytes a
    // pixel.
    for (int i = 0; i < width * height * 4; ++i)
        spec.rows.push_back(uint8_t(i * 37));
    return EncodePng(spec);
}

// Rewrites the IHDR size fields and its CRC, so that only the size is wrong.
std::vector<uint8_t> WithHeaderSize(std::vector<uint8_t> file, uint32_t width, uint32_t height)
{
    // Offset 12 is the chunk type "IHDR". Width sits at +4 and height at +8, both big-endian, so
    // width 8193 is written as 00 00 20 01. The CRC covers the type and the 13 data bytes, 17
    // bytes in all, and is stored right after them at +17.
    const std::size_t ihdr = 8 + 4; // signature, chunk length
    for (int i = 0; i < 4; ++i) {
        file[ihdr + 4 + std::size_t(i)] = uint8_t(width >> (24 - 8 * i));
        file[ihdr + 8 + std::size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, file.data() + ihdr, 4 + 13);
    for (int i = 0; i < 4; ++i)
        file[ihdr + 17 + std::size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return file;
}

TEST(PngReaderTest, BadFilesGiveNoImageAndSayWhy)
{
    const std::vector<uint8_t> good = SmallRgbaPng();
    std::vector<uint8_t> badCrc = good;
    // Flips a bit of the first width byte, offset 16, and leaves the CRC unchanged, so only the
    // checksum disagrees.
    badCrc[8 + 4 + 4] ^= 1;
    std::vector<uint8_t> badSignature = good;
    badSignature[1] = 'X';
    std::vector<uint8_t> damagedData = good;
    // Starts at 41, which is the 8-byte signature plus the 25-byte IHDR chunk plus the next
    // chunk's length and type. It stops 12 bytes before the end, which is the size of a
    // zero-length final chunk. The chunk after IHDR therefore keeps its frame, while its contents
    // and CRC change.
    for (std::size_t i = 8 + 25 + 8; i < damagedData.size() - 12; ++i)
        damagedData[i] ^= 0x5A;
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"empty", {}, "Read Error"},
        {"signature", badSignature, "PNG"},
        {"header CRC", badCrc, "CRC"},
        {"wider than the limit", WithHeaderSize(good, 8193, 5), "width exceeds user limit"},
        {"taller than the limit", WithHeaderSize(good, 6, 100000), "height exceeds user limit"},
        {"zero width", WithHeaderSize(good, 0, 5), "width"},
        {"lying size", WithHeaderSize(good, 4000, 4000), "cannot come from"},
        {"damaged data", damagedData, "PNG"},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_FALSE(DecodePng(c.file, message)) << c.name;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
}

TEST(PngReaderTest, EveryCutOfAValidFileIsRefused)
{
    const std::vector<uint8_t> file = SmallRgbaPng(20, 20);
    // Every prefix from 0 bytes up to one short of the whole file, including the prefix that lacks
    // only the final chunk, must fail and mention PNG.
    for (std::size_t size = 0; size < file.size(); ++size) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(size));
        std::string message;
        EXPECT_FALSE(DecodePng(cut, message)) << size;
        EXPECT_NE(message.find("PNG"), std::string::npos) << size << ": " << message;
    }
}

} // namespace
