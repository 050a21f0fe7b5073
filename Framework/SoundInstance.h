// One playing copy of a loaded sound effect, with its own pan, volume and
// looping. Instances come from the sound manager; an instance started with
// auto-release returns to the manager by itself when it ends.
#pragma once

namespace Vela {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;

    virtual void Play(bool looping, bool autoRelease) = 0;
    // Pan in hundredths of a decibel, -10000 (left) to 10000 (right).
    virtual void SetPan(int pan) = 0;
    // Linear 0..1; values outside are clamped.
    virtual void SetVolume(float volume) = 0;
    virtual void Release() = 0;
};

} // namespace Vela
