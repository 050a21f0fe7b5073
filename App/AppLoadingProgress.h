// The progress of the resource groups being loaded, and their first failure.
//
// Threads: whichever thread loads a group (the background loader among them)
// counts its resources and notes a failure; the main thread alone restarts
// the count, applies the progress to the loading screen and reports the
// failure. The count is atomic and the failure text has a lock of its own.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace Vela {

class AppLoadingProgress {
public:
    // A new loading screen for resources costing `totalCost` in all.
    void Restart(int totalCost);
    void CountLoaded() { mDone.fetch_add(1); }
    // Between 0 and 1; 0 while there is no total.
    double GetProgress() const;
    // On the main thread: true (once) when resources were counted since the last call.
    bool TakeNewProgress();

    // The group failed: its reason is kept when it is the first, and every
    // later group is refused.
    void NoteFailure(const std::string& group, const std::string& reason);
    void Abort() { mAborted = true; }
    bool IsAborted() const { return mAborted; }
    // On the main thread: the first failure, once; false when there is none
    // or it was taken before (IsFailureReported).
    bool TakeFailure(std::string& reason);
    bool IsFailureReported() const { return mFailureReported; }

private:
    int mTotal = 0;
    std::atomic<int> mDone{0};
    int mDoneShown = 0;
    std::atomic<bool> mAborted{false};
    std::mutex mFailureLock;
    std::string mFailure;
    bool mFailureReported = false;
};

} // namespace Vela
