// Our stand-in for a DirectSound secondary buffer: PCM data with a play
// position and volume, pan and frequency controls, mixed by the SoundMixer.
// A duplicate (AudioDevice::DuplicateBuffer) shares the sample data and has
// its own position and controls. Out-of-range values are clamped to the
// ranges DirectSound accepts. All calls are safe while the mixer renders.
#pragma once

#include "Platform/SoundMixer.h"

#include <cstdint>
#include <memory>

namespace Platform {

class SoundBuffer {
public:
    SoundBuffer(std::shared_ptr<SoundMixer> mixer, std::shared_ptr<const PcmData> data);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Starts from the current position; false for data the mixer cannot play.
    bool Play(bool looping);
    // Stops without moving the position.
    void Stop();
    bool IsPlaying();
    void SetCurrentPosition(std::uint32_t byteOffset);
    std::uint32_t GetCurrentPosition();

    void SetVolume(long millibels);
    long GetVolume();
    void SetPan(long pan);
    long GetPan();
    void SetFrequency(std::uint32_t hertz);
    std::uint32_t GetFrequency();

    const WaveFormat& GetFormat() const { return mData->format; }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(mData->bytes.size()); }
    const std::shared_ptr<const PcmData>& GetData() const { return mData; }
    const std::shared_ptr<SoundMixer>& GetMixer() const { return mMixer; }

private:
    std::shared_ptr<SoundMixer> mMixer;
    std::shared_ptr<const PcmData> mData;
    std::shared_ptr<MixerVoice> mVoice;
};

} // namespace Platform
