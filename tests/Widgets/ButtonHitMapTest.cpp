// Pixel hit tests: the alpha map itself (thresholds, truncation at the left
// and top edges, strides), maps built from images and from a clip's image
// (top-left cel of a sheet), and the button's own hit test that combines its
// rectangle with the map.
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Resources/ImageRes.h"
#include "Scene/cImageHitMap.h"
#include "Support/ButtonTestSupport.h"
#include "Widgets/ButtonWidget.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

// 4 x 2 pixels shown at 8 x 4 units: two units a pixel.
const std::uint8_t kAlphas[] = {0, 48, 49, 200, 150, 151, 255, 10};

// One probe of the map: a point in map units, the threshold given to HitTestWithThreshold, the
// expected result, and a label for failures.
struct MapCase {
    float x;
    float y;
    int threshold;
    bool hit;
    const char* what;
};

TEST(ButtonHitMap, AlphaAboveTheThresholdHitsInsideTheMapOnly)
{
    cImageHitMap map;
    // Eight by four units over four columns and two rows, one byte a pixel. With a row stride of
    // -1 the cases read row 1 from byte 4, right after row 0.
    map.Build(kAlphas, 8.0f, 4.0f, 4, 2, 1, -1);
    // Column is x / 2 and row is y / 2. (4.5, 0.5) is column 2, alpha 49, which is above 48 and
    // hits. (-1, 2.5) is column -0.5, truncated to 0, on row 1, alpha 150, which is above 149.
    // (-2, 2.5) is column -1 and misses.
    const MapCase cases[] = {
        {0.5f, 0.5f, 48, false, "alpha 0"},
        {2.5f, 0.5f, 48, false, "alpha equal to the fresh threshold"},
        {4.5f, 0.5f, 48, true, "one above the fresh threshold"},
        {0.5f, 2.5f, 150, false, "alpha equal to the button threshold"},
        {2.5f, 2.5f, 150, true, "one above the button threshold"},
        {7.9f, 3.9f, 9, true, "last pixel"},
        {-1.0f, 2.5f, 149, true, "half a pixel left truncates to column 0"},
        {2.5f, -1.0f, 0, true, "half a pixel above truncates to row 0"},
        {-2.0f, 2.5f, 0, false, "a whole pixel left"},
        {8.0f, 0.5f, 0, false, "right edge"},
        {0.5f, 4.0f, 0, false, "bottom edge"},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(map.HitTestWithThreshold(c.x, c.y, static_cast<std::uint8_t>(c.threshold)), c.hit) << c.what;
    EXPECT_EQ(map.GetThreshold(), cImageHitMap::kDefaultThreshold);
    // HitTest uses the stored threshold: alpha 48 misses and 49 hits, matching the 48 that the
    // labels call the fresh threshold.
    EXPECT_FALSE(map.HitTest(2.5f, 0.5f));
    EXPECT_TRUE(map.HitTest(4.5f, 0.5f));

    // Without the pixel test the bounds still apply: x = 9 is past the width of 8.
    map.SetPixelTest(false);
    EXPECT_TRUE(map.HitTest(0.5f, 0.5f)) << "every point inside hits without the pixel test";
    EXPECT_FALSE(map.HitTest(9.0f, 0.5f));
}

TEST(ButtonHitMap, StepAndRowStrideSelectTheBytes)
{
    // Two rows of two pixels, two bytes a pixel (the alpha second) and three padding bytes a row.
    const std::uint8_t bytes[] = {1, 200, 1, 0, 9, 9, 9, 1, 0, 1, 200, 9, 9, 9};
    cImageHitMap map;
    // Starting one byte in, a step of 2 lands on each alpha: row 0 reads 200 and 0, and row 1,
    // seven bytes on, reads 0 and 200. Two units over two columns makes one unit a pixel.
    map.Build(bytes + 1, 2.0f, 2.0f, 2, 2, 2, 7);
    EXPECT_TRUE(map.HitTest(0.5f, 0.5f));
    EXPECT_FALSE(map.HitTest(1.5f, 0.5f));
    EXPECT_FALSE(map.HitTest(0.5f, 1.5f));
    EXPECT_TRUE(map.HitTest(1.5f, 1.5f));
}

TEST(ButtonHitMap, UnusableInputLeavesAnEmptyMapThatNeverHits)
{
    struct Bad {
        const std::uint8_t* bytes;
        int columns;
        int rows;
        int step;
    } const cases[] = {{nullptr, 4, 2, 1}, {kAlphas, 0, 2, 1}, {kAlphas, 4, -2, 1}, {kAlphas, 4, 2, 0},
                       {kAlphas, cImageHitMap::kMaxSide + 1, 1, 1}};
    for (const Bad& c : cases) {
        cImageHitMap map;
        // A valid map is built first, so the test shows that a bad Build clears what was there
        // before.
        map.Build(kAlphas, 8.0f, 4.0f, 4, 2, 1, -1);
        map.Build(c.bytes, 8.0f, 4.0f, c.columns, c.rows, c.step, -1);
        EXPECT_TRUE(map.IsEmpty());
        // Even with the pixel test off, an empty map misses, so empty differs from fully
        // transparent.
        map.SetPixelTest(false);
        EXPECT_FALSE(map.HitTest(1.0f, 1.0f));
    }
}

TEST(ButtonHitMap, ImagesGiveTheirAlphaOrNothing)
{
    TestSupport::InstalledPixelServices services;
    // The generator returns each pixel's alpha from kAlphas, so the image has the same layout as
    // the raw map above.
    const auto image = services->AddPixelImage("shape", 4, 2, [](int x, int y) { return kAlphas[y * 4 + x]; });
    cImageHitMap map;
    ASSERT_TRUE(map.BuildFromImage(image.get()));
    EXPECT_EQ(map.GetColumns(), 4);
    EXPECT_EQ(map.GetRows(), 2);
    // One unit a pixel here: column 1 is alpha 48 and misses at 48, column 2 is 49 and hits.
    EXPECT_FALSE(map.HitTestWithThreshold(1.5f, 0.5f, 48));
    EXPECT_TRUE(map.HitTestWithThreshold(2.5f, 0.5f, 48));
    EXPECT_TRUE(map.HitTestWithThreshold(3.5f, 0.5f, 150));

    // A failed build leaves the map empty, both for a null image and for one added without pixel
    // data.
    EXPECT_FALSE(map.BuildFromImage(nullptr));
    EXPECT_TRUE(map.IsEmpty());
    const auto textureless = services->AddImage("null", 4, 2);
    EXPECT_FALSE(map.BuildFromImage(textureless.get()));
    EXPECT_TRUE(map.IsEmpty());
}

TEST(ButtonHitMap, ClipMapsCoverTheTopLeftCelOfAnAnimatedSheet)
{
    TestSupport::InstalledPixelServices services;
    // Two cels of 4 x 4 pixels: the left one opaque (129) in its left half, with 128 below it; the right one opaque.
    const auto sheet = services->AddPixelImage("sheet", 8, 4, [](int x, int y) -> std::uint8_t {
        if (x >= 4)
            return 255;
        return x < 2 ? (y < 2 ? 129 : 128) : 0;
    });
    ImageRes record;
    record.mCols = 2;
    record.mRows = 1;
    record.mCelWidth = 4.0f;
    record.mCelHeight = 4.0f;
    record.mAnimInfo.mAnimType = ImageAnimation::kLoop;
    record.mAnimInfo.Compute(2, 0, 0, 0);
    // The record describes the sheet as two cels of 4 x 4. It is a local, so it is detached again
    // before the test ends.
    sheet->SetResource(&record);

    const Clip::ClipPtr root = Clip::Create("_root");
    EXPECT_EQ(CreateImageHitMap(root), nullptr) << "no image below the clip";
    // The holder has no content, so the image is found two levels below the root.
    const Clip::ClipPtr holder = root->AddChildWithContent(nullptr, "holder");
    auto content = std::make_shared<TImageExRenderable>("sheet");
    content->PlayFrom(0);
    holder->AddChildWithContent(content, "image");

    const std::shared_ptr<cImageHitMap> map = CreateImageHitMap(root);
    ASSERT_NE(map, nullptr);
    // Four columns is one cel, not the sheet's eight.
    EXPECT_EQ(map->GetColumns(), 4);
    EXPECT_EQ(map->GetThreshold(), cImageHitMap::kClipThreshold);
    // (1, 1) is in the left cel's upper-left quarter, alpha 129.
    EXPECT_TRUE(map->HitTest(1.0f, 1.0f));
    EXPECT_FALSE(map->HitTest(1.0f, 3.0f)) << "alpha 128 is not above the clip threshold";
    EXPECT_FALSE(map->HitTest(3.0f, 1.0f)) << "the second cel is not part of the map";
    sheet->SetResource(nullptr);
}

// An integer point in button coordinates, and whether the hit map is switched on for that probe.
struct WidgetCase {
    int x;
    int y;
    bool useMap;
    bool hit;
    const char* what;
};

TEST(ButtonHitMap, ButtonsTestTheirRectangleThenTheirImage)
{
    TestSupport::InstalledPixelServices services;
    // Left half 151 (hits at the button threshold 150), right half 150 (misses).
    services->AddPixelImage("shape", 10, 10, [](int x, int) -> std::uint8_t { return x < 5 ? 151 : 150; });
    ButtonWidget button(1, nullptr);
    // The button and the image are both 10 x 10, so one unit is one pixel.
    button.ResizeButton(0, 0, 10, 10);
    button.SetNormalImage("shape");
    const WidgetCase cases[] = {
        {2, 2, true, true, "opaque half"},
        {7, 2, true, false, "alpha equal to the button threshold"},
        {10, 10, false, true, "right and bottom edges belong to the rectangle"},
        {11, 5, false, false, "right of the rectangle"},
        {5, -1, false, false, "above the rectangle"},
    };
    for (const WidgetCase& c : cases) {
        button.SetUseHitMap(c.useMap);
        EXPECT_EQ(button.IsPointVisible(c.x, c.y), c.hit) << c.what;
    }
    // Only the normal image was set, yet it became the hit-map image.
    EXPECT_EQ(button.GetHitMapImage(), "shape");
    EXPECT_EQ(button.GetHitMap()->GetThreshold(), cImageHitMap::kButtonThreshold);
}

TEST(ButtonHitMap, MissingImagesMissEverywhereAndUnreadableOnesHitTheRectangle)
{
    TestSupport::InstalledPixelServices services;
    services->AddImage("textureless", 10, 10);
    ButtonWidget button(1, nullptr);
    button.ResizeButton(0, 0, 10, 10);
    button.SetUseHitMap(true);
    // With the hit map on, an id that names no image misses everywhere, while an image without
    // pixel data falls back to the rectangle.
    button.SetHitMapImage("missing");
    EXPECT_FALSE(button.IsPointVisible(5, 5));
    button.SetHitMapImage("textureless");
    EXPECT_TRUE(button.IsPointVisible(5, 5));
    EXPECT_FALSE(button.IsPointVisible(12, 5));
}

} // namespace
