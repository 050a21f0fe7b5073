/*
 * Render sums every playing voice and every stream into a float stereo accumulator, then rounds
 * and clips the sum to 16-bit output, all under the mixer's mutex. For each voice, the format
 * picks one of four MixVoice instances. Each reads samples through SampleAt, applies volume and
 * pan gains from GainFromMillibels, resamples by the voice's frequency, and writes the advanced
 * position back into the voice so the next Render continues from there. Streams are held by plain
 * pointer and add their output after the voices.
 */
#include "Platform/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

template <int Bits>
float SampleAt(const std::uint8_t* bytes, std::size_t index)
{
    if constexpr (Bits == 8) {
        // Unsigned 8-bit samples are centred and scaled to the 16-bit range: 0 gives -32768, 128
        // gives 0, and 255 gives 32512.
        return static_cast<float>((static_cast<int>(bytes[index]) - 128) * 256);
    } else {
        const std::uint8_t* p = bytes + index * 2;
        // index counts samples, not frames; the bytes 0x34, 0x12 give 0x1234 = 4660.
        return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))));
    }
}

// Adds one voice, resampled by linear interpolation from its frequency to the
// mix rate; a voice at the mix rate reproduces its samples exactly.
template <int Bits, int Channels>
void MixVoice(MixerVoice& voice, float* out, std::size_t frames)
{
    const std::size_t count = voice.data->FrameCount();
    const std::uint8_t* bytes = voice.data->bytes.data();
    if (count == 0) {
        voice.playing = false;
        return;
    }
    const float gain = GainFromMillibels(voice.volume);
    // Pan attenuates only the opposite side: pan 2000 keeps the right side at full gain and scales
    // the left by 0.1.
    const float left = gain * (voice.pan > 0 ? GainFromMillibels(-voice.pan) : 1.0f);
    const float right = gain * (voice.pan < 0 ? GainFromMillibels(voice.pan) : 1.0f);
    // Source frames advanced per output frame: 22050 Hz data gives 0.5, so each source frame spans
    // two output frames.
    const double step = static_cast<double>(voice.frequency) / kMixRate;
    const double end = static_cast<double>(count);
    double position = voice.position;
    for (std::size_t i = 0; i < frames; ++i) {
        if (position >= end) {
            if (!voice.looping)
                break;
            // A looping voice wraps around: with 100 frames, position 100.5 continues at 0.5.
            position = std::fmod(position, end);
        }
        const std::size_t index = static_cast<std::size_t>(position);
        const float t = static_cast<float>(position - static_cast<double>(index));
        // Interpolation past the last frame goes to frame 0 when looping and otherwise repeats the
        // last frame, so no read goes past the data.
        const std::size_t next = index + 1 < count ? index + 1 : (voice.looping ? 0 : index);
        // Mono reads the same sample for both output channels.
        const std::size_t second = Channels == 2 ? 1 : 0;
        const float l0 = SampleAt<Bits>(bytes, index * Channels);
        const float l1 = SampleAt<Bits>(bytes, next * Channels);
        const float r0 = SampleAt<Bits>(bytes, index * Channels + second);
        const float r1 = SampleAt<Bits>(bytes, next * Channels + second);
        out[2 * i] += (l0 + (l1 - l0) * t) * left;
        out[2 * i + 1] += (r0 + (r1 - r0) * t) * right;
        position += step;
    }
    if (!voice.looping && position >= end) {
        // A one-shot buffer that reached its end stops and rewinds, ready to play again.
        voice.playing = false;
        position = 0.0;
    }
    voice.position = position;
}

void MixAnyVoice(MixerVoice& voice, float* out, std::size_t frames)
{
    const WaveFormat& format = voice.data->format;
    const bool stereo = format.channels == 2;
    // Only 8 bits picks the 8-bit path; Render calls this only for IsPlayable formats, so the
    // other case is 16 bits.
    if (format.bitsPerSample == 8)
        stereo ? MixVoice<8, 2>(voice, out, frames) : MixVoice<8, 1>(voice, out, frames);
    else
        stereo ? MixVoice<16, 2>(voice, out, frames) : MixVoice<16, 1>(voice, out, frames);
}

} // namespace

float GainFromMillibels(long millibels)
{
    if (millibels <= kVolumeSilent)
        return 0.0f;
    // Hundredths of a decibel become amplitude: -2000 gives 0.1, -600 about 0.5, and 0 gives 1.
    return static_cast<float>(std::pow(10.0, static_cast<double>(millibels) / 2000.0));
}

void SoundMixer::AddVoice(std::shared_ptr<MixerVoice> voice)
{
    mVoices.push_back(std::move(voice));
}

void SoundMixer::RemoveVoice(const MixerVoice* voice)
{
    // Matches by address and removes every entry that holds that voice.
    mVoices.erase(std::remove_if(mVoices.begin(), mVoices.end(),
                                 [voice](const std::shared_ptr<MixerVoice>& held) { return held.get() == voice; }),
                  mVoices.end());
}

void SoundMixer::AddStream(MixerStream* stream)
{
    mStreams.push_back(stream);
}

void SoundMixer::RemoveStream(const MixerStream* stream)
{
    mStreams.erase(std::remove(mStreams.begin(), mStreams.end(), stream), mStreams.end());
}

void SoundMixer::Render(std::int16_t* output, std::size_t frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The accumulator is resized and zeroed on every call, so nothing carries over between
    // renders.
    mAccumulator.assign(frames * kMixChannels, 0.0f);
    for (const std::shared_ptr<MixerVoice>& voice : mVoices) {
        if (voice->playing && voice->data && voice->data->format.IsPlayable())
            MixAnyVoice(*voice, mAccumulator.data(), frames);
    }
    for (MixerStream* stream : mStreams)
        stream->MixInto(mAccumulator.data(), frames);
    for (std::size_t i = 0; i < frames * kMixChannels; ++i)
        output[i] = static_cast<std::int16_t>(std::lrint(std::clamp(mAccumulator[i], -32768.0f, 32767.0f)));
    mRenderedFrames += frames;
}

std::uint64_t SoundMixer::GetRenderedFrames()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRenderedFrames;
}

int SoundMixer::GetPlayingVoiceCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(std::count_if(mVoices.begin(), mVoices.end(),
                                          [](const std::shared_ptr<MixerVoice>& voice) { return voice->playing; }));
}

} // namespace Platform
