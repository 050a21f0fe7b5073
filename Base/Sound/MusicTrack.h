// The state the music interface keeps per loaded track.
#pragma once

#include "Base/Sound/MusicSource.h"

#include <memory>

namespace Vela {

struct MusicTrack {
    std::shared_ptr<MusicSource> mSource;
    float mVolume = 0.0f;
    // 0 when no fade runs; the sign gives the direction. Without a target the
    // volume moves by 1 / speed per second; with a target by mFadeRate.
    float mFadeSpeed = 0.0f;
    float mMaxVolume = 1.0f;
    float mTargetVolume = 1.0f;
    // Volume per second of a fade towards the target: the distance at its
    // start over the speed, so that it arrives after |speed| seconds.
    float mFadeRate = 0.0f;
    bool mFadeToTarget = false;
    bool mStopWhenFaded = false;
    int mSampleRate = 0;
    bool mPaused = false;
};

} // namespace Vela
