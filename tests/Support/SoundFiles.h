// Sound files written by the tests themselves: RIFF WAVE with any chunks,
// Sun audio, and Ogg Vorbis through vorbisenc; tones to fill them with; and a
// decoder over samples in memory for exact mixer checks.
#pragma once

#include "Platform/AudioDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

using Bytes = std::vector<std::uint8_t>;

// A sine tone of `frames` frames, the same on every channel, interleaved.
std::vector<std::int16_t> SineTone(int frames, int channels, int rate, double hertz, double amplitude);
// 16-bit samples as little-endian bytes.
Bytes SampleBytes(const std::vector<std::int16_t>& samples);

struct WaveChunk {
    std::string id; // four characters
    Bytes body;
    // When set, the size field says this instead of the body's length.
    bool lie = false;
    std::uint32_t announced = 0;
};
WaveChunk FmtChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
WaveChunk DataChunk(Bytes samples);
// A RIFF WAVE file of the chunks in order, unpadded.
Bytes WaveFile(const std::vector<WaveChunk>& chunks);
// The usual file: "fmt " then "data".
Bytes SimpleWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& samples);

// A Sun audio file with a header of `offset` bytes (at least 24).
Bytes AuFile(std::uint32_t encoding, std::uint32_t rate, std::uint32_t channels, const Bytes& data,
             std::uint32_t offset = 24, std::uint32_t announcedSize = 0xFFFFFFFEu);

// Ogg Vorbis of the samples, quality 0.4.
Bytes OggVorbisFile(const std::vector<std::int16_t>& samples, int channels, int rate);
// The file without its page number `index` (0 is the first): a stream whose
// last page still announces the whole length.
Bytes WithoutOggPage(const Bytes& file, std::size_t index);
// The number of Ogg pages in the file.
std::size_t OggPageCount(const Bytes& file);

// Root mean square of one channel of interleaved stereo output.
double ChannelRms(const std::vector<std::int16_t>& stereo, int channel, std::size_t first = 0,
                  std::size_t count = SIZE_MAX);

// A decoder over samples in memory, for exact stream tests.
class MemoryDecoder : public Platform::AudioDecoder {
public:
    MemoryDecoder(std::vector<std::int16_t> samples, int channels, int rate)
        : mSamples(std::move(samples)), mChannels(channels), mRate(rate)
    {
    }
    int GetChannels() const override { return mChannels; }
    int GetSampleRate() const override { return mRate; }
    std::int64_t GetLengthFrames() const override { return static_cast<std::int64_t>(mSamples.size()) / mChannels; }
    long Read(std::int16_t* destination, long frames) override;
    bool SeekFrame(std::int64_t frame) override;

private:
    std::vector<std::int16_t> mSamples;
    int mChannels;
    int mRate;
    std::size_t mFrame = 0;
};

} // namespace TestSupport
