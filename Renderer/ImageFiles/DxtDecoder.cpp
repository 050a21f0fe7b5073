/*
 * Expands S3TC colour and alpha blocks into 0xAARRGGBB pixels and reads rectangles back from
 * compressed or 32-bit sources. DecodeDxtBlock builds a four-colour palette from two RGB565
 * endpoints, takes each pixel's alpha in the way its type stores it, and packs the result.
 * DecodeDxtImage checks the type, size, pitch and source length before it walks the block rows and
 * calls DecodeDxtBlock once per block. ReadCompressedRect is the read-back entry: it checks that
 * the cover rectangle holds the wanted one, then copies 32-bit rows directly or decodes the whole
 * cover and cuts the wanted part out. AlignRectToBlocks gives callers a block-aligned cover.
 */
#include "Renderer/ImageFiles/DxtDecoder.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/TextureFileBytes.h"
#include "Renderer/TextureType.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace Vela {

namespace {

// Channels are ints so that Mix can add weighted channels before dividing, with no 8-bit overflow.
struct Rgb {
    int mRed;
    int mGreen;
    int mBlue;
};

// Nearest integer to v * 255 / max, halves upward.
template <int Bits>
constexpr std::array<std::uint8_t, (1 << Bits)> MakeExpandTable()
{
    std::array<std::uint8_t, (1 << Bits)> table{};
    // Worked case for 5 bits: max is 31, and v = 16 gives (8160 + 31) / 62 = 132, the rounded
    // value of 16 * 255 / 31 (131.6). v = 31 gives 255.
    constexpr int max = (1 << Bits) - 1;
    for (int v = 0; v <= max; ++v)
        table[v] = std::uint8_t((2 * v * 255 + max) / (2 * max));
    return table;
}

// Both tables are built at compile time: 32 entries for the 5-bit channels and 64 for green.
constexpr auto kExpand5 = MakeExpandTable<5>();
constexpr auto kExpand6 = MakeExpandTable<6>();

Rgb ExpandRgb565(std::uint16_t c)
{
    // RGB565 holds red in bits 15..11, green in 10..5 and blue in 4..0. For example, 0xF800
    // expands to red 255, green 0, blue 0.
    return {kExpand5[c >> 11], kExpand6[(c >> 5) & 0x3F], kExpand5[c & 0x1F]};
}

// Each channel becomes (weightA * a + weightB * b + bias) / divisor. With weights 2 and 1, divisor
// 3 and bias 1, a = 255 and b = 0 give (510 + 1) / 3 = 170.
Rgb Mix(const Rgb& a, const Rgb& b, int weightA, int weightB, int divisor, int bias)
{
    return {(weightA * a.mRed + weightB * b.mRed + bias) / divisor,
            (weightA * a.mGreen + weightB * b.mGreen + bias) / divisor,
            (weightA * a.mBlue + weightB * b.mBlue + bias) / divisor};
}

bool IsPremultiplied(int type)
{
    return type == TextureDxt2 || type == TextureDxt4;
}

bool HasExplicitAlpha(int type)
{
    return type == TextureDxt2 || type == TextureDxt3;
}

// The eight alpha levels of an interpolated-alpha block, by 3-bit index.
std::array<int, 8> InterpolatedAlphaLevels(int a0, int a1)
{
    // Slots 0 and 1 are the endpoints themselves. Slots 2..7 are filled below according to the
    // order of the two endpoints.
    std::array<int, 8> levels{};
    levels[0] = a0;
    levels[1] = a1;
    for (int w = 2; w < 8; ++w) {
        // When a0 > a1 there are six blended levels: a0 = 255 and a1 = 0 give (6 * 255 + 3) / 7 =
        // 219 at w = 2. Otherwise there are four blends, then 0 and 255.
        if (a0 > a1)
            levels[w] = ((8 - w) * a0 + (w - 1) * a1 + 3) / 7;
        else if (w < 6)
            levels[w] = ((6 - w) * a0 + (w - 1) * a1 + 2) / 5;
        else
            levels[w] = w == 6 ? 0 : 255;
    }
    return levels;
}

// Alpha of each of the 16 pixels, row by row.
std::array<int, 16> DecodeAlpha(int type, const std::uint8_t* block, bool threeColour, const std::uint8_t* indices)
{
    std::array<int, 16> alpha{};
    // A DXT1 block has no alpha data. Only index 3 of a three-colour block is transparent, and
    // every other pixel is opaque.
    if (type == TextureDxt1) {
        for (int i = 0; i < 16; ++i) {
            const int index = (indices[i / 4] >> (2 * (i % 4))) & 3;
            alpha[i] = threeColour && index == 3 ? 0 : 255;
        }
        return alpha;
    }
    // Explicit alpha packs 4 bits per pixel in the first 8 bytes, low nibble first. Multiplying by
    // 17 maps 0..15 onto 0..255.
    if (HasExplicitAlpha(type)) {
        for (int i = 0; i < 16; ++i)
            alpha[i] = ((block[i / 2] >> (4 * (i % 2))) & 0xF) * 17;
        return alpha;
    }
    const std::array<int, 8> levels = InterpolatedAlphaLevels(block[0], block[1]);
    // Bytes 2..7 hold 48 bits of 3-bit level indices, loaded little-endian so that pixel i sits at
    // bit 3 * i.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= std::uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = levels[(bits >> (3 * i)) & 7];
    return alpha;
}

int Unpremultiply(int channel, int alpha)
{
    // A fully transparent premultiplied pixel carries no colour.
    if (alpha == 0)
        return 0;
    // A premultiplied channel above its alpha would exceed 255. For example, channel 200 and alpha
    // 128 give 398, which is clamped. Channel 100 and alpha 128 give 199.
    return std::min(255, channel * 255 / alpha);
}

// Clamps a 64-bit coordinate into int range, keeping it on the block grid.
int ClampToInt(long long value)
{
    // The upper bound is rounded down to a multiple of 4 so that a clamped value still lies on the
    // block grid.
    constexpr long long kLargest = INT_MAX & ~3;
    constexpr long long kSmallest = INT_MIN;
    return int(std::min(kLargest, std::max(kSmallest, value)));
}

long long FloorToBlock(long long value)
{
    // Rounds toward minus infinity: 7 becomes 4 and -5 becomes -8. Plain division would round -5
    // toward zero, to -4.
    return value >= 0 ? value / 4 * 4 : -((-value + 3) / 4 * 4);
}

bool Contains(const PixelRect& outer, const PixelRect& inner)
{
    // The far edges are summed in long long so that a large origin plus a large size cannot
    // overflow int.
    return inner.mX >= outer.mX && inner.mY >= outer.mY &&
           (long long)inner.mX + inner.mWidth <= (long long)outer.mX + outer.mWidth &&
           (long long)inner.mY + inner.mHeight <= (long long)outer.mY + outer.mHeight;
}

// Copies the wanted rectangle out of a decoded cover rectangle.
void CopyFromCover(const std::vector<std::uint32_t>& coverPixels, const PixelRect& cover, const PixelRect& wanted,
                   std::vector<std::uint32_t>& out)
{
    // The cover pixels must span cover.mWidth × cover.mHeight, and the caller must have checked
    // that wanted lies inside cover. No bounds are checked here.
    out.resize(std::size_t(wanted.mWidth) * wanted.mHeight);
    const std::size_t dx = std::size_t(wanted.mX - cover.mX);
    const std::size_t dy = std::size_t(wanted.mY - cover.mY);
    for (int row = 0; row < wanted.mHeight; ++row) {
        const std::uint32_t* from = coverPixels.data() + (dy + row) * std::size_t(cover.mWidth) + dx;
        std::copy(from, from + wanted.mWidth, out.data() + std::size_t(row) * wanted.mWidth);
    }
}

bool CopyArgbRows(const std::uint8_t* source, std::size_t sourceSize, int sourcePitch, const PixelRect& wanted,
                  const PixelRect& cover, std::vector<std::uint32_t>& out)
{
    const std::size_t rowBytes = std::size_t(cover.mWidth) * 4;
    // Each source row must hold at least the cover's width in 32-bit pixels.
    if (sourcePitch < 0 || std::size_t(sourcePitch) < rowBytes) {
        LOG_ERROR("pitch %d is shorter than a row of %d pixels", sourcePitch, cover.mWidth);
        return false;
    }
    // The last row needs only its own bytes, not a full pitch. Cover height is at least 1, because
    // it contains a non-empty wanted rectangle.
    const std::uint64_t needed = std::uint64_t(cover.mHeight - 1) * std::uint64_t(sourcePitch) + rowBytes;
    if (needed > sourceSize) {
        LOG_ERROR("source of %zu bytes is too short for a %d x %d rectangle", sourceSize, cover.mWidth,
                  cover.mHeight);
        return false;
    }
    out.resize(std::size_t(wanted.mWidth) * wanted.mHeight);
    const std::size_t dx = std::size_t(wanted.mX - cover.mX) * 4;
    const std::size_t dy = std::size_t(wanted.mY - cover.mY);
    // Pixels are copied unchanged, so the source must already be in the 32-bit layout the caller
    // wants.
    for (int row = 0; row < wanted.mHeight; ++row)
        std::memcpy(out.data() + std::size_t(row) * wanted.mWidth, source + (dy + row) * sourcePitch + dx,
                    std::size_t(wanted.mWidth) * 4);
    return true;
}

} // namespace

void DecodeDxtBlock(int type, const std::uint8_t* block, std::uint32_t* out, std::size_t outPitch)
{
    // Types other than DXT1 keep 8 bytes of alpha first, with the colour half after them.
    const std::uint8_t* colourBlock = type == TextureDxt1 ? block : block + 8;
    const std::uint16_t c0 = LoadLE16(colourBlock);
    const std::uint16_t c1 = LoadLE16(colourBlock + 2);
    // DXT1 with c0 <= c1 selects the three-colour mode: the midpoint, plus black at index 3, which
    // DecodeAlpha makes transparent.
    const bool threeColour = type == TextureDxt1 && c0 <= c1;

    std::array<Rgb, 4> colours;
    colours[0] = ExpandRgb565(c0);
    colours[1] = ExpandRgb565(c1);
    if (threeColour) {
        colours[2] = Mix(colours[0], colours[1], 1, 1, 2, 0);
        colours[3] = {0, 0, 0};
    } else {
        colours[2] = Mix(colours[0], colours[1], 2, 1, 3, 1);
        colours[3] = Mix(colours[0], colours[1], 1, 2, 3, 1);
    }

    // The four index bytes hold one byte per row, with 2 bits per pixel, column 0 in the low bits.
    const std::uint8_t* indices = colourBlock + 4;
    const std::array<int, 16> alpha = DecodeAlpha(type, block, threeColour, indices);
    const bool premultiplied = IsPremultiplied(type);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int i = y * 4 + x;
            const Rgb& c = colours[(indices[y] >> (2 * x)) & 3];
            const int a = alpha[i];
            const int r = premultiplied ? Unpremultiply(c.mRed, a) : c.mRed;
            const int g = premultiplied ? Unpremultiply(c.mGreen, a) : c.mGreen;
            const int b = premultiplied ? Unpremultiply(c.mBlue, a) : c.mBlue;
            // Packed as 0xAARRGGBB.
            out[x] = (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
        }
        // out advances outPitch pixels per block row, so a block can be written straight into a
        // wider image.
        out += outPitch;
    }
}

bool DecodeDxtImage(int type, const std::uint8_t* source, std::size_t sourceSize, int width, int height,
                    int sourcePitch, std::vector<std::uint32_t>& out)
{
    if (type != TextureDxt1 && type != TextureDxt3 && type != TextureDxt5) {
        LOG_ERROR("cannot decode an image of texture type %d", type);
        return false;
    }
    if (width <= 0 || height <= 0 || width % 4 != 0 || height % 4 != 0) {
        LOG_ERROR("DXT image size %d x %d is not a positive multiple of 4", width, height);
        return false;
    }
    const std::size_t blocksX = std::size_t(width) / 4;
    const std::size_t blocksY = std::size_t(height) / 4;
    const std::size_t blockBytes = DxtBlockBytes(type);
    const std::size_t rowBytes = blocksX * blockBytes;
    // A negative pitch or one shorter than a block row is refused before any arithmetic uses it.
    if (sourcePitch < 0 || std::size_t(sourcePitch) < rowBytes) {
        LOG_ERROR("DXT pitch %d is shorter than a block row of %zu bytes", sourcePitch, rowBytes);
        return false;
    }
    // For example, an 8 × 8 DXT1 image has 2 × 2 blocks and rowBytes 16, so it needs one pitch
    // plus 16 bytes.
    const std::uint64_t needed = std::uint64_t(blocksY - 1) * std::uint64_t(sourcePitch) + rowBytes;
    if (source == nullptr || needed > sourceSize) {
        LOG_ERROR("DXT source of %zu bytes is too short for %d x %d pixels", sourceSize, width, height);
        return false;
    }
    out.assign(std::size_t(width) * height, 0);
    for (std::size_t j = 0; j < blocksY; ++j) {
        const std::uint8_t* row = source + j * std::size_t(sourcePitch);
        for (std::size_t i = 0; i < blocksX; ++i)
            DecodeDxtBlock(type, row + i * blockBytes, out.data() + 4 * j * width + 4 * i, std::size_t(width));
    }
    return true;
}

PixelRect AlignRectToBlocks(int x, int y, int w, int h)
{
    const long long left = FloorToBlock(x);
    const long long top = FloorToBlock(y);
    // The size grows by the distance the origin moved back, then rounds up. For example, x = 5 and
    // w = 6 give left 4 and width (6 + 1 + 3) / 4 * 4 = 8.
    const long long width = (w + (x - left) + 3) / 4 * 4;
    const long long height = (h + (y - top) + 3) / 4 * 4;
    return {ClampToInt(left), ClampToInt(top), ClampToInt(width), ClampToInt(height)};
}

bool ReadCompressedRect(const std::uint8_t* source, std::size_t sourceSize, int type, int sourcePitch,
                        const PixelRect& wanted, const PixelRect& cover, std::vector<std::uint32_t>& out)
{
    if (type != TextureRgba8888 && !IsDxtType(type)) {
        LOG_ERROR("cannot read pixels of texture type %d", type);
        return false;
    }
    // Containment is checked before either path, so CopyArgbRows and CopyFromCover can offset into
    // the cover without further checks.
    if (source == nullptr || wanted.mWidth <= 0 || wanted.mHeight <= 0 || !Contains(cover, wanted)) {
        LOG_ERROR("rectangle %d,%d %dx%d is empty or outside the read region %d,%d %dx%d", wanted.mX, wanted.mY,
                  wanted.mWidth, wanted.mHeight, cover.mX, cover.mY, cover.mWidth, cover.mHeight);
        return false;
    }
    if (type == TextureRgba8888)
        return CopyArgbRows(source, sourceSize, sourcePitch, wanted, cover, out);
    // When the two rectangles match, the decode goes straight into out, with no intermediate
    // buffer.
    if (cover == wanted)
        return DecodeDxtImage(type, source, sourceSize, cover.mWidth, cover.mHeight, sourcePitch, out);
    std::vector<std::uint32_t> coverPixels;
    if (!DecodeDxtImage(type, source, sourceSize, cover.mWidth, cover.mHeight, sourcePitch, coverPixels))
        return false;
    CopyFromCover(coverPixels, cover, wanted, out);
    return true;
}

} // namespace Vela
