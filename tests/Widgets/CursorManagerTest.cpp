// The cursor choice of each frame: the system arrow, system cursor kinds, the
// built-in hands, icons made from cursor images and the game-drawn cursor.
#include "Platform/Cursor.h"
#include "Renderer/Graphics.h"
#include "Scene/Resources/ImageRes.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"
#include "Support/WidgetServices.h"
#include "Support/WidgetTestApp.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinCursorManager.h"
#include "Widgets/WinZoomManager.h"

#include <gtest/gtest.h>

using Platform::SystemCursor;
using TestSupport::WidgetServices;
using Vela::WinCursorManager;

namespace {

// A cursor image of the given size, with a resource record for its cel grid,
// hot-spot attributes and animation.
struct CursorImage {
    std::shared_ptr<TestSupport::TestImage> image = std::make_shared<TestSupport::TestImage>();
    // Tests edit these fields after construction and before SetCursorImage, and the manager's
    // results follow the edited values, as the hot-spot test shows by changing mHotSpotY and
    // setting the slot again.
    Vela::ImageRes record;

    // Every pixel gets the one colour; the default is fully opaque, so the icon alpha cut keeps
    // all of it.
    CursorImage(int width, int height, std::uint32_t argb = 0xFF336699)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), argb);
        image->CreateFromPixels(pixels.data(), width, height);
        image->SetUVs(Vela::Quad(0.0f, 0.0f, 1.0f, 1.0f));
        // By default the cel is the whole image, so a plain image is a single cel; the animated
        // strip test narrows mCelWidth to split the image into columns.
        record.mCelWidth = static_cast<float>(width);
        record.mCelHeight = static_cast<float>(height);
        image->SetResource(&record);
    }
};

class CursorManagerTest : public ::testing::Test {
protected:
    // Builds a fresh set of services with a window. It attaches the test app and a recording
    // renderer so that DrawCursor output can be inspected, then creates the built-in hand cursors
    // that several kinds map to.
    void Start(bool touch = false)
    {
        WidgetServices::Options options;
        options.touch = touch;
        options.window = true;
        mServices = std::make_unique<WidgetServices>(options);
        mApp = std::make_shared<TestSupport::WidgetTestApp>();
        mServices->SetApp(mApp);
        mRenderer = std::make_shared<TestSupport::RecordingRenderer>();
        mServices->SetRenderer(mRenderer);
        Cursors().CreateBuiltinCursors();
        ASSERT_TRUE(Cursors().HasBuiltinCursors());
    }

    WinCursorManager& Cursors() { return mServices->Cursors(); }

    // True only when the platform's current cursor is a system cursor of exactly this kind and the
    // cursor is visible; an icon, a built-in hand or a hidden cursor all fail it.
    static bool ShowsSystem(SystemCursor kind)
    {
        const auto cursor = Platform::GetCursor();
        return cursor && cursor->IsSystem() && cursor->GetKind() == kind && Platform::IsCursorVisible();
    }

    // Feeds a mouse move straight into the input manager, with no window handle, so the next Tick
    // sees the pointer there; x = -5 puts it left of the window.
    void PointerAt(int x, int y)
    {
        mServices->Input().HandleMessage(Platform::WM_MOUSEMOVE, Platform::MakePointLParam(x, y), 0, nullptr);
    }

    std::unique_ptr<WidgetServices> mServices;
    std::shared_ptr<TestSupport::WidgetTestApp> mApp;
    std::shared_ptr<TestSupport::RecordingRenderer> mRenderer;
};

// With custom cursors off, kHand shows the pointing hand only while the app is active and the
// pointer is inside the window; otherwise the system arrow is shown.
TEST_F(CursorManagerTest, TheChoiceFollowsActivityAndThePointer)
{
    Start();
    Cursors().SetCustomCursorsEnabled(false);
    Cursors().SetCursor(WinCursorManager::kHand);
    PointerAt(100, 100);
    Cursors().Tick(0.0f);
    EXPECT_EQ(Platform::GetCursor(), Cursors().GetPointingHand());
    mApp->SetActive(false);
    Cursors().Tick(0.0f);
    EXPECT_TRUE(ShowsSystem(SystemCursor::Arrow));
    mApp->SetActive(true);
    PointerAt(-5, 100);
    Cursors().Tick(0.0f);
    EXPECT_TRUE(ShowsSystem(SystemCursor::Arrow));
    PointerAt(5, 100);
    Cursors().Tick(0.5f);
    EXPECT_EQ(Platform::GetCursor(), Cursors().GetPointingHand());
    // The clock adds up the Tick deltas: 0 + 0 + 0 + 0.5 = 0.5.
    EXPECT_FLOAT_EQ(Cursors().GetAnimationClock(), 0.5f);
}

// Kind numbers 0 and 3 to 10 map to system cursors in order; 12, and any number outside the table
// such as -3 or 99, falls back to Help.
TEST_F(CursorManagerTest, SystemCursorKinds)
{
    Start();
    const struct {
        int kind;
        SystemCursor cursor;
    } cases[] = {{0, SystemCursor::Arrow},   {3, SystemCursor::IBeam},    {4, SystemCursor::No},
                 {5, SystemCursor::SizeAll}, {6, SystemCursor::SizeNESW}, {7, SystemCursor::SizeNS},
                 {8, SystemCursor::SizeNWSE}, {9, SystemCursor::SizeWE},  {10, SystemCursor::Wait},
                 {12, SystemCursor::Help},   {-3, SystemCursor::Help},    {99, SystemCursor::Help}};
    for (const auto& c : cases) {
        Cursors().SetSystemCursor(c.kind);
        EXPECT_TRUE(ShowsSystem(c.cursor)) << c.kind;
    }
    // Kinds 1 and 2 are the built-in hands and kind 11 hides the cursor outright, so ShowsSystem
    // would fail for each of them.
    Cursors().SetSystemCursor(1);
    EXPECT_EQ(Platform::GetCursor(), Cursors().GetPointingHand());
    Cursors().SetSystemCursor(2);
    EXPECT_EQ(Platform::GetCursor(), Cursors().GetOpenHand());
    Cursors().SetSystemCursor(11);
    EXPECT_EQ(Platform::GetCursor(), nullptr);
    EXPECT_FALSE(Platform::IsCursorVisible());
}

TEST_F(CursorManagerTest, BuiltinHandsHaveTheirHotSpots)
{
    Start();
    EXPECT_EQ(Cursors().GetPointingHand()->GetHotX(), 11);
    EXPECT_EQ(Cursors().GetPointingHand()->GetHotY(), 4);
    EXPECT_EQ(Cursors().GetOpenHand()->GetHotX(), 15);
    EXPECT_EQ(Cursors().GetOpenHand()->GetHotY(), 10);
    // Destroying the hands clears them, so HasBuiltinCursors turns false.
    Cursors().DestroyBuiltinCursors();
    EXPECT_FALSE(Cursors().HasBuiltinCursors());
}

// With custom cursors off, slot indices are read as cursor kinds: index 1 gives the pointing hand
// although slot 0 holds an image, and index 0 draws no software cursor.
TEST_F(CursorManagerTest, CustomCursorsOffSelectSystemKindsByIndex)
{
    Start();
    CursorImage arrow(16, 16);
    Cursors().SetCursorImage(0, arrow.image);
    Cursors().SetCustomCursorsEnabled(false);
    Cursors().SetCursor(1);
    PointerAt(10, 10);
    Cursors().Tick(0.0f);
    EXPECT_EQ(Platform::GetCursor(), Cursors().GetPointingHand());
    Cursors().SetCursor(0);
    Cursors().Tick(0.0f);
    EXPECT_FALSE(Cursors().IsSoftwareCursorShown());
}

// A 32 × 32 image fits a system cursor, so the manager makes an icon for it and shows it directly
// from SetCursor, without waiting for a Tick.
TEST_F(CursorManagerTest, ImageThatFitsBecomesAnIconAndIsNotDrawn)
{
    Start();
    CursorImage small(32, 32);
    ASSERT_TRUE(Cursors().SetCursorImage(0, small.image));
    ASSERT_TRUE(Cursors().GetIcon(0));
    Cursors().SetCursor(0);
    EXPECT_EQ(Platform::GetCursor(), Cursors().GetIcon(0));
    EXPECT_TRUE(Platform::IsCursorVisible());
    EXPECT_FALSE(Cursors().IsSoftwareCursorShown());
    Vela::Graphics g;
    // The system shows the icon, so DrawCursor records no primitive.
    Cursors().DrawCursor(g);
    EXPECT_TRUE(mRenderer->prims.empty());
    // Clearing the slot drops the icon too.
    Cursors().SetCursorImage(0, nullptr);
    EXPECT_FALSE(Cursors().GetIcon(0));
}

// At 64 × 40 the image makes no icon; after a Tick the system cursor is hidden and the game draws
// the image as one quad.
TEST_F(CursorManagerTest, LargeImageIsDrawnByTheGameAtThePointer)
{
    Start();
    CursorImage big(64, 40);
    big.record.mHotSpotX = 3; // down
    big.record.mHotSpotY = 7; // across
    ASSERT_TRUE(Cursors().SetCursorImage(0, big.image));
    EXPECT_FALSE(Cursors().GetIcon(0));
    Cursors().SetCursor(0);
    PointerAt(10, 10);
    Cursors().Tick(0.0f);
    EXPECT_LT(Platform::ShowCursor(false), 0) << "the system cursor is hidden";
    EXPECT_TRUE(Cursors().IsSoftwareCursorShown());
    mServices->Zoom().SetMouseWindowPos(300.0f, 200.0f);
    Vela::Graphics g;
    Cursors().DrawCursor(g);
    ASSERT_EQ(mRenderer->prims.size(), 1u);
    const auto& prim = mRenderer->prims[0];
    EXPECT_EQ(prim.prim, TestSupport::RecordingRenderer::Prim::QuadMatrix);
    // The quad's translation is the pointer less the crossed hot spot: 300 − 7 = 293 across from
    // mHotSpotY, and 200 − 3 = 197 down from mHotSpotX.
    EXPECT_FLOAT_EQ(prim.matrix.m[6], 293.0f);
    EXPECT_FLOAT_EQ(prim.matrix.m[7], 197.0f);
    // The quad keeps the image's full size, unscaled.
    EXPECT_FLOAT_EQ(prim.w, 64.0f);
    EXPECT_FLOAT_EQ(prim.h, 40.0f);
}

TEST_F(CursorManagerTest, AnimatedCursorDrawsTheCelOfTheClock)
{
    Start();
    // Four 32-pixel cels sit side by side; mCelWidth is narrowed from the constructor's 128 so
    // that each column is one cel.
    CursorImage strip(128, 32);
    strip.record.mCols = 4;
    strip.record.mCelWidth = 32.0f;
    strip.record.mAnimInfo.mAnimType = Vela::ImageAnimation::kLoop;
    strip.record.mAnimInfo.mFrameDelay = 10;
    strip.record.mAnimInfo.Compute(4, 0, 0, 0);
    ASSERT_TRUE(Cursors().SetCursorImage(2, strip.image));
    EXPECT_FALSE(Cursors().GetIcon(2)); // the whole strip is wider than a cursor
    Cursors().SetCursor(2);
    PointerAt(10, 10);
    Cursors().Tick(0.25f); // 25 hundredths: cel 2
    Vela::Graphics g;
    Cursors().DrawCursor(g);
    ASSERT_EQ(mRenderer->prims.size(), 1u);
    // With 10 hundredths per frame, 25 hundredths gives cel 2. Only that cel's 32-pixel width is
    // drawn, and it spans u from 2/4 = 0.5 to 3/4 = 0.75.
    EXPECT_FLOAT_EQ(mRenderer->prims[0].w, 32.0f);
    EXPECT_FLOAT_EQ(mRenderer->prims[0].uvs.c[0].x, 0.5f);
    EXPECT_FLOAT_EQ(mRenderer->prims[0].uvs.c[1].x, 0.75f);
}

// IconPixels lays a 2 × 2 source into a 4 × 4 icon row by row, padding with zero.
TEST_F(CursorManagerTest, IconAlphaIsCutAtSixty)
{
    const std::vector<std::uint32_t> pixels = {0x3C112233, 0x3D112233, 0xFFABCDEF, 0x00FFFFFF};
    const auto icon = WinCursorManager::IconPixels(pixels, 2, 2, 4, 4);
    ASSERT_EQ(icon.size(), 16u);
    // Alpha 0x3C (60) is cleared to 0, and alpha 0x3D (61) is raised to full 0xFF with its colour
    // kept, so only alpha above 60 survives. Index 4 starts the second source row, and index 2
    // lies past the source width.
    EXPECT_EQ(icon[0], 0u);
    EXPECT_EQ(icon[1], 0xFF112233u);
    EXPECT_EQ(icon[4], 0xFFABCDEFu);
    EXPECT_EQ(icon[5], 0u);
    EXPECT_EQ(icon[2], 0u);
}

// The hot-spot attributes swap axes: on a 20 × 20 image, hotX is half the width plus mHotSpotY (10
// + 5 = 15), and hotY is half the height plus mHotSpotX (10 + 0 = 10).
TEST_F(CursorManagerTest, HotSpotAttributesAreCrossed)
{
    Start();
    CursorImage image(20, 20);
    image.record.mHotSpotX = 0;
    image.record.mHotSpotY = 5;
    int hotX = 0;
    int hotY = 0;
    WinCursorManager::GetIconHotSpot(*image.image, hotX, hotY);
    EXPECT_EQ(hotX, 15);
    EXPECT_EQ(hotY, 10);
    ASSERT_TRUE(Cursors().SetCursorImage(1, image.image));
    ASSERT_TRUE(Cursors().GetIcon(1));
    EXPECT_EQ(Cursors().GetIcon(1)->GetHotX(), 15);
    // A hot spot outside the cursor square makes no icon: the game draws the image.
    image.record.mHotSpotY = 40;
    // Setting the slot still succeeds with the hot spot's x at 10 + 40 = 50; only the icon is
    // withheld.
    ASSERT_TRUE(Cursors().SetCursorImage(1, image.image));
    EXPECT_FALSE(Cursors().GetIcon(1));
}

// Slot 20 and slot -1 are refused by both setters and leave every slot in the table empty; reading
// slot 20 gives nullptr.
TEST_F(CursorManagerTest, SlotsOutsideTheTableAreRefused)
{
    Start();
    CursorImage image(8, 8);
    EXPECT_FALSE(Cursors().SetCursorImage(20, image.image));
    EXPECT_FALSE(Cursors().SetCursorImages(-1, image.image, image.image));
    for (int i = 0; i < WinCursorManager::kSlots; ++i)
        EXPECT_EQ(Cursors().GetCursorImage(i), nullptr);
    EXPECT_EQ(Cursors().GetCursorImage(20), nullptr);
}

// The second image stands in for the system form of kind 1. With custom cursors off,
// SetSystemCursor(1) shows a non-system cursor whose hot spot, 8, is half of the 16-pixel small
// image rather than the hand's 11.
TEST_F(CursorManagerTest, SecondImageGivesTheSystemFormOfItsKind)
{
    Start();
    CursorImage big(64, 64);
    CursorImage small(16, 16);
    ASSERT_TRUE(Cursors().SetCursorImages(1, big.image, small.image));
    Cursors().SetCustomCursorsEnabled(false);
    Cursors().SetSystemCursor(1);
    EXPECT_EQ(Platform::GetCursor()->GetHotX(), 8);
    EXPECT_FALSE(Platform::GetCursor()->IsSystem());
}

// Touch mode 3 hides every cursor even with a large image chosen: custom cursors are inactive, no
// software cursor is drawn and the system cursor is invisible.
TEST_F(CursorManagerTest, TouchWithoutAMouseHidesEveryCursor)
{
    Start(true);
    mServices->Input().SetTouchMode(3);
    CursorImage big(64, 64);
    Cursors().SetCursorImage(0, big.image);
    Cursors().SetCursor(0);
    Cursors().Tick(0.0f);
    EXPECT_FALSE(Cursors().AreCustomCursorsActive());
    EXPECT_FALSE(Cursors().IsSoftwareCursorShown());
    EXPECT_FALSE(Platform::IsCursorVisible());
    Vela::Graphics g;
    Cursors().DrawCursor(g);
    EXPECT_TRUE(mRenderer->prims.empty());
}

} // namespace
