// The application's frame time: the step of each update (the time since the
// last one, at most 0.1 s, times the time factor), the raw time of the last
// frame, and the frames drawn and counted per second.
#pragma once

#include <cstdint>

namespace Vela {

class AppFrameClock {
public:
    // The OS services' clock in milliseconds, or the platform's without them.
    static std::uint32_t NowMs();

    // The step of the update that starts at `nowMs` (0 at the first).
    float Advance(std::uint32_t nowMs);
    void CountFrame() { ++mFrameCount; }

    int GetFps() const { return mFps; }
    int GetFrameCount() const { return mFrameCount; }
    float GetLastFrameSeconds() const { return mLastFrameSeconds; }
    float GetTimeFactor() const { return mTimeFactor; }
    void SetTimeFactor(float factor) { mTimeFactor = factor; }

private:
    std::uint32_t mPreviousTimeMs = 0;
    bool mHasPreviousTime = false;
    float mLastFrameSeconds = 0.0f;
    int mFrameCount = 0;
    float mFpsTime = 0.0f;
    int mFps = 0;
    float mTimeFactor = 1.0f;
};

} // namespace Vela
