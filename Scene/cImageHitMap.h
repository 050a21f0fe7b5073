// One alpha byte per pixel of an image, for pixel-exact hit tests of buttons
// and clips. Points are given in image units (the image's display size); the
// map scales them to its pixel grid. A point hits when its alpha is strictly
// greater than the threshold. A map made from an image shares the image's
// alpha plane with every other map of it (the buttons of a menu that show one
// picture): neither the file is decoded again nor the bytes copied.
#pragma once

#include <cstdint>
#include <memory>

namespace Vela {

class AlphaPlane;
class Image;

class cImageHitMap {
public:
    static constexpr std::uint8_t kDefaultThreshold = 48;
    static constexpr std::uint8_t kButtonThreshold = 150;
    static constexpr std::uint8_t kClipThreshold = 128;
    // Larger pixel grids are refused (logged): no image of the game comes near.
    static constexpr int kMaxSide = 16384;

    // Empties the map, then copies rows x columns bytes: every `step`-th byte
    // of a row, rows `rowStride` bytes apart (negative: columns x step).
    // Null bytes, a non-positive grid or step, or a grid above kMaxSide leave
    // the map empty.
    void Build(const std::uint8_t* bytes, float width, float height, int columns, int rows, int step,
               int rowStride);
    // From the alpha of the image's pixels; false (map empty) without an
    // image, its pixel size or its pixels. For a sheet of celColumns x
    // celRows cels only the top-left cel is mapped, in cel units.
    bool BuildFromImage(Image* image, int celColumns = 1, int celRows = 1);
    void Clear();

    void SetThreshold(std::uint8_t threshold) { mThreshold = threshold; }
    std::uint8_t GetThreshold() const { return mThreshold; }
    // Off: every point inside the map hits.
    void SetPixelTest(bool on) { mPixelTest = on; }

    bool HitTest(float x, float y) const { return HitTestWithThreshold(x, y, mThreshold); }
    bool HitTestWithThreshold(float x, float y, std::uint8_t threshold) const;

    bool IsEmpty() const { return !mPlane; }
    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    float GetWidth() const { return mWidth; }
    float GetHeight() const { return mHeight; }
    // The alpha the map reads: the image's own for a map made from one.
    const std::shared_ptr<const AlphaPlane>& GetPlane() const { return mPlane; }

private:
    // Maps the top-left columns x rows of the plane onto width x height.
    void Take(std::shared_ptr<const AlphaPlane> plane, float width, float height, int columns, int rows);

    std::shared_ptr<const AlphaPlane> mPlane;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int mColumns = 0;
    int mRows = 0;
    std::uint8_t mThreshold = kDefaultThreshold;
    bool mPixelTest = true;
};

} // namespace Vela
