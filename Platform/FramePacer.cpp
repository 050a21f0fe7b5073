/*
 * Implements the frame grid: the first Pace after construction or Restart anchors it at the
 * current time, and each call sleeps until frame n's due time.
 */
#include "Platform/FramePacer.h"

#include "Platform/Clock.h"

#include <algorithm>

namespace Platform {

TFramePacer::TFramePacer(int framesPerSecond) : mRate(std::clamp(framesPerSecond, 1, 1000))
{
}

void TFramePacer::Restart()
{
    mStarted = false;
}

std::uint32_t TFramePacer::Pace()
{
    const std::uint32_t now = GetTimeMs();
    if (!mStarted) {
        mStarted = true;
        mStart = now;
        mFrame = 0;
    }
    ++mFrame;
    // Frame n starts at n * 1000 / rate, so 60 frames take exactly one second.
    const auto due = static_cast<std::uint32_t>(mFrame * 1000 / static_cast<std::uint64_t>(mRate));
    const std::uint32_t elapsed = now - mStart;
    if (elapsed >= due) {
        const auto frameLength = static_cast<std::uint32_t>(1000 / mRate);
        // More than one frame late (at 60 per second, over 16 ms past due) the grid restarts from
        // now instead of returning at once for each missed frame.
        if (elapsed - due > frameLength) {
            mStart = now;
            mFrame = 0;
        }
        return 0;
    }
    const std::uint32_t wait = due - elapsed;
    SleepMs(wait);
    return wait;
}

} // namespace Platform
