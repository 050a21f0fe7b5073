// An elevator shaft of the level with one car. It reads from the level scene
// the shaft clip "_root." + name, its "FloorNN" children (where the car stands
// at each floor, with optional sliding doors "LeftDoor" and "RightDoor"), the
// car "Elevator" and the car's "Slot..." places, and from the shaft's scene
// variable its "Width" and "Height".
//
// Characters queue calls (come to my floor) and rides (take me to a floor);
// each request's completion runs with (elevator, floor) when the car stands
// at that floor with the floor's doors open. The car:
//   0 at a floor:  serves every request for this floor (doors open first);
//                  otherwise closes the doors for the front request (state 4)
//   4 closing:     when the doors are shut, heads for the front request (1 up, 2 down)
//   1/2 moving:    floor by floor; stops (3) where a rider gets out, or where
//                  someone waits and a place is free
//   3 opening:     when the doors are open, riders get out, then waiting
//                  characters get in
// A full car serves its riders first. A car that reaches its last floor, or a
// floor with nothing left to serve in its direction, stops there and chooses
// again, so it never runs on or waits forever at the end of the shaft.
//
// Speeds come from the level's elevator record for the shaft number (the two
// digits ending a 15-character name "ElevatorShaftNN"); without one the
// record's defaults apply.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGame;
class TSlidingDoor;
struct TElevatorConfig;

namespace Vela {
class Clip;
}

class TElevator {
public:
    using ElevatorCallback = std::function<void(const std::shared_ptr<TElevator>&, int)>;
    using ClipPtr = std::shared_ptr<Vela::Clip>;

    enum State { kAtFloor = 0, kMovingUp = 1, kMovingDown = 2, kOpening = 3, kClosing = 4 };

    struct TFloor {
        ClipPtr mClip;
        int mNumber = 0;
        std::shared_ptr<TSlidingDoor> mLeftDoor;
        std::shared_ptr<TSlidingDoor> mRightDoor;
    };
    struct TCarSlot {
        int mIndex = 0;
        ClipPtr mClip;
        ClipPtr mOccupant;
        std::function<void()> mRelease;
    };
    struct TRequest {
        bool mRide = false;
        int mFloor = 0;
        ElevatorCallback mCompletion;
    };

    // Always answers the elevator; one whose set-up failed has no floors and
    // no places, ignores every request and is never free.
    static std::shared_ptr<TElevator> Create(const std::string& name, const std::shared_ptr<IGame>& owner);

    TElevator() = default;
    virtual ~TElevator() = default;
    TElevator(const TElevator&) = delete;
    TElevator& operator=(const TElevator&) = delete;

    virtual void Init(const std::shared_ptr<TElevator>& self, const std::string& name,
                      const std::shared_ptr<IGame>& owner);
    virtual std::shared_ptr<TSlidingDoor> CreateLeftDoor(const ClipPtr& floorClip);
    virtual std::shared_ptr<TSlidingDoor> CreateRightDoor(const ClipPtr& floorClip);

    void Update(float seconds);
    // Floors the shaft does not have are ignored. The priority has no effect.
    void Call(int floor, int priority, ElevatorCallback completion);
    void RequestRide(int floor, int priority, ElevatorCallback completion);
    bool HasFreeSlots(int count) const;
    bool HasFloor(int number) const;
    // Puts the clip into `count` free places; the index of the first, or -1.
    int Enter(const ClipPtr& clip, int count);
    // Takes the rider of the place (its first place) out; only at a floor unless forced.
    bool Leave(int slotIndex, bool force);

    const std::string& GetName() const { return mName; }
    int GetState() const { return mState; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    ClipPtr GetShaftClip() const { return mShaftClip; }
    ClipPtr GetCarClip() const { return mCarClip; }
    const std::vector<TFloor>& GetFloors() const { return mFloors; }
    const std::vector<TCarSlot>& GetCarSlots() const { return mCarSlots; }
    std::size_t GetRequestCount() const { return mRequests.size(); }
    // The number of the floor where the car is or was last; -1 before set-up.
    int GetCurrentFloorNumber() const;
    int GetShaftNumber() const;

private:
    void SetUp();
    void Queue(bool ride, int floor, ElevatorCallback completion);
    void PlaceCarAtFloor(int index);
    void MoveCarTo(float y);
    void PrioritizeRides();
    // Takes every request for the current floor out of the queue and runs
    // their completions: rides before calls, or all in queue order.
    void ServeFloor(bool ridesFirst);
    void ChooseDirection();
    void UpdateMoving(float step);
    // Asks each door of the current floor that is not there yet to go; true when all are there.
    bool MoveFloorDoors(bool open);
    bool HasRequestAt(int floor, bool ride) const;
    bool HasRequestBeyond(int floor, bool up) const;
    const TElevatorConfig& Config();

    std::weak_ptr<TElevator> mSelf;
    std::weak_ptr<IGame> mOwner;
    int mState = kAtFloor;
    std::string mName;
    ClipPtr mShaftClip;
    int mWidth = 0;
    int mHeight = 0;
    ClipPtr mCarClip;
    std::vector<TFloor> mFloors;
    std::vector<TCarSlot> mCarSlots;
    float mCarY = 0.0f;
    int mCurrentFloor = -1;
    std::deque<TRequest> mRequests;
    bool mReportedMissingConfig = false;
};
