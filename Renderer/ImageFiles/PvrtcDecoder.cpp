/*
 * Decodes PVRTC blocks into R, G, B, A bytes one pixel at a time. PvrtcDecompress checks the sides
 * and the data length first. For each pixel, FindNeighbourhood gives the 2 x 2 blocks around it,
 * and only when that set differs from the previous pixel's are the four blocks read again: their
 * colours A and B are unpacked and their modulation is written into one shared
 * PvrtcModulationGrid. Colours A and B are then interpolated for the pixel, PvrtcModulationValue
 * gives its weight, and Blend mixes the two. The grid and colour arrays carry over between pixels,
 * so each block must be unpacked at the grid position of its place in the neighbourhood before any
 * pixel reads it.
 */
#include "Renderer/ImageFiles/PvrtcDecoder.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageFiles/TextureFileBytes.h"
#include "Renderer/TextureType.h"

#include <algorithm>
#include <array>

namespace Vela {

namespace {

// Modulation values 0..3 as eighths of the way from colour A to colour B.
constexpr int kWeightsStandard[4] = {0, 3, 5, 8};
// Weights of a 4 bpp block with its mode bit set: values 1 and 2 both take the midpoint, and value
// 2 also marks the pixel punch-through.
constexpr int kWeightsPunchThrough[4] = {0, 4, 4, 8};

int BlockWidth(bool twoBpp)
{
    return twoBpp ? 8 : 4;
}

// Position of pixel x (or y) within the 2 x 2 block neighbourhood: the pixels
// of the first half of a block lie in the second block of the neighbourhood.
int GridColumn(bool twoBpp, int x)
{
    // At 4 bpp, x = 0 and 1 become 4 and 5 (the start of Q) while x = 2 and 3 stay in P; at 2 bpp,
    // x = 0..3 become 8..11 and x = 4..7 stay 4..7.
    return twoBpp ? (x & 7) | ((~x & 4) << 1) : (x & 3) | ((~x & 2) << 1);
}

int GridRow(int y)
{
    // The same split for rows: y = 0 and 1 become 4 and 5 (the top of R and S), and y = 2 and 3
    // stay in P and Q.
    return (y & 3) | ((~y & 2) << 1);
}

int FloorDiv(int value, int divisor)
{
    // Rounds towards minus infinity, unlike /: FloorDiv(-2, 4) is -1, so the pixels before the
    // first block centre fall on block -1, which the clamp turns into block 0.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Widens a 15-bit colour to 5554. With bit 15 set it is opaque, with 5-bit channels and alpha 15.
// Otherwise red and green are 4 bits widened by copying their top bit, and the 3 alpha bits are
// doubled, so 7 becomes 14.
PvrtcColour UnpackColour(std::uint32_t c, bool colourA)
{
    PvrtcColour colour;
    if (c & 0x8000) {
        colour.mRed = (c >> 10) & 0x1F;
        colour.mGreen = (c >> 5) & 0x1F;
        colour.mBlue = c & 0x1F;
        // Colour A arrives with bit 0 cleared, so its top blue bit is copied into bit 0: 10110
        // becomes 10111.
        if (colourA)
            colour.mBlue |= colour.mBlue >> 4;
        colour.mAlpha = 15;
        return colour;
    }
    colour.mRed = (((c >> 8) & 0xF) << 1) | ((c >> 11) & 1);
    colour.mGreen = (((c >> 4) & 0xF) << 1) | ((c >> 7) & 1);
    colour.mBlue = (c & 0xF) << 1;
    colour.mBlue |= colour.mBlue >> (colourA ? 3 : 4);
    colour.mAlpha = ((c >> 12) & 0x7) << 1;
    return colour;
}

// The block neighbourhood of one pixel, as stored block indices.
struct Neighbourhood {
    std::array<std::uint32_t, 4> mBlocks{};

    bool operator!=(const Neighbourhood& other) const { return mBlocks != other.mBlocks; }
};

struct BlockGrid {
    int mWidth;
    int mHeight;
    int mBlocksX;
    int mBlocksY;
    bool mTwoBpp;
    bool mWrap;
};

// With wrap the masks need power-of-two sides. At 4 bpp with width 16, x = 0 gives (-2 & 15) / 4 =
// block 3, and its right neighbour wraps to block 0.
Neighbourhood FindNeighbourhood(const BlockGrid& grid, int x, int y)
{
    const int blockWidth = BlockWidth(grid.mTwoBpp);
    int bx0, by0, bx1, by1;
    if (grid.mWrap) {
        bx0 = ((x - blockWidth / 2) & (grid.mWidth - 1)) / blockWidth;
        by0 = ((y - 2) & (grid.mHeight - 1)) / 4;
        bx1 = (bx0 + 1) & (grid.mBlocksX - 1);
        by1 = (by0 + 1) & (grid.mBlocksY - 1);
    } else {
        // Clamp to the edge: a pixel before the first block centre blends its
        // own block with itself, so its modulation still comes from its block.
        const int bx = FloorDiv(x - blockWidth / 2, blockWidth);
        const int by = FloorDiv(y - 2, 4);
        bx0 = std::clamp(bx, 0, grid.mBlocksX - 1);
        by0 = std::clamp(by, 0, grid.mBlocksY - 1);
        bx1 = std::clamp(bx + 1, 0, grid.mBlocksX - 1);
        by1 = std::clamp(by + 1, 0, grid.mBlocksY - 1);
    }
    const std::uint32_t nx = std::uint32_t(grid.mBlocksX);
    const std::uint32_t ny = std::uint32_t(grid.mBlocksY);
    return {{PvrtcTwiddle(nx, ny, bx0, by0), PvrtcTwiddle(nx, ny, bx1, by0), PvrtcTwiddle(nx, ny, bx0, by1),
             PvrtcTwiddle(nx, ny, bx1, by1)}};
}

int Blend(int a, int b, int weight)
{
    // Weight 0 gives a and 8 gives b; a = 0, b = 255 and weight 3 give 765 >> 3 = 95.
    return (a * 8 + weight * (b - a)) >> 3;
}

} // namespace

PvrtcBlock ReadBlockWord(const std::uint8_t* data)
{
    return {LoadLE32(data), LoadLE32(data + 4)};
}

void PvrtcUnpackColours(const PvrtcBlock& block, PvrtcColour& colourA, PvrtcColour& colourB)
{
    colourA = UnpackColour(block.mColours & 0xFFFE, true);
    colourB = UnpackColour(block.mColours >> 16, false);
}

void PvrtcUnpackModulation(const PvrtcBlock& block, bool twoBpp, int row, int column, PvrtcModulationGrid& grid)
{
    const int blockWidth = BlockWidth(twoBpp);
    const int mode = int(block.mColours & 1);
    std::uint32_t bits = block.mModulation;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < blockWidth; ++x) {
            int& value = grid.mValue[row + y][column + x];
            grid.mMode[row + y][column + x] = mode;
            if (twoBpp && mode == 1) {
                // Only every other pixel is stored; the rest are interpolated later.
                value = 0;
                // The stored pixels form the checkerboard where x + y is even. The block offsets
                // 0, 4 and 8 are even, so this matches the (gx ^ gy) test in PvrtcModulationValue.
                if (((x ^ y) & 1) == 0) {
                    value = int(bits & 3);
                    bits >>= 2;
                }
            } else if (twoBpp) {
                // At 2 bpp in mode 0, each of the 32 pixels has one bit; a set bit is value 3,
                // weight 8, which takes colour B.
                value = (bits & 1) ? 3 : 0;
                bits >>= 1;
            } else {
                value = int(bits & 3);
                bits >>= 2;
            }
        }
    }
}

PvrtcColour PvrtcInterpolateColours(const PvrtcColour& p, const PvrtcColour& q, const PvrtcColour& r,
                                    const PvrtcColour& s, bool twoBpp, int x, int y)
{
    // u and v are the pixel's offset from the centre of P: GridRow gives 2..5, so v runs 0..3; u
    // runs 0..3 at 4 bpp and 0..7 at 2 bpp.
    const int v = GridRow(y) - 2;
    const int u = GridColumn(twoBpp, x) - (twoBpp ? 4 : 2);
    const int scale = twoBpp ? 8 : 4;
    const auto channel = [&](int PvrtcColour::*member) {
        const int t1 = p.*member * scale + u * (q.*member - p.*member);
        const int t2 = r.*member * scale + u * (s.*member - r.*member);
        return t1 * 4 + v * (t2 - t1);
    };
    PvrtcColour result{channel(&PvrtcColour::mRed), channel(&PvrtcColour::mGreen), channel(&PvrtcColour::mBlue),
                       channel(&PvrtcColour::mAlpha)};
    // The shifts leave each colour channel at 8 times its 5-bit value and alpha at 16 times its 4
    // bits; adding the top bits stretches the maximum to 255. Red 31 everywhere at 4 bpp gives 496
    // >> 1 = 248, plus 248 >> 5 = 7.
    const int colourShift = twoBpp ? 2 : 1;
    result.mRed >>= colourShift;
    result.mGreen >>= colourShift;
    result.mBlue >>= colourShift;
    if (twoBpp)
        result.mAlpha >>= 1;
    result.mRed += result.mRed >> 5;
    result.mGreen += result.mGreen >> 5;
    result.mBlue += result.mBlue >> 5;
    result.mAlpha += result.mAlpha >> 4;
    return result;
}

// The weight comes from the pixel's cell in the grid. At 2 bpp in mode 1, a cell off the stored
// checkerboard averages its four neighbours' weights, rounded to nearest; with gx in 4..11 and gy
// in 2..5 those neighbours stay inside the 8 x 16 grid.
int PvrtcModulationValue(const PvrtcModulationGrid& grid, bool twoBpp, int x, int y, bool& punchThrough)
{
    const int gy = GridRow(y);
    const int gx = GridColumn(twoBpp, x);
    const int value = grid.mValue[gy][gx];
    punchThrough = false;
    if (grid.mMode[gy][gx] == 0)
        return kWeightsStandard[value];
    if (twoBpp) {
        if (((gx ^ gy) & 1) == 0)
            return kWeightsStandard[value];
        const int sum = kWeightsStandard[grid.mValue[gy - 1][gx]] + kWeightsStandard[grid.mValue[gy + 1][gx]] +
                        kWeightsStandard[grid.mValue[gy][gx - 1]] + kWeightsStandard[grid.mValue[gy][gx + 1]];
        return (sum + 2) / 4;
    }
    punchThrough = value == 2;
    return kWeightsPunchThrough[value];
}

// Interleaves the low bits of by (even positions) and bx (odd positions) for as many bits as the
// shorter side has, then puts the rest of the longer side's coordinate above them. With nx = 4 and
// ny = 2, block (3, 1) gives 3 from the interleave plus 1 << 2, so index 7.
std::uint32_t PvrtcTwiddle(std::uint32_t nx, std::uint32_t ny, std::uint32_t bx, std::uint32_t by)
{
    const std::uint32_t smaller = std::min(nx, ny);
    std::uint32_t index = 0;
    int shift = 0;
    for (std::uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift) {
        if (by & bit)
            index |= 1u << (2 * shift);
        if (bx & bit)
            index |= 1u << (2 * shift + 1);
    }
    const std::uint32_t high = (nx > ny ? bx : by) >> shift;
    return index | (high << (2 * shift));
}

std::size_t PvrtcDataSize(bool twoBpp, int width, int height)
{
    // A side of fewer than two blocks is still stored as two: 8 x 8 at 2 bpp is 2 x 2 blocks, 32
    // bytes; 16 x 16 at 4 bpp is 4 x 4 blocks, 128 bytes.
    const std::size_t blocksX = std::size_t(std::max(2, width / BlockWidth(twoBpp)));
    const std::size_t blocksY = std::size_t(std::max(2, height / 4));
    return blocksX * blocksY * 8;
}

bool PvrtcDecompress(const std::uint8_t* data, std::size_t size, bool twoBpp, int width, int height, bool wrap,
                     std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > kMaxTextureSide || height > kMaxTextureSide) {
        LOG_ERROR("PVRTC size %d x %d is not a power of two up to %d", width, height, kMaxTextureSide);
        return false;
    }
    const std::size_t needed = PvrtcDataSize(twoBpp, width, height);
    if (data == nullptr || size < needed) {
        LOG_ERROR("PVRTC data of %zu bytes is too short for %d x %d pixels (%zu needed)", size, width, height,
                  needed);
        return false;
    }
    const BlockGrid grid{width, height, std::max(2, width / BlockWidth(twoBpp)), std::max(2, height / 4), twoBpp,
                         wrap};
    out.resize(std::size_t(width) * height * 4);

    Neighbourhood current;
    bool unpacked = false;
    std::array<PvrtcColour, 4> coloursA;
    std::array<PvrtcColour, 4> coloursB;
    PvrtcModulationGrid modulation;
    const int blockWidth = BlockWidth(twoBpp);
    const int rows[4] = {0, 0, 4, 4};
    const int columns[4] = {0, blockWidth, 0, blockWidth};

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Neighbourhood around = FindNeighbourhood(grid, x, y);
            // Blocks are unpacked again only when the set changes. The flag covers the first
            // pixel: in clamp mode pixel (0, 0) has all four blocks at index 0, equal to the
            // default current.
            if (!unpacked || around != current) {
                for (int i = 0; i < 4; ++i) {
                    const PvrtcBlock block = ReadBlockWord(data + std::size_t(around.mBlocks[i]) * 8);
                    PvrtcUnpackColours(block, coloursA[i], coloursB[i]);
                    PvrtcUnpackModulation(block, twoBpp, rows[i], columns[i], modulation);
                }
                current = around;
                unpacked = true;
            }
            const PvrtcColour a =
                PvrtcInterpolateColours(coloursA[0], coloursA[1], coloursA[2], coloursA[3], twoBpp, x, y);
            const PvrtcColour b =
                PvrtcInterpolateColours(coloursB[0], coloursB[1], coloursB[2], coloursB[3], twoBpp, x, y);
            bool punchThrough = false;
            const int weight = PvrtcModulationValue(modulation, twoBpp, x, y, punchThrough);
            std::uint8_t* pixel = out.data() + (std::size_t(y) * width + x) * 4;
            pixel[0] = std::uint8_t(Blend(a.mRed, b.mRed, weight));
            pixel[1] = std::uint8_t(Blend(a.mGreen, b.mGreen, weight));
            pixel[2] = std::uint8_t(Blend(a.mBlue, b.mBlue, weight));
            // A punch-through pixel keeps its blended colour but gets alpha 0.
            pixel[3] = punchThrough ? 0 : std::uint8_t(Blend(a.mAlpha, b.mAlpha, weight));
        }
    }
    return true;
}

} // namespace Vela
