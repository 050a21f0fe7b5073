// The record of one particle effect: the prototype system, loaded while the
// manifest is read, that every effect of this id is copied from.
#pragma once

#include "Scene/Resources/BaseRes.h"

#include <memory>

namespace KPE {
class kpeParticleSystem;
}

namespace Vela {

class ParticleRes : public BaseRes {
public:
    ParticleRes() { mType = kParticle; }

    std::shared_ptr<KPE::kpeParticleSystem> mParticleSystem;
};

} // namespace Vela
