// What the resource manager needs of the sound-effect service: a free slot,
// loading a file into it and freeing it again. The sound manager implements
// it; without one, sound records stay unloaded (slot -1).
#pragma once

#include <string>

namespace Vela {

class ResourceSoundLoader {
public:
    virtual ~ResourceSoundLoader() = default;
    // The lowest empty slot, or -1 when every slot is used.
    virtual int GetFreeSoundId() = 0;
    virtual bool LoadSound(int id, const std::string& fileName) = 0;
    virtual void ReleaseSound(int id) = 0;
};

} // namespace Vela
