#include "Scene/cImageHitMap.h"

#include "Base/Log.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/AlphaPlane.h"

#include <algorithm>
#include <vector>

namespace Vela {

namespace {

bool GridAllowed(int columns, int rows)
{
    return columns > 0 && rows > 0 && columns <= cImageHitMap::kMaxSide && rows <= cImageHitMap::kMaxSide;
}

// The alpha of an image made without a file, read back from its texture.
std::shared_ptr<const AlphaPlane> ReadBackAlpha(Image& image)
{
    int columns = 0;
    int rows = 0;
    if (!image.GetSizeIfLoaded(&columns, &rows) || !GridAllowed(columns, rows))
        return nullptr;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    if (!image.ReadPixels(pixels.data(), pixels.size() * sizeof(std::uint32_t)))
        return nullptr;
    return AlphaPlane::FromBytes(reinterpret_cast<const std::uint8_t*>(pixels.data()) + 3, columns, rows, 4,
                                 static_cast<std::size_t>(columns) * 4);
}

} // namespace

void cImageHitMap::Clear()
{
    mPlane.reset();
    mWidth = 0.0f;
    mHeight = 0.0f;
    mColumns = 0;
    mRows = 0;
}

void cImageHitMap::Take(std::shared_ptr<const AlphaPlane> plane, float width, float height, int columns, int rows)
{
    Clear();
    if (!plane)
        return;
    if (!GridAllowed(columns, rows) || columns > plane->GetWidth() || rows > plane->GetHeight()) {
        LOG_WARNING("hit map of %d x %d pixels refused", columns, rows);
        return;
    }
    mPlane = std::move(plane);
    mWidth = width;
    mHeight = height;
    mColumns = columns;
    mRows = rows;
}

void cImageHitMap::Build(const std::uint8_t* bytes, float width, float height, int columns, int rows, int step,
                         int rowStride)
{
    Clear();
    if (!bytes)
        return;
    if (!GridAllowed(columns, rows) || step <= 0) {
        LOG_WARNING("hit map of %d x %d pixels (step %d) refused", columns, rows, step);
        return;
    }
    const std::size_t stride =
        rowStride < 0 ? static_cast<std::size_t>(columns) * static_cast<std::size_t>(step)
                      : static_cast<std::size_t>(rowStride);
    Take(AlphaPlane::FromBytes(bytes, columns, rows, step, stride), width, height, columns, rows);
}

bool cImageHitMap::BuildFromImage(Image* image, int celColumns, int celRows)
{
    Clear();
    if (!image)
        return false;
    // The decoded file first: the null renderer keeps no pixels and a device
    // may not read its textures back, yet a press must hit the same pixels
    // with every renderer. Only an image made without a file is read back.
    std::shared_ptr<const AlphaPlane> plane = image->GetAlphaPlane();
    if (!plane)
        plane = ReadBackAlpha(*image);
    if (!plane || !GridAllowed(plane->GetWidth(), plane->GetHeight()))
        return false;
    const int columns = plane->GetWidth();
    const int rows = plane->GetHeight();
    const bool sheet = celColumns > 1 || celRows > 1;
    if (!sheet) {
        Take(std::move(plane), image->GetWidth(), image->GetHeight(), columns, rows);
        return true;
    }
    Take(std::move(plane), image->GetCelWidth(), image->GetCelHeight(), columns / std::max(1, celColumns),
         rows / std::max(1, celRows));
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
    if (!mPlane)
        return false;
    return threshold < mPlane->At(static_cast<int>(column), static_cast<int>(row));
}

} // namespace Vela
