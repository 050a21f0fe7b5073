// Decoders of compressed audio into interleaved signed 16-bit samples: Ogg
// Vorbis through vorbisfile and MPEG audio through mpg123, both reading from a
// StreamFile. Sound effects decode a whole file at load; music streams decode
// while they play.
#pragma once

#include "Platform/StreamFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    virtual int GetChannels() const = 0;
    virtual int GetSampleRate() const = 0;
    // Sample frames of the whole stream as its headers announce them; -1 when unknown.
    virtual std::int64_t GetLengthFrames() const = 0;
    // Reads up to `frames` frames of GetChannels() interleaved samples.
    // Frames read; 0 at the end; -1 on a decoding error.
    virtual long Read(std::int16_t* destination, long frames) = 0;
    virtual bool SeekFrame(std::int64_t frame) = 0;
};

// Each answers null, with the reason in `error`, when the stream is not of its kind.
std::unique_ptr<AudioDecoder> OpenVorbisDecoder(std::shared_ptr<StreamFile> file, std::string& error);
std::unique_ptr<AudioDecoder> OpenMp3Decoder(std::shared_ptr<StreamFile> file, std::string& error);
// Ogg Vorbis when the stream starts with an Ogg page, MPEG audio otherwise.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(std::shared_ptr<StreamFile> file, std::string& error);

} // namespace Platform
