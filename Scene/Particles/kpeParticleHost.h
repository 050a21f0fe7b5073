// What the particle engine needs from the rest of the program: sprite images
// by path, sound ids for the sound paths of particle files and sounds to
// play. One host is installed for the process (the resource-manager host at
// start-up, a fake in tests); without one, systems find no texture and play
// no sound, and still run.
#pragma once

#include "Scene/Particles/kpeSound.h"

#include <memory>
#include <string>

namespace Vela {
class Image;
}

namespace KPE {

class kpeParticleHost {
public:
    virtual ~kpeParticleHost() = default;

    // The image at a data path; empty when there is none.
    virtual std::shared_ptr<Vela::Image> GetImage(const std::string& path) = 0;
    // The sound id of a path, defining the sound when needed; -1 when there is none.
    virtual int GetSoundId(const std::string& path) = 0;
    // A new sound of that id, not yet playing; empty when none can be had.
    virtual std::shared_ptr<kpeSound> CreateSound(int soundId) = 0;

    static void Install(std::shared_ptr<kpeParticleHost> host);
    static std::shared_ptr<kpeParticleHost> Get();
};

} // namespace KPE
