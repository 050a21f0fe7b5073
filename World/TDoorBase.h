// A door of a room, an elevator floor or a vehicle. Whoever wants it open or
// closed queues a request with a callback; a door class that moves (the
// sliding door) serves the front request and, when it gets there, completes
// every pending request of that kind at once. The base class never moves.
//
// States: 0 open, 1 closed, 2 opening, 3 closing. A locked door does not move
// and rooms skip it in their all-doors operations.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

class IGame;

namespace Vela {
class Clip;
}

class TDoorBase {
public:
    using DoorCallback = std::function<void()>;

    enum State { kOpen = 0, kClosed = 1, kOpening = 2, kClosing = 3 };
    enum Kind { kOpenRequest = 0, kCloseRequest = 1 };
    static constexpr float kDefaultSpeed = 300.0f;

    struct DoorRequest {
        int mKind = kOpenRequest;
        DoorCallback mCallback;
    };

    TDoorBase() = default;
    virtual ~TDoorBase() = default;
    TDoorBase(const TDoorBase&) = delete;
    TDoorBase& operator=(const TDoorBase&) = delete;

    virtual void SetState(int state) { mState = state; }
    virtual void Update(float) {}
    // The room hands its doors state here; nothing reads it.
    virtual void SetTag(int tag) { mTag = tag; }
    // The moving part is the clip's child "Image".
    virtual void Init(const std::shared_ptr<TDoorBase>& self, int state, const std::weak_ptr<Vela::Clip>& clip,
                      const std::shared_ptr<IGame>& owner);

    void Open(DoorCallback callback) { mRequests.push_back({kOpenRequest, std::move(callback)}); }
    void Close(DoorCallback callback) { mRequests.push_back({kCloseRequest, std::move(callback)}); }
    void Lock() { mLocked = true; }
    void Unlock() { mLocked = false; }
    bool IsLocked() const { return mLocked; }
    // Speeds of 0 or below become 0.01, so a door always gets there.
    void SetSpeed(float speed) { mSpeed = speed > 0.0f ? speed : 0.01f; }
    float GetSpeed() const { return mSpeed; }
    int GetState() const { return mState; }
    int GetTag() const { return mTag; }
    bool IsOpen() const { return mState == kOpen; }
    bool IsClosed() const { return mState == kClosed; }
    bool IsOpening() const { return mState == kOpening; }
    bool IsClosing() const { return mState == kClosing; }
    bool HasOpenRequest() const { return !mRequests.empty() && mRequests.front().mKind == kOpenRequest; }
    bool HasCloseRequest() const { return !mRequests.empty() && mRequests.front().mKind == kCloseRequest; }
    // Queues an open (or close) request without callback unless the door is
    // there or on its way; true when it is there.
    bool MoveTowards(bool open);
    std::size_t GetRequestCount() const { return mRequests.size(); }
    // The name of the clip holding the image, less a "Door" that ends it
    // ("LeftDoor" is Left); empty when the image or its parent is gone.
    std::string GetBaseName() const;
    std::shared_ptr<Vela::Clip> GetClip() const { return mClip.lock(); }
    std::shared_ptr<Vela::Clip> GetImage() const { return mImage.lock(); }
    std::shared_ptr<IGame> GetOwner() const { return mOwner.lock(); }

protected:
    // Takes every queued request of that kind out of the queue, in order, and
    // then runs their callbacks. Requests that the callbacks queue stay
    // queued for a later update, whatever their kind.
    void CompleteRequests(int kind);

    std::weak_ptr<TDoorBase> mSelf;
    std::weak_ptr<IGame> mOwner;
    std::weak_ptr<Vela::Clip> mClip;
    std::weak_ptr<Vela::Clip> mImage;
    int mState = kClosed;
    std::deque<DoorRequest> mRequests;
    float mSpeed = kDefaultSpeed;
    bool mLocked = false;
    int mTag = 0;
};
