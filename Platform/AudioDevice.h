// The process's audio output: one SoundMixer played through one SDL audio
// stream (44.1 kHz, stereo, signed 16 bits), shared by the sound effects and
// the music. Acquire opens it on first request and keeps it while any holder
// lives; a later request after a failure tries again. Without an output
// (no driver, no device) Acquire answers null and the callers run silent.
// CreateOffline gives a device whose mixer runs only when Render is called,
// for tests and benchmarks; its music is decoded ahead on the caller's thread
// before each block, so its output is the same on every run. A device with an
// output decodes music ahead on a thread of its own (MusicFeeder).
#pragma once

#include "Platform/AudioDecoder.h"
#include "Platform/MusicFeeder.h"
#include "Platform/MusicStream.h"
#include "Platform/SoundBuffer.h"
#include "Platform/SoundMixer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

class AudioDevice {
public:
    static std::shared_ptr<AudioDevice> Acquire();
    static std::shared_ptr<AudioDevice> CreateOffline();

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // A static buffer holding the samples; null when the format cannot be played.
    std::shared_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, std::vector<std::uint8_t> samples);
    // A buffer sharing the source's samples, with its own position and controls.
    std::shared_ptr<SoundBuffer> DuplicateBuffer(const SoundBuffer& source);
    std::shared_ptr<MusicStream> OpenStream(std::unique_ptr<AudioDecoder> decoder);

    // Mixes the next frames of the output; used where the device has no output of its own.
    void Render(std::int16_t* output, std::size_t frames);
    SoundMixer& GetMixer() { return *mMixer; }
    bool HasOutput() const { return mOutput != 0; }

private:
    explicit AudioDevice(MusicFeeder::Mode feeding);

    std::shared_ptr<SoundMixer> mMixer;
    std::shared_ptr<MusicFeeder> mFeeder;
    std::uint32_t mOutput = 0; // SDL audio device id, 0 for none
};

} // namespace Platform
