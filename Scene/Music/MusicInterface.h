// Streamed music: tracks loaded under integer ids, played, paused and stopped,
// faded in, out and towards a target, with a music volume and a master
// volume, and the music sets read from a scene file.
//
// Volumes: a track's stream always gets master x music x the track's own
// volume. Fades advance in Update by its seconds: a fade without target
// moves the volume by 1 / speed per second (up to the track's maximum, or down
// to 0, where a stop-when-faded track stops and rewinds); a fade towards a
// target covers the distance from its start in |speed| seconds.
//
// Sets: one set plays at a time. Each set track loops and is ended by time,
// after its length x its number of passes; fading sets fade it out over the
// last 2 seconds and fade the next one in over 2 seconds; a set with a pause
// waits 4 seconds between tracks. The time counts only while the set track
// plays unpaused, by the application's measured frame time.
//
// Ids chosen by the framework for set tracks are drawn at random from the top
// 100001 values of a signed 32-bit integer. Main thread only.
#pragma once

#include "Base/Sound/MusicSet.h"
#include "Base/Sound/MusicTrack.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Vela {

class Clip;

class MusicInterface {
public:
    // The music file of a resource id; throws ResourceManagerException for an unknown id.
    using MusicFileLookup = std::function<std::string(const std::string& resourceId)>;
    // Seconds a set track's time advances in a frame, given the update's
    // seconds (the update's seconds themselves while none is set; the
    // application sets its raw frame time).
    using FrameTimeSource = std::function<float(float seconds)>;

    static constexpr int kFirstFrameworkTrackId = 2147383647;
    static constexpr float kSetFadeSpeed = 2.0f;
    static constexpr float kSetPauseSeconds = 4.0f;

    MusicInterface();

    // Loads the resource under a fresh framework id and appends it to the
    // current set; the id, or -1 when the load fails.
    virtual int AddMusic(const std::string& resourceId);
    virtual void AddTrackToSet(int id);
    virtual ~MusicInterface();
    // The file name as given, else with ".ogg", else with ".mp3". An id that is
    // already loaded keeps its track (true).
    virtual bool LoadMusic(int id, const std::string& fileName) = 0;
    virtual bool LoadMusicResource(int id, const std::string& resourceId);
    // Start at `startFrame` (-1: where it is) at the track's maximum volume.
    virtual void PlayMusic(int id, int startFrame = -1, bool noLoop = false);
    virtual void StopMusic(int id);
    virtual void PauseMusic(int id);
    virtual void ResumeMusic(int id);
    virtual void StopAllMusic();
    virtual float GetMusicLength(int id);
    virtual void RemoveMusic(int id);
    virtual void RemoveAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void ResumeAllMusicAfter(float seconds);
    virtual void FadeInMusic(int id, int startFrame, double speed, bool noLoop, float targetVolume);
    virtual void FadeOutMusic(int id, bool stopWhenFaded, double speed);
    virtual void FadeOutAllMusic(bool stopWhenFaded, double speed);
    virtual void SetTrackVolume(int id, float volume);
    virtual void FadeMusicTo(int id, float targetVolume, float speed);
    virtual void FadeAllPlayingTo(float targetVolume, float speed);
    virtual bool IsMusicPlaying(int id);
    // Clamped to 0..1.
    virtual void SetMusicVolume(float volume);
    virtual void NoOperation(int, int, int);
    virtual void Update(float seconds);
    virtual void StartSet(int trackId, int unused = 0);
    virtual void StopSet(bool fade);
    virtual void SelectSet(const std::string& name);
    // The sets of a scene file: each child clip of "_root" is a set.
    virtual void LoadSets(const std::string& fileName);
    // Stored unclamped.
    virtual void SetMasterVolume(float volume);

    void SetMusicFileLookup(MusicFileLookup lookup) { mMusicFileLookup = std::move(lookup); }
    void SetFrameTimeSource(FrameTimeSource source) { mFrameTimeSource = std::move(source); }

    // Null for an id that is not loaded.
    const MusicTrack* FindTrack(int id) const;
    float GetMusicVolume() const { return mMusicVolume; }
    float GetMasterVolume() const { return mMasterVolume; }
    const MusicSet& GetCurrentSet() const { return mCurrentSet; }
    const std::map<std::string, MusicSet>& GetSets() const { return mSets; }
    int GetSetTrackId() const { return mSetTrackId; }
    bool IsSetPlaying() const { return mSetPlaying; }
    bool IsSetPausing() const { return mSetPausing; }
    float GetSetTrackRemaining() const { return mSetTrackRemaining; }

protected:
    // Adds a loaded track; false, dropping the source, when the id is taken.
    bool InsertTrack(int id, std::shared_ptr<MusicSource> source, int sampleRate);

private:
    MusicTrack* Track(int id);
    void SendVolume(MusicTrack& track) const;
    // A fade towards the target at |speed| seconds from the current volume.
    void StartFadeTo(MusicTrack& track, float targetVolume, float speed) const;
    void UpdateFade(int id, MusicTrack& track, float seconds);
    int DrawFrameworkTrackId() const;

    // Sets (MusicInterfaceSets.cpp).
    void ReadSet(const Clip& clip);
    void PlaySetEntry(std::size_t index);
    void PlayRandomSetEntry();
    void PlayNextSetEntry();
    void AdvanceSet();
    void EndSetTrackWithoutFade();
    void FadeOutSetTrack();
    void UpdateSetEnd();
    bool SetHoldsTrack(int id) const;

    std::map<int, MusicTrack> mTracks;
    float mMusicVolume = 1.0f;
    float mMasterVolume = 1.0f;
    float mResumeDelay = 0.0f;

    MusicSet mCurrentSet;
    bool mSetPlaying = false;
    bool mSetPausing = false;
    float mPauseTimer = 0.0f;
    int mSetTrackId = -1;
    float mNextFadeInVolume = 1.0f;
    float mSetTrackRemaining = 0.0f;
    std::map<std::string, MusicSet> mSets;

    MusicFileLookup mMusicFileLookup;
    FrameTimeSource mFrameTimeSource;
};

} // namespace Vela
