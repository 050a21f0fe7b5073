/*
 * Tests of the desktop zoom manager fitting a 1024 x 768 game into windows of several sizes,
 * either keeping the window's shape by letterboxing or filling it. Each test sets the game size,
 * then the window size, then refreshes or sets up and recomputes before reading any rect. The
 * parameterised suite checks the view, visible view, area, screen area and clipping for each
 * window, and maps the screen area's corners back to game points. Separate tests cover the
 * letterbox mapping, the view transform, zoom and centre clamping, deferred window changes, aspect
 * fitting, a fresh manager and degenerate sizes.
 */
#include "Widgets/WinZoomManager.h"

#include <gtest/gtest.h>

#include <cmath>

using Vela::WinZoomManager;
using Vela::ZoomRect;
using Vela::ZoomViewRects;

namespace {

// Each field is compared within 0.01, so rounded expectations such as -170.667 still pass. The
// trace names which of the rects failed.
void ExpectRect(const ZoomRect& actual, const ZoomRect& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 0.01);
    EXPECT_NEAR(actual.y, expected.y, 0.01);
    EXPECT_NEAR(actual.width, expected.width, 0.01);
    EXPECT_NEAR(actual.height, expected.height, 0.01);
}

// A desktop zoom manager for a window of the given size, set up as the main loop does.
void Start(WinZoomManager& zoom, int width, int height, bool fill)
{
    // The game size is set before the window size, and Refresh comes last, so every rect read
    // afterwards reflects both sizes.
    zoom.SetGameSize(1024, 768);
    zoom.SetWindowSize(width, height, fill);
    zoom.Refresh();
}

// One window setup and its expected results. The view and visible view are in game units. The area
// and screen area are in window pixels, the screen area being the part of the window the game
// occupies.
struct FitCase {
    const char* name;
    int windowWidth;
    int windowHeight;
    bool fill;
    ZoomRect view;
    ZoomRect visible;
    ZoomRect area;
    ZoomRect screen;
    bool clipped;
};

// Full HD example: the scale is 1080 / 768 = 1.40625, so the game spans 1024 * 1.40625 = 1440
// pixels, offset (1920 - 1440) / 2 = 240. In game units the view widens to 768 * 16 / 9 =
// 1365.333, starting at -170.667. At 5:4 the scale is 1.25, giving a height of 960 offset by 32,
// and the view grows to 819.2 tall from -25.6. A 16:9 window without fill instead crops the view
// to 576 rows from y 96 and is not clipped.
const FitCase kFits[] = {
    {"game-sized window", 1024, 768, false, {0, 0, 1024, 768}, {0, 0, 1024, 768}, {0, 0, 1024, 768},
     {0, 0, 1024, 768}, false},
    {"full HD full screen", 1920, 1080, true, {-170.667, 0, 1365.333, 768}, {0, 0, 1024, 768}, {0, 0, 1920, 1080},
     {240, 0, 1440, 1080}, true},
    {"4:3 full screen twice the size", 2048, 1536, true, {0, 0, 1024, 768}, {0, 0, 1024, 768},
     {0, 0, 2048, 1536}, {0, 0, 2048, 1536}, false},
    {"16:10 full screen", 1680, 1050, true, {-102.4, 0, 1228.8, 768}, {0, 0, 1024, 768}, {0, 0, 1680, 1050},
     {140, 0, 1400, 1050}, true},
    {"5:4 full screen grows taller", 1280, 1024, true, {0, -25.6, 1024, 819.2}, {0, 0, 1024, 768},
     {0, 0, 1280, 1024}, {0, 32, 1280, 960}, true},
    {"16:9 window crops the view", 1280, 720, false, {0, 96, 1024, 576}, {0, 96, 1024, 576}, {0, 0, 1280, 720},
     {0, 0, 1280, 720}, false},
};

class ZoomFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ZoomFit, ViewAreaAndClippingFollowTheWindow)
{
    const FitCase& c = GetParam();
    WinZoomManager zoom;
    Start(zoom, c.windowWidth, c.windowHeight, c.fill);
    ExpectRect(zoom.GetView(), c.view, "view");
    ExpectRect(zoom.GetVisibleViewRect(), c.visible, "visible view");
    ExpectRect(zoom.GetArea(), c.area, "area");
    ExpectRect(zoom.GetScreenArea(), c.screen, "screen area");
    // These desktop cases expect the oriented screen area to equal the plain screen area.
    ExpectRect(zoom.GetOrientedScreenArea(), c.screen, "oriented screen area");
    EXPECT_EQ(zoom.IsClipped(), c.clipped);
    // After Start the manager reports it needs no further setup.
    EXPECT_FALSE(zoom.NeedsSetup());

    // The screen area's corners are the game's corners.
    const Vela::VelaVector2 topLeft =
        zoom.WindowToGame(static_cast<float>(c.screen.x), static_cast<float>(c.screen.y));
    // The window rect the game occupies must map back to the visible view's edges. The wider 0.05
    // tolerance absorbs float rounding through the mapping.
    const Vela::VelaVector2 bottomRight = zoom.WindowToGame(static_cast<float>(c.screen.x + c.screen.width),
                                                            static_cast<float>(c.screen.y + c.screen.height));
    EXPECT_NEAR(topLeft.x, c.visible.x, 0.05);
    EXPECT_NEAR(topLeft.y, c.visible.y, 0.05);
    EXPECT_NEAR(bottomRight.x, c.visible.x + c.visible.width, 0.05);
    EXPECT_NEAR(bottomRight.y, c.visible.y + c.visible.height, 0.05);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// For example, "4:3 full screen twice the size" becomes "4_3_full_screen_twice_the_size".
INSTANTIATE_TEST_SUITE_P(Windows, ZoomFit, ::testing::ValuesIn(kFits),
                         [](const ::testing::TestParamInfo<FitCase>& testInfo) {
                             std::string name = testInfo.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(ZoomManager, FullScreenMapsTheLetterboxToTheGameAndBack)
{
    WinZoomManager zoom;
    Start(zoom, 1920, 1080, true);
    // At 1920 x 1080 the game starts at window x 240. The window centre (960, 540) lands on the
    // game centre (512, 384).
    const auto origin = zoom.WindowToGame(240.0f, 0.0f);
    EXPECT_NEAR(origin.x, 0.0f, 0.01f);
    EXPECT_NEAR(origin.y, 0.0f, 0.01f);
    const auto centre = zoom.WindowToGame(960.0f, 540.0f);
    EXPECT_NEAR(centre.x, 512.0f, 0.01f);
    EXPECT_NEAR(centre.y, 384.0f, 0.01f);
    // A point on the left bar lies left of the game.
    EXPECT_LT(zoom.WindowToGame(100.0f, 540.0f).x, 0.0f);

    // 1680 = 240 + 1440 is the right edge of the game area, and 1080 is its bottom, so the mouse
    // maps to the game's far corner.
    zoom.SetMouseWindowPos(1680.0f, 1080.0f);
    EXPECT_NEAR(zoom.GetMouseGamePos().x, 1024.0f, 0.01f);
    EXPECT_NEAR(zoom.GetMouseGamePos().y, 768.0f, 0.01f);
    EXPECT_NEAR(zoom.GetMouseScreenGamePos().x, 1024.0f, 0.01f);
    EXPECT_EQ(zoom.GetMouseWindowPos().x, 1680.0f);
}

TEST(ZoomManager, ViewTransformMapsScreenGameSpaceToTheView)
{
    WinZoomManager zoom;
    Start(zoom, 1920, 1080, true);
    // The view here starts at -170.667 with the game's own height, so the transform shifts x only:
    // 1024 + 170.667 = 1194.67, while y stays 768.
    const auto corner = zoom.GetViewTransform().TransformPoint({1024.0f, 768.0f});
    EXPECT_NEAR(corner.x, 1194.67f, 0.05f);
    EXPECT_NEAR(corner.y, 768.0f, 0.05f);
    const auto back = zoom.GetInverseViewTransform().TransformPoint(corner);
    EXPECT_NEAR(back.x, 1024.0f, 0.05f);
    EXPECT_NEAR(back.y, 768.0f, 0.05f);

    // When the window matches the game, the view transform leaves points unchanged.
    WinZoomManager window;
    Start(window, 1024, 768, false);
    const auto same = window.GetViewTransform().TransformPoint({300.0f, 200.0f});
    EXPECT_FLOAT_EQ(same.x, 300.0f);
    EXPECT_FLOAT_EQ(same.y, 200.0f);
}

TEST(ZoomManager, ZoomIsClampedAndTheCentreStaysInsideTheBounds)
{
    WinZoomManager zoom;
    zoom.SetGameSize(1024, 768);
    zoom.SetWindowSize(1024, 768, false);
    // At zoom 1 the view is the first rect, half the size of the second. At zoom 0 it is the full
    // second rect, which also bounds where the centre may go.
    const ZoomViewRects rects{{256, 192, 512, 384}, {0, 0, 1024, 768}};
    zoom.Setup(rects);
    zoom.Recompute();
    // Zoom values are clamped to the range 0 to 1.
    zoom.SetZoom(-1.0);
    EXPECT_EQ(zoom.GetZoom(), 0.0);
    zoom.SetZoom(2.0);
    EXPECT_EQ(zoom.GetZoom(), 1.0);

    // Zoomed in, the half-size view may move within the bounds only.
    zoom.SetCenter(5000.0, -5000.0);
    // With a 512 x 384 view inside 1024 x 768 bounds, the centre x is held to 256..768 and y to
    // 192..576. So (5000, -5000) becomes (768, 192), and the view is placed at (512, 0).
    EXPECT_FLOAT_EQ(zoom.GetCenter().x, 768.0f);
    EXPECT_FLOAT_EQ(zoom.GetCenter().y, 192.0f);
    zoom.Recompute();
    ExpectRect(zoom.GetView(), {512, 0, 512, 384}, "zoomed-in view at the corner");

    // Zoomed out, the view is as wide as the bounds: the centre is their middle.
    zoom.SetZoom(0.0);
    zoom.SetCenter(10.0, 10.0);
    // At zoom 0 the view fills the bounds, leaving the middle as the only allowed centre.
    EXPECT_FLOAT_EQ(zoom.GetCenter().x, 512.0f);
    EXPECT_FLOAT_EQ(zoom.GetCenter().y, 384.0f);
}

TEST(ZoomManager, WindowSizeChangesTakeEffectAtTheNextRecompute)
{
    WinZoomManager zoom;
    Start(zoom, 1024, 768, false);
    zoom.SetWindowSize(1920, 1080, true);
    // Neither the new window size nor Setup alters the area; only the Recompute below applies
    // them.
    zoom.Setup(zoom.GetDefaultViewRects());
    ExpectRect(zoom.GetArea(), {0, 0, 1024, 768}, "old area kept");
    zoom.Recompute();
    ExpectRect(zoom.GetArea(), {0, 0, 1920, 1080}, "new area");
    ExpectRect(zoom.GetScreenArea(), {240, 0, 1440, 1080}, "new screen area");
}

TEST(ZoomManager, FitAspectGrowsOrCropsAboutTheCentre)
{
    const ZoomRect game{0, 0, 1024, 768};
    // Expanding 4:3 to 16:9 keeps the height and widens to 1365.333, centred at -170.667. Cropping
    // keeps the width and cuts the height to 1024 * 9 / 16 = 576, centred at y 96. For aspect 1,
    // expanding makes the height 1024 from -128, and cropping makes the width 768 from x 128.
    ExpectRect(WinZoomManager::FitAspect(game, 16.0 / 9.0, true), {-170.667, 0, 1365.333, 768}, "expand wider");
    ExpectRect(WinZoomManager::FitAspect(game, 16.0 / 9.0, false), {0, 96, 1024, 576}, "crop wider");
    ExpectRect(WinZoomManager::FitAspect(game, 1.0, true), {0, -128, 1024, 1024}, "expand narrower");
    ExpectRect(WinZoomManager::FitAspect(game, 1.0, false), {128, 0, 768, 768}, "crop narrower");
    // Within 0.01 of the aspect nothing changes.
    ExpectRect(WinZoomManager::FitAspect(game, 4.0 / 3.0 + 0.009, true), game, "within tolerance");
}

// With no sizes set at all, window points equal game points and the screen area is already 1024 x
// 768.
TEST(ZoomManager, ANewDesktopManagerMapsOneToOne)
{
    WinZoomManager zoom;
    const auto p = zoom.WindowToGame(300.0f, 200.0f);
    EXPECT_FLOAT_EQ(p.x, 300.0f);
    EXPECT_FLOAT_EQ(p.y, 200.0f);
    ExpectRect(zoom.GetScreenArea(), {0, 0, 1024, 768}, "screen area");
}

TEST(ZoomManager, DegenerateWindowSizesGiveFiniteMappings)
{
    // Zero and negative window sizes are checked only for finite results, never for particular
    // values.
    const int sizes[][2] = {{0, 0}, {0, 768}, {1024, 0}, {-5, -5}};
    for (const auto& size : sizes) {
        WinZoomManager zoom;
        Start(zoom, size[0], size[1], true);
        const auto p = zoom.WindowToGame(100.0f, 100.0f);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << size[0] << " x " << size[1];
        zoom.SetMouseWindowPos(50.0f, 50.0f);
        EXPECT_TRUE(std::isfinite(zoom.GetMouseScreenGamePos().x));
    }
}

} // namespace
