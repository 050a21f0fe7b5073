/*
 * Builds an elevator from the level scene and moves its car floor by floor through a state machine
 * that Update runs. SetUp collects the numbered floor clips with their doors, the car and its
 * places, or leaves the elevator empty, and then Update and every request do nothing. Call and
 * RequestRide queue requests, and ServeFloor runs their completions once the car stands at that
 * floor with its doors open. Enter moves a rider's clip into a car place and leaves a placeholder
 * in its old parent; Leave runs the place's release to put it back.
 */
#include "World/TElevator.h"

#include "Base/Log.h"
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/IGame.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "World/GameScene.h"
#include "World/TSlidingDoor.h"

#include <algorithm>
#include <cctype>

namespace {

const std::string kShaftPrefix = "ElevatorShaft";

// A number made only of decimal digits (leading zeros allowed); false otherwise.
bool ReadDigits(const std::string& text, int& out)
{
    // The nine-digit limit keeps std::stoi within int range, because the largest accepted text,
    // "999999999", is below 2^31 − 1. For "Floor07" the text "07" gives 7.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    out = std::stoi(text);
    return true;
}

} // namespace

std::shared_ptr<TElevator> TElevator::Create(const std::string& name, const std::shared_ptr<IGame>& owner)
{
    // Init needs the owning shared pointer, so creation goes through here to fill mSelf before
    // SetUp runs.
    auto elevator = std::make_shared<TElevator>();
    elevator->Init(elevator, name, owner);
    return elevator;
}

void TElevator::Init(const std::shared_ptr<TElevator>& self, const std::string& name,
                     const std::shared_ptr<IGame>& owner)
{
    mSelf = self;
    mOwner = owner;
    mName = name;
    SetUp();
}

std::shared_ptr<TSlidingDoor> TElevator::CreateLeftDoor(const ClipPtr& floorClip)
{
    const auto door = floorClip ? floorClip->FindChild("LeftDoor") : nullptr;
    return door ? TSlidingDoor::Create(door, mOwner.lock(), TDoorBase::kClosed) : nullptr;
}

std::shared_ptr<TSlidingDoor> TElevator::CreateRightDoor(const ClipPtr& floorClip)
{
    const auto door = floorClip ? floorClip->FindChild("RightDoor") : nullptr;
    return door ? TSlidingDoor::Create(door, mOwner.lock(), TDoorBase::kClosed) : nullptr;
}

void TElevator::SetUp()
{
    // Everything is reset first, so a set-up that stops at any check leaves no floors and no
    // places, and Update then returns at once.
    mShaftClip = nullptr;
    mCarClip = nullptr;
    mState = kAtFloor;
    mWidth = 0;
    mHeight = 0;
    mCarY = 0.0f;
    mCurrentFloor = -1;
    mFloors.clear();
    mCarSlots.clear();
    mRequests.clear();
    const auto scene = GetGameScene(mOwner.lock());
    if (!scene || mName.empty()) {
        LOG_ERROR("Elevator \"%s\": no level scene or no name; the elevator does nothing", mName.c_str());
        return;
    }
    const auto variable = scene->GetVariable(mName);
    if (!variable) {
        LOG_ERROR("Elevator \"%s\": the level has no variable of that name; the elevator does nothing",
                  mName.c_str());
        return;
    }
    int width = 0;
    int height = 0;
    variable->GetInt("Width", width, 0);
    variable->GetInt("Height", height, 0);
    const ClipPtr shaft = scene->GetClip("_root." + mName);
    if (!shaft) {
        LOG_ERROR("Elevator \"%s\": no clip \"_root.%s\"; the elevator does nothing", mName.c_str(), mName.c_str());
        return;
    }
    std::vector<TFloor> floors;
    for (const ClipPtr& child : shaft->GetChildren()) {
        const std::string& childName = child->GetName();
        // The child name must be "Floor" plus at least one more character. "Floor" alone is
        // skipped without a word, "FloorA" is skipped with a warning, and "Floor12" becomes floor
        // 12.
        if (childName.size() < 6 || childName.compare(0, 5, "Floor") != 0)
            continue;
        TFloor floor;
        if (!ReadDigits(childName.substr(5), floor.mNumber)) {
            LOG_WARNING("Elevator \"%s\": floor clip \"%s\" has no floor number; skipped", mName.c_str(),
                        childName.c_str());
            continue;
        }
        floor.mClip = child;
        floor.mLeftDoor = CreateLeftDoor(child);
        floor.mRightDoor = CreateRightDoor(child);
        floors.push_back(std::move(floor));
    }
    if (floors.empty()) {
        LOG_ERROR("Elevator \"%s\": the shaft clip has no \"Floor\" children; the elevator does nothing",
                  mName.c_str());
        return;
    }
    // Floors are ordered by number, lowest first, and stable sorting keeps shaft order among equal
    // numbers. mCurrentFloor holds the index into mFloors, not the number, and moving up means a
    // higher index.
    std::stable_sort(floors.begin(), floors.end(),
                     [](const TFloor& a, const TFloor& b) { return a.mNumber < b.mNumber; });
    const ClipPtr car = shaft->FindChild("Elevator");
    if (!car) {
        LOG_ERROR("Elevator \"%s\": the shaft has no car clip \"Elevator\"; the elevator does nothing",
                  mName.c_str());
        return;
    }
    std::vector<TCarSlot> slots;
    for (const ClipPtr& child : car->GetChildren())
        if (child->GetName().size() >= 4 && child->GetName().compare(0, 4, "Slot") == 0)
            slots.push_back({static_cast<int>(slots.size()), child, nullptr, nullptr});
    if (slots.empty()) {
        LOG_ERROR("Elevator \"%s\": the car has no \"Slot\" children; the elevator does nothing", mName.c_str());
        return;
    }
    mShaftClip = shaft;
    mWidth = width;
    mHeight = height;
    mCarClip = car;
    mFloors = std::move(floors);
    mCarSlots = std::move(slots);
    // The car starts at index 0, the lowest number, with that floor's doors open.
    mCurrentFloor = 0;
    PlaceCarAtFloor(0);
    for (const auto& door : {mFloors[0].mLeftDoor, mFloors[0].mRightDoor})
        if (door)
            door->SetState(TDoorBase::kOpen);
}

int TElevator::GetCurrentFloorNumber() const
{
    if (mCurrentFloor < 0 || mCurrentFloor >= static_cast<int>(mFloors.size()))
        return -1;
    return mFloors[static_cast<std::size_t>(mCurrentFloor)].mNumber;
}

int TElevator::GetShaftNumber() const
{
    // Only the length is checked here, so the last two characters of any 15-character name are
    // read: "ElevatorShaft07" gives 7. A name of another length gives 0 without a warning.
    if (mName.size() != kShaftPrefix.size() + 2)
        return 0;
    int number = 0;
    if (!ReadDigits(mName.substr(kShaftPrefix.size()), number)) {
        LOG_WARNING("Elevator \"%s\": the name does not end in a two-digit shaft number; record 0 is used",
                    mName.c_str());
        return 0;
    }
    return number;
}

const TElevatorConfig& TElevator::Config()
{
    // All elevators share the defaults object. The record is looked up on every call, and the
    // missing-record warning is logged only once per elevator.
    static const TElevatorConfig kDefaults;
    const auto owner = mOwner.lock();
    const auto config = owner ? owner->GetConfig() : nullptr;
    const auto record = config ? config->FindElevatorConfig(GetShaftNumber()) : nullptr;
    if (record)
        return *record;
    if (!mReportedMissingConfig) {
        LOG_WARNING("Elevator \"%s\": the level has no elevator record %d; default speeds are used", mName.c_str(),
                    GetShaftNumber());
        mReportedMissingConfig = true;
    }
    return kDefaults;
}

bool TElevator::HasFloor(int number) const
{
    return std::any_of(mFloors.begin(), mFloors.end(),
                       [number](const TFloor& floor) { return floor.mNumber == number; });
}

void TElevator::Queue(bool ride, int floor, ElevatorCallback completion)
{
    // A request for a floor the shaft lacks is dropped, and its completion never runs.
    if (!HasFloor(floor))
        return;
    mRequests.push_back({ride, floor, std::move(completion)});
}

void TElevator::Call(int floor, int, ElevatorCallback completion)
{
    Queue(false, floor, std::move(completion));
}

void TElevator::RequestRide(int floor, int, ElevatorCallback completion)
{
    Queue(true, floor, std::move(completion));
}

bool TElevator::HasFreeSlots(int count) const
{
    if (count < 1)
        return false;
    // Counts the places with no occupant; a rider that took several places fills each of them.
    const auto free = std::count_if(mCarSlots.begin(), mCarSlots.end(),
                                    [](const TCarSlot& slot) { return slot.mOccupant == nullptr; });
    return free >= count;
}

void TElevator::PlaceCarAtFloor(int index)
{
    const ClipPtr& floor = mFloors[static_cast<std::size_t>(index)].mClip;
    const auto position = floor->GetPosition();
    mCarClip->SetPosition(position.x, position.y);
    mCarY = position.y;
}

void TElevator::MoveCarTo(float y)
{
    mCarY = y;
    mCarClip->SetPosition(mCarClip->GetPosition().x, y);
}

bool TElevator::MoveFloorDoors(bool open)
{
    const TFloor& floor = mFloors[static_cast<std::size_t>(mCurrentFloor)];
    bool there = true;
    for (const auto& door : {floor.mLeftDoor, floor.mRightDoor})
        if (door)
            there = door->MoveTowards(open) && there;
    return there;
}

bool TElevator::HasRequestAt(int floor, bool ride) const
{
    return std::any_of(mRequests.begin(), mRequests.end(),
                       [floor, ride](const TRequest& request) {
                           return request.mFloor == floor && request.mRide == ride;
                       });
}

bool TElevator::HasRequestBeyond(int floor, bool up) const
{
    return std::any_of(mRequests.begin(), mRequests.end(), [floor, up](const TRequest& request) {
        return up ? request.mFloor > floor : request.mFloor < floor;
    });
}

void TElevator::PrioritizeRides()
{
    if (HasFreeSlots(1))
        return;
    // Only a full car reorders. Rides move to the front, each group keeping its order, so the car
    // heads for a rider's floor: [call 3, ride 1, call 5, ride 2] becomes [ride 1, ride 2, call 3,
    // call 5].
    std::stable_partition(mRequests.begin(), mRequests.end(), [](const TRequest& request) { return request.mRide; });
}

void TElevator::ServeFloor(bool ridesFirst)
{
    mState = kAtFloor;
    const int floor = GetCurrentFloorNumber();
    std::vector<TRequest> served;
    std::deque<TRequest> kept;
    for (TRequest& request : mRequests) {
        if (request.mFloor == floor)
            served.push_back(std::move(request));
        else
            kept.push_back(std::move(request));
    }
    // The queue is replaced before any completion runs, so requests those completions queue wait
    // for later turns instead of being served in this pass.
    mRequests = std::move(kept);
    // Riders get out before waiting characters get in, so a freed place can be taken at once.
    if (ridesFirst)
        std::stable_partition(served.begin(), served.end(), [](const TRequest& request) { return request.mRide; });
    const auto self = mSelf.lock();
    for (const TRequest& request : served)
        if (request.mCompletion)
            request.mCompletion(self, floor);
}

void TElevator::ChooseDirection()
{
    const int floor = GetCurrentFloorNumber();
    // With an empty queue, or a front request for this floor, the car stays at the floor, where
    // the next update serves it.
    if (mRequests.empty() || mRequests.front().mFloor == floor) {
        mState = kAtFloor;
        return;
    }
    mState = mRequests.front().mFloor > floor ? kMovingUp : kMovingDown;
}

void TElevator::UpdateMoving(float step)
{
    const bool up = mState == kMovingUp;
    // Going up lowers y, so the car rises on screen. Take the car at y 500, the next floor at y
    // 400 and a step of 30: the floor counts as reached once y is 400 or less, which happens after
    // four updates (470, 440, 410, 380).
    MoveCarTo(up ? mCarY - step : mCarY + step);
    const int last = static_cast<int>(mFloors.size()) - 1;
    // At either end the clamp gives back the current index, which counts as reached at once.
    const int next = std::clamp(mCurrentFloor + (up ? 1 : -1), 0, last);
    const float nextY = mFloors[static_cast<std::size_t>(next)].mClip->GetPosition().y;
    const bool reached = next == mCurrentFloor || (up ? nextY >= mCarY : nextY <= mCarY);
    if (!reached)
        return;
    mCurrentFloor = next;
    const int number = GetCurrentFloorNumber();
    // A rider for this floor always stops the car; a waiting character stops it only when a place
    // is free.
    if (HasRequestAt(number, true) || (HasRequestAt(number, false) && HasFreeSlots(1))) {
        PlaceCarAtFloor(next);
        mState = kOpening;
        return;
    }
    // Nothing further in this direction, or the end of the shaft: stop here
    // with the doors shut and choose again, instead of running on.
    if (next == (up ? last : 0) || !HasRequestBeyond(number, up)) {
        PlaceCarAtFloor(next);
        mState = kAtFloor;
        return;
    }
    // When the car passes a floor without stopping, it snaps back to that floor's y and drops the
    // overshoot. It stays in the moving state, so the next update heads for the floor after.
    MoveCarTo(nextY);
}

void TElevator::Update(float seconds)
{
    if (mFloors.empty() || mCarSlots.empty())
        return;
    // Door speeds are read from the config on every update, and the doors of every floor are
    // updated, not only those of the current floor.
    const TElevatorConfig& config = Config();
    for (const TFloor& floor : mFloors)
        for (const auto& door : {floor.mLeftDoor, floor.mRightDoor})
            if (door) {
                door->SetSpeed(config.GetDoorSpeed());
                door->Update(seconds);
            }
    switch (mState) {
    case kAtFloor: {
        if (mRequests.empty())
            return;
        PrioritizeRides();
        if (mRequests.front().mFloor != GetCurrentFloorNumber()) {
            mState = kClosing;
            return;
        }
        // Requests are served only through open doors: a car that stopped
        // with its doors shut opens them first.
        if (!MoveFloorDoors(true)) {
            mState = kOpening;
            return;
        }
        // This serves in queue order, unlike a stop after moving, which lets riders out first.
        ServeFloor(false);
        return;
    }
    case kMovingUp:
    case kMovingDown:
        UpdateMoving(config.GetLiftSpeed() * seconds);
        return;
    case kOpening:
        if (MoveFloorDoors(true))
            ServeFloor(true);
        return;
    case kClosing:
        if (MoveFloorDoors(false))
            ChooseDirection();
        return;
    default:
        return;
    }
}

int TElevator::Enter(const ClipPtr& clip, int count)
{
    // Refusals are: no clip, too few free places, a car that is not at a floor, or a clip already
    // aboard. Once past them a free place must exist, so first is valid.
    if (!clip || !HasFreeSlots(count) || mState != kAtFloor)
        return -1;
    if (std::any_of(mCarSlots.begin(), mCarSlots.end(),
                    [&clip](const TCarSlot& slot) { return slot.mOccupant == clip; }))
        return -1;
    auto first = std::find_if(mCarSlots.begin(), mCarSlots.end(), [](const TCarSlot& slot) { return !slot.mOccupant; });
    // Every refusal is decided before anything moves, so a refused entry
    // leaves no placeholder behind.
    if (first->mClip->IndexOfChild(clip->GetName()) >= 0)
        return -1;
    const ClipPtr parent = clip->GetParent();
    // The placeholder's name is the rider's name plus the shaft clip's name, so "Bob" and
    // "ElevatorShaft01" give "BobElevatorShaft01". A rider without a parent gets no placeholder.
    const std::string placeholderName = clip->GetName() + mShaftClip->GetName();
    if (parent && parent->IndexOfChild(placeholderName) >= 0) {
        LOG_WARNING("Elevator \"%s\": \"%s\" already has a child \"%s\"; \"%s\" cannot board", mName.c_str(),
                    parent->GetName().c_str(), placeholderName.c_str(), clip->GetName().c_str());
        return -1;
    }
    // Keeps the rider's place among its siblings until it gets out.
    const ClipPtr placeholder = parent ? parent->AddChildWithContentAfter(clip, nullptr, placeholderName) : nullptr;
    first->mClip->AddChild(clip);
    first->mOccupant = clip;
    clip->SetPosition(0.0f, 0.0f);
    const auto carPosition = mCarClip->GetPosition();
    mCarClip->SetPosition(carPosition.x, carPosition.y);
    std::weak_ptr<Vela::Clip> weakPlaceholder = placeholder;
    // The release is kept only in the first place. It returns the rider next to its placeholder
    // and removes the placeholder; if the placeholder is gone, the rider is just taken out of its
    // holder.
    first->mRelease = [clip, weakPlaceholder] {
        const ClipPtr mark = weakPlaceholder.lock();
        const ClipPtr home = mark ? mark->GetParent() : nullptr;
        if (home) {
            home->InsertChildAfter(mark, clip);
            home->RemoveChild(mark);
            return;
        }
        if (const ClipPtr holder = clip->GetParent())
            holder->RemoveChild(clip);
    };
    // Further places get the same occupant but no release. With count 3 and free places 0, 2 and
    // 3, place 0 is first while 2 and 3 are only marked, so Leave works only with index 0.
    int more = count - 1;
    for (TCarSlot& slot : mCarSlots) {
        if (more <= 0)
            break;
        if (slot.mOccupant)
            continue;
        slot.mOccupant = clip;
        --more;
    }
    return first->mIndex;
}

bool TElevator::Leave(int slotIndex, bool force)
{
    // force lets a rider out while the car moves or its doors work.
    if (!force && mState != kAtFloor)
        return false;
    if (slotIndex < 0 || slotIndex >= static_cast<int>(mCarSlots.size()))
        return false;
    TCarSlot& slot = mCarSlots[static_cast<std::size_t>(slotIndex)];
    if (!slot.mOccupant || !slot.mRelease)
        return false;
    const ClipPtr rider = slot.mOccupant;
    const auto release = slot.mRelease;
    release();
    // Clearing every place that holds this rider frees all the places it took at Enter.
    for (TCarSlot& other : mCarSlots)
        if (other.mOccupant == rider) {
            other.mOccupant = nullptr;
            other.mRelease = nullptr;
        }
    return true;
}
