#include "Scene/cImageHitMap.h"

#include "Base/Log.h"
#include "Renderer/Image.h"

#include <algorithm>

namespace Vela {

void cImageHitMap::Clear()
{
    mPixels.clear();
    mWidth = 0.0f;
    mHeight = 0.0f;
    mColumns = 0;
    mRows = 0;
}

void cImageHitMap::Build(const std::uint8_t* bytes, float width, float height, int columns, int rows, int step,
                         int rowStride)
{
    Clear();
    if (!bytes)
        return;
    if (columns <= 0 || rows <= 0 || columns > kMaxSide || rows > kMaxSide || step <= 0) {
        LOG_WARNING("hit map of %d x %d pixels (step %d) refused", columns, rows, step);
        return;
    }
    const std::size_t stride =
        rowStride < 0 ? static_cast<std::size_t>(columns) * static_cast<std::size_t>(step)
                      : static_cast<std::size_t>(rowStride);
    mWidth = width;
    mHeight = height;
    mColumns = columns;
    mRows = rows;
    mPixels.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    std::uint8_t* out = mPixels.data();
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* in = bytes + static_cast<std::size_t>(row) * stride;
        for (int column = 0; column < columns; ++column)
            *out++ = in[static_cast<std::size_t>(column) * static_cast<std::size_t>(step)];
    }
}

bool cImageHitMap::BuildFromImage(Image* image, int celColumns, int celRows)
{
    Clear();
    if (!image)
        return false;
    int columns = 0;
    int rows = 0;
    // The decoded file first: the null renderer keeps no pixels and a device
    // may not read its textures back, yet a press must hit the same pixels
    // with every renderer. Only an image made without a file is read back.
    PixelArray decoded;
    std::vector<std::uint32_t> readBack;
    const std::uint32_t* pixels = nullptr;
    if (image->DecodePixels(decoded, columns, rows)) {
        pixels = decoded.get();
    } else if (image->GetSizeIfLoaded(&columns, &rows) && columns > 0 && rows > 0 && columns <= kMaxSide &&
               rows <= kMaxSide) {
        readBack.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        if (image->ReadPixels(readBack.data(), readBack.size() * sizeof(std::uint32_t)))
            pixels = readBack.data();
    }
    if (!pixels || columns > kMaxSide || rows > kMaxSide)
        return false;
    // Pixels are 0xAARRGGBB words: the alpha is the fourth byte in memory on
    // little-endian machines, the first on big-endian ones.
    const std::uint32_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels) + (littleEndian ? 3 : 0);
    const bool sheet = celColumns > 1 || celRows > 1;
    if (!sheet) {
        Build(bytes, image->GetWidth(), image->GetHeight(), columns, rows, 4, -1);
        return true;
    }
    Build(bytes, image->GetCelWidth(), image->GetCelHeight(), columns / std::max(1, celColumns),
          rows / std::max(1, celRows), 4, columns * 4);
    return !IsEmpty();
}

bool cImageHitMap::HitTestWithThreshold(float x, float y, std::uint8_t threshold) const
{
    if (!(mWidth > 0.0f) || !(mHeight > 0.0f))
        return false;
    // Truncation toward zero: a point a fraction of a pixel left of or above
    // the map still lands in column or row 0.
    const float column = (x / mWidth) * static_cast<float>(mColumns);
    const float row = (y / mHeight) * static_cast<float>(mRows);
    if (!(column > -1.0f && column < static_cast<float>(mColumns) && row > -1.0f && row < static_cast<float>(mRows)))
        return false;
    if (!mPixelTest)
        return true;
    if (mPixels.empty())
        return false;
    const std::size_t index =
        static_cast<std::size_t>(static_cast<int>(row)) * static_cast<std::size_t>(mColumns) +
        static_cast<std::size_t>(static_cast<int>(column));
    return threshold < mPixels[index];
}

} // namespace Vela
