// The music interface over our music-library stand-in: each track is a
// stream of the process's audio device (Ogg Vorbis or MP3, read through the
// archive file layer and mixed with the sound effects). Without a device
// every load fails and the update does nothing.
#pragma once

#include "Scene/Music/MusicInterface.h"

#include <functional>
#include <memory>

namespace Platform {
class AudioDevice;
}

namespace Vela {

class AudiereMusicInterface : public MusicInterface {
public:
    using DeviceOpener = std::function<std::shared_ptr<Platform::AudioDevice>()>;

    // Opens the device through `opener`; the default is the process's audio output.
    explicit AudiereMusicInterface(DeviceOpener opener = {});
    ~AudiereMusicInterface() override;

    bool LoadMusic(int id, const std::string& fileName) override;
    bool LoadMusicResource(int id, const std::string& resourceId) override;
    void Update(float seconds) override;

    bool HasDevice() const { return mDevice != nullptr; }

private:
    std::shared_ptr<Platform::AudioDevice> mDevice;
};

} // namespace Vela
