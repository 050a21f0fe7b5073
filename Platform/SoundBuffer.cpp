/*
 * Each buffer owns one MixerVoice over sample data it shares by pointer; the constructor adds the
 * voice to the mixer and the destructor removes it. Every control reads or writes that voice under
 * the mixer's mutex, so no change interleaves with a Render. Positions are converted between the
 * byte offsets callers use and the frame positions the voice keeps.
 */
#include "Platform/SoundBuffer.h"

#include <algorithm>

namespace Platform {

SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, std::shared_ptr<const PcmData> data)
    : mMixer(std::move(mixer)), mData(std::move(data)), mVoice(std::make_shared<MixerVoice>())
{
    mVoice->data = mData;
    // The voice starts at the data's own rate, clamped: 22050 stays 22050, and 50 becomes 100.
    mVoice->frequency = std::clamp(mData->format.samplesPerSec, kFrequencyMin, kFrequencyMax);
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mMixer->AddVoice(mVoice);
}

SoundBuffer::~SoundBuffer()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mMixer->RemoveVoice(mVoice.get());
}

bool SoundBuffer::Play(bool looping)
{
    // The format is checked before locking; an unplayable format leaves playing unset, so Render
    // never mixes it.
    if (!mData->format.IsPlayable())
        return false;
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mVoice->looping = looping;
    mVoice->playing = true;
    return true;
}

void SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mVoice->playing = false;
}

bool SoundBuffer::IsPlaying()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    return mVoice->playing;
}

void SoundBuffer::SetCurrentPosition(std::uint32_t byteOffset)
{
    const std::uint32_t block = mData->format.BlockAlign();
    // Bytes become whole frames: with 16-bit stereo (4-byte blocks), offset 1002 gives frame 250.
    // Offsets past the data stop at the frame count, and a zero block size gives 0.
    const std::size_t frame = block == 0 ? 0 : std::min<std::size_t>(byteOffset / block, mData->FrameCount());
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mVoice->position = static_cast<double>(frame);
}

std::uint32_t SoundBuffer::GetCurrentPosition()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    // The fractional frame is dropped before scaling, so position 250.7 with 4-byte blocks reports
    // 1000.
    return static_cast<std::uint32_t>(mVoice->position) * mData->format.BlockAlign();
}

void SoundBuffer::SetVolume(long millibels)
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mVoice->volume = std::clamp(millibels, kVolumeSilent, kVolumeFull);
}

long SoundBuffer::GetVolume()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    return mVoice->volume;
}

void SoundBuffer::SetPan(long pan)
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mVoice->pan = std::clamp(pan, kPanLeft, kPanRight);
}

long SoundBuffer::GetPan()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    return mVoice->pan;
}

void SoundBuffer::SetFrequency(std::uint32_t hertz)
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mVoice->frequency = std::clamp(hertz, kFrequencyMin, kFrequencyMax);
}

std::uint32_t SoundBuffer::GetFrequency()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    return mVoice->frequency;
}

} // namespace Platform
