/*
 * Bridges the particle factory interface to kpeParticleSystem: Load makes a named prototype, the
 * caller reads its texture path and supplies the image through SetTexture, and Copy gives each
 * started effect its own system built from a prototype.
 */
#include "Scene/Particles/kpeResourceParticleFactory.h"

#include "Scene/Particles/kpeParticleSystem.h"

namespace KPE {

std::shared_ptr<kpeParticleSystem> kpeResourceParticleFactory::Load(const std::string& name, const std::string& path)
{
    auto system = std::make_shared<kpeParticleSystem>();
    system->SetName(name);
    // A failed load yields null rather than a partly loaded system.
    if (!system->Load(path, false))
        return nullptr;
    return system;
}

std::string kpeResourceParticleFactory::GetTexturePath(kpeParticleSystem& system) { return system.GetTexturePath(); }

void kpeResourceParticleFactory::SetTexture(kpeParticleSystem& system, std::shared_ptr<Vela::Image> image)
{
    system.SetTexture(std::move(image));
}

std::shared_ptr<kpeParticleSystem> kpeResourceParticleFactory::Copy(kpeParticleSystem& prototype)
{
    auto copy = std::make_shared<kpeParticleSystem>(prototype);
    // A copy of a prototype that never got its texture loads one itself.
    if (!copy->IsTextured())
        copy->LoadTexture();
    return copy;
}

} // namespace KPE
