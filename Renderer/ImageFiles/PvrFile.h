// Reader of ".pvr" texture files (the 52-byte header and the older 44-byte
// one). Only the top mipmap level of a single surface is loaded. PVRTC data
// are kept compressed for a driver that takes them, or decoded in software
// into 32-bit R, G, B, A pixels.
#pragma once

#include "Renderer/ImageFiles/PixelBudget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vela {

// The reader's own format codes, in the order of the file's format numbers
// 0x10 to 0x19.
enum PvrFormat : int {
    PvrRgba4444 = 0,
    PvrRgba5551 = 1,
    PvrRgba8888 = 2,
    PvrRgb565 = 3,
    PvrRgb555 = 4,
    PvrRgb888 = 5,
    PvrIntensity8 = 6,
    PvrAlphaIntensity88 = 7,
    PvrPvrtc2 = 8,
    PvrPvrtc4 = 9,
};

struct PvrFile {
    int mWidth = 0;
    int mHeight = 0;
    int mFormat = PvrRgba8888; // a PvrFormat; PvrRgba8888 after software PVRTC decoding
    bool mHasAlpha = false;
    std::vector<std::uint8_t> mData;
    // The budget's bytes for PVRTC data decoded in software, taken before
    // decoding; given back with the file.
    PixelShare mShare;
};

// The texture type of a reader code; unknown codes give 0.
int PvrFormatToTextureType(int format);

// Parses a whole ".pvr" file held in memory. False (logged) for a damaged or
// unsupported file; out is then left empty.
bool ReadPvr(const std::uint8_t* bytes, std::size_t size, bool decodePvrtc, PvrFile& out);

// Reads the file at path and parses it with ReadPvr.
bool LoadPvrFromArchive(const std::string& path, bool decodePvrtc, PvrFile& out);

} // namespace Vela
