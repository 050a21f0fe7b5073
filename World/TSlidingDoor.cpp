/*
 * Slides a door's image between the positions of its clip's "Open" and "Close" child markers.
 * Create builds the door and runs InitSliding, which places the image on the marker for the
 * starting state. Update moves the position along the straight line toward the front request's
 * marker by speed times seconds, and on arrival sets the final state and completes that request
 * kind. SetState snaps to a marker and queues a matching request.
 */
#include "World/TSlidingDoor.h"

#include "Scene/Clip.h"

#include <cmath>

namespace {

float Distance(const Vela::VelaVector2& a, const Vela::VelaVector2& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

std::shared_ptr<TSlidingDoor> TSlidingDoor::Create(const std::shared_ptr<Vela::Clip>& clip,
                                                   const std::shared_ptr<IGame>& owner, int state)
{
    auto door = std::make_shared<TSlidingDoor>();
    door->InitSliding(door, state, clip, owner);
    return door;
}

void TSlidingDoor::InitSliding(const std::shared_ptr<TDoorBase>& self, int state,
                               const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<IGame>& owner)
{
    TDoorBase::Init(self, state, clip, owner);
    if (!clip) {
        mOpenMarker = nullptr;
        mCloseMarker = nullptr;
        return;
    }
    mOpenMarker = clip->FindChild("Open");
    mCloseMarker = clip->FindChild("Close");
    if (const auto image = mImage.lock()) {
        // A starting state other than open or closed places the image at the default vector.
        mPosition = GetMarkerPosition(state);
        image->SetPosition(mPosition.x, mPosition.y);
    }
}

Vela::VelaVector2 TSlidingDoor::GetMarkerPosition(int state) const
{
    // Transitional states such as opening have no marker and give the default vector.
    const std::shared_ptr<Vela::Clip>& marker =
        state == kOpen ? mOpenMarker : (state == kClosed ? mCloseMarker : std::shared_ptr<Vela::Clip>());
    return marker ? marker->GetPosition() : Vela::VelaVector2();
}

bool TSlidingDoor::CanMove() const
{
    return !mImage.expired() && mOpenMarker && mCloseMarker;
}

void TSlidingDoor::Update(float seconds)
{
    const auto image = mImage.lock();
    if (mLocked || !CanMove() || mRequests.empty())
        return;
    const int kind = mRequests.front().mKind;
    const bool opening = kind == kOpenRequest;
    mState = opening ? kOpening : kClosing;
    // Progress is measured from the marker opposite the target, so a door reversing midway carries
    // on from where it stands on the same line.
    const Vela::VelaVector2 from = GetMarkerPosition(opening ? kClosed : kOpen);
    const Vela::VelaVector2 to = GetMarkerPosition(opening ? kOpen : kClosed);
    const bool arrived = Slide(mPosition, from, to, mSpeed * seconds);
    image->SetPosition(mPosition.x, mPosition.y);
    if (!arrived)
        return;
    mState = opening ? kOpen : kClosed;
    // The final state is set before the requests complete.
    CompleteRequests(kind);
}

bool TSlidingDoor::Slide(Vela::VelaVector2& position, const Vela::VelaVector2& from, const Vela::VelaVector2& to,
                         float step)
{
    const float total = Distance(from, to);
    // With markers 100 apart, a position 40 along and a step of 30, travelled is 70, so the door
    // lands 70% of the way. The next step of 30 reaches 100 and snaps to `to`. Markers at the same
    // spot give a total of 0, which arrives at once and never divides.
    const float travelled = Distance(from, position) + step;
    if (travelled >= total) {
        position = to;
        return true;
    }
    position.x = from.x + (to.x - from.x) / total * travelled;
    position.y = from.y + (to.y - from.y) / total * travelled;
    return false;
}

void TSlidingDoor::SetState(int state)
{
    TDoorBase::SetState(state);
    if (!CanMove())
        return;
    if (state == kOpen || state == kOpening) {
        // The image is already on the target marker, so once this request reaches the front, Slide
        // arrives in one step.
        mPosition = GetMarkerPosition(kOpen);
        Open({});
    } else if (state == kClosed || state == kClosing) {
        mPosition = GetMarkerPosition(kClosed);
        Close({});
    } else {
        // Other states only set the base state.
        return;
    }
    // Serves the front request at once; a locked door or a missing image or marker returns without
    // moving.
    Update(0.1f);
}
