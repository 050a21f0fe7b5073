// A sound-effect instance over a duplicate of its slot's buffer: the sample
// data is shared, position and controls are its own. An instance without a
// buffer is silent: every operation does nothing and Play answers false.
#pragma once

#include "Base/Sound/SoundInstance.h"

#include <cstdint>
#include <memory>

namespace Platform {
class AudioDevice;
class SoundBuffer;
} // namespace Platform

namespace Vela {

// The manager's levels that every instance's volume is multiplied by.
struct DSoundLevels {
    float mMasterVolume = 1.0f;
    float mVolume = 1.0f;
    float mMuteFactor = 1.0f;
};

// A linear factor as a DirectSound volume in hundredths of a decibel:
// trunc((log10(9 f + 1) - 1) * 2333), and silence (-10000) below -2000.
// Factors above 1 give values above 0, which the buffer limits to 0.
long DSoundVolumeFromFactor(float factor);

class DSoundInstance : public SoundInstance {
public:
    // A silent instance when `device` or `source` is null.
    DSoundInstance(std::shared_ptr<const DSoundLevels> levels, Platform::AudioDevice* device,
                   std::shared_ptr<Platform::SoundBuffer> source);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(float volume) override;
    void SetBasePan(int pan) override;
    void SetPitch(float semitones) override;
    void SetVolume(float volume) override;
    void SetPan(int pan) override;
    float GetDuration() override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    void Pause() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    float GetVolume() override;
    void Update(float seconds) override;
    void SetFadeOutSpeed(float speed) override;

    // Stop, keeping the auto-release flag, so that stopped one-shots are swept as finished.
    void StopKeepingAutoRelease();
    // Sends volume x base volume x the manager's levels to the buffer.
    void ApplyVolume();
    bool IsSilent() const { return mBuffer == nullptr; }

private:
    void ApplyPan();

    std::shared_ptr<const DSoundLevels> mLevels;
    std::shared_ptr<Platform::SoundBuffer> mSourceBuffer;
    std::shared_ptr<Platform::SoundBuffer> mBuffer;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    bool mPaused = false;
    int mBasePan = 0;
    float mBaseVolume = 1.0f;
    int mPan = 0;
    float mVolume = 1.0f;
    std::uint32_t mBaseFrequency = 44100;
    float mFadeOutSpeed = 0.0f;
};

} // namespace Vela
