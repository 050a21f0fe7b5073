/*
 * Tracks the loaded count against a total and keeps the first load failure. mDoneShown remembers
 * the count last taken, so the main thread sees progress only when it changed. mFailureReported
 * lets the first failure be taken just once.
 */
#include "App/AppLoadingProgress.h"

#include <algorithm>

namespace Vela {

void AppLoadingProgress::Restart(int totalCost)
{
    // Only the count and the total restart; an abort or a noted failure stays set.
    mDone.store(0);
    mDoneShown = 0;
    mTotal = totalCost;
}

double AppLoadingProgress::GetProgress() const
{
    if (mTotal == 0)
        return 0.0;
    // Clamped: 12 counted against a total of 10 reports 1.0.
    return std::min(1.0, static_cast<double>(mDone.load()) / mTotal);
}

bool AppLoadingProgress::TakeNewProgress()
{
    const int done = mDone.load();
    if (done == mDoneShown)
        return false;
    mDoneShown = done;
    return true;
}

void AppLoadingProgress::NoteFailure(const std::string& group, const std::string& reason)
{
    {
        std::lock_guard<std::mutex> lock(mFailureLock);
        if (mFailure.empty())
            mFailure = reason.empty() ? "resource group " + group : reason;
    }
    mAborted = true;
}

bool AppLoadingProgress::TakeFailure(std::string& reason)
{
    if (mFailureReported)
        return false;
    {
        std::lock_guard<std::mutex> lock(mFailureLock);
        reason = mFailure;
    }
    if (reason.empty())
        return false;
    // Set only when a failure was present, so a call made before any failure does not use up the
    // report.
    mFailureReported = true;
    return true;
}

} // namespace Vela
