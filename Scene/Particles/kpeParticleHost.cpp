#include "Scene/Particles/kpeParticleHost.h"

namespace KPE {

namespace {

// Main thread only, like everything else of the particle engine.
std::shared_ptr<kpeParticleHost>& InstalledHost()
{
    static std::shared_ptr<kpeParticleHost> host;
    return host;
}

} // namespace

void kpeParticleHost::Install(std::shared_ptr<kpeParticleHost> host) { InstalledHost() = std::move(host); }

std::shared_ptr<kpeParticleHost> kpeParticleHost::Get() { return InstalledHost(); }

} // namespace KPE
