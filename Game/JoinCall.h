// Joins two branches of a scripted sequence: the final function runs once,
// after both branches have finished, in whichever order they finish.
//
// Build it with the final function, wrap the last step of each branch (the
// wrapped callback is what that branch still does itself, often nothing), put
// the returned functions at the ends of the branches, then start them. Each
// returned function keeps the join alive. A branch completes once: calling
// its function again does nothing, so the final function can never run twice,
// not even when a branch's callback finishes the other branch synchronously.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class JoinCall {
public:
    using Function = std::function<void()>;

    static constexpr std::uint32_t kFirstBranch = 1;
    static constexpr std::uint32_t kSecondBranch = 2;

    static std::shared_ptr<JoinCall> Create(Function final);

    Function WrapFirst(Function callback);
    Function WrapSecond(Function callback);
    std::uint32_t GetPendingBits() const { return mPending; }

private:
    void Init(const std::shared_ptr<JoinCall>& self, Function final);
    Function Wrap(std::uint32_t bit, Function callback);
    void OnBranchDone(std::uint32_t bit, const Function& callback);

    std::weak_ptr<JoinCall> mSelf;
    std::uint32_t mPending = 0;
    // Branches that have finished; a second completion is ignored.
    std::uint32_t mDone = 0;
    Function mFinal;
};
