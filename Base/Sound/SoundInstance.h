// One playing copy of a loaded sound effect, with its own volume, pan, pitch,
// looping and fade-out. Instances come from the sound manager, which keeps a
// reference in one of its play slots; an instance started with auto-release
// leaves its slot by itself once it has ended. A released instance stays
// valid for the callers that still hold it.
#pragma once

namespace Vela {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;

    // Once: stops and marks the instance released.
    virtual void Release() = 0;
    // Stored unclamped, multiplied into the volume.
    virtual void SetBaseVolume(float volume) = 0;
    // Pans in DirectSound units, -10000 (left) to 10000 (right); the buffer gets base + pan.
    virtual void SetBasePan(int pan) = 0;
    // Semitones from the sound's own rate.
    virtual void SetPitch(float semitones) = 0;
    // Linear 0..1; values outside are clamped.
    virtual void SetVolume(float volume) = 0;
    virtual void SetPan(int pan) = 0;
    // Seconds; 0 for a silent instance.
    virtual float GetDuration() = 0;
    // From the current position; false for a silent instance.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    // Stops and rewinds; clears auto-release.
    virtual void Stop() = 0;
    // Stops where it is; Play resumes; clears auto-release.
    virtual void Pause() = 0;
    virtual bool IsPlaying() = 0;
    // Releases an auto-release instance that has ended, then answers the released flag.
    virtual bool IsReleased() = 0;
    virtual float GetVolume() = 0;
    // One fade-out step per call (per frame), whatever the time.
    virtual void Update(float seconds) = 0;
    // Volume removed per update; 0 stops fading.
    virtual void SetFadeOutSpeed(float speed) = 0;
};

} // namespace Vela
