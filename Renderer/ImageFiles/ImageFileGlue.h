// File glue shared by every device's images: image files to 32-bit pixels, a
// separate alpha file merged into the colour, pixel blocks copied into larger
// textures (atlas pieces, padded textures) and 24-bit BMP dumps. Pixels are 0xAARRGGBB words unless a caller asks for the swap to
// R, G, B, A memory order (the OpenGL textures do).
#pragma once

#include "Renderer/ImageFiles/PixelBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

bool IsPowerOfTwo(int value);

// The smallest power of two not below `value` (at most 2^30): texture sides
// for devices without non-power-of-two support.
int NextPowerOfTwo(int value);

// A 32 x 32 red and blue checkerboard: what an image that cannot be decoded
// shows, so that a missing picture is visible rather than silently blank.
PixelArray Checkerboard(int& width, int& height);

// Render-target texture sides for a w x h target: powers of two, cut to the
// device's largest side.
void RenderTargetTextureSize(int w, int h, int maxSide, int& textureWidth, int& textureHeight);

// Decodes the image file at `path` (any extension the image library knows is
// tried for the name without its extension). ".bmp" never loads; ".dds"
// succeeds with no pixels and a size of 0 x 0 (Direct3D reads those itself).
// A missing `optional` file (an alpha companion) is logged at debug level only.
// `refused` (when given) tells that the file was there and its reader refused
// it, or its archive cannot give its bytes (ImageLib::ReadResult::kRefused):
// a decision no later load changes.
bool LoadImagePixels(const char* path, PixelArray& pixels, int& width, int& height, bool swapToRgba,
                     bool optional = false, bool* refused = nullptr);

// The colour file with byte 0 of each alpha-file pixel as its alpha. Without a
// colour file the alpha file serves as both; an alpha file of another size is
// ignored, and so is one that is missing or that its reader refuses; an
// alpha path that is the colour path gives the colour file's own byte 0 as
// its alpha, from the one decode. Empty when nothing loaded. `refused` tells
// that the colour file was refused: the optional alpha file never refuses
// the picture.
PixelArray LoadImageWithAlpha(const char* colorPath, const char* alphaPath, int& width, int& height,
                              bool swapToRgba, bool* refused = nullptr);

// LoadImageWithAlpha, or, when nothing decodes, the logged checkerboard with
// `decoded` false: a missing picture shows instead of drawing nothing.
PixelArray LoadImageOrCheckerboard(const char* colorPath, const char* alphaPath, int& width, int& height,
                                   bool swapToRgba, bool& decoded, bool& refused);

// Copies a sw x sh block into the destination at (x, y); with `rotate` the block
// is stored turned by a quarter turn (sh columns, sw rows). False, writing
// nothing, when the block does not fit.
bool CopyPixelBlock(std::uint32_t* destination, int destWidth, int destHeight, int destStrideBytes,
                    const std::uint32_t* source, int sourceWidth, int sourceHeight, int x, int y, bool rotate);

// Writes an uncompressed 24-bit BMP (rows bottom-up; with `flip` the last
// source row becomes the bottom row). False, with a logged reason, when the
// file cannot be written.
bool WriteBmp24(const std::uint32_t* pixels, int width, int height, int strideBytes, const char* path, bool flip);

// The hit-mask file that belongs to an image file: everything from the last
// "." replaced by "_mask.bmp" (appended when the name has no ".").
std::string MaskPathFor(const std::string& colorPath);

} // namespace Vela
