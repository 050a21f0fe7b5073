// The sound-effect service over our DirectSound stand-in (Platform/AudioDevice).
//
// Slots: 256 decoded sounds, each a static buffer with the file name it was
// loaded from, a base volume and a base pan for the instances made from it.
// A load that fails leaves its slot empty (no half-filled sound, no recorded
// name), so a failed resource never holds a slot.
//
// Play slots: up to 32 instances. Finding a free play slot first sweeps
// released instances (at most once a second by the millisecond clock), then
// takes the first empty slot or the first whose instance reports released.
// Finished auto-release instances so leave by themselves; others stay until
// their owner releases them.
//
// Without an audio device the service stays silent but keeps answering:
// loads succeed without loading, and instances are made that play nothing.
// Main thread only.
#pragma once

#include "Base/Sound/DSoundInstance.h"
#include "Base/Sound/SoundManager.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {
class AudioDevice;
class SoundBuffer;
} // namespace Platform

namespace Vela {

class DSoundManager : public SoundManager {
public:
    using DeviceOpener = std::function<std::shared_ptr<Platform::AudioDevice>()>;

    // Init opens the device through `opener`; the default is the process's audio output.
    explicit DSoundManager(DeviceOpener opener = {});
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool Init() override;
    bool Initialized() override;
    int LoadSoundFile(const std::string& fileName) override;
    bool LoadSound(int id, const std::string& fileName) override;
    std::shared_ptr<PreparedSound> PrepareSound(const std::string& fileName) override;
    bool LoadPreparedSound(int id, const std::string& fileName, PreparedSound& prepared) override;
    void ReleaseSound(int id) override;
    void SetVolume(float volume) override;
    bool SetBaseVolume(int id, float volume) override;
    bool SetBasePan(int id, int pan) override;
    std::shared_ptr<SoundInstance> GetSoundInstance(int id) override;
    float GetSoundDuration(int id) override;
    void ReleaseSounds() override;
    void ReleaseInstances() override;
    float GetMasterVolume() override;
    void SetMasterVolume(float volume) override;
    void NoOperation() override;
    void StopAllInstances() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;
    void SetMuted(bool muted) override;
    void Update(float seconds) override;

    float GetVolume() const { return mLevels->mVolume; }
    // The file name a slot was loaded from; empty for an empty slot.
    const std::string& GetSoundFileName(int id) const;
    // The number of play slots holding an instance.
    int GetPlaySlotsInUse() const;
    const std::shared_ptr<Platform::AudioDevice>& GetDevice() const { return mDirectSound; }

private:
    static bool IsValidId(int id) { return id >= 0 && id < kSoundSlots; }
    // A free play slot index, or -1 when all 32 hold live instances.
    int FindPlaySlot();
    void ApplyAllVolumes();

    DeviceOpener mOpener;
    std::array<std::shared_ptr<Platform::SoundBuffer>, kSoundSlots> mSourceSounds;
    std::array<std::string, kSoundSlots> mSourceFileNames;
    std::array<std::uint32_t, kSoundSlots> mSourceDataSizes{};
    std::array<float, kSoundSlots> mBaseVolumes;
    std::array<int, kSoundSlots> mBasePans{};
    std::array<std::shared_ptr<DSoundInstance>, kPlaySlots> mPlayingSounds;
    std::shared_ptr<DSoundLevels> mLevels;
    std::uint32_t mLastReleaseTick = 0;
    std::shared_ptr<Platform::AudioDevice> mDirectSound;
};

} // namespace Vela
