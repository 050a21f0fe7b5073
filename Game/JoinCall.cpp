/*
 * Waits for two branches with a two-bit mask: each wrapped function clears its branch's pending
 * bit once, and when no bit is left the stored final function runs and is dropped. Create must be
 * used, because Wrap takes its strong reference from the weak self pointer.
 */
#include "Game/JoinCall.h"

#include <utility>

std::shared_ptr<JoinCall> JoinCall::Create(Function final)
{
    auto join = std::make_shared<JoinCall>();
    join->Init(join, std::move(final));
    return join;
}

void JoinCall::Init(const std::shared_ptr<JoinCall>& self, Function final)
{
    mSelf = self;
    mFinal = std::move(final);
    mPending = 0;
    mDone = 0;
}

JoinCall::Function JoinCall::WrapFirst(Function callback)
{
    return Wrap(kFirstBranch, std::move(callback));
}

JoinCall::Function JoinCall::WrapSecond(Function callback)
{
    return Wrap(kSecondBranch, std::move(callback));
}

JoinCall::Function JoinCall::Wrap(std::uint32_t bit, Function callback)
{
    // Wrapping a branch again makes it pending anew and lets it complete once more.
    mPending |= bit;
    mDone &= ~bit;
    // The closure's strong reference keeps the join alive; if the self pointer was never set, join
    // is empty and calling the closure does nothing.
    return [join = mSelf.lock(), bit, callback = std::move(callback)]() {
        if (join)
            join->OnBranchDone(bit, callback);
    };
}

void JoinCall::OnBranchDone(std::uint32_t bit, const Function& callback)
{
    if (mDone & bit)
        return;
    mDone |= bit;
    mPending &= ~bit;
    if (callback)
        callback();
    // With both branches wrapped, the first completion leaves mPending at 1 or 2 and returns; the
    // second brings it to 0 and the final function runs.
    if (mPending != 0 || !mFinal)
        return;
    // Taken out before the call: a completion nested in the final function
    // (or in a callback above) finds nothing left to run.
    Function final = std::move(mFinal);
    mFinal = nullptr;
    final();
}
