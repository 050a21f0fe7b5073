// A room of the level: its clip with up to three sibling layer clips (name +
// "Doors", "Overlay", "VeryOverlay"), its configuration record, an occupant
// and its doors, kept by descending order number. Rooms open or close all
// their unlocked doors as one queued request: the front request is served on
// every update until all those doors are there, then it and every adjacent
// request of the same direction complete together. Subclasses hear about it
// through four hooks and widen the hit tests.
#pragma once

#include "World/TDoorBase.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct TRoomConfig;

class TRoomBase {
public:
    using DoorCallback = TDoorBase::DoorCallback;

    struct RoomDoorsRequest {
        bool mOpen = true;
        DoorCallback mCallback;
    };
    struct RoomDoorEntry {
        int mOrder = 0;
        std::shared_ptr<TDoorBase> mDoor;
    };

    TRoomBase() = default;
    virtual ~TRoomBase() = default;
    TRoomBase(const TRoomBase&) = delete;
    TRoomBase& operator=(const TRoomBase&) = delete;

    virtual std::shared_ptr<IGame> GetOwner() const { return mOwner.lock(); }
    virtual std::shared_ptr<Vela::Clip> GetClip() const { return mClip; }
    virtual std::shared_ptr<Vela::Clip> GetDoorsClip() const { return mDoorsLayer; }
    virtual std::shared_ptr<Vela::Clip> GetOverlayClip() const { return mOverlayLayer; }
    virtual std::shared_ptr<Vela::Clip> GetVeryOverlayClip() const { return mVeryOverlayLayer; }
    virtual void SetOccupant(const std::shared_ptr<void>& occupant) { mOccupant = occupant; }
    virtual std::shared_ptr<void> GetOccupant() const { return mOccupant; }
    virtual void Update(float seconds);
    // One unlocked door by base name: false when there is none. The callback
    // runs at once when the door is already there.
    virtual bool OpenDoor(const std::string& name, DoorCallback callback);
    virtual void OpenDoors(DoorCallback callback) { mRequests.push_back({true, std::move(callback)}); }
    virtual bool CloseDoor(const std::string& name, DoorCallback callback);
    virtual void CloseDoors(DoorCallback callback) { mRequests.push_back({false, std::move(callback)}); }
    // Over the unlocked doors; true for a room without any.
    virtual bool AreDoorsOpen() const;
    virtual bool AreDoorsClosed() const;
    virtual bool IsOpeningDoors() const;
    virtual bool IsClosingDoors() const;
    // Stored and handed to every door (locked ones too) as its tag; moves nothing.
    virtual void SetDoorsState(int state);
    virtual int GetDoorsState() const { return mDoorsState; }
    // Game coordinates, made relative to the room clip's world position.
    virtual bool HitTest(int x, int y);
    virtual bool HitTestLocal(int, int) { return false; }
    virtual bool HitTestFull(int x, int y);
    virtual bool HitTestFullLocal(int x, int y) { return HitTestLocal(x, y); }
    virtual void Init(const std::shared_ptr<TRoomBase>& self, const std::shared_ptr<IGame>& owner,
                      const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<TRoomConfig>& config);

    // Negative orders count as 0; equal orders keep the order of adding.
    void AddDoor(const std::shared_ptr<TDoorBase>& door, int order);
    std::shared_ptr<TDoorBase> FindDoor(const std::string& name) const;
    // By dotted path below the room clip, then the three layers, then the room
    // clip's child "Room".
    std::shared_ptr<Vela::Clip> FindLayerClip(const std::string& path) const;
    std::shared_ptr<TRoomConfig> GetConfig() const { return mConfig; }
    const std::vector<RoomDoorEntry>& GetDoors() const { return mDoors; }
    std::size_t GetRequestCount() const { return mRequests.size(); }

protected:
    virtual void OnDoorsOpening() {}
    virtual void OnDoorsClosing() {}
    virtual void OnDoorsOpened() {}
    virtual void OnDoorsClosed() {}

    std::weak_ptr<TRoomBase> mSelf;

private:
    bool AllUnlockedDoorsIn(int state) const;
    // Asks each unlocked door that is not there yet to go; true when all are there.
    bool MoveDoors(bool open);
    std::shared_ptr<TDoorBase> FindUnlockedDoor(const std::string& name) const;

    std::weak_ptr<IGame> mOwner;
    std::shared_ptr<Vela::Clip> mClip;
    std::shared_ptr<Vela::Clip> mDoorsLayer;
    std::shared_ptr<Vela::Clip> mOverlayLayer;
    std::shared_ptr<Vela::Clip> mVeryOverlayLayer;
    std::shared_ptr<TRoomConfig> mConfig;
    int mDoorsState = 0;
    std::shared_ptr<void> mOccupant;
    std::deque<RoomDoorsRequest> mRequests;
    std::vector<RoomDoorEntry> mDoors;
};
