// What the resource manager needs of the sound-effect service: a free slot,
// loading a file into it and freeing it again. The sound manager implements
// it; without one, sound records stay unloaded (slot -1).
#pragma once

#include <memory>
#include <string>

namespace Vela {

// A sound file read and decoded ahead of its load, for the loader that made it.
class PreparedSound {
public:
    virtual ~PreparedSound() = default;
};

class ResourceSoundLoader {
public:
    virtual ~ResourceSoundLoader() = default;
    // Reads and decodes the file for a later LoadPreparedSound, on any thread
    // and with no lock; null when the loader does not prepare sounds (or
    // would not read the file at all).
    virtual std::shared_ptr<PreparedSound> PrepareSound(const std::string&) { return nullptr; }
    // LoadSound with the file prepared ahead: the same result and the same
    // lines, without reading the file again.
    virtual bool LoadPreparedSound(int id, const std::string& fileName, PreparedSound&)
    {
        return LoadSound(id, fileName);
    }
    // The lowest empty slot, or -1 when every slot is used.
    virtual int GetFreeSoundId() = 0;
    virtual bool LoadSound(int id, const std::string& fileName) = 0;
    virtual void ReleaseSound(int id) = 0;
};

} // namespace Vela
