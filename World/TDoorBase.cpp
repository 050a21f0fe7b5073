/*
 * Sets up a door from its clip, names it after its image's parent and keeps the request queue.
 * Open, Close and MoveTowards only queue requests; nothing here moves the door, and requests are
 * completed through CompleteRequests.
 */
#include "World/TDoorBase.h"

#include "Scene/Clip.h"

#include <vector>

// Speed and lock are reset too, so a re-initialised door starts unlocked at the default speed. An
// expired clip leaves the image empty, and GetBaseName then answers empty.
void TDoorBase::Init(const std::shared_ptr<TDoorBase>& self, int state, const std::weak_ptr<Vela::Clip>& clip,
                     const std::shared_ptr<IGame>& owner)
{
    mSpeed = kDefaultSpeed;
    mLocked = false;
    mState = state;
    mSelf = self;
    mOwner = owner;
    mClip = clip;
    if (const auto live = clip.lock())
        mImage = live->FindChild("Image");
}

std::string TDoorBase::GetBaseName() const
{
    const auto image = mImage.lock();
    const auto holder = image ? image->GetParent() : nullptr;
    if (!holder)
        return std::string();
    std::string name = holder->GetName();
    static const std::string kDoor = "Door";
    // Only a "Door" that ends the name is cut: in "LeftDoor" it is found at 4, and 4 + 4 equals
    // the length 8, so "Left" remains; "DoorFrame" keeps its name.
    const std::size_t at = name.find(kDoor);
    if (at != std::string::npos && at + kDoor.size() == name.size())
        name.erase(at);
    return name;
}

bool TDoorBase::MoveTowards(bool open)
{
    if (open) {
        if (!IsOpen() && !IsOpening())
            Open({});
        return IsOpen();
    }
    if (!IsClosed() && !IsClosing())
        Close({});
    return IsClosed();
}

void TDoorBase::CompleteRequests(int kind)
{
    std::vector<DoorCallback> served;
    std::deque<DoorRequest> kept;
    for (DoorRequest& request : mRequests) {
        if (request.mKind == kind)
            served.push_back(std::move(request.mCallback));
        else
            kept.push_back(std::move(request));
    }
    // The queue is moved out before the loop, so any request a callback queues lands in the new
    // mRequests.
    mRequests = std::move(kept);
    for (const DoorCallback& callback : served)
        if (callback)
            callback();
}
