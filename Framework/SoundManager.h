// The sound-effect service as the application base uses it: started once the
// main window exists, volumes, instances of loaded sounds by slot number and a
// per-frame update. The device implementation lives beside it.
#pragma once

#include <memory>

namespace Vela {

class SoundInstance;

class SoundManager {
public:
    virtual ~SoundManager() = default;

    virtual bool Init() = 0;
    // Linear factors; SetVolume is the effects volume and clamps to 0..1.
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetVolume(float volume) = 0;
    // Empty for an unknown slot or when every play slot is busy.
    virtual std::shared_ptr<SoundInstance> GetSoundInstance(int sound) = 0;
    virtual void Update(float seconds) = 0;
};

} // namespace Vela
