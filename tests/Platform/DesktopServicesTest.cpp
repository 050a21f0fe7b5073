/*
 * Exercises the desktop services of the Platform layer under the offscreen video driver: clipboard
 * text, message boxes answered with no one to click them, a pretend display set by an override,
 * and the real screen metrics. The fixture's TearDown clears the message box responder and the
 * display override and shuts down the windows, so no test sees state left by another. The display
 * test also creates a window and pumps the queue, because the change of screen reaches windows
 * only as a message.
 */
#include "Platform/Clipboard.h"
#include "Platform/Display.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

namespace {

// One WM_DISPLAYCHANGE as the window procedure received it, kept for checking after the queue is
// drained.
struct Seen {
    WPARAM wParam;
    LPARAM lParam;
};

class DesktopServices : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        ClearDisplayOverride();
        ShutdownWindows();
    }
};

TEST_F(DesktopServices, ClipboardRoundTripKeepsUtf8)
{
    // A false return means the driver has no clipboard, so the test is skipped rather than failed.
    // The literal is split in two so the last hex escape does not swallow the following 'b', which
    // is also a hex digit.
    if (!SetClipboardText("Schwester \xC3\x9C" "berstunde \xE2\x82\xAC 5"))
        GTEST_SKIP() << "this video driver has no clipboard";
    EXPECT_EQ(GetClipboardText(), "Schwester \xC3\x9C" "berstunde \xE2\x82\xAC 5");
    // An empty text must round-trip as well, not count as a failure.
    ASSERT_TRUE(SetClipboardText(""));
    EXPECT_EQ(GetClipboardText(), "");
}

TEST_F(DesktopServices, HeadlessMessageBoxAnswersItsDefaultButton)
{
    ASSERT_TRUE(IsHeadless()) << "tests run with the offscreen video driver";
    // Each style is paired with the button a box answers when no one clicks. MB_DEFBUTTON2 picks
    // the second button. MB_DEFBUTTON3 on a two-button box falls back to the first, as the last
    // case shows.
    const struct {
        UINT style;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OK | MB_ICONERROR, IDOK},
                 {MB_OKCANCEL, IDOK},
                 {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                 {MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 {MB_YESNO | MB_DEFBUTTON3, IDYES}}; // no third button: the first
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultMessageBoxAnswer(c.style), c.answer) << c.style;
        // With no responder set, ShowMessageBox must answer exactly what DefaultMessageBoxAnswer
        // computes for that style.
        EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", c.style), c.answer) << c.style;
    }
}

TEST_F(DesktopServices, ResponderSeesTheBox)
{
    // Static, so the lambda can record the caption without a capture.
    static std::string seenCaption;
    SetMessageBoxResponder([](const std::string&, const std::string& caption, UINT) {
        seenCaption = caption;
        return IDNO;
    });
    // The responder's IDNO is returned unchanged, and it was given the caption, not the text.
    EXPECT_EQ(ShowMessageBox(nullptr, "Quit?", "Ward", MB_YESNO), IDNO);
    EXPECT_EQ(seenCaption, "Ward");
}

TEST_F(DesktopServices, PretendScreenAnswersQueriesAndTellsTheWindows)
{
    std::vector<Seen> seen;
    WindowDesc desc;
    HWND hwnd = CreateWindow(desc, [&seen](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DISPLAYCHANGE)
            seen.push_back(Seen{wParam, lParam});
        return 0;
    });
    ASSERT_NE(hwnd, nullptr);
    // A pretend 1280x720 screen at 32 bits per pixel whose work area ends at row 690, leaving 30
    // rows below it.
    SetDisplayOverride(1280, 720, 32, RECT{0, 0, 1280, 690});
    EXPECT_EQ(GetScreenWidth(), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
    EXPECT_EQ(GetWorkArea().bottom, 690);
    // The display change reaches the procedure only while the queue is pumped, and the pumping is
    // done before ShutdownWindows destroys the procedure that fills seen.
    MSG msg;
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(msg);
    ClearDisplayOverride();
    ShutdownWindows();
    ASSERT_EQ(seen.size(), 1u);
    // wParam carries the bit depth, and lParam packs the width in its low word and the height in
    // its high word.
    EXPECT_EQ(seen[0].wParam, 32u);
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(seen[0].lParam)), 1280);
    EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(seen[0].lParam)), 720);
}

TEST_F(DesktopServices, ScreenFactsAreSane)
{
    EXPECT_GT(GetScreenWidth(), 0);
    EXPECT_GT(GetScreenHeight(), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), GetScreenWidth());
    EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR), 32);
    const RECT area = GetWorkArea();
    EXPECT_LT(area.left, area.right);
    EXPECT_LT(area.top, area.bottom);
    // Only the two depths the layer reports are accepted.
    EXPECT_TRUE(GetScreenBitsPerPixel() == 16 || GetScreenBitsPerPixel() == 32);
}

} // namespace
