// The particle engine as the resource manager sees it: prototype systems
// loaded from the particle files its manifests name, and copies of them for
// every effect the game starts.
#pragma once

#include "Base/ParticleFactory.h"

namespace KPE {

class kpeResourceParticleFactory : public Vela::ParticleFactory {
public:
    // Loads without the texture: the resource manager supplies it afterwards.
    std::shared_ptr<kpeParticleSystem> Load(const std::string& name, const std::string& path) override;
    std::string GetTexturePath(kpeParticleSystem& system) override;
    void SetTexture(kpeParticleSystem& system, std::shared_ptr<Vela::Image> image) override;
    std::shared_ptr<kpeParticleSystem> Copy(kpeParticleSystem& prototype) override;
};

} // namespace KPE
