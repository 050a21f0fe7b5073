/*
 * Plays one sound through its own buffer, duplicated from a shared source, so each instance keeps
 * its own volume, pan, pitch and play position. The level sent to the buffer is the product of the
 * instance volume, the base volume and the shared volume, master and mute levels. An instance is
 * released by Release, by a fade-out reaching zero, or in IsReleased once an auto-release sound
 * that has played stops while not paused.
 */
#include "Base/Sound/DSoundInstance.h"

#include "Base/Log.h"
#include "Platform/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace Vela {

namespace {

constexpr float kSemitone = 1.0594631f;
constexpr float kPitchFrequencyMin = 100.0f;
constexpr float kPitchFrequencyMax = 100000.0f;
constexpr long kQuietestAudible = -2000;

} // namespace

long DSoundVolumeFromFactor(float factor)
{
    // Factor 1 gives log10(10) = 1 and volume 0, and factor 0.5 gives log10(5.5) ≈ 0.74 and volume
    // -605. Factors below about 0.043 fall under the quietest audible level and are sent as
    // silent, so factor 0 is silent.
    const float scaled = 9.0f * factor + 1.0f;
    const float level = std::log10(scaled);
    const long volume = static_cast<long>((level - 1.0f) * 2333.0f);
    return volume < kQuietestAudible ? Platform::kVolumeSilent : volume;
}

DSoundInstance::DSoundInstance(std::shared_ptr<const DSoundLevels> levels, Platform::AudioDevice* device,
                               std::shared_ptr<Platform::SoundBuffer> source)
    : mLevels(std::move(levels)), mSourceBuffer(std::move(source))
{
    if (device != nullptr && mSourceBuffer)
        mBuffer = device->DuplicateBuffer(*mSourceBuffer);
    if (!mBuffer)
        return;
    mBaseFrequency = mBuffer->GetFrequency();
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::ApplyVolume()
{
    if (!mBuffer)
        return;
    const float factor = mVolume * mBaseVolume * mLevels->mVolume * mLevels->mMasterVolume * mLevels->mMuteFactor;
    mBuffer->SetVolume(DSoundVolumeFromFactor(factor));
}

void DSoundInstance::ApplyPan()
{
    if (mBuffer)
        mBuffer->SetPan(static_cast<long>(mBasePan) + mPan);
}

void DSoundInstance::Release()
{
    if (mReleased)
        return;
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(float volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::SetPitch(float semitones)
{
    if (!mBuffer)
        return;
    // The frequency is taken from the one read at construction, so calls do not compound. For
    // example, 12 semitones turns 22050 into about 44100, and the result is then clamped to the
    // allowed range.
    const float frequency = std::pow(kSemitone, semitones) * static_cast<float>(mBaseFrequency);
    mBuffer->SetFrequency(static_cast<std::uint32_t>(std::clamp(frequency, kPitchFrequencyMin, kPitchFrequencyMax)));
}

void DSoundInstance::SetVolume(float volume)
{
    mVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    ApplyPan();
}

float DSoundInstance::GetDuration()
{
    if (!mBuffer)
        return 0.0f;
    return static_cast<float>(mBuffer->GetSize()) / static_cast<float>(mBuffer->GetFormat().AvgBytesPerSec());
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // These flags are set before the buffer check, so an auto-release instance without a buffer is
    // released at the next IsReleased.
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    mPaused = false;
    if (!mBuffer)
        return false;
    if (!mBuffer->Play(looping)) {
        LOG_WARNING("a sound buffer refused to play");
        return false;
    }
    return true;
}

void DSoundInstance::Stop()
{
    // Clearing auto-release keeps a stopped instance from being released by IsReleased, and
    // rewinding to 0 makes the next Play start from the beginning.
    mAutoRelease = false;
    if (!mBuffer)
        return;
    mBuffer->Stop();
    mBuffer->SetCurrentPosition(0);
}

void DSoundInstance::StopKeepingAutoRelease()
{
    const bool autoRelease = mAutoRelease;
    Stop();
    mAutoRelease = autoRelease;
}

void DSoundInstance::Pause()
{
    mAutoRelease = false;
    // The paused flag keeps IsReleased from releasing the instance, and the play position is left
    // where it is.
    mPaused = true;
    if (mBuffer)
        mBuffer->Stop();
}

bool DSoundInstance::IsPlaying()
{
    return mHasPlayed && mBuffer && mBuffer->IsPlaying();
}

bool DSoundInstance::IsReleased()
{
    if (!mReleased && mAutoRelease && mHasPlayed && !mPaused && !IsPlaying())
        Release();
    return mReleased;
}

float DSoundInstance::GetVolume()
{
    return mVolume;
}

void DSoundInstance::Update(float)
{
    if (mFadeOutSpeed <= 0.0f)
        return;
    // The fade steps once per call, not by elapsed time: speed 0.25 from volume 1 releases the
    // instance on the fourth call.
    mVolume -= mFadeOutSpeed;
    if (mVolume <= 0.0f) {
        Release();
        mFadeOutSpeed = 0.0f;
        return;
    }
    ApplyVolume();
}

void DSoundInstance::SetFadeOutSpeed(float speed)
{
    mFadeOutSpeed = speed;
}

} // namespace Vela
