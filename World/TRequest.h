// One wish of a customer with its own small timeline:
//
//   0 delayed --delay runs out--> 1 active --Complete / service time out--> 2 satisfied
//   2 satisfied --Rearm--> 1 active;  0, 1, 2 --Finish--> 3 finished, --Cancel--> 4 cancelled
//
// States 3 and 4 are final. A request without delay is active from Init on,
// but its activation notification goes out on its first update, which neither
// ticks nor counts down. Every change runs an overridable hook, then the
// matching callback when one is set; callbacks get the request through its own
// weak self pointer (empty once that has expired).
#pragma once

#include "World/TItemSource.h"

#include <functional>
#include <memory>

class IGame;
class TItem;
class TRequestSource;

class TRequest : public TItemSource {
public:
    using RequestCallback = std::function<void(const std::shared_ptr<TRequest>&)>;
    using RequestTickCallback = std::function<void(const std::shared_ptr<TRequest>&, float)>;

    enum State { kDelayed = 0, kActive = 1, kSatisfied = 2, kFinished = 3, kCancelled = 4 };

    TRequest() = default;
    ~TRequest() override = default;
    TRequest(const TRequest&) = delete;
    TRequest& operator=(const TRequest&) = delete;

    // Binds the request; the factory of a derived class calls it right after
    // wrapping the new object. A delay above 0 starts it delayed.
    virtual bool Init(const std::shared_ptr<TRequest>& self, const std::shared_ptr<IGame>& owner,
                      const std::shared_ptr<TRequestSource>& source, const std::shared_ptr<TItem>& item,
                      float delay);

    virtual int GetState() const { return mState; }
    virtual std::shared_ptr<TItem> GetItem() const { return mItem; }
    std::shared_ptr<IGame> GetOwner() const { return mOwner.lock(); }
    std::shared_ptr<TRequestSource> GetSource() const { return mSource.lock(); }
    virtual void Update(float seconds);
    virtual void SetSpeed(float speed) { mSpeed = speed; }
    virtual float GetSpeed() const { return mSpeed; }

    virtual void Rearm();
    virtual void Cancel();
    virtual void Finish();
    virtual void Complete();
    virtual bool IsOver() const { return mState == kFinished || mState == kCancelled; }

    virtual float GetDelay() const { return mDelay > 0.0f ? mDelay : 0.0f; }
    virtual float GetDelayLeft() const { return mDelayLeft > 0.0f ? mDelayLeft : 0.0f; }
    // Negative seconds count as 0.
    virtual void SetServiceTime(float seconds);
    virtual void AddServiceTime(float seconds);
    virtual float GetServiceTime() const { return mServiceTime; }
    // 0 while satisfied.
    virtual float GetServiceTimeLeft() const { return mState == kSatisfied ? 0.0f : mServiceTimeLeft; }
    virtual int GetServeCount() const { return mServeCount; }

    virtual void SetOnActivated(RequestCallback callback) { mOnActivated = std::move(callback); }
    virtual RequestCallback GetOnActivated() const { return mOnActivated; }
    virtual void SetOnCompleted(RequestCallback callback) { mOnCompleted = std::move(callback); }
    virtual RequestCallback GetOnCompleted() const { return mOnCompleted; }
    virtual void SetOnRearmed(RequestCallback callback) { mOnRearmed = std::move(callback); }
    virtual RequestCallback GetOnRearmed() const { return mOnRearmed; }
    virtual void SetOnCancelled(RequestCallback callback) { mOnCancelled = std::move(callback); }
    virtual RequestCallback GetOnCancelled() const { return mOnCancelled; }
    virtual void SetOnFinished(RequestCallback callback) { mOnFinished = std::move(callback); }
    virtual RequestCallback GetOnFinished() const { return mOnFinished; }
    virtual void SetOnTick(RequestTickCallback callback) { mOnTick = std::move(callback); }
    virtual RequestTickCallback GetOnTick() const { return mOnTick; }

protected:
    virtual void OnActivatedHook() {}
    virtual void OnCompletedHook() {}
    virtual void OnRearmedHook() {}
    virtual void OnCancelledHook() {}
    virtual void OnFinishedHook() {}
    virtual void OnTickHook(float) {}

    // Hook first, then the callback when set.
    virtual void NotifyActivated();
    virtual void NotifyCompleted();
    virtual void NotifyRearmed();
    virtual void NotifyCancelled();
    virtual void NotifyFinished();
    virtual void NotifyTick(float seconds);

    void Notify(const RequestCallback& callback) const;

    std::weak_ptr<TRequest> mSelf;

private:
    std::weak_ptr<IGame> mOwner;
    std::weak_ptr<TRequestSource> mSource;
    int mState = kActive;
    std::shared_ptr<TItem> mItem;
    float mSpeed = 1.0f;
    float mDelay = -1.0f;
    float mDelayLeft = -1.0f;
    bool mActivated = false;
    float mServiceTime = 0.0f;
    float mServiceTimeLeft = 0.0f;
    int mServeCount = 0;
    RequestCallback mOnActivated;
    RequestCallback mOnCompleted;
    RequestCallback mOnRearmed;
    RequestCallback mOnCancelled;
    RequestCallback mOnFinished;
    RequestTickCallback mOnTick;
};
