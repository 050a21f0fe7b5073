/*
 * Keeps the streamed tracks in a map keyed by id and drives their volumes, fades and set timing.
 * Every volume change ends in SendVolume, which hands the stream the product of the master, music
 * and track volumes. Fade state lives in each MusicTrack and is advanced only by Update. Update
 * also counts down the current set track's remaining time and the delayed resume, then lets
 * UpdateSetEnd decide whether the set moves on. LoadMusicResource turns a resource id into a file
 * name through the application's lookup and then calls the derived class's LoadMusic.
 */
#include "Scene/Music/MusicInterface.h"

#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Scene/Resources/ResourceManagerException.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vela {

MusicInterface::MusicInterface()
{
    mCurrentSet.mName = "DEFAULT";
}

MusicInterface::~MusicInterface() = default;

MusicTrack* MusicInterface::Track(int id)
{
    const auto found = mTracks.find(id);
    // The pointer stays valid until that id is erased, because std::map does not move its nodes.
    return found == mTracks.end() ? nullptr : &found->second;
}

const MusicTrack* MusicInterface::FindTrack(int id) const
{
    const auto found = mTracks.find(id);
    return found == mTracks.end() ? nullptr : &found->second;
}

bool MusicInterface::InsertTrack(int id, std::shared_ptr<MusicSource> source, int sampleRate)
{
    MusicTrack track;
    track.mSource = std::move(source);
    track.mSampleRate = sampleRate;
    // emplace never overwrites. When the id exists, second is false and the new track, with its
    // source, is discarded.
    return mTracks.emplace(id, std::move(track)).second;
}

void MusicInterface::SendVolume(MusicTrack& track) const
{
    // For example, master 0.5, music 0.8 and track 0.5 send 0.2 to the stream.
    track.mSource->SetVolume(mMasterVolume * mMusicVolume * track.mVolume);
}

int MusicInterface::DrawFrameworkTrackId() const
{
    for (;;) {
        // Draws again on every collision, so the result is never a loaded id. The loop lasts
        // longer as loaded framework ids fill the range.
        const int id = RandomIntRange(kFirstFrameworkTrackId, INT_MAX);
        if (mTracks.count(id) == 0)
            return id;
    }
}

bool MusicInterface::LoadMusicResource(int id, const std::string& resourceId)
{
    if (!mMusicFileLookup) {
        LOG_WARNING("no resource look-up for music %s", resourceId.c_str());
        return false;
    }
    std::string fileName;
    try {
        // An unknown id throws ResourceManagerException, which is logged and reported as a failed
        // load. Other exceptions propagate to the caller.
        fileName = mMusicFileLookup(resourceId);
    } catch (const ResourceManagerException& exception) {
        LOG_WARNING("%s", exception.what());
        return false;
    }
    return LoadMusic(id, fileName);
}

int MusicInterface::AddMusic(const std::string& resourceId)
{
    const int id = DrawFrameworkTrackId();
    if (!LoadMusicResource(id, resourceId))
        return -1;
    // A plain added track plays exactly one pass per turn (minimum and maximum plays both 1).
    mCurrentSet.mEntries.push_back({id, 1, 1});
    return id;
}

void MusicInterface::AddTrackToSet(int id)
{
    // Unloaded ids are ignored, so set entries added here always name a track that was loaded at
    // the time.
    if (Track(id) != nullptr)
        mCurrentSet.mEntries.push_back({id, 1, 1});
}

void MusicInterface::PlayMusic(int id, int startFrame, bool noLoop)
{
    MusicTrack* track = Track(id);
    if (track == nullptr)
        return;
    // Playing cancels any running fade and starts at the track's maximum volume.
    track->mVolume = track->mMaxVolume;
    track->mFadeSpeed = 0.0f;
    track->mFadeToTarget = false;
    SendVolume(*track);
    track->mSource->SetLooping(!noLoop);
    if (startFrame != -1)
        track->mSource->SetPosition(startFrame);
    track->mSource->Play();
}

void MusicInterface::StartFadeTo(MusicTrack& track, float targetVolume, float speed) const
{
    track.mTargetVolume = targetVolume;
    // Only the magnitude of speed counts, as the fade's duration in seconds. The direction comes
    // from the target.
    const float seconds = std::fabs(speed);
    if (seconds <= 0.0f || track.mVolume == targetVolume) {
        // Nothing to cover, or no time to cover it in: the target at once.
        track.mVolume = targetVolume;
        track.mFadeSpeed = 0.0f;
        track.mFadeToTarget = false;
        SendVolume(track);
        return;
    }
    // For example, volume 0.2, target 0.8 and speed 3 give a rate of 0.2 per second and mFadeSpeed
    // +3. A nonzero mFadeSpeed is what makes Update call UpdateFade.
    track.mFadeRate = (targetVolume - track.mVolume) / seconds;
    track.mFadeSpeed = track.mFadeRate > 0.0f ? seconds : -seconds;
    track.mFadeToTarget = true;
}

void MusicInterface::FadeInMusic(int id, int startFrame, double speed, bool noLoop, float targetVolume)
{
    MusicTrack* track = Track(id);
    if (track == nullptr)
        return;
    // Sends the current volume first, so the stream starts from it rather than from whatever it
    // last received.
    SendVolume(*track);
    StartFadeTo(*track, targetVolume, static_cast<float>(speed));
    track->mSource->SetLooping(!noLoop);
    if (startFrame != -1)
        track->mSource->SetPosition(startFrame);
    track->mSource->Play();
}

void MusicInterface::StopMusic(int id)
{
    MusicTrack* track = Track(id);
    if (track == nullptr)
        return;
    track->mSource->Stop();
    // Rewinding makes the next Play without a start frame begin at the start.
    track->mSource->Rewind();
}

void MusicInterface::PauseMusic(int id)
{
    MusicTrack* track = Track(id);
    // Only a playing track is marked paused, so ResumeAllMusic never restarts a stopped track.
    if (track == nullptr || !track->mSource->IsPlaying())
        return;
    track->mSource->Pause();
    track->mPaused = true;
}

void MusicInterface::ResumeMusic(int id)
{
    MusicTrack* track = Track(id);
    if (track == nullptr)
        return;
    track->mSource->Play();
    track->mPaused = false;
}

void MusicInterface::StopAllMusic()
{
    for (auto& [id, track] : mTracks) {
        // The zero volume is only stored here. The stream receives it at the next SendVolume.
        track.mVolume = 0.0f;
        track.mFadeToTarget = false;
        track.mSource->Stop();
        track.mSource->Rewind();
    }
}

float MusicInterface::GetMusicLength(int id)
{
    MusicTrack* track = Track(id);
    if (track == nullptr || track->mSampleRate <= 0)
        return 0.0f;
    // Frames divided by frames per second. For example, 441000 frames at 44100 give 10 seconds,
    // and a rate of 0 or less gives 0.
    return static_cast<float>(track->mSource->GetLength()) / static_cast<float>(track->mSampleRate);
}

void MusicInterface::RemoveMusic(int id)
{
    MusicTrack* track = Track(id);
    if (track == nullptr)
        return;
    track->mSource->Stop();
    track->mSource->Rewind();
    // The track pointer dangles after this erase.
    mTracks.erase(id);
}

void MusicInterface::RemoveAllMusic()
{
    for (auto& [id, track] : mTracks) {
        track.mSource->Stop();
        track.mSource->Rewind();
    }
    mTracks.clear();
}

void MusicInterface::PauseAllMusic()
{
    for (auto& [id, track] : mTracks) {
        if (!track.mSource->IsPlaying())
            continue;
        track.mSource->Pause();
        track.mPaused = true;
    }
}

void MusicInterface::ResumeAllMusic()
{
    for (auto& [id, track] : mTracks) {
        if (!track.mPaused)
            continue;
        track.mSource->Play();
        track.mPaused = false;
    }
}

void MusicInterface::ResumeAllMusicAfter(float seconds)
{
    // A new call replaces any pending delay. A value of 0 or less never resumes, because Update
    // only counts positive delays.
    mResumeDelay = seconds;
}

void MusicInterface::FadeOutMusic(int id, bool stopWhenFaded, double speed)
{
    MusicTrack* track = Track(id);
    if (track == nullptr)
        return;
    track->mStopWhenFaded = stopWhenFaded;
    // An untargeted fade: UpdateFade adds seconds divided by a negative mFadeSpeed. For example,
    // speed 2 lowers the volume by 0.5 per second, so a track at 1 reaches 0 after 2 seconds.
    track->mFadeToTarget = false;
    track->mFadeSpeed = -static_cast<float>(speed);
}

void MusicInterface::FadeOutAllMusic(bool stopWhenFaded, double speed)
{
    for (auto& [id, track] : mTracks)
        FadeOutMusic(id, stopWhenFaded, speed);
}

void MusicInterface::SetTrackVolume(int id, float volume)
{
    MusicTrack* track = Track(id);
    if (track == nullptr)
        return;
    track->mVolume = volume;
    SendVolume(*track);
    track->mFadeToTarget = false;
}

void MusicInterface::FadeMusicTo(int id, float targetVolume, float speed)
{
    MusicTrack* track = Track(id);
    if (track != nullptr)
        StartFadeTo(*track, targetVolume, speed);
}

void MusicInterface::FadeAllPlayingTo(float targetVolume, float speed)
{
    for (auto& [id, track] : mTracks) {
        // Tracks with a fade already running keep it.
        if (track.mSource->IsPlaying() && track.mFadeSpeed == 0.0f)
            StartFadeTo(track, targetVolume, speed);
    }
    // Between set tracks there is no playing track to fade, so the next set track fades in to this
    // volume instead.
    if (!mSetPlaying && mSetTrackId >= 0)
        mNextFadeInVolume = targetVolume;
}

bool MusicInterface::IsMusicPlaying(int id)
{
    MusicTrack* track = Track(id);
    return track != nullptr && track->mSource->IsPlaying();
}

void MusicInterface::SetMusicVolume(float volume)
{
    // Running fades go on: the music volume is a factor of its own.
    mMusicVolume = std::clamp(volume, 0.0f, 1.0f);
    for (auto& [id, track] : mTracks)
        SendVolume(track);
}

void MusicInterface::SetMasterVolume(float volume)
{
    // Unlike the music volume, the master volume is not clamped.
    mMasterVolume = volume;
    for (auto& [id, track] : mTracks)
        SendVolume(track);
}

void MusicInterface::NoOperation(int, int, int) {}

void MusicInterface::UpdateFade(int id, MusicTrack& track, float seconds)
{
    if (track.mFadeToTarget) {
        // The volume steps by rate times seconds. When it passes the target it snaps to the target
        // and the fade ends, so it never overshoots.
        track.mVolume += seconds * track.mFadeRate;
        const bool arrived = track.mFadeRate >= 0.0f ? track.mVolume >= track.mTargetVolume
                                                     : track.mVolume <= track.mTargetVolume;
        if (arrived) {
            track.mVolume = track.mTargetVolume;
            track.mFadeToTarget = false;
            track.mFadeSpeed = 0.0f;
        }
        SendVolume(track);
        return;
    }
    // The untargeted fade stops at the track's maximum on the way up and at 0 on the way down.
    track.mVolume += seconds / track.mFadeSpeed;
    if (track.mVolume > track.mMaxVolume) {
        track.mVolume = track.mMaxVolume;
        track.mFadeSpeed = 0.0f;
    } else if (track.mFadeSpeed < 0.0f && track.mVolume <= 0.0f) {
        track.mVolume = 0.0f;
        track.mFadeSpeed = 0.0f;
        if (track.mStopWhenFaded) {
            if (track.mSource->IsPlaying()) {
                track.mSource->Stop();
                track.mSource->Rewind();
            }
            // A fading set moves on this way: FadeOutSetTrack fades the set track with
            // stop-when-faded set, and reaching 0 here starts the next entry.
            if (id == mSetTrackId)
                AdvanceSet();
        }
    }
    SendVolume(track);
}

void MusicInterface::Update(float seconds)
{
    // While a set pause runs, nothing else advances: fades, set time and the resume delay wait
    // until the pause ends.
    if (mSetPausing) {
        mPauseTimer -= seconds;
        if (mPauseTimer <= 0.0f) {
            mPauseTimer = 0.0f;
            AdvanceSet();
        }
        return;
    }
    // Fades use the raw seconds; only the set track's remaining time uses the frame time source.
    const float frameTime = mFrameTimeSource ? mFrameTimeSource(seconds) : seconds;
    for (auto& [id, track] : mTracks) {
        // A stopped or paused stream neither fades nor uses up set time.
        if (!track.mSource->IsPlaying())
            continue;
        if (track.mFadeSpeed != 0.0f)
            UpdateFade(id, track, seconds);
        if (id == mSetTrackId && !track.mPaused)
            mSetTrackRemaining -= frameTime;
    }
    // Runs after the countdown, so a track whose time ran out in this frame ends in this same
    // frame.
    UpdateSetEnd();
    if (mResumeDelay > 0.0f) {
        mResumeDelay -= seconds;
        if (mResumeDelay <= 0.0f) {
            ResumeAllMusic();
            mResumeDelay = 0.0f;
        }
    }
}

} // namespace Vela
