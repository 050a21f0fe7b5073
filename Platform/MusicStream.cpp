#include "Platform/MusicStream.h"

#include "Platform/PlatformLog.h"

#include <algorithm>

namespace Platform {

namespace {

constexpr long kDecodeFrames = 4096;

} // namespace

MusicStream::MusicStream(std::shared_ptr<SoundMixer> mixer, std::unique_ptr<AudioDecoder> decoder)
    : mMixer(std::move(mixer)), mDecoder(std::move(decoder)), mSampleRate(mDecoder->GetSampleRate()),
      mChannels(mDecoder->GetChannels()), mLength(std::max<std::int64_t>(mDecoder->GetLengthFrames(), 0))
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    mMixer->AddStream(this);
}

MusicStream::~MusicStream()
{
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
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    RewindLocked();
}

void MusicStream::SetRepeat(bool repeat)
{
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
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
    std::lock_guard<std::mutex> lock(mMixer->GetMutex());
    if (frame <= 0) {
        RewindLocked();
        return;
    }
    if (!mDecoder->SeekFrame(frame)) {
        PLATFORM_LOG_WARNING("music stream cannot seek to frame %lld", static_cast<long long>(frame));
        return;
    }
    mFrames.clear();
    mCursor = 0.0;
    mEnded = false;
}

std::int64_t MusicStream::GetLength() const
{
    return mLength;
}

void MusicStream::RewindLocked()
{
    if (!mDecoder->SeekFrame(0))
        PLATFORM_LOG_WARNING("music stream cannot rewind");
    mFrames.clear();
    mCursor = 0.0;
    mEnded = false;
    mDecodedSinceRewind = false;
}

void MusicStream::FillTo(std::size_t index)
{
    while (index + 1 >= mFrames.size() / 2 && !mEnded) {
        // Keep only the frame at the cursor, the first point of the next interpolation.
        const std::size_t drop = std::min(index, mFrames.size() / 2);
        mFrames.erase(mFrames.begin(), mFrames.begin() + static_cast<std::ptrdiff_t>(drop * 2));
        mCursor -= static_cast<double>(drop);
        index -= drop;

        mScratch.resize(static_cast<std::size_t>(kDecodeFrames) * mChannels);
        const long got = mDecoder->Read(mScratch.data(), kDecodeFrames);
        if (got > 0) {
            mDecodedSinceRewind = true;
            for (long i = 0; i < got; ++i) {
                const float left = mScratch[static_cast<std::size_t>(i * mChannels)];
                const float right = mScratch[static_cast<std::size_t>(i * mChannels + mChannels - 1)];
                mFrames.push_back(left);
                mFrames.push_back(right);
            }
            continue;
        }
        if (got < 0)
            PLATFORM_LOG_WARNING("music stream decoding failed; the track ends here");
        // A repeating stream starts over, unless it holds nothing to repeat.
        if (got == 0 && mRepeat && mDecodedSinceRewind && mDecoder->SeekFrame(0)) {
            mDecodedSinceRewind = false;
            continue;
        }
        mEnded = true;
    }
}

void MusicStream::MixInto(float* stereo, std::size_t frames)
{
    if (!mPlaying)
        return;
    const double step = static_cast<double>(mSampleRate) / kMixRate;
    for (std::size_t i = 0; i < frames; ++i) {
        FillTo(static_cast<std::size_t>(mCursor));
        const std::size_t held = mFrames.size() / 2;
        const std::size_t index = static_cast<std::size_t>(mCursor);
        if (index >= held) {
            mPlaying = false;
            RewindLocked();
            return;
        }
        const std::size_t next = index + 1 < held ? index + 1 : index;
        const float t = static_cast<float>(mCursor - static_cast<double>(index));
        for (int channel = 0; channel < 2; ++channel) {
            const float a = mFrames[index * 2 + channel];
            const float b = mFrames[next * 2 + channel];
            stereo[2 * i + channel] += (a + (b - a) * t) * mVolume;
        }
        mCursor += step;
    }
}

} // namespace Platform
