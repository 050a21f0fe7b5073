// A particle system's sound played through the sound manager: one sound
// instance, started by Play and handed back to the manager by Release.
#pragma once

#include "Scene/Particles/kpeSound.h"

#include <memory>

namespace Vela {
class SoundInstance;
class SoundManager;
}

namespace KPE {

class kpeSoundInstanceSound : public kpeSound {
public:
    explicit kpeSoundInstanceSound(std::shared_ptr<Vela::SoundInstance> instance);
    ~kpeSoundInstanceSound() override;

    // A sound for the id from the manager, or empty when it has none.
    static std::shared_ptr<kpeSound> Create(const std::shared_ptr<Vela::SoundManager>& sounds, int soundId);

    void Play(bool looping) override;
    void Pause() override;
    bool IsReleased() const override;
    void Release() override;

private:
    std::shared_ptr<Vela::SoundInstance> mInstance;
};

} // namespace KPE
