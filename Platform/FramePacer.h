// Paces a frame loop where nothing else does (no vertical sync: the null
// renderer, a software device, a driver without swap control). Each Pace sleeps
// until the next frame's start on a fixed grid of 1000/rate milliseconds; a loop
// that falls more than a frame behind starts a new grid instead of racing to
// catch up. On the virtual clock the sleep advances the clock, so tests step
// exactly one frame per call.
#pragma once

#include <cstdint>

namespace Platform {

class TFramePacer {
public:
    explicit TFramePacer(int framesPerSecond = 60);

    // Sleeps until the next frame is due; answers the milliseconds slept.
    std::uint32_t Pace();
    void Restart();

private:
    int mRate;
    std::uint32_t mStart = 0;
    std::uint64_t mFrame = 0;
    bool mStarted = false;
};

} // namespace Platform
