/*
 * Tests window creation and lifetime, synchronous and posted messages, broadcast, placement and
 * coordinates, activation, fullscreen, mouse capture and calls on destroyed handles. Each test
 * starts with an empty queue. Teardown shuts down all windows, which still sends WM_DESTROY to
 * their procedures, then empties the queue and returns to the real clock. Make builds a 200 by 100
 * window at 50,60. Its procedure records every message into the given vector, answers WM_USER with
 * 1234 and hands all other messages to DefWindowProc.
 */
#include "Platform/Clock.h"
#include "Platform/MessageQueue.h"
#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Platform;

namespace {

class Windows : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageQueue(); }
    void TearDown() override
    {
        ShutdownWindows();
        ResetMessageQueue();
        UseVirtualClock(false);
    }

    // Outlive the windows: their procedures still record WM_DESTROY in TearDown.
    std::vector<UINT> mFirst;
    // Holds the second window's record for the broadcast test, which needs two separate
    // procedures.
    std::vector<UINT> mSecond;

    // A null vector makes the procedure record nothing; visible chooses whether the window is
    // shown at creation.
    HWND Make(std::vector<UINT>* seen, bool visible = false)
    {
        WindowDesc desc;
        desc.title = "window test";
        desc.x = 50;
        desc.y = 60;
        desc.width = 200;
        desc.height = 100;
        desc.visible = visible;
        return CreateWindow(desc, [seen](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (seen)
                seen->push_back(message);
            // The fixed 1234 lets tests tell that a result came from this procedure rather than
            // from the default handling.
            return message == WM_USER ? 1234 : DefWindowProc(hwnd, message, wParam, lParam);
        });
    }
};

TEST_F(Windows, LifeCycleMessagesFrameTheWindowsLife)
{
    std::vector<UINT>& seen = mFirst;
    HWND hwnd = Make(&seen);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(seen.empty());
    // WM_CREATE has already reached the procedure by the time CreateWindow returns.
    EXPECT_EQ(seen.front(), WM_CREATE);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowCount(), 1u);
    // The SDL id maps back to the same handle while the window lives.
    EXPECT_EQ(FindWindowBySdlId(hwnd->GetSdlId()), hwnd);
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(seen.back(), WM_DESTROY);
    EXPECT_FALSE(IsWindow(hwnd));
    // Destroying a handle a second time fails, and the count has already dropped back to zero.
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(GetWindowCount(), 0u);
}

TEST_F(Windows, SendMessageRunsTheProcedureAtOnce)
{
    std::vector<UINT>& seen = mFirst;
    HWND hwnd = Make(&seen);
    ASSERT_NE(hwnd, nullptr);
    // SendMessage runs the procedure before returning and passes its result back. A null handle
    // gets 0 without calling any procedure.
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 1234);
    EXPECT_EQ(seen.back(), WM_USER);
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
    // UpdateWindow delivers WM_PAINT straight to the procedure, not through the queue.
    EXPECT_TRUE(UpdateWindow(hwnd));
    EXPECT_EQ(seen.back(), WM_PAINT);
}

TEST_F(Windows, DestroyingAWindowDropsItsQueuedMessagesAndTimers)
{
    // At virtual time 0, timer 7 on the doomed window is due at 10 ms, long before the 100 ms
    // advance below.
    UseVirtualClock(true, 0);
    HWND doomed = Make(nullptr);
    HWND kept = Make(nullptr);
    ASSERT_NE(doomed, nullptr);
    ASSERT_NE(kept, nullptr);
    PostMessage(doomed, WM_USER, 1, 0);
    PostMessage(kept, WM_USER, 2, 0);
    SetTimer(doomed, 7, 10);
    DestroyWindow(doomed);
    AdvanceVirtualClock(100);
    std::vector<WPARAM> left;
    MSG msg;
    // Taking each kind separately shows that neither the doomed window's posted message nor its
    // timer survived, while the kept window's message (wParam 2) did.
    for (UINT kind : {WM_USER, WM_TIMER}) {
        while (PeekMessage(msg, nullptr, kind, kind, PM_REMOVE))
            left.push_back(msg.wParam);
    }
    EXPECT_EQ(left, std::vector<WPARAM>{2});
}

TEST_F(Windows, BroadcastReachesEveryWindow)
{
    HWND a = Make(&mFirst);
    HWND b = Make(&mSecond);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // One broadcast post, once dispatched, reaches each window's procedure exactly once.
    PostMessage(HWND_BROADCAST, WM_USER + 3, 0, 0);
    MSG msg;
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(msg);
    EXPECT_EQ(std::count(mFirst.begin(), mFirst.end(), WM_USER + 3), 1);
    EXPECT_EQ(std::count(mSecond.begin(), mSecond.end(), WM_USER + 3), 1);
}

TEST_F(Windows, ShowMoveAndPlacement)
{
    HWND hwnd = Make(nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(hwnd, placement));
    // A window created hidden reports SW_HIDE as its show state.
    EXPECT_EQ(placement.showCmd, SW_HIDE);
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL)); // answers the previous visibility
    EXPECT_TRUE(IsWindowVisible(hwnd));
    ASSERT_TRUE(MoveWindow(hwnd, 120, 80, 300, 150));
    RECT client;
    ASSERT_TRUE(GetClientRect(hwnd, client));
    // The client rectangle takes the new size: 300 by 150.
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 150);
    ASSERT_TRUE(GetWindowPlacement(hwnd, placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(placement.normalPosition.right - placement.normalPosition.left, 300);
    POINT point{5, 6};
    ASSERT_TRUE(ClientToScreen(hwnd, point));
    // The test expects the client origin on screen to be the left edge of the normal position, so
    // client point (5,6) maps to that edge plus 5, and ScreenToClient maps it back.
    EXPECT_EQ(point.x, placement.normalPosition.left + 5);
    ASSERT_TRUE(ScreenToClient(hwnd, point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 6);
}

TEST_F(Windows, RaisedWindowIsTheActiveOne)
{
    HWND hwnd = Make(nullptr, true);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(SetForegroundWindow(hwnd));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    ShowWindow(hwnd, SW_HIDE);
    // Hiding the window makes it stop being the active one.
    EXPECT_NE(GetActiveWindow(), hwnd);
}

TEST_F(Windows, FullScreenFlagFollowsTheSwitch)
{
    HWND hwnd = Make(nullptr, true);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(hwnd->IsFullscreen());
    // Switching can fail on some video drivers; the test is then skipped rather than failed.
    if (!SetWindowFullscreen(hwnd, true))
        GTEST_SKIP() << "this video driver cannot switch";
    EXPECT_TRUE(hwnd->IsFullscreen());
    ASSERT_TRUE(SetWindowFullscreen(hwnd, false));
    EXPECT_FALSE(hwnd->IsFullscreen());
}

TEST_F(Windows, CaptureFollowsTheWindow)
{
    HWND hwnd = Make(nullptr);
    ASSERT_NE(hwnd, nullptr);
    // SetCapture answers the previous capture, which is none here.
    EXPECT_EQ(SetCapture(hwnd), nullptr);
    EXPECT_EQ(GetCapture(), hwnd);
    DestroyWindow(hwnd);
    // Destroying the captured window releases the capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

// Every press captures the mouse; a window system without capture (the
// off-screen driver the tests run on) is reported once a run, not at every
// press. Earlier tests of this process may have reported it already.
TEST_F(Windows, MissingCaptureIsReportedAtMostOnceARun)
{
    // Counts only log lines about missing capture. The sink is cleared before the check so it
    // cannot outlive the counter.
    int reports = 0;
    SetPlatformLogSink([&reports](const char*, int, const char*, int, const char* text) {
        reports += std::string(text).find("mouse capture not available") != std::string::npos ? 1 : 0;
    });
    HWND hwnd = Make(nullptr);
    ASSERT_NE(hwnd, nullptr);
    for (int press = 0; press < 5; ++press) {
        SetCapture(hwnd);
        ReleaseCapture();
    }
    SetPlatformLogSink(nullptr);
    // At most one, not exactly one, since an earlier test may already have used up the single
    // report.
    EXPECT_LE(reports, 1);
}

TEST_F(Windows, CallsOnDeadHandlesFailQuietly)
{
    HWND hwnd = Make(nullptr);
    DestroyWindow(hwnd);
    RECT rect;
    // Each call on the destroyed handle answers false instead of acting on it.
    EXPECT_FALSE(GetClientRect(hwnd, rect));
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_FALSE(MoveWindow(hwnd, 0, 0, 1, 1));
    EXPECT_FALSE(SetWindowTitle(hwnd, "x"));
    const std::uint32_t pixel = 0xFFFFFFFF;
    EXPECT_FALSE(SetWindowIcon(hwnd, &pixel, 1, 1));
}

} // namespace
