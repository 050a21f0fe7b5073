// The PCM layout of a sound buffer: channels, sample rate and sample width, as
// the sound readers produce it and the mixer consumes it. 8-bit samples are
// unsigned, 16-bit samples signed little-endian, channels interleaved.
#pragma once

#include <cstdint>

namespace Platform {

struct WaveFormat {
    std::uint16_t channels = 1;
    std::uint32_t samplesPerSec = 22050;
    std::uint16_t bitsPerSample = 16;

    std::uint32_t BlockAlign() const { return static_cast<std::uint32_t>(channels) * bitsPerSample / 8; }
    std::uint32_t AvgBytesPerSec() const { return samplesPerSec * BlockAlign(); }
    // The mixer plays mono and stereo buffers of 8 or 16 bits at 1 Hz and up.
    bool IsPlayable() const
    {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && samplesPerSec > 0;
    }
};

} // namespace Platform
