// The sound-effect service: 256 slots of decoded sounds (ids 0 to 255) and up
// to 32 playing instances. The resource manager loads and frees slots through
// the ResourceSoundLoader side; the application base plays sounds, sets the
// volumes and mute, and calls Update every frame. DSoundManager implements it.
#pragma once

#include "Base/ResourceSoundLoader.h"

#include <memory>
#include <string>

namespace Vela {

class SoundInstance;

class SoundManager : public ResourceSoundLoader {
public:
    static constexpr int kSoundSlots = 256;
    static constexpr int kPlaySlots = 32;

    ~SoundManager() override = default;

    // Starts the output; without one the service runs silent.
    virtual bool Init() = 0;
    // True when an audio device plays the sounds.
    virtual bool Initialized() = 0;
    // The slot already holding that file name, else the highest empty slot
    // loaded with it; -1 when no slot is free or the file does not load.
    virtual int LoadSoundFile(const std::string& fileName) = 0;
    // Loads name + ".ogg", ".wav" or ".au" into the slot. False for an id
    // outside 0..255 or a file no reader accepts (the slot is then empty).
    bool LoadSound(int id, const std::string& fileName) override = 0;
    void ReleaseSound(int id) override = 0;
    // The effects volume, clamped to 0..1.
    virtual void SetVolume(float volume) = 0;
    virtual bool SetBaseVolume(int id, float volume) = 0;
    virtual bool SetBasePan(int id, int pan) = 0;
    // Empty for an id outside 0..255, an empty slot, or when all play slots are busy.
    virtual std::shared_ptr<SoundInstance> GetSoundInstance(int id) = 0;
    virtual float GetSoundDuration(int id) = 0;
    // Frees every slot's sound; the recorded names stay.
    virtual void ReleaseSounds() = 0;
    // Empties the play slots; instances held elsewhere live on.
    virtual void ReleaseInstances() = 0;
    virtual float GetMasterVolume() = 0;
    // Stored unclamped.
    virtual void SetMasterVolume(float volume) = 0;
    virtual void NoOperation() = 0;
    virtual void StopAllInstances() = 0;
    int GetFreeSoundId() override = 0;
    virtual int GetNumSounds() = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual void Update(float seconds) = 0;
};

} // namespace Vela
