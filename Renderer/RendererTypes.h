// The records and enumerations that cross the renderer interface. Vertex
// records are handed to the graphics APIs unchanged, so their layout is fixed:
// each carries its colour twice, as 0xAARRGGBB (the Direct3D form) and in
// OpenGL byte order (R, G, B, A in memory); every producer fills both.
#pragma once

#include "Base/Math/Matrix3x3.h"

#include <cstdint>

namespace Vela {

// Vertex of every line primitive (20 bytes).
struct LineVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t argb = 0;
    std::uint32_t glColor = 0;
};
static_assert(sizeof(LineVertex) == 20, "LineVertex is handed to the graphics APIs as 20 bytes");

// Vertex of every textured or coloured triangle (28 bytes).
struct QuadVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t argb = 0;
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t glColor = 0;
};
static_assert(sizeof(QuadVertex) == 28, "QuadVertex is handed to the graphics APIs as 28 bytes");

// One quad of a positioned batch: top-left corner and size in game pixels, the
// source rectangle as fractions of the image's texture quad, the colour.
struct ImageBatchEntry {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float srcX = 0.0f;
    float srcY = 0.0f;
    float srcW = 1.0f;
    float srcH = 1.0f;
    std::uint32_t argb = 0xFFFFFFFF;
};

// One quad of a matrix batch: the matrix places the quad's centre.
struct ImageBatchMatrixEntry {
    Matrix3x3 matrix;
    float w = 0.0f;
    float h = 0.0f;
    float srcX = 0.0f;
    float srcY = 0.0f;
    float srcW = 1.0f;
    float srcH = 1.0f;
    std::uint32_t argb = 0xFFFFFFFF;
};

// Optional parameters of one image draw; a field is read only when its flag is set.
struct DrawParams {
    enum Flags {
        kWidth = 0x1,
        kHeight = 0x2,
        kColor = 0x4,
        kSourceRect = 0x8,   // source in the image's display pixels
        kSourceUVs = 0x10,   // source taken as texture coordinates as they stand
        kBlending = 0x20,
    };
    int flags = 0;
    float width = 0.0f;
    float height = 0.0f;
    std::uint32_t argb = 0xFFFFFFFF;
    float srcX = 0.0f;
    float srcY = 0.0f;
    float srcW = 0.0f;
    float srcH = 0.0f;
    std::uint8_t blending = 1;
};

// Indices of Renderer::SetBlendFunc.
enum BlendFactor {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcColor = 2,
    kBlendInvSrcColor = 3,
    kBlendSrcAlpha = 4,
    kBlendInvSrcAlpha = 5,
    kBlendDestAlpha = 6,
    kBlendInvDestAlpha = 7,
    kBlendDestColor = 8,
    kBlendInvDestColor = 9,
    kBlendConstant = 10,
    kBlendInvConstant = 11,
};

// Indices of Renderer::SetAlphaFunc.
enum AlphaCompare {
    kCompareNever = 0,
    kCompareLess = 1,
    kCompareEqual = 2,
    kCompareLessEqual = 3,
    kCompareGreater = 4,
    kCompareNotEqual = 5,
    kCompareGreaterEqual = 6,
    kCompareAlways = 7,
};

enum TextureFilter { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };

enum WrapMode { kWrapRepeat = 0, kWrapClamp = 1 };

// Colour and alpha combine operations of a texture stage. 3 and 4 mean the
// same on every renderer: the texture alone, the incoming colour alone.
enum StageOp { kStageModulate = 0, kStageAdd = 1, kStageSubtract = 2, kStageTexture = 3, kStageDiffuse = 4 };

enum FillMode { kFillPoints = 0, kFillLines = 1, kFillSolid = 2 };

// Answer of Renderer::GetApiKind.
enum ApiKind { kApiNone = -1, kApiDirect3D = 0, kApiOpenGL = 1 };

// Red and blue bytes exchanged, so that memory holds R, G, B, A; on a
// big-endian host the value is also byte-reversed.
inline std::uint32_t ArgbToGlColor(std::uint32_t argb)
{
    const std::uint32_t abgr = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(abgr);
#else
    return abgr;
#endif
}

// a, r, g, b as fractions 0..1, in that order.
inline void ArgbToFloats(std::uint32_t argb, float out[4])
{
    const float scale = 1.0f / 255.0f;
    out[0] = static_cast<float>(argb >> 24) * scale;
    out[1] = static_cast<float>((argb >> 16) & 0xFF) * scale;
    out[2] = static_cast<float>((argb >> 8) & 0xFF) * scale;
    out[3] = static_cast<float>(argb & 0xFF) * scale;
}

} // namespace Vela
