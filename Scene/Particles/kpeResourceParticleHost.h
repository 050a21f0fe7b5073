// The particle host of the running program: sprite images and sound ids from
// the resource manager, sounds from a source the application supplies (the
// sound manager's instances); without a source, particle systems stay silent.
#pragma once

#include "Scene/Particles/kpeParticleHost.h"

#include <functional>
#include <memory>

namespace Vela {
class ResourceManager;
}

namespace KPE {

class kpeResourceParticleHost : public kpeParticleHost {
public:
    using SoundSource = std::function<std::shared_ptr<kpeSound>(int soundId)>;

    explicit kpeResourceParticleHost(std::weak_ptr<Vela::ResourceManager> resources, SoundSource sounds = nullptr);

    std::shared_ptr<Vela::Image> GetImage(const std::string& path) override;
    int GetSoundId(const std::string& path) override;
    std::shared_ptr<kpeSound> CreateSound(int soundId) override;

private:
    std::weak_ptr<Vela::ResourceManager> mResources;
    SoundSource mSounds;
};

} // namespace KPE
