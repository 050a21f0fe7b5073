// The alpha kept from a decoded picture for its hit maps: the same alpha at
// every pixel however it is kept (one byte for a picture of one alpha, runs
// for flat shapes, a byte a pixel where runs would take more), its bytes
// taken from the budget of decoded pictures and given back once.
#include "Renderer/ImageFiles/AlphaPlane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Vela;

namespace {

struct TAlphaPicture {
    const char* mName;
    int mWidth;
    int mHeight;
    std::function<std::uint8_t(int x, int y)> mAlpha;
    // The most bytes the plane may keep; and at least this many.
    std::size_t mMostBytes;
    std::size_t mLeastBytes;
};

std::vector<std::uint32_t> PixelsOf(const TAlphaPicture& picture)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = 0; x < picture.mWidth; ++x)
            pixels.push_back(std::uint32_t(picture.mAlpha(x, y)) << 24 | std::uint32_t(x * 7 + y) << 8 | 0x40);
    return pixels;
}

} // namespace

TEST(AlphaPlane, KeepsEveryPixelsAlphaInTheBytesItsPictureNeeds)
{
    const TAlphaPicture pictures[] = {
        {"opaque", 300, 200, [](int, int) { return std::uint8_t(255); }, 0, 0},
        {"clear", 7, 3, [](int, int) { return std::uint8_t(0); }, 0, 0},
        // A rounded panel: a few runs a row, far less than a byte a pixel.
        {"panel", 300, 200,
         [](int x, int y) {
             const int inset = y < 4 ? 4 - y : y > 195 ? y - 195 : 0;
             return std::uint8_t(x < inset || x >= 300 - inset ? 0 : x == inset ? 128 : 255);
         },
         300 * 200 / 20, 1},
        // A gradient: runs would take more than a byte a pixel.
        {"gradient", 64, 10, [](int x, int y) { return std::uint8_t(x * 4 + y); }, 640, 640},
        // One row, one column, and a change only in the last pixel.
        {"row", 9, 1, [](int x, int) { return std::uint8_t(x == 8 ? 9 : 200); }, 9, 1},
        {"column", 1, 9, [](int, int y) { return std::uint8_t(y == 8 ? 9 : 200); }, 9, 1},
    };
    for (const TAlphaPicture& picture : pictures) {
        SCOPED_TRACE(picture.mName);
        const std::vector<std::uint32_t> pixels = PixelsOf(picture);
        const std::size_t heldBefore = PixelBudget::HeldBytes();
        std::shared_ptr<const AlphaPlane> sharer;
        {
            const std::shared_ptr<const AlphaPlane> plane =
                AlphaPlane::FromPixels(pixels.data(), picture.mWidth, picture.mHeight);
            ASSERT_TRUE(plane);
            sharer = plane;
            EXPECT_EQ(plane->GetWidth(), picture.mWidth);
            EXPECT_EQ(plane->GetHeight(), picture.mHeight);
            for (int y = 0; y < picture.mHeight; ++y)
                for (int x = 0; x < picture.mWidth; ++x)
                    ASSERT_EQ(plane->At(x, y), picture.mAlpha(x, y)) << x << "," << y;
            EXPECT_LE(plane->GetByteCount(), picture.mMostBytes);
            EXPECT_GE(plane->GetByteCount(), picture.mLeastBytes);
            EXPECT_EQ(PixelBudget::HeldBytes() - heldBefore, plane->GetByteCount());
        }
        EXPECT_EQ(PixelBudget::HeldBytes() - heldBefore, sharer->GetByteCount()) << "held while one holder is left";
        sharer.reset();
        EXPECT_EQ(PixelBudget::HeldBytes(), heldBefore);
    }
}

TEST(AlphaPlane, NothingForMissingPixelsOrBeyondTheBudget)
{
    const std::vector<std::uint32_t> pixels(64, 0x80FFFFFFu);
    EXPECT_FALSE(AlphaPlane::FromPixels(nullptr, 8, 8));
    EXPECT_FALSE(AlphaPlane::FromPixels(pixels.data(), 0, 8));
    EXPECT_FALSE(AlphaPlane::FromBytes(nullptr, 8, 8, 1, 8));

    std::vector<std::uint32_t> gradient(64);
    for (std::size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = std::uint32_t(i * 3) << 24;
    const std::size_t limit = PixelBudget::SetLimitBytes(PixelBudget::HeldBytes() + 10);
    EXPECT_FALSE(AlphaPlane::FromPixels(gradient.data(), 8, 8)) << "64 bytes beyond a budget of 10 more";
    EXPECT_TRUE(AlphaPlane::FromPixels(pixels.data(), 8, 8)) << "one alpha takes no bytes";
    PixelBudget::SetLimitBytes(limit);
}
