// Readers of the sound-effect files: Ogg Vorbis, RIFF WAVE and Sun audio,
// each decoded completely into PCM. Files are opened through the archive file
// layer only. A reader answers kNoFile when its file does not exist, so that
// the next extension is tried, and kBadFile with the reason when the file is
// there but cannot be used; a bad file never yields a partial sound.
//
// WAVE chunks: "fmt " (PCM only), "data", "xor " (a one-byte key combined
// with every sample byte; it must come before "data" to apply) and "dep ",
// which names a source file on the developer's machine and is skipped: data
// never makes the program open a host file. Chunks are not padded to even
// sizes. Sun audio: 8-bit mu-law (to 16-bit samples) and 8-bit linear.
#pragma once

#include "Platform/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vela {

struct DecodedSound {
    Platform::WaveFormat format;
    std::vector<std::uint8_t> samples; // in the format's layout, 8-bit unsigned or 16-bit signed
};

enum class SoundReadResult { kDecoded, kNoFile, kBadFile };

// Longest sound accepted, in bytes of decoded samples and of file: effects
// live in memory, and a header announcing more is taken as damaged.
constexpr std::size_t kMaxSoundBytes = 64u << 20;

SoundReadResult ReadOggSound(const std::string& path, DecodedSound& sound, std::string& error);
SoundReadResult ReadWaveSound(const std::string& path, DecodedSound& sound, std::string& error);
SoundReadResult ReadAuSound(const std::string& path, DecodedSound& sound, std::string& error);

// The same from bytes in memory.
bool ParseWaveSound(const std::uint8_t* data, std::size_t size, DecodedSound& sound, std::string& error);
bool ParseAuSound(const std::uint8_t* data, std::size_t size, DecodedSound& sound, std::string& error);

// name + ".ogg", else ".wav", else ".au": the first that exists and decodes.
// False with every reader's reason in `error` when none does.
bool ReadSoundFile(const std::string& name, DecodedSound& sound, std::string& error);

// One Sun mu-law byte as a signed 16-bit sample.
std::int16_t DecodeMuLaw(std::uint8_t byte);

} // namespace Vela
