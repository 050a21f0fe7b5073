/*
 * Tests the message queue: posting and peeking with filters, when the quit message comes out,
 * posting from another thread, timers run on a virtual clock, registered message names, named
 * notify channels, and key state tracked from retrieved key messages. Before each queue test the
 * fixture empties the queue and switches to a virtual clock set to 5000, so message times and
 * timer deadlines are exact numbers. Teardown empties the queue again and goes back to the real
 * clock. Drain removes whatever is left and returns the ids in the order they came out.
 */
#include "Platform/Clock.h"
#include "Platform/MessageQueue.h"
#include "Platform/NotifyChannel.h"
#include "Platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Platform;

namespace {

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMessageQueue();
        // The clock stays at 5000 until a test advances it, which is why a posted message carries
        // time 5000 and a 1000 ms timer is first due at 6000.
        UseVirtualClock(true, 5000);
    }
    void TearDown() override
    {
        ResetMessageQueue();
        UseVirtualClock(false);
    }

    // Removes every remaining message with no filter and returns their ids, so a test can compare
    // what is left against an exact list.
    std::vector<UINT> Drain()
    {
        std::vector<UINT> ids;
        MSG msg;
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
            ids.push_back(msg.message);
        return ids;
    }
};

TEST_F(MessageQueue, PostedMessagesComeOutInOrderWithTheirParameters)
{
    PostMessage(nullptr, WM_USER + 1, 7, -3);
    PostMessage(nullptr, WM_USER + 2, 0, 0);
    MSG msg;
    // A peek with PM_NOREMOVE leaves the message in place, so the removing peek below gets the
    // same first message.
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.lParam, -3);
    EXPECT_EQ(msg.time, 5000u);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_USER + 2});
}

TEST_F(MessageQueue, FilterTakesTheFirstMatchAndLeavesTheRest)
{
    PostMessage(nullptr, WM_USER, 0, 0);
    PostMessage(nullptr, WM_TIMER, 0, 0);
    PostMessage(nullptr, WM_USER + 5, 0, 0);
    MSG msg;
    // The range is inclusive at both ends. WM_USER is below it and WM_TIMER is outside it, so only
    // WM_USER + 5 matches; the other two stay queued in their original order.
    ASSERT_TRUE(PeekMessage(msg, nullptr, WM_USER + 1, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5u);
    EXPECT_FALSE(PeekMessage(msg, nullptr, WM_USER + 1, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER, WM_TIMER}));
}

TEST_F(MessageQueue, QuitComesAfterEverythingPostedBeforeIt)
{
    PostMessage(nullptr, WM_USER, 0, 0);
    // The quit waits until nothing else is queued, so WM_USER + 1, posted after it, still comes
    // out first. GetMessage answers false only for the quit, which carries exit code 3 in wParam.
    PostQuitMessage(3);
    PostMessage(nullptr, WM_USER + 1, 0, 0);
    MSG msg;
    EXPECT_TRUE(GetMessage(msg, nullptr, 0, 0));
    EXPECT_TRUE(GetMessage(msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_FALSE(GetMessage(msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // Once the quit has been taken, nothing is left; it comes out once only.
    EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, PostingFromAnotherThreadReachesTheQueue)
{
    std::thread poster([] {
        for (int i = 0; i < 100; ++i)
            PostMessage(nullptr, WM_USER, static_cast<WPARAM>(i), 0);
    });
    // The join ensures all 100 posts have happened before reading, so the loop checks that they
    // arrive in the order that thread posted them.
    poster.join();
    MSG msg;
    for (WPARAM i = 0; i < 100; ++i) {
        ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, i);
    }
}

TEST_F(MessageQueue, TimerFiresOncePerPeriodAndALateOneOnlyOnce)
{
    // Timer id 100 has a 1000 ms period. At 999 ms nothing is due. At exactly 1000 ms one WM_TIMER
    // comes out, carrying the id in wParam.
    SetTimer(nullptr, 100, 1000);
    EXPECT_TRUE(Drain().empty());
    AdvanceVirtualClock(999);
    EXPECT_TRUE(Drain().empty());
    AdvanceVirtualClock(1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 100u);
    EXPECT_TRUE(Drain().empty());
    // Five periods late: one tick, not five.
    AdvanceVirtualClock(5000);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_TIMER});
    // The first kill succeeds and stops all later ticks. The second kill finds no timer and
    // answers false.
    EXPECT_TRUE(KillTimer(nullptr, 100));
    AdvanceVirtualClock(5000);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(KillTimer(nullptr, 100));
}

TEST_F(MessageQueue, PostedMessagesGoBeforeTimers)
{
    // The timer becomes due at exactly 10 ms, before the message is posted, yet the posted message
    // is still drained first.
    SetTimer(nullptr, 1, 10);
    AdvanceVirtualClock(10);
    PostMessage(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER, WM_TIMER}));
}

TEST_F(MessageQueue, RegisteredNamesKeepTheirIds)
{
    // Registered ids start at kFirstRegisteredMessage or above. Different names get different ids,
    // the same name gets the same id again, and an empty name gets 0.
    const UINT a = RegisterWindowMessage("NotifyQueueTestA");
    const UINT b = RegisterWindowMessage("NotifyQueueTestB");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("NotifyQueueTestA"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

// Two channels share one name. The first to listen takes it and the second cannot. Receive answers
// false when nothing is pending. Each Send from the other object delivers one pair, and one
// Receive consumes it. A name that nobody listens on makes Send fail.
TEST(NotifyChannel, OnlyTheFirstListensAndLaterOnesSendToIt)
{
    TNotifyChannel first("NotifyChannelTest");
    TNotifyChannel second("NotifyChannelTest");
    ASSERT_TRUE(first.Listen());
    EXPECT_FALSE(second.Listen());
    WPARAM w = 0;
    LPARAM l = 0;
    EXPECT_FALSE(first.Receive(w, l));
    ASSERT_TRUE(second.Send(42, -7));
    ASSERT_TRUE(first.Receive(w, l));
    EXPECT_EQ(w, 42u);
    EXPECT_EQ(l, -7);
    EXPECT_FALSE(first.Receive(w, l));
    TNotifyChannel nobody("NotifyChannelTestWithoutListener");
    EXPECT_FALSE(nobody.Send(0, 0));
}

TEST_F(MessageQueue, KeyStateFollowsRetrievedKeyMessages)
{
    PostMessage(nullptr, WM_KEYDOWN, VK_CONTROL, 1);
    PostMessage(nullptr, WM_KEYDOWN, VK_CONTROL, 1 | kKeyExtendedBit); // right Ctrl too
    PostMessage(nullptr, WM_KEYUP, VK_CONTROL, 1 | kKeyTransitionBit | kKeyPreviousBit);
    // Posting alone changes nothing; the state follows messages only as they are retrieved.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0); // nothing retrieved yet
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    // A negative result means down. The plain left-Ctrl press marks both the generic and the left
    // code.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    // Left Ctrl went up; the right one still holds the generic code down.
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    // Key codes outside the table answer 0 rather than failing.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(300), 0);
}

} // namespace
