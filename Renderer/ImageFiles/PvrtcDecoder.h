// Software decompressor of PVRTC texture data (2 and 4 bits per pixel), used
// when the graphics driver cannot take PVRTC textures. It writes bytes R, G,
// B, A per pixel (texture type 0 of the OpenGL textures).
//
// PVRTC stores two low-resolution colour images, A and B (one colour of each
// per block), and a per-pixel modulation weight that blends the two after
// they are bilinearly upscaled. Each pixel therefore depends on the 2 x 2
// blocks around it: P (top left), Q (top right), R (bottom left), S (bottom
// right). Blocks are stored in Morton (twiddled) order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vela {

// One 8-byte block: the 32 modulation bits, then the colour word (bits 1-15
// colour A, bits 16-31 colour B, bit 0 the modulation mode).
struct PvrtcBlock {
    std::uint32_t mModulation = 0;
    std::uint32_t mColours = 0;
};

// A colour at 5554 precision: 5-bit red, green and blue, 4-bit alpha.
struct PvrtcColour {
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 0;
};

// Modulation values and modes of the 2 x 2 blocks around a pixel: P at rows
// 0-3 from column 0, Q from the block width, R and S at rows 4-7.
struct PvrtcModulationGrid {
    int mValue[8][16] = {};
    int mMode[8][16] = {};
};

// Reads the next 8 bytes as two little-endian 32-bit words.
PvrtcBlock ReadBlockWord(const std::uint8_t* data);

void PvrtcUnpackColours(const PvrtcBlock& block, PvrtcColour& colourA, PvrtcColour& colourB);

// Fills the part of the grid that starts at (row, column) from one block.
void PvrtcUnpackModulation(const PvrtcBlock& block, bool twoBpp, int row, int column, PvrtcModulationGrid& grid);

// Bilinear blend of one of the two colour images at pixel (x, y), returned at
// 8 bits per channel.
PvrtcColour PvrtcInterpolateColours(const PvrtcColour& p, const PvrtcColour& q, const PvrtcColour& r,
                                    const PvrtcColour& s, bool twoBpp, int x, int y);

// Modulation weight 0..8 of pixel (x, y); punchThrough is set for a pixel that
// must come out fully transparent.
int PvrtcModulationValue(const PvrtcModulationGrid& grid, bool twoBpp, int x, int y, bool& punchThrough);

// Index of block (bx, by) in a grid of nx x ny blocks (both powers of two).
std::uint32_t PvrtcTwiddle(std::uint32_t nx, std::uint32_t ny, std::uint32_t bx, std::uint32_t by);

// Bytes of PVRTC data for a width x height texture: 8 per block, at least a
// 2 x 2 block grid.
std::size_t PvrtcDataSize(bool twoBpp, int width, int height);

// Decodes width x height pixels into out (width x height x 4 bytes, R, G, B, A).
// Sides must be powers of two up to kMaxTextureSide and the data must hold
// PvrtcDataSize bytes; otherwise false (logged) and out is left empty. With
// wrap the texture is treated as tiling; without it the colour images are
// clamped at the edges.
bool PvrtcDecompress(const std::uint8_t* data, std::size_t size, bool twoBpp, int width, int height, bool wrap,
                     std::vector<std::uint8_t>& out);

} // namespace Vela
