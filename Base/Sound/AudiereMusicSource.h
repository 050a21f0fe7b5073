// A music track over one streaming output of our music-library stand-in
// (Platform/MusicStream). Every operation answers false (or 0) without a stream.
#pragma once

#include "Base/Sound/MusicSource.h"

#include <memory>

namespace Platform {
class MusicStream;
}

namespace Vela {

class AudiereMusicSource : public MusicSource {
public:
    explicit AudiereMusicSource(std::shared_ptr<Platform::MusicStream> stream) : mStream(std::move(stream)) {}

    bool Play() override;
    bool Pause() override;
    bool Stop() override;
    bool Rewind() override;
    bool IsPlaying() override;
    bool SetVolume(float volume) override;
    bool SetLooping(bool looping) override;
    bool SetPosition(int frame) override;
    int GetLength() override;

private:
    std::shared_ptr<Platform::MusicStream> mStream;
};

} // namespace Vela
