// One named resource group: whether its records are loaded or wait in the
// background loader's queue, and how many holders it has. Screens hold groups
// through a shared cResInstance handle; the group is unloaded when the last
// handle goes away.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Vela {

class ResourceManager;

class cResGroup : public std::enable_shared_from_this<cResGroup> {
public:
    cResGroup(std::string name, std::weak_ptr<ResourceManager> manager);
    ~cResGroup();
    cResGroup(const cResGroup&) = delete;
    cResGroup& operator=(const cResGroup&) = delete;

    const std::string& GetName() const { return mName; }
    bool IsLoaded() const { return mLoaded; }
    bool IsQueued() const { return mQueued; }
    std::int32_t GetHolders() const { return mHolders; }

    // Loads the group on the calling thread unless it is loaded; it counts as
    // loaded only when every record loaded, so a failed group is tried again.
    void LoadNow();
    // Queues the group for the next background run unless it is loaded or
    // queued; waits first while the loader is busy.
    bool RequestPreload();
    // Unloads the group when it has at most one holder, is not queued and is
    // not being loaded now; true when it is (or already was) unloaded.
    bool TryUnload();

    void AddHolder() { ++mHolders; }
    void DropHolder() { --mHolders; }
    void SetLoaded(bool loaded) { mLoaded = loaded; }
    void SetQueued(bool queued) { mQueued = queued; }

private:
    std::string mName;
    std::weak_ptr<ResourceManager> mManager;
    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mQueued{false};
    std::atomic<std::int32_t> mHolders{0};
};

// False for an empty handle.
bool IsLoaded(const std::shared_ptr<cResGroup>& group);

} // namespace Vela
