/*
 * Keeps the master, music and effects volumes and the mute counts, and sends volumes to the sound
 * and music services, which are looked up through System on each call and skipped when absent.
 * mMasterVolume always holds the player's level. A mute only changes what the services receive, so
 * unmuting can reapply the stored level. Mutes nest as a count, and automatic mutes are also
 * counted separately so that WriteSettings stores only the player's own. ReadSettings only fills
 * the fields; the services see the values once the setters or Mute/Unmute run.
 */
#include "App/AppAudio.h"

#include "App/System.h"
#include "Base/Profiles/ProfileManager.h"
#include "Base/Sound/SoundInstance.h"
#include "Base/Sound/SoundManager.h"
#include "Scene/Music/MusicInterface.h"

#include <cmath>

namespace Vela {

namespace {

// Rounded, as the settings dialog shows it: a truncated 0.31 (0.3099... as a
// float, or as a slider leaves it) would come back as 30 after a restart, and
// values read back from whole percents would lose one a round trip.
int Percent(float volume)
{
    return static_cast<int>(std::lround(static_cast<double>(volume) * 100.0));
}

} // namespace

void AppAudio::SetMasterVolume(float volume)
{
    mMasterVolume = volume;
    // Any mute sends 0 while mMasterVolume keeps the chosen level, so Unmute can restore it by
    // passing the stored value back in.
    const float applied = mMuteCount >= 1 ? 0.0f : volume;
    if (auto sound = System::GetSound())
        sound->SetMasterVolume(applied);
    if (auto music = System::GetMusic())
        music->SetMasterVolume(applied);
}

void AppAudio::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    if (auto music = System::GetMusic())
        music->SetMusicVolume(volume);
}

void AppAudio::SetSfxVolume(float volume)
{
    mSfxVolume = volume;
    if (auto sound = System::GetSound())
        sound->SetVolume(volume);
}

void AppAudio::Mute(bool automatic)
{
    // Mutes nest: two Mute calls need two Unmute calls before sound returns.
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    // Reapplies the stored level, which now reaches the services as 0.
    SetMasterVolume(mMasterVolume);
    if (auto music = System::GetMusic())
        music->PauseAllMusic();
}

void AppAudio::Unmute(bool automatic)
{
    // An Unmute without a matching Mute leaves the counts at zero instead of going negative; the
    // volume is still reapplied and the music resumed.
    if (mMuteCount > 0) {
        --mMuteCount;
        if (automatic && mAutoMuteCount > 0)
            --mAutoMuteCount;
    }
    SetMasterVolume(mMasterVolume);
    if (auto music = System::GetMusic())
        music->ResumeAllMusic();
}

void AppAudio::ReadSettings(ProfileManager& profile)
{
    int value = 0;
    profile.GetInt("MasterVolume", value, 100);
    // Stored as whole percents, so a stored 70 becomes 0.7.
    mMasterVolume = static_cast<float>(value) / 100.0f;
    profile.GetInt("MusicVolume", value, 70);
    mMusicVolume = static_cast<float>(value) / 100.0f;
    profile.GetInt("SfxVolume", value, 70);
    mSfxVolume = static_cast<float>(value) / 100.0f;
    // Read straight into the mute count, so a stored 1 starts muted as if by one player mute; the
    // automatic count is not touched.
    profile.GetInt("Muted", mMuteCount, 0);
}

void AppAudio::WriteSettings(ProfileManager& profile) const
{
    profile.SetInt("MasterVolume", Percent(mMasterVolume));
    profile.SetInt("MusicVolume", Percent(mMusicVolume));
    profile.SetInt("SfxVolume", Percent(mSfxVolume));
    // Only the player's mutes are written. With one automatic and one player mute, 2 - 1 = 1
    // writes 1; with only the automatic one, 1 - 1 = 0 writes 0.
    profile.SetInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
}

std::shared_ptr<SoundInstance> AppAudio::Play(int sound, const int* pan, const float* volume, bool looping)
{
    auto manager = System::GetSound();
    if (!manager)
        return nullptr;
    auto instance = manager->GetSoundInstance(sound);
    if (!instance)
        return nullptr;
    // A null pan or volume leaves the instance's own setting.
    if (pan)
        instance->SetPan(*pan);
    if (volume)
        instance->SetVolume(*volume);
    instance->Play(looping, true);
    return instance;
}

} // namespace Vela
