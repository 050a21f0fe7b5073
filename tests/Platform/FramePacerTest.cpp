#include "Platform/Clock.h"
#include "Platform/FramePacer.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

class FramePacer : public ::testing::Test {
protected:
    void SetUp() override { UseVirtualClock(true, 10000); }
    void TearDown() override { UseVirtualClock(false); }
};

TEST_F(FramePacer, SixtyFramesTakeOneSecondWhateverTheWork)
{
    for (std::uint32_t work : {0u, 5u, 16u}) {
        UseVirtualClock(true, 10000);
        TFramePacer pacer(60);
        pacer.Pace(); // first frame starts the grid
        const std::uint32_t start = GetTimeMs();
        for (int frame = 0; frame < 60; ++frame) {
            AdvanceVirtualClock(work);
            pacer.Pace();
        }
        EXPECT_EQ(GetTimeMs() - start, 1000u) << "work " << work;
    }
}

TEST_F(FramePacer, ALongStallStartsANewGridInsteadOfRacing)
{
    TFramePacer pacer(50); // 20 ms frames
    pacer.Pace();
    AdvanceVirtualClock(500);
    EXPECT_EQ(pacer.Pace(), 0u); // late: no sleep, new grid from here
    EXPECT_EQ(pacer.Pace(), 20u); // the next frame waits a whole frame again
}

TEST_F(FramePacer, SlightlyLateFramesCatchUpWithoutDrift)
{
    TFramePacer pacer(50);
    pacer.Pace();
    const std::uint32_t start = GetTimeMs();
    AdvanceVirtualClock(25); // 5 ms late for frame 1
    EXPECT_EQ(pacer.Pace(), 0u);
    EXPECT_EQ(pacer.Pace(), 15u); // frame 2 still at 40 ms
    EXPECT_EQ(GetTimeMs() - start, 40u);
}

} // namespace
