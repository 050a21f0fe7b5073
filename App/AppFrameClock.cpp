/*
 * Turns millisecond timestamps into update steps that are capped and scaled by the time factor,
 * and converts the frames counted by CountFrame into a per-second figure each time a second of
 * elapsed time builds up.
 */
#include "App/AppFrameClock.h"

#include "App/System.h"
#include "Base/OSServices.h"
#include "Platform/Clock.h"

namespace Vela {

namespace {

constexpr float kMaxFrameStep = 0.1f;

} // namespace

std::uint32_t AppFrameClock::NowMs()
{
    auto os = System::GetOsServices();
    return os ? os->GetTimeMs() : Platform::GetTimeMs();
}

float AppFrameClock::Advance(std::uint32_t nowMs)
{
    // The first call measures against its own time, so it returns 0.
    if (!mHasPreviousTime) {
        mPreviousTimeMs = nowMs;
        mHasPreviousTime = true;
    }
    // Unsigned subtraction survives the counter wrapping: 4294967290 followed by 6 gives 12 ms.
    const float elapsed = static_cast<float>(static_cast<std::uint32_t>(nowMs - mPreviousTimeMs)) * 0.001f;
    mPreviousTimeMs = nowMs;
    mFpsTime += elapsed;
    // Subtracting 1 keeps the overshoot for the next second.
    if (mFpsTime >= 1.0f) {
        mFps = mFrameCount;
        mFrameCount = 0;
        mFpsTime -= 1.0f;
    }
    mLastFrameSeconds = elapsed;
    // 0.25 s is capped to 0.1; a time factor of 2 then gives 0.2.
    const float dt = elapsed > kMaxFrameStep ? kMaxFrameStep : elapsed;
    return dt * mTimeFactor;
}

} // namespace Vela
