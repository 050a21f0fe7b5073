// Sound and music services that do nothing, as bases for test doubles that
// record only the calls a test looks at.
#pragma once

#include "Base/Sound/SoundInstance.h"
#include "Base/Sound/SoundManager.h"
#include "Scene/Music/MusicInterface.h"

#include <memory>
#include <string>

namespace TestSupport {

// Every call does nothing and ignores its arguments. The answers are fixed: Play, IsPlaying and
// IsReleased report false (IsReleased stays false even after Release), GetDuration reports 0 and
// GetVolume reports 1.0, so code under test sees a silent, full-volume sound that never starts.
class NullSoundInstance : public Vela::SoundInstance {
public:
    void Release() override {}
    void SetBaseVolume(float) override {}
    void SetBasePan(int) override {}
    void SetPitch(float) override {}
    void SetVolume(float) override {}
    void SetPan(int) override {}
    float GetDuration() override { return 0.0f; }
    bool Play(bool, bool) override { return false; }
    void Stop() override {}
    void Pause() override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return false; }
    float GetVolume() override { return 1.0f; }
    void Update(float) override {}
    void SetFadeOutSpeed(float) override {}
};

// The manager keeps no sounds. Any write reports success, but no sound ever exists: GetNumSounds
// and GetSoundDuration stay 0, and GetFreeSoundId answers 0 on every call, so repeated loads all
// reuse id 0.
class NullSoundManager : public Vela::SoundManager {
public:
    bool Init() override { return true; }
    bool Initialized() override { return false; }
    // Loading by path alone fails for every path with -1, while LoadSound with a caller-chosen id
    // reports success.
    int LoadSoundFile(const std::string&) override { return -1; }
    bool LoadSound(int, const std::string&) override { return true; }
    void ReleaseSound(int) override {}
    void SetVolume(float) override {}
    bool SetBaseVolume(int, float) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    // No instance is ever handed out, so code under test must cope with a null instance for every
    // id.
    std::shared_ptr<Vela::SoundInstance> GetSoundInstance(int) override { return nullptr; }
    float GetSoundDuration(int) override { return 0.0f; }
    void ReleaseSounds() override {}
    void ReleaseInstances() override {}
    float GetMasterVolume() override { return 1.0f; }
    void SetMasterVolume(float) override {}
    void NoOperation() override {}
    void StopAllInstances() override {}
    int GetFreeSoundId() override { return 0; }
    int GetNumSounds() override { return 0; }
    void SetMuted(bool) override {}
    void Update(float) override {}
};

// Loads nothing; every other operation works on the empty track map.
class NullMusic : public Vela::MusicInterface {
public:
    bool LoadMusic(int, const std::string&) override { return false; }
};

} // namespace TestSupport
