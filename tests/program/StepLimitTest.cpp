// How long a step of the program driver waits before it fails: frames for a
// wait on the game alone, wall-clock time for a wait on another thread, and
// the loading screen, whatever the step, by wall-clock time alone.
#include "TStepLimit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Frames spread evenly over the time up to `mUntilSeconds` from the step's
// start, the loading screen up or not.
struct TFrames {
    int mCount;
    double mUntilSeconds;
    bool mLoading;
};

struct TStepLimitCase {
    const char* mName;
    bool mWaitsOnAnotherThread;
    int mFrameLimit;
    std::vector<TFrames> mFrames;
    // The failure of the last frame (its start), empty when the step may still wait; no earlier frame fails.
    std::string mFailure;
};

void PrintTo(const TStepLimitCase& limitCase, std::ostream* out)
{
    *out << limitCase.mName;
}

constexpr double kLimit = TStepLimit::kThreadWaitSeconds;

class StepLimitTest : public ::testing::TestWithParam<TStepLimitCase> {};

TEST_P(StepLimitTest, AStepFailsOnlyOnceItsWaitIsPastItsLimit)
{
    const TStepLimitCase& limitCase = GetParam();
    const TStepLimit::Clock::time_point start{};
    TStepLimit limit;
    limit.Start(start);
    double from = 0.0;
    std::string failure;
    int framesLeft = 0;
    for (const TFrames& frames : limitCase.mFrames)
        framesLeft += frames.mCount;
    for (const TFrames& frames : limitCase.mFrames) {
        for (int i = 1; i <= frames.mCount; ++i) {
            const double at = from + (frames.mUntilSeconds - from) * i / frames.mCount;
            const auto now = start + std::chrono::duration_cast<TStepLimit::Clock::duration>(
                                         std::chrono::duration<double>(at));
            failure = limit.Wait(now, frames.mLoading, limitCase.mFrameLimit, limitCase.mWaitsOnAnotherThread);
            if (--framesLeft > 0) {
                ASSERT_EQ(failure, "") << "at " << at << " s";
            }
        }
        from = frames.mUntilSeconds;
    }
    EXPECT_EQ(failure.substr(0, limitCase.mFailure.size()), limitCase.mFailure);
    EXPECT_EQ(failure.empty(), limitCase.mFailure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, StepLimitTest,
    ::testing::Values(
        TStepLimitCase{"GameWaitFailsOnTheFrameAfterItsLimitHoweverFast", false, 600, {{601, 0.5, false}},
                       "timed out after 600 frames"},
        TStepLimitCase{"GameWaitWaitsItsFramesHoweverSlow", false, 600, {{600, 3 * kLimit, false}}, ""},
        TStepLimitCase{"ThreadWaitOutlastsItsFramesWithinTheTime", true, 600, {{100000, kLimit - 1, false}}, ""},
        TStepLimitCase{"ThreadWaitFailsOncePastTheTimeAndItsFrames", true, 600,
                       {{700, kLimit, false}, {1, kLimit + 1, false}}, "timed out after 121 s (701 frames)"},
        TStepLimitCase{"ThreadWaitKeepsItsFramesPastTheTime", true, 600, {{600, 2 * kLimit, false}}, ""},
        TStepLimitCase{"LoadingFramesCountTowardsNoFrameLimit", false, 10,
                       {{100000, kLimit - 1, true}, {10, kLimit, false}}, ""},
        TStepLimitCase{"GameFramesAfterALoadStillCount", false, 10,
                       {{100, 1, true}, {11, 2, false}}, "timed out after 10 frames"},
        TStepLimitCase{"LoadingScreenFailsAGameWaitPastTheTime", false, 1000000,
                       {{1, 0, true}, {50, kLimit + 1, true}},
                       "timed out after 121 s of the loading screen"},
        TStepLimitCase{"LoadingScreenFailsAThreadWaitPastTheTime", true, 1000000,
                       {{1, 0, true}, {50, kLimit + 1, true}},
                       "timed out after 121 s of the loading screen"},
        TStepLimitCase{"TwoLoadsEachWithinTheTime", false, 600,
                       {{50, kLimit - 1, true}, {1, kLimit, false}, {50, 2 * kLimit - 1, true}}, ""}),
    [](const ::testing::TestParamInfo<TStepLimitCase>& waitCase) { return std::string(waitCase.param.mName); });

// A load does not begin again with the next step: its time runs on.
TEST(StepLimitLoadTest, ALoadThatSpansTwoStepsIsTimedAsOne)
{
    const TStepLimit::Clock::time_point start{};
    TStepLimit limit;
    limit.Start(start);
    EXPECT_EQ(limit.Wait(start, true, 600, true), "");
    const auto later = start + std::chrono::seconds(TStepLimit::kThreadWaitSeconds);
    EXPECT_EQ(limit.Wait(later, true, 600, true), "");
    limit.Start(later);
    EXPECT_EQ(limit.Wait(later + std::chrono::seconds(2), true, 600, false).substr(0, 37),
              "timed out after 122 s of the loading ");
}

} // namespace
