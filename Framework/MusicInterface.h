// The streamed-music service as the application base uses it: volumes, pausing
// and resuming everything (for mutes and suspension), stopping at shutdown and
// a per-frame update for fades.
#pragma once

namespace Vela {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;

    virtual void SetMasterVolume(float volume) = 0;
    // Clamps to 0..1.
    virtual void SetMusicVolume(float volume) = 0;
    virtual void PauseAllMusic() = 0;
    virtual void ResumeAllMusic() = 0;
    virtual void StopAllMusic() = 0;
    virtual void Update(float seconds) = 0;
};

} // namespace Vela
