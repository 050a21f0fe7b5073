// Software decoder of S3TC (DXT1 to DXT5) blocks into 0xAARRGGBB pixels, used
// to read compressed textures back, and the rectangle copy that read-back uses.
// Every function that takes a buffer takes its size too and refuses a request
// that would reach outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vela {

struct PixelRect {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    bool operator==(const PixelRect& other) const
    {
        return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
    }
};

// Decodes one 4 x 4 block of type 9..13 (8 bytes for DXT1, 16 for the others)
// into four rows of four pixels, rows outPitch pixels apart.
void DecodeDxtBlock(int type, const std::uint8_t* block, std::uint32_t* out, std::size_t outPitch);

// Decodes a whole DXT1, DXT3 or DXT5 image whose sides are multiples of 4;
// block rows start sourcePitch bytes apart. out receives width x height pixels,
// row after row. False (logged) for other types, sizes, or too little source.
bool DecodeDxtImage(int type, const std::uint8_t* source, std::size_t sourceSize, int width, int height,
                    int sourcePitch, std::vector<std::uint32_t>& out);

// Widens a rectangle outward to the 4-pixel block grid.
PixelRect AlignRectToBlocks(int x, int y, int w, int h);

// Delivers the wanted rectangle as 0xAARRGGBB pixels (wanted width per row)
// from a source holding the cover rectangle, which must contain the wanted one:
// type 0 rows of 32-bit pixels sourcePitch bytes apart, or DXT1/3/5 block rows
// sourcePitch bytes apart. Other types and inconsistent sizes answer false.
bool ReadCompressedRect(const std::uint8_t* source, std::size_t sourceSize, int type, int sourcePitch,
                        const PixelRect& wanted, const PixelRect& cover, std::vector<std::uint32_t>& out);

} // namespace Vela
