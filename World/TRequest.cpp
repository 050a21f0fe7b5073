/*
 * Drives a request's timeline. Init sets the delay and the starting state. Update scales time by
 * speed, counts the delay down, announces activation once, then ticks and counts the service time
 * down, completing when it runs out. Complete, Rearm, Finish and Cancel each check the state
 * first, then notify through a hook and a callback.
 */
#include "World/TRequest.h"

#include <algorithm>

bool TRequest::Init(const std::shared_ptr<TRequest>& self, const std::shared_ptr<IGame>& owner,
                    const std::shared_ptr<TRequestSource>& source, const std::shared_ptr<TItem>& item, float delay)
{
    mSelf = self;
    mOwner = owner;
    mSource = source;
    mItem = item;
    if (delay > 0.0f) {
        mDelay = delay;
        mDelayLeft = delay;
        mState = kDelayed;
    } else {
        // -1 marks "no delay", so Update never counts it down.
        mDelay = -1.0f;
        mDelayLeft = -1.0f;
        mState = kActive;
    }
    mActivated = false;
    mSpeed = 1.0f;
    mServiceTime = 0.0f;
    mServiceTimeLeft = 0.0f;
    mServeCount = 0;
    return true;
}

void TRequest::Update(float seconds)
{
    // At speed 2, an update of 0.1 seconds counts as 0.2 for both countdowns and the tick.
    seconds *= mSpeed;
    // A satisfied request waits here for Rearm.
    if (mState != kDelayed && mState != kActive)
        return;
    if (mDelayLeft >= 0.0f)
        mDelayLeft -= seconds;
    // With a delay of 1.5 and updates of 1.0, the delay left goes to 0.5 and then to -0.5, and
    // activation follows the second update. With no delay, both values are -1 and activation is
    // due at once.
    const bool due = (mDelay < 0.0f && mDelayLeft < 0.0f) || (mDelay > 0.0f && mDelayLeft <= 0.0f);
    if (!mActivated && due) {
        if (mState == kDelayed)
            mState = kActive;
        // Marked before the notification, so that an update run from inside
        // the callback cannot announce the request a second time.
        mActivated = true;
        NotifyActivated();
        return;
    }
    if (mState != kActive)
        return;
    NotifyTick(seconds);
    // A service time of 0 means no timer: the request stays active until Complete is called.
    if (GetServiceTime() == 0.0f)
        return;
    if (mServiceTimeLeft >= 0.0f)
        mServiceTimeLeft -= seconds;
    // A service time of 3 with updates of 1 leaves 2, 1, then 0, so the request completes on the
    // third tick.
    if (mServiceTimeLeft <= 0.0f)
        Complete();
}

void TRequest::Complete()
{
    if (mState != kActive)
        return;
    // Counts every completion, including those after a Rearm.
    ++mServeCount;
    mState = kSatisfied;
    NotifyCompleted();
}

void TRequest::Rearm()
{
    if (mState != kSatisfied)
        return;
    // Restarts from the full service time, which includes any time added earlier.
    mServiceTimeLeft = mServiceTime;
    mState = kActive;
    NotifyRearmed();
}

void TRequest::Finish()
{
    // Only states 0, 1 and 2 can move on; the final states stay as they are.
    if (IsOver())
        return;
    mState = kFinished;
    NotifyFinished();
}

void TRequest::Cancel()
{
    if (IsOver())
        return;
    mState = kCancelled;
    NotifyCancelled();
}

void TRequest::SetServiceTime(float seconds)
{
    mServiceTime = std::max(seconds, 0.0f);
    // Resetting the time left restarts any running countdown.
    mServiceTimeLeft = mServiceTime;
}

void TRequest::AddServiceTime(float seconds)
{
    seconds = std::max(seconds, 0.0f);
    mServiceTime += seconds;
    // Adding to both lengthens the running countdown without restarting it.
    mServiceTimeLeft += seconds;
}

void TRequest::Notify(const RequestCallback& callback) const
{
    if (callback)
        callback(mSelf.lock());
}

void TRequest::NotifyActivated()
{
    OnActivatedHook();
    Notify(mOnActivated);
}

void TRequest::NotifyCompleted()
{
    OnCompletedHook();
    Notify(mOnCompleted);
}

void TRequest::NotifyRearmed()
{
    OnRearmedHook();
    Notify(mOnRearmed);
}

void TRequest::NotifyCancelled()
{
    OnCancelledHook();
    Notify(mOnCancelled);
}

void TRequest::NotifyFinished()
{
    OnFinishedHook();
    Notify(mOnFinished);
}

void TRequest::NotifyTick(float seconds)
{
    // Hook and callback receive the speed-scaled seconds.
    OnTickHook(seconds);
    if (mOnTick)
        mOnTick(mSelf.lock(), seconds);
}
