/*
 * Builds and reads compact alpha planes. Make scans the alpha bytes once, counting runs of equal
 * value per row, then keeps the smallest form: nothing but one byte when every pixel shares the
 * first pixel's alpha, runs when they take fewer bytes than one byte per pixel, else a plain byte
 * copy. Planes made from decoded pixels charge their bytes to PixelBudget through mShare, while
 * FromBytes planes are outside the budget. At reads back whichever form was kept.
 */
#include "Renderer/ImageFiles/AlphaPlane.h"

#include "Base/Log.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Vela {

std::shared_ptr<const AlphaPlane> AlphaPlane::FromPixels(const std::uint32_t* pixels, int width, int height)
{
    if (!pixels)
        return nullptr;
    // Rows are packed, so each row is width words of 4 bytes, and the alpha starts at byte 3 of
    // the first pixel.
    const std::size_t rowStride = static_cast<std::size_t>(width) * 4;
    return Make(reinterpret_cast<const std::uint8_t*>(pixels) + 3, width, height, 4, rowStride, true);
}

std::shared_ptr<const AlphaPlane> AlphaPlane::FromBytes(const std::uint8_t* bytes, int columns, int rows, int step,
                                                        std::size_t rowStride)
{
    return Make(bytes, columns, rows, step, rowStride, false);
}

std::shared_ptr<AlphaPlane> AlphaPlane::Make(const std::uint8_t* bytes, int columns, int rows, int step,
                                             std::size_t rowStride, bool inBudget)
{
    // A run's end is a 16-bit column: wider than any picture (ImageLib's cap).
    if (!bytes || columns <= 0 || rows <= 0 || step <= 0 || columns > UINT16_MAX)
        return nullptr;
    const auto at = [&](int x, int y) {
        return bytes[static_cast<std::size_t>(y) * rowStride + static_cast<std::size_t>(x) * step];
    };
    auto plane = std::make_shared<AlphaPlane>();
    plane->mWidth = columns;
    plane->mHeight = rows;
    plane->mUniform = at(0, 0);
    // Each row starts one run, and each change between neighbours adds one; for example, a row 0,
    // 0, 255, 255, 0 has three runs.
    std::size_t runs = 0;
    bool uniform = true;
    for (int y = 0; y < rows; ++y) {
        ++runs;
        uniform = uniform && at(0, y) == plane->mUniform;
        for (int x = 1; x < columns; ++x)
            runs += at(x, y) != at(x - 1, y);
    }
    const std::size_t pixels = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    // If every row is a single run of the first pixel's alpha, one value covers the whole picture,
    // so nothing is stored and no budget is taken.
    if (uniform && runs == static_cast<std::size_t>(rows))
        return plane;
    // Runs cost their entries plus rows + 1 row starts. For example, a 100 x 100 picture with 300
    // runs costs 300 runs plus 101 four-byte starts, set against 10000 bytes for one byte per
    // pixel.
    const std::size_t runBytes = runs * sizeof(Run) + (static_cast<std::size_t>(rows) + 1) * sizeof(std::uint32_t);
    const bool asRuns = runBytes < pixels && runs <= UINT32_MAX;
    std::string message;
    // When the budget refuses, the whole plane is dropped with a warning; planes from FromBytes
    // skip this step.
    if (inBudget && !PixelBudget::Take(asRuns ? runBytes : pixels, plane->mShare, message)) {
        LOG_WARNING("alpha of a picture of %d x %d not kept: %s", columns, rows, message.c_str());
        return nullptr;
    }
    if (!asRuns) {
        plane->mBytes.resize(pixels);
        std::uint8_t* out = plane->mBytes.data();
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                *out++ = at(x, y);
        return plane;
    }
    plane->mRuns.reserve(runs);
    plane->mRowStarts.reserve(static_cast<std::size_t>(rows) + 1);
    for (int y = 0; y < rows; ++y) {
        plane->mRowStarts.push_back(static_cast<std::uint32_t>(plane->mRuns.size()));
        // x goes up to columns so that the last run of each row is closed. Each run records the
        // column it ends before and the alpha of the pixel just before x.
        for (int x = 1; x <= columns; ++x)
            if (x == columns || at(x, y) != at(x - 1, y))
                plane->mRuns.push_back({static_cast<std::uint16_t>(x), at(x - 1, y)});
    }
    // This final start marks where the last row's runs end, so At can bound row y by starts y and
    // y + 1.
    plane->mRowStarts.push_back(static_cast<std::uint32_t>(plane->mRuns.size()));
    return plane;
}

std::uint8_t AlphaPlane::At(int x, int y) const
{
    if (!mBytes.empty())
        return mBytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)];
    if (mRuns.empty())
        return mUniform;
    const auto first = mRuns.begin() + mRowStarts[static_cast<std::size_t>(y)];
    const auto last = mRuns.begin() + mRowStarts[static_cast<std::size_t>(y) + 1];
    // upper_bound finds the first run whose end lies past x, which is the run holding x. For
    // example, with runs ending at 2, 4 and 5, x 3 gives the second run. x must lie inside the
    // plane.
    return std::upper_bound(first, last, x, [](int column, const Run& run) { return column < run.mEnd; })->mAlpha;
}

std::size_t AlphaPlane::GetByteCount() const
{
    return mBytes.size() + mRuns.size() * sizeof(Run) + mRowStarts.size() * sizeof(std::uint32_t);
}

} // namespace Vela
