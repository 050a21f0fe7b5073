// The alpha of a decoded picture: what pixel-exact hit tests (buttons,
// characters) read. It is made from the pixels of the picture's file as they
// are installed into its image, kept by the image and shared by every hit
// map of the picture, so that neither a second decode nor a copy per widget
// is needed. It is kept as runs of equal alpha along each row (the game's
// pictures are flat shapes on clear ground: a few runs a row), or as one byte
// a pixel when runs would take more; a picture whose pixels all have one
// alpha (every opaque picture) keeps that byte only. The bytes of a plane
// made from a decoded picture are taken from the budget of decoded pictures
// and given back when its last holder lets it go.
#pragma once

#include "Renderer/ImageFiles/PixelBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vela {

class AlphaPlane {
public:
    // The alpha of width x height pixels, byte 3 of each (0xAARRGGBB words
    // and R, G, B, A bytes alike); null when the pixels are missing, a side
    // is not positive, or the bytes would pass the budget (logged).
    static std::shared_ptr<const AlphaPlane> FromPixels(const std::uint32_t* pixels, int width, int height);
    // The alpha bytes of columns x rows pixels: every `step`-th byte of a
    // row, rows `rowStride` bytes apart; outside the budget (the caller's own
    // bytes, not a decoded picture).
    static std::shared_ptr<const AlphaPlane> FromBytes(const std::uint8_t* bytes, int columns, int rows, int step,
                                                       std::size_t rowStride);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // The alpha at (x, y), inside the plane.
    std::uint8_t At(int x, int y) const;
    // Bytes held for the alpha: 0 when every pixel has the same.
    std::size_t GetByteCount() const;

private:
    // A run ends before column mEnd; it starts where the row's previous one ends.
    struct Run {
        std::uint16_t mEnd;
        std::uint8_t mAlpha;
    };

    static std::shared_ptr<AlphaPlane> Make(const std::uint8_t* bytes, int columns, int rows, int step,
                                            std::size_t rowStride, bool inBudget);

    int mWidth = 0;
    int mHeight = 0;
    std::uint8_t mUniform = 0;
    // One byte a pixel, or else runs with the index of each row's first run
    // (and one past the last row's); both empty when every pixel has mUniform.
    std::vector<std::uint8_t> mBytes;
    std::vector<Run> mRuns;
    std::vector<std::uint32_t> mRowStarts;
    PixelShare mShare;
};

} // namespace Vela
