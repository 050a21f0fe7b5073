// A picture of the game's screen for whole-program runs: 32-bit ARGB pixels,
// top row first, written to and read from PNG files, and a comparison that
// tolerates the small differences between software rasterisers while a
// missing text or picture still shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TScreenImage {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint32_t> mPixels; // 0xAARRGGBB

    bool SavePng(const std::string& path) const;
    // False (and the image left empty) when the file is missing or no PNG.
    bool LoadPng(const std::string& path);
};

struct TImageDifference {
    bool mSameSize = false;
    // Pixels where some colour channel differs by more than the tolerance.
    std::size_t mDifferentPixels = 0;
    std::size_t mPixelCount = 0;
    double DifferentFraction() const
    {
        return mPixelCount ? static_cast<double>(mDifferentPixels) / static_cast<double>(mPixelCount) : 1.0;
    }
};

// Alpha is left out: the frame's alpha says nothing about what is seen.
TImageDifference CompareImages(const TScreenImage& a, const TScreenImage& b, int channelTolerance);
