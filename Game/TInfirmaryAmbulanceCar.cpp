/*
 * Moves the ambulance picture between the clip's "Close", "Open" and "End" markers as if it were a
 * door. An open request drives the car from Close to Open, and a close request drives it from Open
 * to End, after which it jumps back to Close. Requests queue in TDoorBase and each Update slides
 * only the front one. Arrival sets the final state and completes the requests of that kind.
 */
#include "Game/TInfirmaryAmbulanceCar.h"

#include "Scene/Clip.h"
#include "World/TSlidingDoor.h"

std::shared_ptr<TInfirmaryAmbulanceCar> TInfirmaryAmbulanceCar::Create(const std::shared_ptr<Vela::Clip>& clip,
                                                                       const std::shared_ptr<IGame>& game, int state)
{
    auto car = std::make_shared<TInfirmaryAmbulanceCar>();
    car->Load(car, state, clip, game);
    return car;
}

void TInfirmaryAmbulanceCar::Load(const std::shared_ptr<TInfirmaryAmbulanceCar>& self, int state,
                                  const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<IGame>& game)
{
    TDoorBase::Init(self, state, clip, game);
    mOpenMarker = clip ? clip->FindChild("Open") : nullptr;
    mCloseMarker = clip ? clip->FindChild("Close") : nullptr;
    mEndMarker = clip ? clip->FindChild("End") : nullptr;
    if (const auto image = GetImage()) {
        // The picture starts at the marker of the initial state; a state without a marker places
        // it at the default vector.
        mPosition = GetMarkerPosition(state);
        image->SetPosition(mPosition.x, mPosition.y);
    }
}

Vela::VelaVector2 TInfirmaryAmbulanceCar::GetMarkerPosition(int marker) const
{
    const std::shared_ptr<Vela::Clip>& clip =
        marker == kOpen ? mOpenMarker : marker == kClosed ? mCloseMarker : marker == kEndMarker ? mEndMarker : nullptr;
    return clip ? clip->GetPosition() : Vela::VelaVector2();
}

bool TInfirmaryAmbulanceCar::CanMove() const
{
    return GetImage() && mOpenMarker && mCloseMarker;
}

void TInfirmaryAmbulanceCar::MoveTo(int state)
{
    mState = state;
    if (!CanMove())
        return;
    // kOpen and kOpening queue an opening and any other state a closing; the 0.1 s update then
    // starts the move at once.
    if (state == kOpen || state == kOpening)
        Open(nullptr);
    else
        Close(nullptr);
    Update(0.1f);
}

void TInfirmaryAmbulanceCar::Update(float seconds)
{
    const auto image = GetImage();
    // A locked, immobile or idle car stays where it is.
    if (mLocked || !CanMove() || mRequests.empty())
        return;
    const int kind = mRequests.front().mKind;
    const bool driveIn = kind == kOpenRequest;
    mState = driveIn ? kOpening : kClosing;
    const Vela::VelaVector2 from = GetMarkerPosition(driveIn ? kClosed : kOpen);
    const Vela::VelaVector2 to = GetMarkerPosition(driveIn ? kOpen : kEndMarker);
    // The step is mSpeed times seconds; e.g. speed 200 over 0.05 s covers 10 units toward the
    // target marker.
    const bool arrived = TSlidingDoor::Slide(mPosition, from, to, mSpeed * seconds);
    // Having driven off at "End", the car waits at the start again. Decided
    // here, on arrival, so that any layout of the markers works.
    if (arrived && !driveIn)
        mPosition = GetMarkerPosition(kClosed);
    image->SetPosition(mPosition.x, mPosition.y);
    if (!arrived)
        return;
    // The state settles only on arrival; until then it stays kOpening or kClosing.
    mState = driveIn ? kOpen : kClosed;
    CompleteRequests(kind);
}
