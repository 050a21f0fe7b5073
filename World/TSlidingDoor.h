// A door whose image slides in a straight line between two marker clips,
// "Open" and "Close", children of the door clip beside "Image". It moves at
// its speed (scene units per second) from wherever the image is, measured as
// the distance already travelled from the starting marker, and passes at most
// its speed times the frame's seconds per update.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "World/TDoorBase.h"

class TSlidingDoor : public TDoorBase {
public:
    // Always answers the door; one without image or markers never moves and
    // never serves its queue.
    static std::shared_ptr<TSlidingDoor> Create(const std::shared_ptr<Vela::Clip>& clip,
                                                const std::shared_ptr<IGame>& owner, int state);

    void InitSliding(const std::shared_ptr<TDoorBase>& self, int state, const std::shared_ptr<Vela::Clip>& clip,
                     const std::shared_ptr<IGame>& owner);
    // Jumps to the end of that state and completes the pending requests of
    // its kind (a locked door only records the state).
    void SetState(int state) override;
    void Update(float seconds) override;

    // The open marker's local position for state 0, the close marker's for 1;
    // (0, 0) otherwise or without that marker.
    Vela::VelaVector2 GetMarkerPosition(int state) const;
    Vela::VelaVector2 GetPosition() const { return mPosition; }

    // One step of a slide from `from` to `to`: the distance already travelled
    // from `from` plus the step, along the line. True, with the position at
    // `to`, once the slide has got there.
    static bool Slide(Vela::VelaVector2& position, const Vela::VelaVector2& from, const Vela::VelaVector2& to,
                      float step);

private:
    bool CanMove() const;

    Vela::VelaVector2 mPosition;
    std::shared_ptr<Vela::Clip> mOpenMarker;
    std::shared_ptr<Vela::Clip> mCloseMarker;
};
