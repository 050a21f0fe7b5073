// The pixel-format code every texture carries, shared by all renderers, and
// the size limits that every reader of texture files applies to its headers.
#pragma once

#include "Renderer/ImageFiles/ImageLib.h"

#include <cstddef>

namespace Vela {

// Kept as a plain int by the textures; code 1 is never produced by a loader.
enum TextureType : int {
    TextureRgba8888 = 0, // OpenGL: bytes R, G, B, A; Direct3D: 0xAARRGGBB words
    TextureRgba4444 = 2,
    TextureRgba5551 = 3,
    TextureRgb565 = 4,
    TextureRgb555 = 5,
    TextureRgb888 = 6,
    TextureL8 = 7,
    TextureLa88 = 8,
    TextureDxt1 = 9,
    TextureDxt2 = 10,
    TextureDxt3 = 11,
    TextureDxt4 = 12,
    TextureDxt5 = 13,
    TexturePvrtc4 = 14,
    TexturePvrtc2 = 15,
};

// Largest side a texture file may announce, the same as for image files.
// Headers beyond it are refused before anything is allocated, so a damaged
// file cannot ask for gigabytes.
constexpr int kMaxTextureSide = ImageLib::kMaxImageSide;

inline bool IsDxtType(int type)
{
    return type >= TextureDxt1 && type <= TextureDxt5;
}

// Bytes of one 4 x 4 block of a DXT type: 8 for DXT1, 16 for the others.
inline std::size_t DxtBlockBytes(int type)
{
    return type == TextureDxt1 ? 8 : 16;
}

} // namespace Vela
