/*
 * Counts the frames a driver step has waited and says when to give up: frames showing the loading
 * screen are timed in wall-clock seconds since it came up, other frames against the frame limit,
 * and a step waiting on another thread must also exceed kThreadWaitSeconds since Start.
 */
#include "TStepLimit.h"

namespace {

long long SecondsBetween(TStepLimit::Clock::time_point since, TStepLimit::Clock::time_point now)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(now - since).count());
}

} // namespace

void TStepLimit::Start(Clock::time_point now)
{
    mStart = now;
    mFrames = 0;
    mGameFrames = 0;
}

std::string TStepLimit::Wait(Clock::time_point now, bool loading, int frameLimit, bool waitsOnAnotherThread)
{
    ++mFrames;
    if (loading) {
        if (!mLoadingSince)
            mLoadingSince = now;
        const long long seconds = SecondsBetween(*mLoadingSince, now);
        if (seconds <= kThreadWaitSeconds)
            return {};
        return "timed out after " + std::to_string(seconds) + " s of the loading screen";
    }
    // A later loading screen is then timed from its own start.
    mLoadingSince.reset();
    if (++mGameFrames <= frameLimit)
        return {};
    if (!waitsOnAnotherThread)
        return "timed out after " + std::to_string(frameLimit) + " frames";
    // With frameLimit 600, frame 601 fails only if more than 120 s have passed since Start.
    const long long seconds = SecondsBetween(mStart, now);
    if (seconds <= kThreadWaitSeconds)
        return {};
    return "timed out after " + std::to_string(seconds) + " s (" + std::to_string(mFrames) + " frames)";
}
