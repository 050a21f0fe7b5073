// One sound a particle system plays: its start or end sound. Made by the
// particle host from a sound id; the system keeps it for its own life, so each
// sound plays once per system however often the system fires.
#pragma once

namespace KPE {

class kpeSound {
public:
    virtual ~kpeSound() = default;

    // Starts (or restarts) the sound; it is released when it ends unless it loops.
    virtual void Play(bool looping) = 0;
    virtual void Pause() = 0;
    // The sound has ended (or was released) and cannot be played again.
    virtual bool IsReleased() const = 0;
    virtual void Release() = 0;
};

} // namespace KPE
