// The ambulance's car: a picture ("Image") that drives in from the "Close"
// marker to the "Open" marker, and out from there to the "End" marker, where
// it is put back at "Close". It is a door of the engine: driving in is an open
// request, driving out a close request, and every queued request of a kind
// completes on the one arrival. Its door state is the car state: 0 arrived,
// 1 waiting at the start, 2 driving in, 3 driving out.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "World/TDoorBase.h"

#include <memory>

class TInfirmaryAmbulanceCar : public TDoorBase {
public:
    static constexpr int kEndMarker = 4;

    static std::shared_ptr<TInfirmaryAmbulanceCar> Create(const std::shared_ptr<Vela::Clip>& clip,
                                                          const std::shared_ptr<IGame>& game, int state);

    ~TInfirmaryAmbulanceCar() override = default;
    void Update(float seconds) override;
    // Stores the state and, when the car can move, queues the matching request
    // (0 or 2 in, 1 or 3 out) and updates once by 0.1 s.
    virtual void MoveTo(int state);
    virtual void Load(const std::shared_ptr<TInfirmaryAmbulanceCar>& self, int state,
                      const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<IGame>& game);

    // The marker's local position: 0 "Open", 1 "Close", 4 "End"; (0, 0) otherwise or without it.
    Vela::VelaVector2 GetMarkerPosition(int marker) const;
    Vela::VelaVector2 GetPosition() const { return mPosition; }
    // Whether it has a picture and the "Open" and "Close" markers.
    bool CanMove() const;

private:
    Vela::VelaVector2 mPosition;
    std::shared_ptr<Vela::Clip> mOpenMarker;
    std::shared_ptr<Vela::Clip> mCloseMarker;
    std::shared_ptr<Vela::Clip> mEndMarker;
};
