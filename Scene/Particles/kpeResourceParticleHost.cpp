/*
 * Answers the particle engine's requests. Images and sound ids come from the resource manager,
 * which is held weakly. Sounds come from the optional source given at construction.
 */
#include "Scene/Particles/kpeResourceParticleHost.h"

#include "Scene/Resources/ResourceManager.h"

namespace KPE {

kpeResourceParticleHost::kpeResourceParticleHost(std::weak_ptr<Vela::ResourceManager> resources, SoundSource sounds)
    : mResources(std::move(resources)), mSounds(std::move(sounds))
{
}

std::shared_ptr<Vela::Image> kpeResourceParticleHost::GetImage(const std::string& path)
{
    // Once the manager is gone, images come back null and sound ids come back -1.
    const std::shared_ptr<Vela::ResourceManager> resources = mResources.lock();
    return resources ? resources->GetImage(path) : nullptr;
}

int kpeResourceParticleHost::GetSoundId(const std::string& path)
{
    const std::shared_ptr<Vela::ResourceManager> resources = mResources.lock();
    return resources ? resources->GetSoundId(path) : -1;
}

std::shared_ptr<kpeSound> kpeResourceParticleHost::CreateSound(int soundId)
{
    // A negative id, such as the -1 that GetSoundId returns without a manager, gives no sound, as
    // does a missing source.
    return mSounds && soundId >= 0 ? mSounds(soundId) : nullptr;
}

} // namespace KPE
