// Walking on the navigation graph and riding elevators.
//
// A walk keeps the nodes still ahead in mPath: element 0 is the start of the
// current segment, element 1 its end. The distance walked is measured anew
// every update as the clip's distance from the segment start, so code that
// moves the clip between updates is corrected on the next step.
#include "Base/Log.h"
#include "Engine/IGame.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"
#include "World/TCharacter.h"
#include "World/TElevator.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// Moves a character along navigation graph paths and carries it through elevator shafts. WalkTo
// and StartWalk find a path once and store it in mPath. Update then calls WalkStep each frame,
// which advances the clip along the segment from mPath[0] to mPath[1] and pops a node when it is
// reached. When the next node is a shaft node, WalkStep collapses the shaft run, parks the
// character at the landing and calls the car; OnElevatorArrived boards it and OnElevatorRideDone
// puts it at the exit node. Each new walk, and each ClearMovement, raises mWalkNumber, which
// elevator completions check to ignore stale calls.
const char* const TCharacter::kShaftPrefix = "ElevatorShaft";

namespace {

// The shaft number starts right after the 13-character prefix. The floor sits after the 2 shaft
// digits and 5 further characters: 13 + 2 + 5 = 20.
constexpr std::size_t kShaftPrefixLength = 13;
constexpr std::size_t kShaftNumberAt = 13;
constexpr std::size_t kShaftFloorAt = 20;

// The two decimal digits of the id at `at`; -1 (logged) when they are not there.
int ReadTwoDigits(const std::string& id, std::size_t at)
{
    // The size check comes first, so id[at + 1] is never read past the end; a 14-character id read
    // at 13 fails here. The cast to unsigned char keeps isdigit defined for negative char values.
    if (id.size() < at + 2 || !std::isdigit(static_cast<unsigned char>(id[at])) ||
        !std::isdigit(static_cast<unsigned char>(id[at + 1]))) {
        LOG_WARNING("shaft node \"%s\" has no two-digit number at position %zu", id.c_str(), at);
        return -1;
    }
    // The characters '0' and '7' give 0 * 10 + 7 = 7.
    return (id[at] - '0') * 10 + (id[at + 1] - '0');
}

Vela::VelaVector2 NodePosition(const Vela::TGraphNode& node)
{
    return {node.mX, node.mY};
}

} // namespace

bool TCharacter::IsElevatorShaftNode(const NodePtr& node)
{
    // Only the first 13 characters are compared, so any id that begins with the prefix counts,
    // whatever follows. A shorter id or a null node is not a shaft node.
    return node && node->mId.compare(0, kShaftPrefixLength, kShaftPrefix) == 0;
}

int TCharacter::GetShaftNumber(const NodePtr& node)
{
    // A null node gives -1 without a log; only a malformed id is logged by ReadTwoDigits.
    return node ? ReadTwoDigits(node->mId, kShaftNumberAt) : -1;
}

int TCharacter::GetShaftFloor(const NodePtr& node)
{
    return node ? ReadTwoDigits(node->mId, kShaftFloorAt) : -1;
}

void TCharacter::PutClipAt(float x, float y)
{
    if (mClip)
        mClip->SetWorldPosition(x, y);
}

TCharacter::NodePtr TCharacter::GetNextNode() const
{
    // While a segment remains, the segment end is where the character is heading; otherwise the
    // result is the node it stands on, which may be null.
    if (mWalking && mPath.size() >= 2)
        return mPath[1];
    return mNode;
}

bool TCharacter::CanRide(const std::deque<NodePtr>& path) const
{
    // A walk that starts inside a shaft has no landing to call the car from.
    if (!path.empty() && IsElevatorShaftNode(path.front())) {
        LOG_WARNING("a walk cannot start on the shaft node \"%s\"", path.front()->mName.c_str());
        return false;
    }
    const auto owner = mOwner.lock();
    std::shared_ptr<TElevator> elevator;
    // The elevator is looked up at the first node of each run of consecutive shaft nodes and
    // reused for the rest of that run.
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!IsElevatorShaftNode(path[i]))
            continue;
        const bool runStart = i == 0 || !IsElevatorShaftNode(path[i - 1]);
        // A shaft node at the end of the path leaves no node to step out to after the ride.
        if (i + 1 == path.size()) {
            LOG_WARNING("a walk cannot end on the shaft node \"%s\"", path[i]->mName.c_str());
            return false;
        }
        if (runStart)
            elevator = owner ? owner->GetElevator(GetShaftNumber(path[i])) : nullptr;
        // Only the boarding node (first of a run) and the leaving node (last of a run) must be
        // floors the car serves. For shaft nodes on floors 1, 2 and 4 in a row, floors 1 and 4 are
        // checked and floor 2 is not.
        const bool boardsOrLeaves = runStart || !IsElevatorShaftNode(path[i + 1]);
        if (boardsOrLeaves && (!elevator || !elevator->HasFloor(GetShaftFloor(path[i])))) {
            LOG_WARNING("no elevator stops at the shaft node \"%s\"; the target cannot be reached",
                        path[i]->mName.c_str());
            return false;
        }
    }
    return true;
}

void TCharacter::WalkTo(const NodePtr& target, ArrivalFunction function)
{
    // A rider cannot leave the car between floors: the new walk starts where the ride ends.
    if (mInCar) {
        // Clearing the arrival means the redirected walk's callback is never called.
        mArrival = nullptr;
        mDeferredTarget = target;
        mDeferredArrival = std::move(function);
        mHasDeferredWalk = true;
        return;
    }
    // A character waiting for a car gives up the wait and starts from where it stands.
    if (mWaitingForElevator) {
        // Raising the walk number makes the pending car call's completion ignore this character.
        ++mWalkNumber;
        mWaitingForElevator = false;
        mArrival = nullptr;
        mPath.clear();
        mWalking = false;
        // mLandingNode is the segment start before the shaft, where WalkStep parked the character.
        mNode = mLandingNode;
    }
    StartWalk(target, std::move(function));
}

void TCharacter::StartWalk(const NodePtr& target, ArrivalFunction function)
{
    // Mid-walk, the new path is planned from the node being approached. The old arrival is dropped
    // without being called.
    if (mWalking) {
        mNode = GetNextNode();
        mArrival = nullptr;
    }
    if (target == mNode) {
        // The arrival runs synchronously, before StartWalk returns, and no path is searched.
        if (function)
            function();
        return;
    }
    const auto scene = mClip ? mClip->GetScene() : nullptr;
    const auto graph = GetFirstGraph(scene);
    const auto screenScene = GetGameScene(mOwner.lock());
    // With no game scene the mask has every bit set.
    const std::uint32_t mask = screenScene ? screenScene->GetLayerMask() : 0xFFFFFFFFu;
    // On this return and the two below, the new arrival is dropped uncalled and no new walk number
    // is taken.
    if (!graph)
        return;
    // One result buffer per thread is reused across calls. It still holds the previous path, hence
    // the clear.
    thread_local Vela::TGraph::NodeList found;
    found.clear();
    graph->FindPath(found, mNode, target, mask);
    if (found.empty())
        return;
    std::deque<NodePtr> path(found.begin(), found.end());
    if (!CanRide(path))
        return;
    // The new number invalidates elevator completions issued for any earlier walk.
    ++mWalkNumber;
    mPath = std::move(path);
    mArrival = std::move(function);
    mWalking = true;
    mPaused = false;
}

void TCharacter::TakeArrivalAndCall()
{
    if (!mArrival)
        return;
    // The arrival is moved out before it is called, so an arrival that starts a new walk keeps its
    // fresh mArrival. The explicit reset is needed because a moved-from std::function is left
    // unspecified.
    ArrivalFunction arrival = std::move(mArrival);
    mArrival = nullptr;
    arrival();
}

void TCharacter::LeaveElevator()
{
    // If the car is already gone, only the local ride state is reset.
    if (const auto elevator = mElevator.lock())
        elevator->Leave(mCarSlot, true);
    mInCar = false;
    mElevator.reset();
}

void TCharacter::ClearMovement()
{
    // mArrival is left alone, so each caller decides whether to call it (PlaceAt, PlaceAtNode) or
    // drop it (ResetMovement).
    ++mWalkNumber;
    mPath.clear();
    mWalking = false;
    mHasDeferredWalk = false;
    mDeferredTarget = nullptr;
    mDeferredArrival = nullptr;
}

void TCharacter::PlaceAt(float x, float y)
{
    ClearMovement();
    // The interrupted walk's arrival is called, not dropped, after the walk number has been
    // raised.
    TakeArrivalAndCall();
    // With no node, Update returns early, so the clip stays where it is put here.
    mNode = nullptr;
    LeaveElevator();
    mWaitingForElevator = false;
    PutClipAt(x, y);
}

void TCharacter::PlaceAtNode(const NodePtr& node)
{
    // mNode is set before the arrival runs, so an arrival that starts a new walk plans it from
    // this node.
    mNode = node;
    ClearMovement();
    TakeArrivalAndCall();
    LeaveElevator();
    mWaitingForElevator = false;
    if (node)
        PutClipAt(node->mX, node->mY);
}

void TCharacter::ResetMovement()
{
    // Unlike PlaceAt, the arrival is discarded uncalled and the clip is not moved.
    ClearMovement();
    mArrival = nullptr;
    mNode = nullptr;
    LeaveElevator();
    mWaitingForElevator = false;
}

void TCharacter::EndWalkAt(const NodePtr& node)
{
    mNode = node;
    mWalking = false;
    mPath.clear();
    // The arrival is called last, after the walk state is cleared, so it may start the next walk.
    TakeArrivalAndCall();
}

void TCharacter::Update(float seconds)
{
    if (mState == kStateNone || !mNode)
        return;
    if (!mWalking) {
        // A character that is not walking is pinned to its node on every update, undoing any clip
        // move made elsewhere.
        PutClipAt(mNode->mX, mNode->mY);
        return;
    }
    // While waiting at a landing or riding, the walk does not advance the clip.
    if (mWaitingForElevator || mInCar)
        return;
    // A paused walk, or a zero or negative step, does not advance.
    const float dt = mPaused ? 0.0f : seconds;
    if (dt <= 0.0f)
        return;
    WalkStep(dt);
}

void TCharacter::WalkStep(float dt)
{
    if (mPath.size() < 2) {
        SetState(kStateIdle, 0);
        // The walk ends on the one remaining node, or on mNode when the path is empty.
        const NodePtr last = mPath.empty() ? mNode : mPath.front();
        EndWalkAt(last);
        return;
    }
    const NodePtr from = mPath[0];
    const NodePtr to = mPath[1];
    const bool fromShaft = IsElevatorShaftNode(from);
    const bool toShaft = IsElevatorShaftNode(to);
    // Progress is measured from the clip's actual position. Without a clip, the character counts
    // as being at the segment start, so each step covers only speed * dt.
    const Vela::VelaVector2 here = mClip ? mClip->GetWorldPosition() : NodePosition(*from);
    const float dx = to->mX - from->mX;
    const float dy = to->mY - from->mY;
    const float length = std::hypot(dx, dy);
    // A zero-length segment gets a zero direction and counts as reached at once, since walked is
    // never negative.
    const Vela::VelaVector2 dir = length > 0.0f ? Vela::VelaVector2(dx / length, dy / length) : Vela::VelaVector2();
    float walked = std::hypot(here.x - from->mX, here.y - from->mY);
    // At least a pixel a second: a speed of 0, below 0 or not a number would
    // leave the character on its way for ever.
    const float speed = GetWalkSpeed();
    // Speed 0.5 at dt 0.1 adds 0.1 pixels; speed 120 at dt 0.1 adds 12.
    walked += (speed >= 1.0f ? speed : 1.0f) * dt;
    // The time beyond a reached node is dropped: at most one node per update.
    const bool reached = length <= walked;
    // For a segment of length 10, walked 4 + 12 = 16 is clamped to 10 and the extra 6 is lost.
    if (reached)
        walked = length;
    if (reached && mWaypointHandler) {
        const NodePtr after = mPath.size() > 2 ? mPath[2] : nullptr;
        // A handler that refuses the node ends the walk at the segment end; walked equals length
        // here, so the clip lands on that node.
        if (!mWaypointHandler(mSelf.lock(), from, to, after)) {
            PutClipAt(from->mX + dir.x * walked, from->mY + dir.y * walked);
            if (mState == kStateWalk || mState == kStateNone)
                SetState(kStateIdle, 0);
            EndWalkAt(to);
            return;
        }
        // The handler may have ended or replaced the walk.
        if (!mWalking || mPath.size() < 2 || mPath[0] != from || mPath[1] != to)
            return;
    }
    // On an ordinary segment the character faces along it. Once the end is reached, the start is
    // popped and the end becomes the next segment's start.
    if (!fromShaft && !toShaft) {
        SetStateAndDirection(kStateWalk, DirectionFromVector(dir), 0);
        PutClipAt(from->mX + dir.x * walked, from->mY + dir.y * walked);
        if (reached)
            mPath.pop_front();
        return;
    }
    if (fromShaft || mWaitingForElevator)
        return;
    // The path enters a shaft: wait here for the car of that shaft.
    const int shaft = GetShaftNumber(to);
    const int boardingFloor = GetShaftFloor(to);
    // Pops until mPath[1] is not a shaft node, leaving the run's last shaft node in front. For a
    // path of landing, shaft floors 2, 3 and 5, then an exit node, the front becomes floor 5 and
    // targetFloor is 5.
    while (mPath.size() >= 2 && IsElevatorShaftNode(mPath[1]))
        mPath.pop_front();
    const int targetFloor = GetShaftFloor(mPath.front());
    const auto owner = mOwner.lock();
    const auto elevator = owner ? owner->GetElevator(shaft) : nullptr;
    // A size below 2 means there is no node after the shaft to step out to. The walk then ends at
    // the landing and its arrival is dropped uncalled.
    if (!elevator || mPath.size() < 2) {
        LOG_WARNING("\"%s\": no elevator %d for the shaft node \"%s\"; the walk ends here",
                    mClip ? mClip->GetName().c_str() : "", shaft, to->mName.c_str());
        SetState(kStateIdle, 0);
        mArrival = nullptr;
        mNode = from;
        mWalking = false;
        mPath.clear();
        return;
    }
    // The landing is kept because the path no longer holds it; WalkTo returns the character here
    // if the wait is abandoned.
    mLandingNode = from;
    mWaitingForElevator = true;
    SetState(kStateIdle, 0);
    CallElevator(elevator, boardingFloor, targetFloor);
}

void TCharacter::CallElevator(const std::shared_ptr<TElevator>& elevator, int floor, int targetFloor)
{
    // The completion holds only a weak reference and the current walk number, so it does nothing
    // once the character is gone or a later walk has begun.
    std::weak_ptr<TCharacter> weak = mSelf;
    const unsigned walk = mWalkNumber;
    elevator->Call(floor, GetElevatorPriority(),
                   [weak, walk, targetFloor](const std::shared_ptr<TElevator>& car, int at) {
                       const auto self = weak.lock();
                       if (self && self->mWalkNumber == walk)
                           self->OnElevatorArrived(car, at, targetFloor);
                   });
}

void TCharacter::OnElevatorArrived(const std::shared_ptr<TElevator>& elevator, int floor, int targetFloor)
{
    if (!mWalking || !elevator)
        return;
    // A full car or a failed Enter calls the same car to this floor again, so the character keeps
    // waiting.
    if (!elevator->HasFreeSlots(1)) {
        CallElevator(elevator, floor, targetFloor);
        return;
    }
    const int slot = elevator->Enter(mClip, 1);
    if (slot < 0) {
        CallElevator(elevator, floor, targetFloor);
        return;
    }
    mElevator = elevator;
    mWaitingForElevator = false;
    // Popping the exit shaft node leaves the node to step out to in front.
    mPath.pop_front();
    mCarSlot = slot;
    mInCar = true;
    SetState(kStateIdle, 0);
    std::weak_ptr<TCharacter> weak = mSelf;
    const unsigned walk = mWalkNumber;
    elevator->RequestRide(targetFloor, GetElevatorPriority(),
                          [weak, walk, slot](const std::shared_ptr<TElevator>& car, int at) {
                              const auto self = weak.lock();
                              // A walk ended meanwhile has already left the car.
                              if (self && self->mWalkNumber != walk)
                                  return;
                              // This also runs when the character has been destroyed, so its slot
                              // is still given back.
                              car->Leave(slot, false);
                              if (self)
                                  self->OnElevatorRideDone(car, at, slot);
                          });
}

void TCharacter::OnElevatorRideDone(const std::shared_ptr<TElevator>&, int, int)
{
    if (!mWalking)
        return;
    mElevator.reset();
    mInCar = false;
    if (mPath.empty())
        return;
    const NodePtr out = mPath.front();
    // The rider reappears at the exit node; walking resumes from there on later updates.
    PutClipAt(out->mX, out->mY);
    // A WalkTo made during the ride starts now from the exit node, replacing what is left of the
    // path.
    if (mHasDeferredWalk) {
        NodePtr target = std::move(mDeferredTarget);
        ArrivalFunction arrival = std::move(mDeferredArrival);
        mHasDeferredWalk = false;
        mWalking = false;
        mPath.clear();
        mNode = out;
        StartWalk(target, std::move(arrival));
        return;
    }
    // With only the exit node left, there is nothing to face, and the next WalkStep ends the walk
    // there.
    if (mPath.size() >= 2)
        SetDirection(DirectionFromVector({mPath[1]->mX - out->mX, mPath[1]->mY - out->mY}));
}
