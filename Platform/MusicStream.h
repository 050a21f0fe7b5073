// Our stand-in for the music library's streaming output: a decoder that is
// pulled while the mixer renders, resampled to the mix rate, with play, stop
// (position kept), rewind, repeat, a linear volume and a position in frames.
// A stream that is not repeating stops at its end and rewinds. All calls are
// safe while the mixer renders.
#pragma once

#include "Platform/AudioDecoder.h"
#include "Platform/SoundMixer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

class MusicStream : public MixerStream {
public:
    MusicStream(std::shared_ptr<SoundMixer> mixer, std::unique_ptr<AudioDecoder> decoder);
    ~MusicStream() override;
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    void Play();
    void Stop();
    bool IsPlaying();
    void Reset();
    void SetRepeat(bool repeat);
    // Linear, limited to 0..1.
    void SetVolume(float volume);
    float GetVolume();
    // Frames from the start; 0 rewinds.
    void SetPosition(std::int64_t frame);
    // Frames of the whole stream, 0 when the decoder cannot tell.
    std::int64_t GetLength() const;
    int GetSampleRate() const { return mSampleRate; }
    int GetChannels() const { return mChannels; }

    void MixInto(float* stereo, std::size_t frames) override;

private:
    // Rewinds the decoder and drops decoded frames; the mutex is held.
    void RewindLocked();
    // Decodes until frame `index` + 1 is held or the stream has ended; may move
    // the held window, so the caller re-reads its cursor.
    void FillTo(std::size_t index);

    std::shared_ptr<SoundMixer> mMixer;
    std::unique_ptr<AudioDecoder> mDecoder;
    int mSampleRate;
    int mChannels;
    std::int64_t mLength;
    std::vector<float> mFrames; // decoded stereo frames not yet passed
    std::vector<std::int16_t> mScratch;
    double mCursor = 0.0; // position within mFrames
    bool mEnded = false;
    bool mDecodedSinceRewind = false;
    bool mPlaying = false;
    bool mRepeat = false;
    float mVolume = 1.0f;
};

} // namespace Platform
