/*
 * Exercises the platform clock's virtual mode and the timer-period depth. While virtual, GetTimeMs
 * returns the start value and moves only by AdvanceVirtualClock or SleepMs, wrapping as a 32-bit
 * unsigned count. Switching the mode off returns to the real clock. TearDown switches the mode off
 * after each test, so no test leaves the virtual clock running for the next.
 */
#include "Platform/Clock.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

class VirtualClock : public ::testing::Test {
protected:
    void TearDown() override { UseVirtualClock(false); }
};

TEST_F(VirtualClock, MovesOnlyWhenAdvancedOrSlept)
{
    UseVirtualClock(true, 1000);
    EXPECT_EQ(GetTimeMs(), 1000u);
    EXPECT_EQ(GetTimeMs(), 1000u);
    AdvanceVirtualClock(16);
    EXPECT_EQ(GetTimeMs(), 1016u);
    SleepMs(250);
    EXPECT_EQ(GetTimeMs(), 1266u);
}

TEST_F(VirtualClock, WrapsLikeA32BitClock)
{
    UseVirtualClock(true, 0xFFFFFFF0u);
    const std::uint32_t before = GetTimeMs();
    // 0xFFFFFFF0 plus 0x20 wraps to 0x10, below the start value.
    AdvanceVirtualClock(0x20);
    const std::uint32_t after = GetTimeMs();
    EXPECT_LT(after, before);
    EXPECT_EQ(after - before, 0x20u); // unsigned difference still right
}

TEST_F(VirtualClock, SwitchingBackGivesTheRealClock)
{
    UseVirtualClock(true, 0xFFFFFF00u);
    UseVirtualClock(false);
    EXPECT_FALSE(IsVirtualClock());
    const std::uint32_t first = GetTimeMs();
    EXPECT_LT(first, 0xFFFFFF00u);
    EXPECT_GE(GetTimeMs(), first);
}

TEST(TimerPeriod, EndsMatchBegins)
{
    const int depth = GetTimerPeriodDepth();
    BeginTimerPeriod(1);
    BeginTimerPeriod(1);
    EXPECT_EQ(GetTimerPeriodDepth(), depth + 2);
    EndTimerPeriod(1);
    EndTimerPeriod(1);
    // Beyond the matching ends, the depth drops one under its start value but never below zero.
    EndTimerPeriod(1); // one too many is harmless
    EXPECT_EQ(GetTimerPeriodDepth(), depth > 0 ? depth - 1 : 0);
}

} // namespace
