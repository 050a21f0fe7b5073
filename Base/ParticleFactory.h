// What the resource manager needs of the particle engine: loading a prototype
// system from a particle file, its texture path and texture, and copies made
// for each effect. The particle engine installs one at start-up; without one,
// particle definitions stay without a system.
#pragma once

#include <memory>
#include <string>

namespace KPE {
class kpeParticleSystem;
}

namespace Vela {

class Image;

class ParticleFactory {
public:
    virtual ~ParticleFactory() = default;
    // A new system named `name` loaded from the particle file; empty when the file does not load.
    virtual std::shared_ptr<KPE::kpeParticleSystem> Load(const std::string& name, const std::string& path) = 0;
    // The image path the system's particles are drawn with.
    virtual std::string GetTexturePath(KPE::kpeParticleSystem& system) = 0;
    virtual void SetTexture(KPE::kpeParticleSystem& system, std::shared_ptr<Image> image) = 0;
    // A copy of the prototype; one without a texture loads its own.
    virtual std::shared_ptr<KPE::kpeParticleSystem> Copy(KPE::kpeParticleSystem& prototype) = 0;
};

} // namespace Vela
