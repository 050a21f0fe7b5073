// The application's volumes and sounds: the master, music and effects volumes,
// the mute count (automatic mutes, while the window is inactive, counted apart
// so that they never reach the stored setting) and the sounds it starts.
// Volumes go to the sound and music services as they are set.
#pragma once

#include <memory>

namespace Vela {

class ProfileManager;
class SoundInstance;

class AppAudio {
public:
    float GetMasterVolume() const { return mMasterVolume; }
    float GetMusicVolume() const { return mMusicVolume; }
    float GetSfxVolume() const { return mSfxVolume; }
    bool IsMuted() const { return mMuteCount > 0; }
    int GetMuteCount() const { return mMuteCount; }
    int GetAutoMuteCount() const { return mAutoMuteCount; }

    // The master volume reaches the services as 0 while muted.
    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSfxVolume(float volume);
    // A mute pauses the music and an unmute resumes it.
    void Mute(bool automatic);
    void Unmute(bool automatic);

    // "MasterVolume", "MusicVolume", "SfxVolume" (percent) and "Muted" of the
    // global profile; only a mute of the player's own is written.
    void ReadSettings(ProfileManager& profile);
    void WriteSettings(ProfileManager& profile) const;

    // The sound slot started, with the pan and volume when given; null without
    // a sound service or such a sound.
    std::shared_ptr<SoundInstance> Play(int sound, const int* pan, const float* volume, bool looping);

private:
    float mMasterVolume = 1.0f;
    float mMusicVolume = 0.7f;
    float mSfxVolume = 0.7f;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
};

} // namespace Vela
