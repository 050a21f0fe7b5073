// DXT block decoding checked against colours and alphas the test derives from
// the S3TC definitions, plus the read-back rectangle arithmetic.
#include "Renderer/ImageFiles/DxtDecoder.h"
#include "Renderer/TextureType.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace Vela;

namespace Vela {
// Defined in Vela so gtest finds it by argument-dependent lookup and prints a PixelRect readably
// when a comparison fails.
void PrintTo(const PixelRect& r, std::ostream* os)
{
    *os << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << " x " << r.mHeight << ")";
}
} // namespace Vela

namespace {

// Channels are ints so the sums used for averaging cannot overflow a byte.
struct Rgb {
    int r, g, b;
};

// Nearest integer to v * 255 / max (no exact halves occur for 31 and 63).
int ExpandChannel(int v, int max)
{
    return int(std::lround(v * 255.0 / max));
}

// Red is the top 5 bits, green the middle 6 and blue the low 5.
Rgb Expand565(std::uint16_t c)
{
    return {ExpandChannel(c >> 11, 31), ExpandChannel((c >> 5) & 63, 63), ExpandChannel(c & 31, 31)};
}

// Alpha in the top byte, then red, green and blue, the order the decoder's output is compared in.
std::uint32_t Argb(int a, const Rgb& c)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | std::uint32_t(c.b);
}

// The four opaque colours of a block by the S3TC definition; in three-colour
// mode the fourth is transparent black.
std::array<std::uint32_t, 4> ExpectedPalette(std::uint16_t c0, std::uint16_t c1, bool threeColour)
{
    // Three-colour mode takes the truncating average; four-colour mode takes rounded thirds, e.g.
    // endpoint reds 255 and 0 give (510 + 1) / 3 = 170 and (255 + 1) / 3 = 85.
    const Rgb e0 = Expand565(c0), e1 = Expand565(c1);
    if (threeColour) {
        const Rgb half{(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2};
        return {Argb(255, e0), Argb(255, e1), Argb(255, half), 0u};
    }
    const Rgb third0{(2 * e0.r + e1.r + 1) / 3, (2 * e0.g + e1.g + 1) / 3, (2 * e0.b + e1.b + 1) / 3};
    const Rgb third1{(e0.r + 2 * e1.r + 1) / 3, (e0.g + 2 * e1.g + 1) / 3, (e0.b + 2 * e1.b + 1) / 3};
    return {Argb(255, e0), Argb(255, e1), Argb(255, third0), Argb(255, third1)};
}

std::uint16_t Pack565(int r5, int g6, int b5)
{
    // No range checks; callers keep red and blue within 31 and green within 63.
    return std::uint16_t((r5 << 11) | (g6 << 5) | b5);
}

// Colour half of a block: endpoints and one 2-bit index per pixel, row by row.
std::array<std::uint8_t, 8> ColourBlock(std::uint16_t c0, std::uint16_t c1, const std::array<int, 16>& indices)
{
    // Endpoints are stored little-endian in bytes 0 to 3, then one byte per pixel row, with the
    // row's first pixel in the lowest two bits; index 3 for pixel 1 sets 0x0C in byte 4.
    std::array<std::uint8_t, 8> block{std::uint8_t(c0), std::uint8_t(c0 >> 8), std::uint8_t(c1),
                                      std::uint8_t(c1 >> 8)};
    for (int i = 0; i < 16; ++i)
        block[4 + i / 4] |= std::uint8_t(indices[i] << (2 * (i % 4)));
    return block;
}

// Four bits per pixel, two pixels per byte, with the even pixel in the low nibble.
std::array<std::uint8_t, 8> ExplicitAlphaBlock(const std::array<int, 16>& nibbles)
{
    std::array<std::uint8_t, 8> block{};
    for (int i = 0; i < 16; ++i)
        block[i / 2] |= std::uint8_t(nibbles[i] << (4 * (i % 2)));
    return block;
}

// Two endpoint bytes, then 48 bits of 3-bit indices stored little-endian with pixel i at bits 3i,
// so some indices straddle bytes (pixel 2 uses bits 6 to 8).
std::array<std::uint8_t, 8> InterpolatedAlphaBlock(int a0, int a1, const std::array<int, 16>& indices)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= std::uint64_t(indices[i]) << (3 * i);
    std::array<std::uint8_t, 8> block{std::uint8_t(a0), std::uint8_t(a1)};
    for (int i = 0; i < 6; ++i)
        block[2 + i] = std::uint8_t(bits >> (8 * i));
    return block;
}

// The alpha half comes first, then the colour half, giving the 16-byte block of DXT2 to DXT5.
std::vector<std::uint8_t> Join(const std::array<std::uint8_t, 8>& alpha, const std::array<std::uint8_t, 8>& colour)
{
    std::vector<std::uint8_t> block(alpha.begin(), alpha.end());
    block.insert(block.end(), colour.begin(), colour.end());
    return block;
}

std::array<std::uint32_t, 16> DecodeBlock(int type, const std::uint8_t* block)
{
    std::array<std::uint32_t, 16> pixels{};
    DecodeDxtBlock(type, block, pixels.data(), 4);
    return pixels;
}

std::array<int, 16> Fill(int value)
{
    std::array<int, 16> a;
    a.fill(value);
    return a;
}

// Every index 0 to 3 appears in a different order in each row, so a swapped palette entry or a
// misplaced pixel shows up.
const std::array<int, 16> kEachIndex = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};

} // namespace

TEST(DxtDecoderTest, EndpointsExpandToNearestEightBitValue)
{
    // Every c0 is nonzero and c1 is 0, so c0 > c1 keeps four-colour mode, and index 0 shows c0's
    // own expansion.
    const std::uint16_t endpoints[] = {Pack565(1, 11, 3), Pack565(31, 63, 31), Pack565(16, 32, 15),
                                       Pack565(0, 1, 30), Pack565(30, 62, 2)};
    for (std::uint16_t c0 : endpoints) {
        const auto block = ColourBlock(c0, 0, Fill(0));
        const auto pixels = DecodeBlock(TextureDxt1, block.data());
        EXPECT_EQ(pixels[0], Argb(255, Expand565(c0))) << "endpoint " << c0;
    }
    // The values the format's expansion is known for: 1 -> 8, 3 -> 25, 11 -> 45.
    const auto block = ColourBlock(Pack565(1, 11, 3), 0, Fill(0));
    // Red 1 gives 8 (0x08), green 11 gives 45 (0x2D) and blue 3 gives 25 (0x19).
    EXPECT_EQ(DecodeBlock(TextureDxt1, block.data())[0], 0xFF082D19u);
}

TEST(DxtDecoderTest, Dxt1PaletteFollowsTheEndpointOrder)
{
    struct Case {
        std::uint16_t c0, c1;
    };
    const Case cases[] = {
        {Pack565(31, 40, 7), Pack565(2, 9, 20)},  // c0 > c1: four colours
        {Pack565(3, 10, 29), Pack565(20, 50, 30)}, // c0 < c1: three colours and transparent black
        {Pack565(12, 34, 5), Pack565(12, 34, 5)},  // equal: index 2 is the colour itself
    };
    for (const auto& c : cases) {
        // c0 <= c1 selects three-colour mode, equal endpoints included, so index 2 is the average
        // of two identical colours and returns that colour.
        const auto palette = ExpectedPalette(c.c0, c.c1, c.c0 <= c.c1);
        const auto block = ColourBlock(c.c0, c.c1, kEachIndex);
        const auto pixels = DecodeBlock(TextureDxt1, block.data());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], palette[kEachIndex[i]]) << c.c0 << "/" << c.c1 << " pixel " << i;
    }
    const std::uint16_t same = Pack565(12, 34, 5);
    const auto block = ColourBlock(same, same, kEachIndex);
    // Pixel 3 has index 3, which in three-colour mode is transparent black.
    EXPECT_EQ(DecodeBlock(TextureDxt1, block.data())[3], 0u);
}

TEST(DxtDecoderTest, Dxt3UsesFourColoursAndExplicitAlphaWhateverTheEndpointOrder)
{
    const std::uint16_t c0 = Pack565(3, 10, 29);
    const std::uint16_t c1 = Pack565(20, 50, 30);
    // Confirms the endpoint order that would choose three-colour mode in DXT1, which DXT3 must not
    // do.
    ASSERT_LT(c0, c1);
    // The alpha byte is masked off so the explicit alpha can be joined to the colour.
    const std::uint32_t third1 = ExpectedPalette(c0, c1, false)[3] & 0xFFFFFF;
    std::array<int, 16> nibbles;
    for (int i = 0; i < 16; ++i)
        nibbles[i] = 15 - i;
    const auto block = Join(ExplicitAlphaBlock(nibbles), ColourBlock(c0, c1, Fill(3)));
    const auto pixels = DecodeBlock(TextureDxt3, block.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i], (std::uint32_t(nibbles[i] * 17) << 24) | third1) << "pixel " << i;
}

struct InterpolatedAlphaCase {
    int a0, a1, index, alpha;
};

TEST(DxtDecoderTest, Dxt5InterpolatedAlphaLevels)
{
    // With a0 > a1, index k from 2 to 7 is ((8 - k) * a0 + (k - 1) * a1 + 3) / 7, e.g. (6 * 255 +
    // 3) / 7 = 219. With a0 <= a1, indices 2 to 5 are fifths rounded with +2, e.g. (255 + 2) / 5 =
    // 51, and 6 and 7 are fixed at 0 and 255.
    const InterpolatedAlphaCase cases[] = {
        {255, 0, 0, 255}, {255, 0, 1, 0},   {255, 0, 2, 219}, {255, 0, 7, 36},  // eight levels
        {0, 255, 2, 51},  {0, 255, 5, 204}, {0, 255, 6, 0},   {0, 255, 7, 255}, // six levels and the ends
        {100, 100, 3, 100}, {100, 100, 6, 0},                                     // equal: six levels
        {200, 10, 4, (4 * 200 + 3 * 10 + 3) / 7},
    };
    const std::uint16_t white = 0xFFFF;
    for (const auto& c : cases) {
        const auto block = Join(InterpolatedAlphaBlock(c.a0, c.a1, Fill(c.index)), ColourBlock(white, 0, Fill(0)));
        const auto pixels = DecodeBlock(TextureDxt5, block.data());
        // All indices are equal, so any pixel shows the level; the colour half only has to be
        // valid.
        EXPECT_EQ(pixels[7] >> 24, std::uint32_t(c.alpha)) << c.a0 << "/" << c.a1 << " index " << c.index;
    }
}

TEST(DxtDecoderTest, Dxt5AlphaIndicesAreReadAcrossByteBoundaries)
{
    std::array<int, 16> indices;
    // i * 5 + 3 modulo 8 uses all eight values and places different indices on the bits that cross
    // byte boundaries.
    for (int i = 0; i < 16; ++i)
        indices[i] = (i * 5 + 3) % 8;
    const auto block = Join(InterpolatedAlphaBlock(0, 255, indices), ColourBlock(0xFFFF, 0, Fill(0)));
    const auto pixels = DecodeBlock(TextureDxt5, block.data());
    // The six-level table for endpoints 0 and 255: fifths at indices 2 to 5, then 0 and 255.
    const int levels[8] = {0, 255, 51, 102, 153, 204, 0, 255};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i] >> 24, std::uint32_t(levels[indices[i]])) << "pixel " << i;
}

TEST(DxtDecoderTest, PremultipliedTypesDivideColourByAlpha)
{
    // Red 8 * 255 / 31 rounds to 66 and green 63 to 255; nibble 10 times 17 is alpha 170.
    const std::uint16_t c0 = Pack565(8, 63, 0); // red 66, green 255
    std::array<int, 16> nibbles = Fill(10);      // alpha 170
    nibbles[1] = 0;
    const auto dxt2 = Join(ExplicitAlphaBlock(nibbles), ColourBlock(c0, 0, Fill(0)));
    const auto pixels2 = DecodeBlock(TextureDxt2, dxt2.data());
    EXPECT_EQ(pixels2[0], 0xAA63FF00u); // 66 * 255 / 170 = 99; 255 * 255 / 170 capped at 255
    EXPECT_EQ(pixels2[1], 0u);          // alpha 0 carries no colour

    std::array<int, 16> indices = Fill(0);
    indices[1] = 1;
    // Alpha endpoints 170 and 0 give 170 for index 0 and 0 for index 1, matching the DXT2 nibbles
    // so both types must decode alike.
    const auto dxt4 = Join(InterpolatedAlphaBlock(170, 0, indices), ColourBlock(c0, 0, Fill(0)));
    const auto pixels4 = DecodeBlock(TextureDxt4, dxt4.data());
    EXPECT_EQ(pixels4[0], 0xAA63FF00u);
    EXPECT_EQ(pixels4[1], 0u);
}

TEST(DxtDecoderTest, ImageBlocksLandAtTheirPixelsAndFollowThePitch)
{
    // A 8 x 8 DXT1 image, one solid colour per block, block rows padded to 24 bytes.
    const std::uint16_t colours[4] = {Pack565(31, 0, 0), Pack565(0, 63, 0), Pack565(0, 0, 31), Pack565(31, 63, 31)};
    const int pitch = 24;
    std::vector<std::uint8_t> source(pitch * 2, 0xEE);
    for (int b = 0; b < 4; ++b) {
        const auto block = ColourBlock(colours[b], 0, Fill(0));
        // Block b lands in block row b / 2 and column b % 2; bytes 16 to 23 of each row stay 0xEE
        // as padding the decoder must skip.
        std::copy(block.begin(), block.end(), source.begin() + (b / 2) * pitch + (b % 2) * 8);
    }
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(DecodeDxtImage(TextureDxt1, source.data(), source.size(), 8, 8, pitch, pixels));
    ASSERT_EQ(pixels.size(), 64u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[y * 8 + x], Argb(255, Expand565(colours[(y / 4) * 2 + x / 4]))) << x << "," << y;
}

TEST(DxtDecoderTest, ImageDecodingRefusesWhatItCannotDecodeSafely)
{
    const std::vector<std::uint8_t> source(64, 0);
    struct Case {
        int type, width, height, pitch;
        std::size_t size;
    };
    // Width 6 is refused although its bytes would cover two blocks; 8x8 DXT5 needs two rows of 32
    // bytes and gets 63; two DXT1 blocks need a pitch of 16, more than 8; and 1 << 28 rows need
    // far more than 64 bytes.
    const Case cases[] = {
        {TextureDxt2, 4, 4, 16, 16}, {TextureDxt4, 4, 4, 16, 16}, {TextureL8, 4, 4, 16, 16}, // types
        {TextureDxt5, 6, 4, 32, 64}, {TextureDxt5, 4, 0, 16, 64}, {TextureDxt5, -4, 4, 16, 64}, // sizes
        {TextureDxt5, 8, 8, 32, 63},  // one byte short
        {TextureDxt1, 8, 4, 8, 64},   // pitch shorter than a block row
        {TextureDxt1, 8, 4, -16, 64}, // negative pitch
        {TextureDxt1, 8, 1 << 28, 16, 64},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> pixels;
        EXPECT_FALSE(DecodeDxtImage(c.type, source.data(), c.size, c.width, c.height, c.pitch, pixels))
            << "type " << c.type << " " << c.width << "x" << c.height;
    }
}

TEST(DxtDecoderTest, AlignRectToBlocksWidensOutward)
{
    struct Case {
        int x, y, w, h;
        PixelRect expected;
    };
    // Edges round outward to multiples of 4, rounding toward minus infinity: x 5 to 8 becomes 4 to
    // 8 and y 6 to 9 becomes 4 to 12, while -1 to 1 becomes -4 to 4. An empty rectangle still
    // yields the block containing its corner.
    const Case cases[] = {
        {5, 6, 3, 3, {4, 4, 4, 8}},    {0, 0, 4, 4, {0, 0, 4, 4}},     {3, 3, 1, 1, {0, 0, 4, 4}},
        {4, 0, 5, 1, {4, 0, 8, 4}},    {7, 9, 0, 0, {4, 8, 4, 4}},     {-1, -5, 2, 2, {-4, -8, 8, 8}},
        {12, 16, 64, 32, {12, 16, 64, 32}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlignRectToBlocks(c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
}

TEST(DxtDecoderTest, ReadCompressedRectCopiesTheWantedPartOfTheCover)
{
    // 8 x 8 DXT5 image whose pixels all differ in alpha or colour.
    std::vector<std::uint8_t> source;
    for (int b = 0; b < 4; ++b) {
        std::array<int, 16> indices;
        // Alpha indices shift with the block and the green endpoint grows with it, so every pixel
        // of the image differs.
        for (int i = 0; i < 16; ++i)
            indices[i] = (i + b) % 8;
        const auto block = Join(InterpolatedAlphaBlock(255, 0, indices),
                                ColourBlock(Pack565(31, b * 10, 0), Pack565(0, 0, 31), kEachIndex));
        source.insert(source.end(), block.begin(), block.end());
    }
    std::vector<std::uint32_t> whole;
    ASSERT_TRUE(DecodeDxtImage(TextureDxt5, source.data(), source.size(), 8, 8, 32, whole));

    const PixelRect wanted{5, 6, 3, 2};
    // The wanted rectangle covers x 5 to 8 and y 6 to 8, so the cover is the single block at 4,4.
    const PixelRect cover = AlignRectToBlocks(5, 6, 3, 2);
    // One block row is 32 bytes (two 16-byte blocks) and one block is 16, so the cover's block
    // starts at byte 48.
    const std::size_t coverOffset = std::size_t(cover.mY / 4) * 32 + std::size_t(cover.mX / 4) * 16;
    std::vector<std::uint32_t> part;
    ASSERT_TRUE(ReadCompressedRect(source.data() + coverOffset, source.size() - coverOffset, TextureDxt5, 32, wanted,
                                   cover, part));
    ASSERT_EQ(part.size(), 6u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(part[y * 3 + x], whole[(6 + y) * 8 + 5 + x]);

    std::vector<std::uint32_t> all;
    ASSERT_TRUE(ReadCompressedRect(source.data(), source.size(), TextureDxt5, 32, {0, 0, 8, 8}, {0, 0, 8, 8}, all));
    EXPECT_EQ(all, whole);
}

TEST(DxtDecoderTest, ReadCompressedRectCopiesArgbRowsWithTheOffset)
{
    // A 4 x 3 region of 32-bit pixels with rows padded to 20 bytes.
    const int pitch = 20;
    std::vector<std::uint8_t> source(pitch * 3, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t value = 0xFF000000u | std::uint32_t(y * 16 + x);
            // Pixel values are stored little-endian in byte order, with each row's last four bytes
            // left as padding.
            for (int k = 0; k < 4; ++k)
                source[y * pitch + x * 4 + k] = std::uint8_t(value >> (8 * k));
        }
    std::vector<std::uint32_t> same;
    ASSERT_TRUE(ReadCompressedRect(source.data(), source.size(), TextureRgba8888, pitch, {10, 20, 4, 3},
                                   {10, 20, 4, 3}, same));
    ASSERT_EQ(same.size(), 12u);
    // Index 11 is x 3, y 2, and the pattern is y * 16 + x, hence 0x23.
    EXPECT_EQ(same[11], 0xFF000023u);

    std::vector<std::uint32_t> inner;
    ASSERT_TRUE(ReadCompressedRect(source.data(), source.size(), TextureRgba8888, pitch, {11, 21, 2, 2},
                                   {10, 20, 4, 3}, inner));
    // The wanted rectangle is placed relative to the cover's corner at 10,20, so 11,21 starts at
    // the source's second row and second pixel.
    EXPECT_EQ(inner, (std::vector<std::uint32_t>{0xFF000011u, 0xFF000012u, 0xFF000021u, 0xFF000022u}));
}

TEST(DxtDecoderTest, ReadCompressedRectRefusesInconsistentRequests)
{
    const std::vector<std::uint8_t> source(256, 0);
    std::vector<std::uint32_t> out;
    // Refused in order: an unsupported type, DXT2, a wanted rectangle reaching past its cover, a
    // zero width, a DXT cover not on block edges, 17 rows of 16 bytes exceeding 256 bytes, and a
    // pitch of 12 shorter than a 16-byte row.
    EXPECT_FALSE(ReadCompressedRect(source.data(), source.size(), TextureRgb565, 8, {0, 0, 4, 4}, {0, 0, 4, 4}, out));
    EXPECT_FALSE(ReadCompressedRect(source.data(), source.size(), TextureDxt2, 16, {0, 0, 4, 4}, {0, 0, 4, 4}, out));
    EXPECT_FALSE(ReadCompressedRect(source.data(), source.size(), TextureDxt5, 32, {6, 0, 4, 4}, {0, 0, 8, 4}, out));
    EXPECT_FALSE(ReadCompressedRect(source.data(), source.size(), TextureDxt5, 32, {0, 0, 0, 4}, {0, 0, 8, 4}, out));
    EXPECT_FALSE(ReadCompressedRect(source.data(), source.size(), TextureDxt5, 32, {1, 1, 2, 2}, {1, 1, 2, 2}, out));
    EXPECT_FALSE(ReadCompressedRect(source.data(), source.size(), TextureRgba8888, 16, {0, 0, 4, 17},
                                    {0, 0, 4, 17}, out));
    EXPECT_FALSE(ReadCompressedRect(source.data(), source.size(), TextureRgba8888, 12, {0, 0, 4, 2}, {0, 0, 4, 2},
                                    out));
}
