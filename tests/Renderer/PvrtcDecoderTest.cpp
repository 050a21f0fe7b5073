// PVRTC decompression checked on hand-built blocks: values worked out by hand
// for simple textures, and a per-pixel reference written here from the
// format's definition (two bilinearly upscaled colour images blended by a
// per-pixel modulation weight) for textures of assorted blocks.
#include "Renderer/ImageFiles/PvrtcDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

using namespace Vela;

namespace {

// One block as two 32-bit words. Encode writes each one little-endian: modulation to bytes 0-3 and
// colours to bytes 4-7 of the block's 8 bytes.
struct Block {
    std::uint32_t mModulation = 0;
    std::uint32_t mColours = 0;
};

// Colour word: colour A's 15 bits go to bits 1-15, colour B to bits 16-31.
std::uint32_t ColourWord(std::uint16_t a, std::uint16_t b, bool modeBit)
{
    // Bit 0 of colour A is masked off because it holds the mode bit. Colour B keeps all 16 bits,
    // so its bit 15 opaque flag lands in bit 31.
    return (std::uint32_t(b) << 16) | (a & 0xFFFEu) | (modeBit ? 1u : 0u);
}

// Bit 15 marks the colour opaque, above 5-bit red, green and blue, so Opaque(31, 0, 0) is 0xFC00.
// Used as colour A it loses blue's bit 0, and Colour5554 refills that bit from blue's top bit.
std::uint16_t Opaque(int r5, int g5, int b5)
{
    return std::uint16_t(0x8000 | (r5 << 10) | (g5 << 5) | b5);
}

// Morton order of a square of side m: bit 2k from y, bit 2k + 1 from x.
std::uint32_t MortonSquare(std::uint32_t x, std::uint32_t y, std::uint32_t m)
{
    std::uint32_t index = 0;
    // The loop runs while 1 << k is below m, so m = 4 takes two bits of each coordinate and m = 1
    // takes none, giving index 0. Example: x 2, y 1 puts y's bit 0 at bit 0 and x's bit 1 at bit
    // 3, giving index 9.
    for (std::uint32_t k = 0; (1u << k) < m; ++k)
        index |= (((y >> k) & 1) << (2 * k)) | (((x >> k) & 1) << (2 * k + 1));
    return index;
}

// Lays a row-major grid of blocks out in storage order: squares of the smaller
// side, one after another along the longer side.
std::vector<std::uint8_t> Encode(const std::vector<Block>& blocks, int nx, int ny)
{
    std::vector<std::uint8_t> data(blocks.size() * 8);
    const std::uint32_t m = std::uint32_t(std::min(nx, ny));
    for (int by = 0; by < ny; ++by)
        for (int bx = 0; bx < nx; ++bx) {
            // Only the longer side spans several squares. Example: 8 x 2 blocks give m = 2, and
            // block (7, 0) lies in square 3 at 3 * 4 + MortonSquare(1, 0, 2) = 12 + 2 = 14.
            const std::uint32_t square = nx > ny ? bx / m : by / m;
            const std::uint32_t index = square * m * m + MortonSquare(bx % m, by % m, m);
            const Block& b = blocks[by * nx + bx];
            for (int k = 0; k < 4; ++k) {
                // Each word goes out lowest byte first.
                data[index * 8 + k] = std::uint8_t(b.mModulation >> (8 * k));
                data[index * 8 + 4 + k] = std::uint8_t(b.mColours >> (8 * k));
            }
        }
    return data;
}

struct Texture {
    int mWidth;
    int mHeight;
    bool mTwoBpp;
    int mBlocksX;
    int mBlocksY;
    std::vector<Block> mBlocks;

    // Block counts truncate the pixel size and never drop below 2 per side. An 8 x 8 texture at 2
    // bits per pixel still has 2 x 2 blocks of 8 x 4 pixels.
    Texture(int width, int height, bool twoBpp)
        : mWidth(width), mHeight(height), mTwoBpp(twoBpp), mBlocksX(std::max(2, width / (twoBpp ? 8 : 4))),
          mBlocksY(std::max(2, height / 4)), mBlocks(std::size_t(mBlocksX) * mBlocksY)
    {
    }
    int BlockWidth() const { return mTwoBpp ? 8 : 4; }
    // Blocks stay row-major here; only Data reorders them into storage order.
    const Block& At(int bx, int by) const { return mBlocks[by * mBlocksX + bx]; }
    std::vector<std::uint8_t> Data() const { return Encode(mBlocks, mBlocksX, mBlocksY); }
};

std::vector<std::uint8_t> Decode(const Texture& t, bool wrap)
{
    const auto data = t.Data();
    std::vector<std::uint8_t> out;
    // A refused decode fails the test, but the function still returns out to its caller.
    EXPECT_TRUE(PvrtcDecompress(data.data(), data.size(), t.mTwoBpp, t.mWidth, t.mHeight, wrap, out));
    return out;
}

// ---- Reference, one pixel at a time ----

struct Rgba {
    int c[4];
};

// Opaque colours (bit 15 set) keep 5-bit red, green and blue and get alpha 15. Colour A's blue has
// only 4 stored bits, because BlockColour cleared bit 0, so its top bit is copied down: 30 becomes
// 31 and 16 becomes 17.
Rgba Colour5554(std::uint32_t bits, bool colourA)
{
    if (bits & 0x8000) {
        int blue = bits & 0x1F;
        if (colourA)
            blue |= blue >> 4;
        return {{int((bits >> 10) & 0x1F), int((bits >> 5) & 0x1F), blue, 15}};
    }
    // Translucent colours hold 4-bit channels, widened to 5 bits by repeating the top bit, and 3
    // alpha bits doubled to the range 0-14. Colour A's blue has 3 bits at bits 1-3, widened as (b
    // << 2) | (b >> 1). Example 0x3456: alpha 3 -> 6, red 4 -> 8, green 5 -> 10, blue 3 -> 13.
    const auto widen4 = [](int v) { return (v << 1) | (v >> 3); };
    const int blue = colourA ? (((bits >> 1) & 7) << 2) | (((bits >> 1) & 7) >> 1) : widen4(bits & 0xF);
    return {{widen4((bits >> 8) & 0xF), widen4((bits >> 4) & 0xF), blue, int((bits >> 12) & 7) << 1}};
}

Rgba BlockColour(const Block& b, bool colourA)
{
    // Colour A is the low half with the mode bit masked off; colour B is the high half.
    return colourA ? Colour5554(b.mColours & 0xFFFE, true) : Colour5554(b.mColours >> 16, false);
}

int FloorDiv(int v, int d)
{
    // Rounds toward negative infinity, unlike /: FloorDiv(-2, 4) is -1 where -2 / 4 is 0. Pixels
    // above or left of the first block centre give negative positions.
    return v >= 0 ? v / d : -((-v + d - 1) / d);
}

int Wrap(int v, int n)
{
    // Keeps the result in 0..n-1 for negative v too, so Wrap(-1, 4) is 3.
    return ((v % n) + n) % n;
}

// Colour image A or B upscaled to pixel (x, y), 8 bits per channel.
Rgba Upscaled(const Texture& t, int x, int y, bool wrap, bool colourA)
{
    const int bw = t.BlockWidth();
    // Shifting by half a block puts each block's colour exactly on its centre pixel (bw / 2, 2). i
    // and j name the block whose centre is at or above-left of the pixel, and u, v (0..bw-1, 0..3)
    // give the distance from that centre.
    const int px = x - bw / 2, py = y - 2;
    const int i = FloorDiv(px, bw), j = FloorDiv(py, 4);
    const int u = px - i * bw, v = py - j * 4;
    // Without wrap the neighbour index is clamped, so border pixels repeat the edge block's
    // colour. With wrap the neighbour comes from the opposite side.
    const auto column = [&](int c) { return wrap ? Wrap(c, t.mBlocksX) : std::clamp(c, 0, t.mBlocksX - 1); };
    const auto row = [&](int r) { return wrap ? Wrap(r, t.mBlocksY) : std::clamp(r, 0, t.mBlocksY - 1); };
    const Rgba p = BlockColour(t.At(column(i), row(j)), colourA);
    const Rgba q = BlockColour(t.At(column(i + 1), row(j)), colourA);
    const Rgba r = BlockColour(t.At(column(i), row(j + 1)), colourA);
    const Rgba s = BlockColour(t.At(column(i + 1), row(j + 1)), colourA);
    Rgba out;
    for (int k = 0; k < 4; ++k) {
        // Weighted sum in units of 1 / (4 * block width) of a 5-bit (4-bit alpha) value.
        int sum = (bw - u) * (4 - v) * p.c[k] + u * (4 - v) * q.c[k] + (bw - u) * v * r.c[k] + u * v * s.c[k];
        if (k < 3) {
            // The weights sum to 4 * bw, so after the shift a full 5-bit channel reaches 8 * 31 =
            // 248 for both block widths, and adding sum >> 5 stretches that to 255. Example, 4bpp
            // with all four values 31: 496 >> 1 = 248, plus 7 = 255. Halfway from 31 to 0 gives
            // 124 + 3 = 127.
            sum >>= t.mTwoBpp ? 2 : 1;
            out.c[k] = sum + (sum >> 5);
        } else {
            // After its shift, 4-bit alpha reaches 16 * 15 = 240, and 240 + 15 = 255.
            sum >>= t.mTwoBpp ? 1 : 0;
            out.c[k] = sum + (sum >> 4);
        }
    }
    return out;
}

// The modulation value the block stores for one of its pixels.
int StoredValue(const Block& b, bool twoBpp, int lx, int ly)
{
    // Bit 0 of the colour word selects the block's mode.
    const bool mode = b.mColours & 1;
    // In 2bpp with the mode set, each pair of horizontal neighbours shares 2 bits. The pixel with
    // x ^ y even uses them, and its partner is averaged in ReferencePixel. Pixel (3, 1) reads
    // field (8 + 3) / 2 = 5, which is bits 10-11.
    if (twoBpp && mode)
        return int((b.mModulation >> (2 * ((ly * 8 + lx) / 2))) & 3);
    // In 2bpp with the mode clear there is one bit per pixel, 8 per row, read as value 0 or 3.
    if (twoBpp)
        return ((b.mModulation >> (ly * 8 + lx)) & 1) ? 3 : 0;
    // 4bpp keeps 2 bits per pixel, 4 pixels per row.
    return int((b.mModulation >> (2 * (ly * 4 + lx))) & 3);
}

// Blend weights in eighths toward colour B, indexed by the stored 2-bit value.
const int kWeights[4] = {0, 3, 5, 8};

int StoredWeightAt(const Texture& t, int x, int y)
{
    // Neighbour lookups wrap around the texture whatever the wrap flag, so a border pixel's
    // missing neighbour comes from the opposite edge.
    x = Wrap(x, t.mWidth);
    y = Wrap(y, t.mHeight);
    const int bw = t.BlockWidth();
    return kWeights[StoredValue(t.At(x / bw, y / 4), t.mTwoBpp, x % bw, y % 4)];
}

std::array<std::uint8_t, 4> ReferencePixel(const Texture& t, int x, int y, bool wrap)
{
    const int bw = t.BlockWidth();
    const Block& own = t.At(x / bw, y / 4);
    const bool mode = own.mColours & 1;
    const int value = StoredValue(own, t.mTwoBpp, x % bw, y % 4);
    int weight = kWeights[value];
    bool punchThrough = false;
    // In 2bpp interpolated mode, pixels with x ^ y odd have no value of their own. They take the
    // rounded mean of their four neighbours' weights: one neighbour at 8 and three at 0 give (8 +
    // 2) / 4 = 2.
    if (mode && t.mTwoBpp && ((x ^ y) & 1)) {
        weight = (StoredWeightAt(t, x - 1, y) + StoredWeightAt(t, x + 1, y) + StoredWeightAt(t, x, y - 1) +
                  StoredWeightAt(t, x, y + 1) + 2) / 4;
    } else if (mode && !t.mTwoBpp) {
        // In 4bpp punch-through, values 1 and 2 both blend halfway, and value 2 also makes the
        // pixel transparent.
        const int punchWeights[4] = {0, 4, 4, 8};
        weight = punchWeights[value];
        punchThrough = value == 2;
    }
    const Rgba a = Upscaled(t, x, y, wrap, true);
    const Rgba b = Upscaled(t, x, y, wrap, false);
    std::array<std::uint8_t, 4> pixel;
    for (int k = 0; k < 4; ++k)
        pixel[k] = std::uint8_t((a.c[k] * (8 - weight) + b.c[k] * weight) / 8);
    if (punchThrough)
        pixel[3] = 0;
    return pixel;
}

std::array<std::uint8_t, 4> PixelAt(const std::vector<std::uint8_t>& out, const Texture& t, int x, int y)
{
    // The output is row-major RGBA, 4 bytes per pixel.
    const std::size_t i = (std::size_t(y) * t.mWidth + x) * 4;
    return {out[i], out[i + 1], out[i + 2], out[i + 3]};
}

std::array<std::uint8_t, 4> Rgba8(int r, int g, int b, int a)
{
    return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
}

void FillUniform(Texture& t, std::uint32_t modulation, std::uint32_t colours)
{
    for (Block& b : t.mBlocks)
        b = {modulation, colours};
}

} // namespace

TEST(PvrtcDecoderTest, TwiddleInterleavesBlockCoordinates)
{
    struct Case {
        std::uint32_t nx, ny, bx, by, index;
    };
    // Each case gives blocks across, blocks down, block x, block y and the storage index, under
    // the rule Encode uses. In 2 x 8, block (0, 5) lies in square 2 at 8 + MortonSquare(0, 1, 2) =
    // 9.
    const Case cases[] = {
        {4, 4, 0, 0, 0}, {4, 4, 1, 0, 2}, {4, 4, 0, 1, 1},  {4, 4, 3, 3, 15}, {4, 4, 2, 1, 9},
        {4, 2, 3, 1, 7}, {4, 2, 2, 0, 4}, {8, 2, 7, 0, 14}, {2, 4, 1, 3, 7},  {2, 8, 0, 5, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PvrtcTwiddle(c.nx, c.ny, c.bx, c.by), c.index) << c.nx << "x" << c.ny << " " << c.bx << "," << c.by;
}

TEST(PvrtcDecoderTest, DataSizeCoversAtLeastTwoByTwoBlocks)
{
    // Each block takes eight bytes and there are at least two blocks each way, so even one block's
    // worth of pixels costs 4 blocks, 32 bytes.
    EXPECT_EQ(PvrtcDataSize(false, 4, 4), 32u); // 4 blocks although one would cover the pixels
    EXPECT_EQ(PvrtcDataSize(false, 8, 8), 32u);
    EXPECT_EQ(PvrtcDataSize(false, 16, 16), 128u);
    // Width 1 still takes 2 blocks across, and height 64 takes 16 blocks down.
    EXPECT_EQ(PvrtcDataSize(false, 1, 64), 2u * 16 * 8);
    EXPECT_EQ(PvrtcDataSize(true, 8, 8), 32u);
    // At 2 bits per pixel blocks are 8 pixels wide, so 32 x 32 needs 4 x 8 blocks.
    EXPECT_EQ(PvrtcDataSize(true, 32, 32), 4u * 8 * 8);
}

TEST(PvrtcDecoderTest, ColoursUnpackAtFiveFiveFiveFourPrecision)
{
    struct Case {
        std::uint16_t a, b;
        PvrtcColour colourA, colourB;
    };
    const Case cases[] = {
        // Opaque A with its 4 stored blue bits widened; translucent B with 4 bits per colour channel.
        {0xFC1E, 0x7ABC, {31, 0, 31, 15}, {21, 23, 25, 14}},
        // Translucent A with 3 stored blue bits; opaque B taken as it stands.
        {0x3456, 0x8421, {8, 10, 13, 6}, {1, 1, 1, 15}},
    };
    for (const auto& c : cases) {
        PvrtcColour a, b;
        // The modulation word stays 0 and the mode bit is set. Expected channels are 5 bits with
        // alpha 0-15; for example B 0x7ABC gives alpha 7 -> 14 and red 10 -> 21.
        PvrtcUnpackColours({0, ColourWord(c.a, c.b, true)}, a, b);
        EXPECT_EQ((std::array<int, 4>{a.mRed, a.mGreen, a.mBlue, a.mAlpha}),
                  (std::array<int, 4>{c.colourA.mRed, c.colourA.mGreen, c.colourA.mBlue, c.colourA.mAlpha}));
        EXPECT_EQ((std::array<int, 4>{b.mRed, b.mGreen, b.mBlue, b.mAlpha}),
                  (std::array<int, 4>{c.colourB.mRed, c.colourB.mGreen, c.colourB.mBlue, c.colourB.mAlpha}));
    }
}

TEST(PvrtcDecoderTest, FourBppModulationBlendsColourAToColourB)
{
    struct Case {
        bool modeBit;
        std::uint32_t value;
        std::array<std::uint8_t, 4> pixel;
    };
    // Colour A opaque red, colour B opaque blue; pixel = (A * (8 - w) + B * w) / 8.
    const Case cases[] = {
        {false, 0, Rgba8(255, 0, 0, 255)}, {false, 1, Rgba8(159, 0, 95, 255)},
        {false, 2, Rgba8(95, 0, 159, 255)}, {false, 3, Rgba8(0, 0, 255, 255)},
        {true, 1, Rgba8(127, 0, 127, 255)}, {true, 2, Rgba8(127, 0, 127, 0)}, // punch-through
        {true, 3, Rgba8(0, 0, 255, 255)},
    };
    for (const auto& c : cases) {
        Texture t(8, 8, false);
        // Multiplying by 0x55555555 repeats the 2-bit value in all 16 pixel fields, so 2 becomes
        // 0xAAAAAAAA. Every block is alike, so upscaling leaves colours A and B constant.
        FillUniform(t, c.value * 0x55555555u, ColourWord(Opaque(31, 0, 0), Opaque(0, 0, 31), c.modeBit));
        const auto out = Decode(t, false);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(PixelAt(out, t, x, y), c.pixel) << "mode " << c.modeBit << " value " << c.value;
    }
}

TEST(PvrtcDecoderTest, ColoursAreExactAtBlockCentresAndBlendBetween)
{
    Texture t(8, 8, false);
    const std::uint16_t colours[4] = {Opaque(31, 0, 0), Opaque(0, 31, 0), Opaque(0, 0, 31), Opaque(16, 16, 16)};
    // Row-major 2 x 2 blocks: red top-left, green top-right, blue bottom-left, grey bottom-right.
    // Each has modulation 0, which selects colour A.
    for (int i = 0; i < 4; ++i)
        t.mBlocks[i] = {0, ColourWord(colours[i], colours[i], false)};
    // At the checked pixels the far neighbours get zero weight, so clamping and wrapping must
    // agree.
    for (bool wrap : {false, true}) {
        const auto out = Decode(t, wrap);
        EXPECT_EQ(PixelAt(out, t, 2, 2), Rgba8(255, 0, 0, 255));
        EXPECT_EQ(PixelAt(out, t, 6, 2), Rgba8(0, 255, 0, 255));
        EXPECT_EQ(PixelAt(out, t, 2, 6), Rgba8(0, 0, 255, 255));
        EXPECT_EQ(PixelAt(out, t, 6, 6), Rgba8(132, 132, 140, 255)); // colour A's blue 16 widens to 17
        EXPECT_EQ(PixelAt(out, t, 4, 2), Rgba8(127, 127, 0, 255)); // half way from red to green
    }
}

TEST(PvrtcDecoderTest, EdgePixelsTakeTheModulationOfTheirOwnBlock)
{
    // Black and white everywhere; only the top-left block selects colour A.
    Texture t(8, 8, false);
    // Value 3 everywhere picks white colour B, and block 0's zero modulation picks black colour A.
    // Every block holds the same colours, so only the modulation varies.
    FillUniform(t, 0xFFFFFFFFu, ColourWord(Opaque(0, 0, 0), Opaque(31, 31, 31), false));
    t.mBlocks[0].mModulation = 0;
    for (bool wrap : {false, true}) {
        const auto out = Decode(t, wrap);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int level = x < 4 && y < 4 ? 0 : 255;
                EXPECT_EQ(PixelAt(out, t, x, y), Rgba8(level, level, level, 255))
                    << x << "," << y << (wrap ? " wrapped" : "");
            }
    }
}

TEST(PvrtcDecoderTest, TwoBppDirectModeUsesOneBitPerPixel)
{
    Texture t(16, 8, true);
    // 0x55555555 sets the even bits, so even columns of each 8-pixel row read value 3 (white) and
    // odd columns read 0.
    FillUniform(t, 0x55555555u, ColourWord(Opaque(0, 0, 0), Opaque(31, 31, 31), false));
    const auto out = Decode(t, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const int level = x % 2 == 0 ? 255 : 0;
            EXPECT_EQ(PixelAt(out, t, x, y), Rgba8(level, level, level, 255)) << x << "," << y;
        }
}

TEST(PvrtcDecoderTest, TwoBppInterpolatedModeAveragesTheFourNeighbours)
{
    // Stored pixels (x ^ y even) all hold value 3: every pixel gets colour B.
    Texture all(16, 8, true);
    // All stored values 3 weigh 8, so interpolated pixels average (32 + 2) / 4 = 8 as well.
    FillUniform(all, 0xFFFFFFFFu, ColourWord(Opaque(0, 0, 0), Opaque(31, 31, 31), true));
    for (std::uint8_t byte : Decode(all, true))
        ASSERT_EQ(byte, 255);

    // One stored pixel of weight 8 among zeros: its four neighbours get (8 + 2) / 4 = 2.
    Texture one(16, 8, true);
    FillUniform(one, 0, ColourWord(Opaque(0, 0, 0), Opaque(31, 31, 31), true));
    // Field (1 * 8 + 3) / 2 = 5 holds the value for pixel (3, 1); every other field stays 0.
    one.mBlocks[0].mModulation = 3u << (2 * ((1 * 8 + 3) / 2)); // pixel (3, 1)
    const auto out = Decode(one, true);
    EXPECT_EQ(PixelAt(out, one, 3, 1), Rgba8(255, 255, 255, 255));
    // Weight 2 of 8 toward white gives 255 * 2 / 8 = 63.
    const int neighbour = 255 * 2 / 8;
    for (auto [x, y] : {std::pair{2, 1}, {4, 1}, {3, 0}, {3, 2}})
        EXPECT_EQ(PixelAt(out, one, x, y), Rgba8(neighbour, neighbour, neighbour, 255)) << x << "," << y;
    // (5, 1) has x ^ y even, so it is a stored pixel with value 0 and is not affected by its
    // neighbour.
    EXPECT_EQ(PixelAt(out, one, 5, 1), Rgba8(0, 0, 0, 255));
}

TEST(PvrtcDecoderTest, MatchesThePerPixelReference)
{
    struct Case {
        int width, height;
        bool twoBpp, wrap, interpolatedModes;
    };
    const Case cases[] = {
        {16, 16, false, true, true}, {16, 16, false, false, true}, {32, 8, false, true, true},
        {32, 8, false, false, true}, {8, 32, false, false, true},  {32, 16, true, true, true},
        {16, 32, true, true, true},  {32, 16, true, false, false}, {64, 8, true, false, false},
    };
    // The fixed seed keeps the random blocks the same on every run.
    std::mt19937 random(20261214);
    for (const auto& c : cases) {
        Texture t(c.width, c.height, c.twoBpp);
        for (Block& b : t.mBlocks) {
            b = {std::uint32_t(random()), std::uint32_t(random())};
            // Clearing bit 0 keeps every block in direct mode, with no punch-through or
            // interpolated pixels.
            if (!c.interpolatedModes)
                b.mColours &= ~1u;
        }
        const auto out = Decode(t, c.wrap);
        // One RGBA8 pixel for each pixel of the requested size.
        ASSERT_EQ(out.size(), std::size_t(c.width) * c.height * 4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(PixelAt(out, t, x, y), ReferencePixel(t, x, y, c.wrap))
                    << c.width << "x" << c.height << (c.twoBpp ? " 2bpp" : " 4bpp") << (c.wrap ? " wrap" : "")
                    << " at " << x << "," << y;
    }
}

TEST(PvrtcDecoderTest, RefusesSizesItCannotAddress)
{
    const std::vector<std::uint8_t> data(4096, 0);
    struct Case {
        int width, height;
        bool twoBpp;
        std::size_t size;
    };
    // 4 x 4 at 4bpp needs 32 bytes, 64 x 64 needs 16 * 16 * 8 = 2048, and 16 x 8 at 2bpp needs 2 *
    // 2 * 8 = 32, each one byte more than given. The other cases give ample data but zero,
    // negative or other refused dimensions.
    const Case cases[] = {
        {12, 8, false, 4096}, {8, 0, false, 4096}, {-8, 8, true, 4096}, {16384, 4, false, 4096},
        {4, 4, false, 31},    {64, 64, false, 2047}, {16, 8, true, 31},
    };
    for (const auto& c : cases) {
        // out starts with three bytes so the check can show that a refusal empties it.
        std::vector<std::uint8_t> out(3, 1);
        EXPECT_FALSE(PvrtcDecompress(data.data(), c.size, c.twoBpp, c.width, c.height, false, out))
            << c.width << "x" << c.height;
        EXPECT_TRUE(out.empty());
    }
    std::vector<std::uint8_t> out;
    // The smallest accepted input: 4 x 4 pixels in 32 bytes decode to 4 * 4 * 4 = 64 bytes.
    EXPECT_TRUE(PvrtcDecompress(data.data(), 32, false, 4, 4, false, out));
    EXPECT_EQ(out.size(), 64u);
}
