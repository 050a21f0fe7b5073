/*
 * Decodes a track ahead into a ring of stereo float frames and resamples it into the mixer's
 * output. The feeder calls DecodeAhead, which decodes outside every lock and appends under
 * mBufferMutex. The mixer calls MixInto, which steps through the ring by mSampleRate/kMixRate with
 * linear interpolation. Seeks are requests: SetPosition empties the ring, bumps mGeneration and
 * wakes the feeder, and blocks decoded for an older generation are dropped. Track ends are kept as
 * ring positions in mEnds, so the reader knows where to loop or stop.
 */
#include "Platform/MusicStream.h"

#include "Platform/PlatformLog.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// DecodeAhead decodes only when the ring has room for a whole block of this many frames.
constexpr long kDecodeFrames = 4096;
// About three quarters of a second at 44.1 kHz: a frame of the game, a file
// read or a slow decode never empties it.
constexpr std::uint64_t kRingFrames = 32768;

} // namespace

// The decoder must not be null, since it is read here; a negative (unknown) length counts as 0.
// The ring holds two floats per frame.
MusicStream::MusicStream(std::shared_ptr<SoundMixer> mixer, std::shared_ptr<MusicFeeder> feeder,
                         std::unique_ptr<AudioDecoder> decoder)
    : mMixer(std::move(mixer)), mFeeder(std::move(feeder)), mSampleRate(decoder->GetSampleRate()),
      mChannels(decoder->GetChannels()), mLength(std::max<std::int64_t>(decoder->GetLengthFrames(), 0)),
      mRing(kRingFrames * 2, 0.0f), mDecoder(std::move(decoder))
{
    {
        std::lock_guard<std::mutex> lock(mMixer->GetMutex());
        mMixer->AddStream(this);
    }
    // Registered last, once every field is set, because the feeder's thread may call DecodeAhead
    // at once.
    mFeeder->Add(this);
}

MusicStream::~MusicStream()
{
    // Leaving the feeder first waits out a decode in progress; after both removals neither the
    // feeder nor the mixer holds this stream.
    mFeeder->Remove(this);
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mMixer->RemoveStream(this);
}

void MusicStream::Play()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mPlaying = true;
}

void MusicStream::Stop()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mPlaying = false;
}

bool MusicStream::IsPlaying()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    return mPlaying;
}

void MusicStream::Reset()
{
    SetPosition(0);
}

void MusicStream::SetRepeat(bool repeat)
{
    std::lock_guard<std::mutex> lock(mBufferMutex);
    mRepeat = repeat;
}

void MusicStream::SetVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mVolume = std::clamp(volume, 0.0f, 1.0f);
}

float MusicStream::GetVolume()
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    return mVolume;
}

void MusicStream::SetPosition(std::int64_t frame)
{
    {
        std::lock_guard<std::mutex> lock(mBufferMutex);
        RequestSeekLocked(std::max<std::int64_t>(frame, 0));
    }
    // Woken after the lock is released, so the feeder can take mBufferMutex straight away.
    mFeeder->Wake();
}

std::int64_t MusicStream::GetLength() const
{
    return mLength;
}

void MusicStream::RequestSeekLocked(std::int64_t frame)
{
    // Keeps where reading was, so a seek the decoder refuses can go on from there.
    mSeekFallback = mReadTrackFrame;
    mReadTrackFrame = frame;
    // Dropping the buffered frames makes MixInto play silence until the first block for the new
    // position arrives.
    mRead = mWrite;
    mFraction = 0.0;
    // Recorded ends belong to the dropped frames.
    mEnds.clear();
    mSeekPending = true;
    mSeekTarget = frame;
    ++mGeneration;
}

void MusicStream::StopAtEndLocked(TrackEnd end)
{
    mPlaying = false;
    mEnds.pop_front();
    // A non-final end (repeat off) already has the track's start buffered after it, so a later
    // Play resumes from frame 0 without decoding.
    mRead = end.at;
    mFraction = 0.0;
    mReadTrackFrame = 0;
    // After a final end nothing follows in the buffer: the feeder starts the track again.
    if (end.final)
        RequestSeekLocked(0);
}

const float* MusicStream::FrameAt(std::uint64_t index) const
{
    // Indices only grow and are mapped into the ring by modulo; frame 32770 is slot 2.
    return mRing.data() + (index % kRingFrames) * 2;
}

bool MusicStream::DecodeAhead()
{
    bool seek = false;
    std::int64_t target = 0;
    std::int64_t fallback = 0;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mBufferMutex);
        // mRead can pass mWrite when a step covers more than one frame, so the count is clamped to
        // zero.
        const std::uint64_t held = mWrite > mRead ? mWrite - mRead : 0;
        // With 30000 frames held, the room is 2768, less than a block, so nothing is decoded
        // unless a seek is pending.
        if (!mSeekPending && (mFinished || kRingFrames - held < static_cast<std::uint64_t>(kDecodeFrames)))
            return false;
        seek = mSeekPending;
        target = mSeekTarget;
        fallback = mSeekFallback;
        // Cleared under the lock, so a seek posted during this decode is seen next round.
        mSeekPending = false;
        generation = mGeneration;
    }
    // The decoder is used here only, outside every lock.
    bool fellBack = false;
    if (seek) {
        if (!mDecoder->SeekFrame(target)) {
            if (target == 0)
                PLATFORM_LOG_WARNING("music stream cannot rewind");
            else
                PLATFORM_LOG_WARNING("music stream cannot seek to frame %lld", static_cast<long long>(target));
            // A refused seek leaves the music where it was.
            fellBack = target != 0 && mDecoder->SeekFrame(fallback);
        }
        // Only a rewind clears the flag; a track that yields nothing after a rewind then ends
        // instead of rewinding forever.
        if (target == 0)
            mDecodedSinceSeek = false;
        mFinished = false;
    }
    mScratch.resize(static_cast<std::size_t>(kDecodeFrames) * static_cast<std::size_t>(mChannels));
    const long got = mDecoder->Read(mScratch.data(), kDecodeFrames);
    bool restarted = false;
    mBlock.clear();
    if (got > 0) {
        mDecodedSinceSeek = true;
        for (long i = 0; i < got; ++i) {
            // Stores the first and last channel, so mono is doubled into both sides and stereo
            // keeps both.
            mBlock.push_back(mScratch[static_cast<std::size_t>(i * mChannels)]);
            mBlock.push_back(mScratch[static_cast<std::size_t>(i * mChannels + mChannels - 1)]);
        }
    } else {
        if (got < 0)
            PLATFORM_LOG_WARNING("music stream decoding failed; the track ends here");
        // The track goes on from its start, unless it holds nothing to play.
        restarted = got == 0 && mDecodedSinceSeek && mDecoder->SeekFrame(0);
        mDecodedSinceSeek = false;
        mFinished = !restarted;
    }

    std::lock_guard<std::mutex> lock(mBufferMutex);
    // A seek posted meanwhile makes this block belong to the old position.
    if (generation != mGeneration)
        return true;
    if (fellBack)
        mReadTrackFrame = fallback;
    if (got <= 0) {
        // The end sits at the write position. A final end stops the reader whatever mRepeat says;
        // after a non-final one, the track's start follows.
        mEnds.push_back({mWrite, !restarted});
        return true;
    }
    // Room is assured: either the room check passed or a pending seek emptied the ring.
    for (std::size_t i = 0; i < mBlock.size(); i += 2) {
        float* frame = mRing.data() + (mWrite % kRingFrames) * 2;
        frame[0] = mBlock[i];
        frame[1] = mBlock[i + 1];
        ++mWrite;
    }
    return true;
}

void MusicStream::MixInto(float* stereo, std::size_t frames)
{
    // mPlaying is read before the buffer lock; output is added into stereo, not written over it.
    if (!mPlaying)
        return;
    std::lock_guard<std::mutex> lock(mBufferMutex);
    const double step = static_cast<double>(mSampleRate) / kMixRate;
    for (std::size_t i = 0; i < frames; ++i) {
        while (!mEnds.empty() && mRead >= mEnds.front().at) {
            const TrackEnd end = mEnds.front();
            if (!mRepeat || end.final) {
                StopAtEndLocked(end);
                return;
            }
            mEnds.pop_front();
            // Looping past an end continues the track count from the distance beyond it: an end at
            // 1000 with mRead at 1002 gives frame 2.
            mReadTrackFrame = static_cast<std::int64_t>(mRead - end.at);
        }
        // Not decoded yet (just after a seek, or a feeder behind): the cursor waits in silence.
        if (mRead >= mWrite)
            return;
        std::uint64_t next = mRead + 1;
        // The interpolation partner stays on the current frame when the next one is not decoded
        // yet or lies past an end where playback stops.
        const bool endsAfter = !mEnds.empty() && next == mEnds.front().at && (!mRepeat || mEnds.front().final);
        if (next >= mWrite || endsAfter)
            next = mRead;
        const float* a = FrameAt(mRead);
        const float* b = FrameAt(next);
        const float t = static_cast<float>(mFraction);
        for (int channel = 0; channel < 2; ++channel)
            stereo[2 * i + channel] += (a[channel] + (b[channel] - a[channel]) * t) * mVolume;
        mFraction += step;
        const double whole = std::floor(mFraction);
        // Whole steps move both cursors, and the fraction carries over; a step of 0.5 plays each
        // source frame over two output frames.
        mRead += static_cast<std::uint64_t>(whole);
        mReadTrackFrame += static_cast<std::int64_t>(whole);
        mFraction -= whole;
    }
}

} // namespace Platform
