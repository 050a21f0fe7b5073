// Our stand-in for the music library's streaming output: a decoder read ahead
// into a buffer by the device's MusicFeeder, mixed at the mix rate by the
// SoundMixer, with play, stop (position kept), rewind, repeat, a linear volume
// and a position in frames. A stream that is not repeating stops at its end
// and rewinds.
//
// Threads: the callback mixes (MixInto, under the mixer's mutex) only frames
// already decoded; the feeder's thread alone uses the decoder, decoding and
// seeking outside every lock and handing whole blocks over under the stream's
// buffer mutex, which each side holds only to copy. A seek or rewind on the
// main thread drops the buffered frames and posts the new position for the
// feeder, so neither the main thread nor the callback waits for a decoder.
// Until the frames of a new position are decoded the stream adds nothing.
//
// The feeder decodes on past the end of the track (from its start again), and
// marks where the track ended: a repeating stream plays on across the mark, a
// stream that is not repeating stops there, already rewound. A track that
// yields no frame at all, or fails to decode, ends for good at its mark.
#pragma once

#include "Platform/AudioDecoder.h"
#include "Platform/MusicFeeder.h"
#include "Platform/SoundMixer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

class MusicStream : public MixerStream, public DecodeAheadSource {
public:
    MusicStream(std::shared_ptr<SoundMixer> mixer, std::shared_ptr<MusicFeeder> feeder,
                std::unique_ptr<AudioDecoder> decoder);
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
    bool DecodeAhead() override;

private:
    // Where the track ended in the buffer: the frame at `at` (an absolute
    // buffer index) is the track's first frame again, unless it ended for good.
    struct TrackEnd {
        std::uint64_t at;
        bool final;
    };

    // Drops the buffered frames and posts a seek for the feeder; mBufferMutex is held.
    void RequestSeekLocked(std::int64_t frame);
    // The stream reached a track end it does not play across; mBufferMutex is held.
    void StopAtEndLocked(TrackEnd end);
    // Stereo frame at absolute index `index` of the buffer.
    const float* FrameAt(std::uint64_t index) const;

    std::shared_ptr<SoundMixer> mMixer;
    std::shared_ptr<MusicFeeder> mFeeder;
    const int mSampleRate;
    const int mChannels;
    const std::int64_t mLength;

    // Under the mixer's mutex.
    bool mPlaying = false;
    float mVolume = 1.0f;

    // Under mBufferMutex: the decoded frames (a ring of stereo frames indexed
    // by absolute counts), the track ends within them, and the posted seek.
    std::mutex mBufferMutex;
    std::vector<float> mRing;
    std::uint64_t mRead = 0;  // frame at the play cursor
    std::uint64_t mWrite = 0; // one past the last decoded frame
    double mFraction = 0.0;   // the cursor's position between mRead and mRead + 1
    std::deque<TrackEnd> mEnds;
    bool mRepeat = false;
    std::int64_t mReadTrackFrame = 0; // the track's frame at the play cursor
    bool mSeekPending = false;
    std::int64_t mSeekTarget = 0;
    std::int64_t mSeekFallback = 0; // where the cursor was, should the decoder refuse the seek
    std::uint64_t mGeneration = 0; // counts seeks; a block decoded before the latest one is dropped

    // The feeder's own: the decoder and what it has done since its last seek.
    std::unique_ptr<AudioDecoder> mDecoder;
    std::vector<std::int16_t> mScratch;
    std::vector<float> mBlock;
    bool mDecodedSinceSeek = false;
    bool mFinished = false; // ended for good until the next seek
};

} // namespace Platform
