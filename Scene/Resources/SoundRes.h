// The record of one sound effect: the sound manager's slot once loaded.
#pragma once

#include "Scene/Resources/BaseRes.h"

#include <cstdint>
#include <functional>

namespace Vela {

class SoundRes : public BaseRes {
public:
    // Frees the slot in the sound manager; set by the resource manager.
    using Releaser = std::function<void(std::int32_t slot)>;

    SoundRes() { mType = kSound; }
    void Unload() override
    {
        if (mSoundId >= 0 && mReleaser)
            mReleaser(mSoundId);
        mSoundId = -1;
    }

    std::int32_t mSoundId = -1;
    Releaser mReleaser;
};

} // namespace Vela
