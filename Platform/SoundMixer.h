// The software mixer behind every sound of the program: sound-effect voices
// (PCM buffers shared between duplicates, each voice with its own position,
// volume, pan and frequency) and music streams are summed into one stereo
// 44.1 kHz signed 16-bit output.
//
// Threads: the audio device's callback calls Render on its own thread while
// the main thread changes voices and streams. Every change and every render
// holds the mixer's mutex; objects that refer to the mixer take it through
// GetMutex. Render is also called directly by tests and benchmarks on a mixer
// that has no device.
//
// Levels follow DirectSound: volume in hundredths of a decibel from -10000
// (silence) to 0 (full), pan in the same unit attenuating the opposite side
// (-10000 full left, 10000 full right).
#pragma once

#include "Platform/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr long kVolumeSilent = -10000;
constexpr long kVolumeFull = 0;
constexpr long kPanLeft = -10000;
constexpr long kPanRight = 10000;
constexpr std::uint32_t kFrequencyMin = 100;
constexpr std::uint32_t kFrequencyMax = 200000;

// Decoded samples in the layout of their format, shared by a buffer and its duplicates.
struct PcmData {
    WaveFormat format;
    std::vector<std::uint8_t> bytes;

    std::size_t FrameCount() const { return format.BlockAlign() == 0 ? 0 : bytes.size() / format.BlockAlign(); }
};

// One playing position over shared PCM data; changed only under the mixer's mutex.
struct MixerVoice {
    std::shared_ptr<const PcmData> data;
    double position = 0.0; // in frames of the data
    std::uint32_t frequency = kMixRate;
    long volume = kVolumeFull;
    long pan = 0;
    bool playing = false;
    bool looping = false;
};

// A source that adds its own stereo output; called under the mixer's mutex.
class MixerStream {
public:
    virtual ~MixerStream() = default;
    virtual void MixInto(float* stereo, std::size_t frames) = 0;
};

// Linear amplitude of a DirectSound volume; exactly 0 at -10000 and below.
float GainFromMillibels(long millibels);

class SoundMixer {
public:
    std::mutex& GetMutex() { return mMutex; }

    // Registration; the caller holds the mutex.
    void AddVoice(std::shared_ptr<MixerVoice> voice);
    void RemoveVoice(const MixerVoice* voice);
    void AddStream(MixerStream* stream);
    void RemoveStream(const MixerStream* stream);

    // Mixes `frames` stereo frames into `output` (interleaved, left first), clipped to 16 bits.
    void Render(std::int16_t* output, std::size_t frames);
    // Frames rendered since the mixer was made.
    std::uint64_t GetRenderedFrames();
    int GetPlayingVoiceCount();

private:
    std::mutex mMutex;
    std::vector<std::shared_ptr<MixerVoice>> mVoices;
    std::vector<MixerStream*> mStreams;
    std::vector<float> mAccumulator;
    std::uint64_t mRenderedFrames = 0;
};

} // namespace Platform
