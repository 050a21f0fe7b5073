// The background loader of resource groups.
//
// Screens queue the groups they need (Request) and start one worker thread
// (Start), which loads every queued group through the application's load
// hook while the main thread shows the loading screen, then signals the end.
// Only one worker runs at a time: the busy flag is set before the thread
// starts and cleared as its last action, and every Request or Start waits
// while it is set, so the queue never changes under the worker.
//
// Shutdown: Stop sets the abort flag (the worker ends after its current
// resource) and joins the thread; the owner calls it before releasing any
// service the worker may use. A thread that cannot be started leaves the
// loader idle and the queued groups are loaded on the caller's thread.
#pragma once

#include "Base/Threads/CriticalSection.h"
#include "Base/Threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vela {

class cResGroup;
class ResourceManager;

class ResourcePreloader {
public:
    ResourcePreloader() = default;
    ~ResourcePreloader();
    ResourcePreloader(const ResourcePreloader&) = delete;
    ResourcePreloader& operator=(const ResourcePreloader&) = delete;

    bool Request(cResGroup& group, ResourceManager& manager);
    // 1 when a worker was started; 0 for an empty queue, or when the thread
    // could not be started (the groups were then loaded here).
    int Start(ResourceManager& manager);
    // Waits until no worker runs (never on the worker's own thread).
    void WaitWhileBusy() const;
    bool IsBusy() const { return mBusy.load() != 0; }
    // Whether the caller is the worker thread itself.
    bool IsWorkerThread() const { return mWorkerId.load() == std::this_thread::get_id(); }
    bool IsBeingLoaded(const std::string& name) const;
    int GetTotal() const { return mTotal; }
    bool IsAborted() const { return mAbort; }
    // Aborts a running worker and joins it. Later starts load nothing.
    void Stop();
    // For tests: makes the next thread start fail.
    void SetThreadStarter(std::function<std::unique_ptr<Thread>(ThreadFunction)> starter)
    {
        mStarter = std::move(starter);
    }

private:
    struct Entry {
        std::string mName;
        std::shared_ptr<cResGroup> mGroup;
    };

    void Run(ResourceManager& manager);
    void JoinFinishedWorker();

    mutable CriticalSection mLock; // the queue copy being loaded now
    std::vector<Entry> mQueue;
    std::vector<std::string> mLoadingNow;
    int mTotal = 0;
    std::atomic<int> mBusy{0};
    // Signalled when the busy flag is cleared, so that a waiter wakes at once.
    mutable std::mutex mIdleMutex;
    mutable std::condition_variable mIdle;
    std::atomic<bool> mAbort{false};
    std::unique_ptr<Thread> mThread;
    std::atomic<std::thread::id> mWorkerId{};
    std::function<std::unique_ptr<Thread>(ThreadFunction)> mStarter;
};

} // namespace Vela
