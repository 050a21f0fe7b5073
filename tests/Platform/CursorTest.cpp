/*
 * Tests the platform cursor layer. The pointer shows only when the display count that ShowCursor
 * moves is at least zero and a shape is set. System cursors keep their kind, and cursor creation
 * refuses zero sizes, hot spots outside the shape, negative hot spots and null data.
 * WindowFromPoint finds only shown windows. SetUp and TearDown both reset the cursor state, and
 * TearDown also shuts down windows, so counts, shapes and windows never carry from one test into
 * the next.
 */
#include "Platform/Cursor.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

namespace {

class Cursors : public ::testing::Test {
protected:
    void SetUp() override { ResetCursorState(); }
    void TearDown() override
    {
        ResetCursorState();
        ShutdownWindows();
    }
};

TEST_F(Cursors, DisplayCountDecidesVisibility)
{
    SetCursor(LoadSystemCursor(SystemCursor::Arrow));
    EXPECT_TRUE(IsCursorVisible());
    // ShowCursor returns the new count: from 0 one hide gives -1, which hides the pointer.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_FALSE(IsCursorVisible());
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_FALSE(IsCursorVisible()); // hidden twice needs showing twice
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_TRUE(IsCursorVisible());
}

TEST_F(Cursors, NoShapeMeansNoPointerWhateverTheCount)
{
    const CursorPtr arrow = LoadSystemCursor(SystemCursor::Arrow);
    SetCursor(arrow);
    // Passing null removes the shape, and SetCursor hands back the shape it replaces.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_FALSE(IsCursorVisible());
    // The count is now 1, yet with no shape the pointer stays hidden.
    EXPECT_EQ(ShowCursor(true), 1);
    EXPECT_FALSE(IsCursorVisible());
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(Cursors, SystemKindsAreRemembered)
{
    for (SystemCursor kind : {SystemCursor::IBeam, SystemCursor::No, SystemCursor::SizeWE, SystemCursor::Help}) {
        const CursorPtr cursor = LoadSystemCursor(kind);
        ASSERT_NE(cursor, nullptr);
        EXPECT_TRUE(cursor->IsSystem());
        EXPECT_EQ(cursor->GetKind(), kind);
    }
}

TEST_F(Cursors, BadShapesAreRefused)
{
    // A 32x32 monochrome mask takes one bit per pixel, which is 4 bytes for each of the 32 rows,
    // 128 bytes in all.
    const std::vector<std::uint8_t> mask(32 * 4, 0xFF);
    const std::vector<std::uint32_t> pixels(32 * 32, 0xFF000000);
    EXPECT_NE(CreateMonochromeCursor(mask.data(), mask.data(), 32, 32, 11, 4), nullptr);
    // A hot spot x of 32 equals the width, one past the last column, 31.
    EXPECT_EQ(CreateMonochromeCursor(mask.data(), mask.data(), 32, 32, 32, 4), nullptr); // hot spot outside
    EXPECT_EQ(CreateMonochromeCursor(mask.data(), mask.data(), 0, 32, 0, 0), nullptr);
    EXPECT_EQ(CreateMonochromeCursor(nullptr, mask.data(), 32, 32, 0, 0), nullptr);
    const CursorPtr colour = CreateColorCursor(pixels.data(), 32, 32, 15, 10);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetHotX(), 15);
    EXPECT_EQ(colour->GetHotY(), 10);
    EXPECT_EQ(CreateColorCursor(pixels.data(), 32, 32, -1, 0), nullptr);
    EXPECT_EQ(CreateColorCursor(nullptr, 32, 32, 0, 0), nullptr);
}

TEST_F(Cursors, WindowFromPointFindsOnlyVisibleWindows)
{
    WindowDesc desc;
    desc.x = 40;
    desc.y = 30;
    desc.width = 100;
    desc.height = 50;
    HWND hwnd = CreateWindow(desc, nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(hwnd, rect));
    const POINT inside{rect.left + 10, rect.top + 10};
    EXPECT_EQ(WindowFromPoint(inside), nullptr); // hidden
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_EQ(WindowFromPoint(inside), hwnd);
    // The point on the right edge is outside the window, since the rectangle's right coordinate is
    // excluded.
    EXPECT_EQ(WindowFromPoint(POINT{rect.right, rect.top}), nullptr);
}

} // namespace
