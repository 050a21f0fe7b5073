/*
 * Manages a room's clip, its layer clips and its doors. Init finds the sibling layers, AddDoor
 * keeps the doors sorted, and the single-door calls act at once on one unlocked door. OpenDoors
 * and CloseDoors queue whole-room requests, which Update serves: it updates every door, runs the
 * in-progress hook, asks each unlocked door to move, and on arrival runs the done hook and
 * completes the matching run of requests. HitTest turns game coordinates into room-local ones for
 * the subclass tests.
 */
#include "World/TRoomBase.h"

#include "Engine/Config/TRoomConfig.h"
#include "Scene/Clip.h"

#include <algorithm>
#include <cmath>

void TRoomBase::Init(const std::shared_ptr<TRoomBase>& self, const std::shared_ptr<IGame>& owner,
                     const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<TRoomConfig>& config)
{
    mSelf = self;
    mOwner = owner;
    mClip = clip;
    mConfig = config;
    const auto parent = clip ? clip->GetParent() : nullptr;
    // A clip without a parent leaves all three layers empty; FindLayerClip skips them.
    if (!parent)
        return;
    const std::string& name = clip->GetName();
    // A clip named "Kitchen" looks for siblings "KitchenDoors", "KitchenOverlay" and
    // "KitchenVeryOverlay".
    mDoorsLayer = parent->FindChild(name + "Doors");
    mOverlayLayer = parent->FindChild(name + "Overlay");
    mVeryOverlayLayer = parent->FindChild(name + "VeryOverlay");
}

void TRoomBase::AddDoor(const std::shared_ptr<TDoorBase>& door, int order)
{
    mDoors.push_back({std::max(order, 0), door});
    // The sort runs on every add, so the highest order comes first: orders 2, 0, 2 added in that
    // sequence end up as the first 2, the second 2, then 0.
    std::stable_sort(mDoors.begin(), mDoors.end(),
                     [](const RoomDoorEntry& a, const RoomDoorEntry& b) { return a.mOrder > b.mOrder; });
}

std::shared_ptr<TDoorBase> TRoomBase::FindDoor(const std::string& name) const
{
    // The first match in this order wins, locked or not.
    for (const RoomDoorEntry& entry : mDoors)
        if (entry.mDoor && entry.mDoor->GetBaseName() == name)
            return entry.mDoor;
    return nullptr;
}

std::shared_ptr<TDoorBase> TRoomBase::FindUnlockedDoor(const std::string& name) const
{
    for (const RoomDoorEntry& entry : mDoors)
        if (entry.mDoor && !entry.mDoor->IsLocked() && entry.mDoor->GetBaseName() == name)
            return entry.mDoor;
    return nullptr;
}

std::shared_ptr<Vela::Clip> TRoomBase::FindLayerClip(const std::string& path) const
{
    const auto roomChild = mClip ? mClip->FindChild("Room") : nullptr;
    // The first holder that has the path wins, in the order of this list.
    for (const auto& holder : {mClip, mDoorsLayer, mOverlayLayer, mVeryOverlayLayer, roomChild})
        if (holder)
            if (auto found = holder->FindChild(path))
                return found;
    return nullptr;
}

bool TRoomBase::OpenDoor(const std::string& name, DoorCallback callback)
{
    const auto door = FindUnlockedDoor(name);
    if (!door)
        return false;
    // A door not yet open gets the callback to run on arrival; otherwise it runs here before
    // returning.
    if (!door->IsOpen()) {
        door->Open(std::move(callback));
        return true;
    }
    if (callback)
        callback();
    return true;
}

bool TRoomBase::CloseDoor(const std::string& name, DoorCallback callback)
{
    const auto door = FindUnlockedDoor(name);
    if (!door)
        return false;
    if (!door->IsClosed()) {
        door->Close(std::move(callback));
        return true;
    }
    if (callback)
        callback();
    return true;
}

bool TRoomBase::AllUnlockedDoorsIn(int state) const
{
    return std::all_of(mDoors.begin(), mDoors.end(), [state](const RoomDoorEntry& entry) {
        // Empty entries and locked doors count as being there, so a room with no unlocked doors
        // passes.
        return !entry.mDoor || entry.mDoor->IsLocked() || entry.mDoor->GetState() == state;
    });
}

bool TRoomBase::AreDoorsOpen() const
{
    return AllUnlockedDoorsIn(TDoorBase::kOpen);
}

bool TRoomBase::AreDoorsClosed() const
{
    return AllUnlockedDoorsIn(TDoorBase::kClosed);
}

bool TRoomBase::IsOpeningDoors() const
{
    return std::any_of(mDoors.begin(), mDoors.end(), [](const RoomDoorEntry& entry) {
        return entry.mDoor && !entry.mDoor->IsLocked() && entry.mDoor->HasOpenRequest();
    });
}

bool TRoomBase::IsClosingDoors() const
{
    return std::any_of(mDoors.begin(), mDoors.end(), [](const RoomDoorEntry& entry) {
        return entry.mDoor && !entry.mDoor->IsLocked() && entry.mDoor->HasCloseRequest();
    });
}

void TRoomBase::SetDoorsState(int state)
{
    mDoorsState = state;
    for (const RoomDoorEntry& entry : mDoors)
        if (entry.mDoor)
            entry.mDoor->SetTag(state);
}

bool TRoomBase::MoveDoors(bool open)
{
    bool there = true;
    for (const RoomDoorEntry& entry : mDoors)
        if (entry.mDoor && !entry.mDoor->IsLocked())
            there = entry.mDoor->MoveTowards(open) && there;
    return there;
}

void TRoomBase::Update(float seconds)
{
    // Doors are updated on every call, even with no room request queued.
    for (const RoomDoorEntry& entry : mDoors)
        if (entry.mDoor)
            entry.mDoor->Update(seconds);
    if (mRequests.empty())
        return;
    const bool open = mRequests.front().mOpen;
    // The in-progress hook runs on every update while the front request is pending, not only once.
    if (open)
        OnDoorsOpening();
    else
        OnDoorsClosing();
    if (!MoveDoors(open))
        return;
    if (open)
        OnDoorsOpened();
    else
        OnDoorsClosed();
    // Only the requests adjacent at this point complete: one that a callback
    // queues waits for a later update, so a callback that queues itself again
    // cannot keep this loop running.
    std::size_t adjacent = 0;
    // For a queue of open, open, close, open, this counts 2: both opens complete and the close
    // becomes the front.
    while (adjacent < mRequests.size() && mRequests[adjacent].mOpen == open)
        ++adjacent;
    for (; adjacent > 0 && !mRequests.empty(); --adjacent) {
        // Each callback is moved out and popped before it runs, so a callback that queues a
        // request appends behind the ones still waiting.
        DoorCallback callback = std::move(mRequests.front().mCallback);
        mRequests.pop_front();
        if (callback)
            callback();
    }
}

bool TRoomBase::HitTest(int x, int y)
{
    if (!mClip)
        return false;
    const Vela::VelaVector2 origin = mClip->GetWorldPosition();
    // A room at (100, 50) hit at (130, 70) tests (30, 20); the casts drop any fraction of the
    // origin.
    return HitTestLocal(x - static_cast<int>(origin.x), y - static_cast<int>(origin.y));
}

bool TRoomBase::HitTestFull(int x, int y)
{
    if (!mClip)
        return false;
    const Vela::VelaVector2 origin = mClip->GetWorldPosition();
    return HitTestFullLocal(x - static_cast<int>(origin.x), y - static_cast<int>(origin.y));
}
