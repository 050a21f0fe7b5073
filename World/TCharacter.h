// Every actor that stands or walks in a level. A character is bound to one
// scene clip whose children named "Anim..." are its animation clips, one per
// pair of animation state and facing direction ("Anim" + state + direction,
// or "Anim" + state for every direction); exactly one is visible at a time.
//
// Clip look-up for state S facing D falls back in this order: S + D, S + the
// horizontal part of D, S + the vertical part of D, S alone. A setter given a
// fallback state shows the fallback's clip when S has none, but keeps S.
//
// Movement (TCharacterMovement.cpp): a walk follows a path of the scene's
// first navigation graph under the screen's layer mask, found once when it
// starts. Each update moves the clip along the current segment and passes at
// most one node. Where a path runs through elevator shaft nodes (ids
// "ElevatorShaftSS" + 5 characters + "FF": shaft SS, floor FF) the character
// calls the car of that shaft, rides to the floor where the path leaves the
// shaft and walks on. Elevator completions hold the character weakly and are
// tied to the walk that made them, so a walk ended or replaced meanwhile
// ignores them.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "World/TRequestSource.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class IGame;
class TElevator;
struct TCharacterConfig;
struct THitMap;

namespace Vela {
class Clip;
struct TGraphNode;
}

class TCharacter : public TRequestSource {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;
    using NodePtr = std::shared_ptr<Vela::TGraphNode>;
    using ArrivalFunction = std::function<void()>;
    // (self, from, to, after): asked at every reached node; false stops the walk there.
    using WaypointHandler =
        std::function<bool(const std::shared_ptr<TCharacter>&, const NodePtr&, const NodePtr&, const NodePtr&)>;

    static const char* const kShaftPrefix;

    TCharacter() = default;
    ~TCharacter() override = default;
    TCharacter(const TCharacter&) = delete;
    TCharacter& operator=(const TCharacter&) = delete;

    virtual std::shared_ptr<IGame> GetOwner() const { return mOwner.lock(); }
    // Forgets every pending continuation (arrival, action, waits). Continuations
    // usually hold the character itself, so one that is dropped while it still
    // waits (a shift that ends) is released only through this.
    virtual void DropCallbacks();
    virtual ClipPtr GetClip() const { return mClip; }
    virtual void SetStateAndDirection(int state, int direction, int fallbackState);
    virtual void SetState(int state, int fallbackState);
    virtual void SetDirection(int direction);
    virtual int GetState() const { return mState; }
    virtual int GetPreviousState() const { return mPreviousState; }
    virtual int GetDirection() const { return mDirection; }
    virtual int GetPreviousDirection() const { return mPreviousDirection; }
    virtual ClipPtr GetCurrentAnimation() const { return ResolveAnimationClip(mShownAnimation); }
    // Plays the shown animation once, then FinishAction(state). A pending
    // action function runs first: the earlier action ends before this starts.
    virtual void PlayAnimationOnce(int state, std::function<void()> function);
    virtual void Update(float seconds);
    virtual void PlaceAtPoint(const Vela::VelaVector2& point) { PlaceAt(point.x, point.y); }
    virtual void PlaceAt(float x, float y);
    virtual void PlaceAtNode(const NodePtr& node);
    virtual NodePtr GetNextNode() const;
    virtual void ResetMovement();
    virtual void Pause();
    virtual void Resume() { mPaused = false; }
    virtual bool IsPaused() const { return mPaused; }
    virtual void WalkTo(const NodePtr& target, ArrivalFunction function);
    virtual bool IsWalking() const { return mWalking; }
    virtual void SetWaypointHandler(WaypointHandler handler) { mWaypointHandler = std::move(handler); }
    virtual WaypointHandler GetWaypointHandler() const { return mWaypointHandler; }
    virtual bool IsWaitingForElevator() const { return mWaitingForElevator; }
    virtual bool IsInElevator() const { return mInCar; }
    virtual void SetColorIndex(int index);
    virtual int GetColorIndex() const { return mColorIndex; }
    virtual int GetElevatorPriority() const { return 0; }
    // Pixels per second: the record's speed with its upgrade factor; 1 without a record.
    virtual float GetWalkSpeed() const;
    virtual bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip, const std::shared_ptr<TCharacterConfig>& config);

    // Non-virtual services.
    std::shared_ptr<TCharacterConfig> GetConfig() const { return mConfig; }
    bool IsReserved() const { return mReserved; }
    void SetReserved(bool reserved) { mReserved = reserved; }
    NodePtr GetNode() const { return mNode; }
    // The shared owners of the character (0 once it is being destroyed).
    long GetOwnerCount() const { return mSelf.use_count(); }
    const std::deque<NodePtr>& GetPath() const { return mPath; }
    const std::map<std::string, ClipPtr>& GetAnimations() const { return mAnimations; }

    bool HasHitMap() const { return !mHitMaps.empty(); }
    // Rebuilds the hit maps from the clips' images; false when none has one.
    bool SetHitClips(const std::vector<ClipPtr>& clips);
    bool SetHitClip(const ClipPtr& clip) { return SetHitClips({clip}); }
    void ClearHitMaps();
    void SetBoxHitTest(bool on);
    // (x, y) relative to the character clip.
    std::shared_ptr<THitMap> FindHitMap(int x, int y) const;
    bool HitTestLocal(int x, int y) const { return FindHitMap(x, y) != nullptr; }
    // (x, y) in game coordinates.
    bool HitTest(int x, int y) const;
    float GetHitWidth() const { return mHitWidth; }
    float GetHitHeight() const { return mHitHeight; }

    static bool IsElevatorShaftNode(const NodePtr& node);
    // The shaft and floor numbers of a shaft node id; -1 (logged) when the id
    // does not hold two digits there.
    static int GetShaftNumber(const NodePtr& node);
    static int GetShaftFloor(const NodePtr& node);
    static int DirectionFromVector(const Vela::VelaVector2& vector);

protected:
    virtual ClipPtr FindAnimationClip(int state, int direction) const;
    virtual bool ShowAnimation(int state, int direction);
    virtual bool ShowAnimationOr(int state, int direction, int fallbackState);
    virtual bool ShowStateAnimation(int state, int fallbackState)
    {
        return ShowAnimationOr(state, mDirection, fallbackState);
    }
    virtual bool HideAnimation() { return ShowStateAnimation(0, 0); }
    virtual void ShowAnimationClip(const ClipPtr& clip);
    virtual void HideAnimationClip(const ClipPtr& clip);
    virtual ClipPtr ResolveAnimationClip(const ClipPtr& clip) const { return clip; }
    virtual void OnAnimationChanged() {}
    virtual void OnElevatorArrived(const std::shared_ptr<TElevator>& elevator, int floor, int targetFloor);
    virtual void OnElevatorRideDone(const std::shared_ptr<TElevator>& elevator, int floor, int carSlot);
    virtual void FinishAction(int state);

    std::weak_ptr<TCharacter> mSelf;

private:
    // Movement helpers.
    void WalkStep(float dt);
    void EndWalkAt(const NodePtr& node);
    void TakeArrivalAndCall();
    void LeaveElevator();
    void ClearMovement();
    void CallElevator(const std::shared_ptr<TElevator>& elevator, int floor, int targetFloor);
    // Whether every shaft run of the path has an elevator and a node to step
    // out to; logs why not.
    bool CanRide(const std::deque<NodePtr>& path) const;
    void StartWalk(const NodePtr& target, ArrivalFunction function);
    void PutClipAt(float x, float y);
    void ReportMissingAnimation(int state, int direction);

    std::weak_ptr<IGame> mOwner;
    std::shared_ptr<TCharacterConfig> mConfig;
    ClipPtr mClip;
    std::map<std::string, ClipPtr> mAnimations;
    int mState = 0;
    int mPreviousState = 0;
    int mDirection = 1;
    int mPreviousDirection = 1;
    ClipPtr mShownAnimation;
    int mColorIndex = 0;
    NodePtr mNode;
    bool mWalking = false;
    bool mPaused = false;
    std::deque<NodePtr> mPath;
    ArrivalFunction mArrival;
    bool mWaitingForElevator = false;
    bool mInCar = false;
    bool mReserved = false;
    std::weak_ptr<TElevator> mElevator;
    int mCarSlot = -1;
    std::vector<std::shared_ptr<THitMap>> mHitMaps;
    float mHitWidth = 0.0f;
    float mHitHeight = 0.0f;
    bool mBoxHitTest = false;
    std::function<void()> mAction;
    WaypointHandler mWaypointHandler;
    // Counts walks; elevator completions carry the count of the walk they serve.
    unsigned mWalkNumber = 0;
    // The node where the character waits for a car (the segment start before the shaft).
    NodePtr mLandingNode;
    // A redirect asked for during a ride, started when the ride ends.
    NodePtr mDeferredTarget;
    ArrivalFunction mDeferredArrival;
    bool mHasDeferredWalk = false;
    // State and direction pairs whose missing clip was logged.
    std::set<int> mReportedMissing;
};
