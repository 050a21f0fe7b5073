#include "Scene/Resources/ResourcePreloader.h"

#include "Base/Log.h"
#include "Base/ResourceLoadHost.h"
#include "Base/Threads/Atomic.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/cResGroup.h"

#include <algorithm>
#include <mutex>

namespace Vela {


ResourcePreloader::~ResourcePreloader() { Stop(); }

void ResourcePreloader::WaitWhileBusy() const
{
    if (mWorkerId.load() == std::this_thread::get_id())
        return;
    // An idle loader costs the caller nothing (start-up queues a dozen
    // groups), and a busy one no more than its own run.
    std::unique_lock<std::mutex> hold(mIdleMutex);
    mIdle.wait(hold, [this] { return mBusy.load() == 0; });
}

bool ResourcePreloader::Request(cResGroup& group, ResourceManager& manager)
{
    WaitWhileBusy();
    if (group.IsLoaded() || group.IsQueued())
        return true;
    mTotal += manager.CountGroupResources(group.GetName());
    mQueue.push_back({group.GetName(), group.shared_from_this()});
    group.SetQueued(true);
    return true;
}

bool ResourcePreloader::IsBeingLoaded(const std::string& name) const
{
    CriticalSectionLock lock(mLock);
    return std::find(mLoadingNow.begin(), mLoadingNow.end(), name) != mLoadingNow.end();
}

void ResourcePreloader::JoinFinishedWorker()
{
    if (!mThread)
        return;
    WaitForever(*mThread);
    mThread.reset();
}

int ResourcePreloader::Start(ResourceManager& manager)
{
    WaitWhileBusy();
    JoinFinishedWorker();
    if (mQueue.empty())
        return 0;
    AtomicExchange(mBusy, 1);
    const std::shared_ptr<ResourceLoadHost> host = manager.GetLoadHost();
    if (host)
        host->ShowLoadingScreen(mTotal);
    const ThreadFunction body = [this, &manager](void*) {
        mWorkerId = std::this_thread::get_id();
        Run(manager);
        return 0;
    };
    mThread = mStarter ? mStarter(body) : StartThread(body, nullptr, 0);
    if (mThread)
        return 1;
    // Without a thread the groups still load, here; the loader must not stay busy.
    LOG_ERROR("the background loading thread could not be started; loading %zu groups now", mQueue.size());
    Run(manager);
    return 0;
}

void ResourcePreloader::Run(ResourceManager& manager)
{
    std::vector<Entry> entries;
    {
        CriticalSectionLock lock(mLock);
        entries = mQueue;
        mLoadingNow.clear();
        for (const Entry& entry : entries)
            mLoadingNow.push_back(entry.mName);
    }
    std::vector<std::string> toLoad;
    for (const Entry& entry : entries)
        if (!entry.mGroup->IsLoaded())
            toLoad.push_back(entry.mName);
    // The images of every group decode side by side from the start; the
    // groups still load one record at a time, in order.
    manager.DecodeGroupsAhead(toLoad);
    for (const Entry& entry : entries) {
        if (!mAbort && !entry.mGroup->IsLoaded()) {
            // A group cut short by a stop is not loaded, whatever the host says.
            const bool loaded = manager.LoadGroupThroughHost(entry.mName) && !mAbort;
            if (!loaded)
                LOG_WARNING("resource group %s did not load completely", entry.mName.c_str());
            entry.mGroup->SetLoaded(loaded);
        }
        entry.mGroup->SetQueued(false);
    }
    manager.DropDecodedAhead();
    {
        CriticalSectionLock lock(mLock);
        mLoadingNow.clear();
        mQueue.clear();
    }
    if (const std::shared_ptr<ResourceLoadHost> host = manager.GetLoadHost())
        host->SignalLoadingFinished();
    mTotal = 0;
    mWorkerId = std::thread::id();
    {
        std::lock_guard<std::mutex> hold(mIdleMutex);
        AtomicExchange(mBusy, 0);
    }
    mIdle.notify_all();
}

void ResourcePreloader::Stop()
{
    mAbort = true;
    if (mThread && mWorkerId.load() == std::this_thread::get_id()) {
        LOG_ERROR("the background loader cannot stop itself");
        return;
    }
    JoinFinishedWorker();
}

} // namespace Vela
