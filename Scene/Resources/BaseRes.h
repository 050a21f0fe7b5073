// A resource record of the manifests: the id, the group it belongs to and the
// file path. The kinds add what they load.
#pragma once

#include <cstdint>
#include <string>

namespace Vela {

class BaseRes {
public:
    enum Type { kImage = 0, kSound = 1, kFont = 2, kMusic = 3, kParticle = 4 };

    virtual ~BaseRes() = default;
    // Drops the loaded object.
    virtual void Unload() {}

    std::int32_t mType = kImage;
    std::string mId;
    std::string mResGroup;
    std::string mPath;
    // The last load failed: requests on demand do not try again (a group
    // load does). Cleared when the record is unloaded.
    bool mLoadFailed = false;
};

} // namespace Vela
