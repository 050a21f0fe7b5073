/*
 * Passes each music-track call on to the held stream. Without a stream every call answers false,
 * IsPlaying included, and GetLength answers 0. With a stream, the transport calls and setters
 * answer true once the call is passed on, whatever the stream does with it.
 */
#include "Base/Sound/AudiereMusicSource.h"

#include "Platform/MusicStream.h"

#include <climits>

namespace Vela {

bool AudiereMusicSource::Play()
{
    if (!mStream)
        return false;
    mStream->Play();
    return true;
}

bool AudiereMusicSource::Pause()
{
    // Pausing goes through Stop, so it acts and answers as Stop does.
    return Stop();
}

bool AudiereMusicSource::Stop()
{
    if (!mStream)
        return false;
    mStream->Stop();
    return true;
}

bool AudiereMusicSource::Rewind()
{
    if (!mStream)
        return false;
    mStream->Reset();
    return true;
}

bool AudiereMusicSource::IsPlaying()
{
    return mStream && mStream->IsPlaying();
}

bool AudiereMusicSource::SetVolume(float volume)
{
    if (!mStream)
        return false;
    mStream->SetVolume(volume);
    return true;
}

bool AudiereMusicSource::SetLooping(bool looping)
{
    if (!mStream)
        return false;
    mStream->SetRepeat(looping);
    return true;
}

bool AudiereMusicSource::SetPosition(int frame)
{
    if (!mStream)
        return false;
    mStream->SetPosition(frame);
    return true;
}

int AudiereMusicSource::GetLength()
{
    if (!mStream)
        return 0;
    const std::int64_t length = mStream->GetLength();
    // Lengths past an int are clamped: 3,000,000,000 frames answers 2147483647.
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

} // namespace Vela
