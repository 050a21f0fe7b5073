#include "Scene/Resources/cResGroup.h"

#include "Scene/Resources/ResourceManager.h"

namespace Vela {

cResGroup::cResGroup(std::string name, std::weak_ptr<ResourceManager> manager)
    : mName(std::move(name)), mManager(std::move(manager))
{
}

cResGroup::~cResGroup()
{
    mHolders = 0;
    TryUnload();
}

void cResGroup::LoadNow()
{
    const std::shared_ptr<ResourceManager> manager = mManager.lock();
    if (!manager || mLoaded)
        return;
    manager->LoadGroupOnThisThread(*this);
}

bool cResGroup::RequestPreload()
{
    const std::shared_ptr<ResourceManager> manager = mManager.lock();
    return manager && manager->GetPreloader().Request(*this, *manager);
}

bool cResGroup::TryUnload()
{
    const std::shared_ptr<ResourceManager> manager = mManager.lock();
    if (!manager)
        return true;
    if (manager->GetPreloader().IsBeingLoaded(mName))
        return false;
    // A group whose load failed is not marked loaded but may hold loaded
    // records; the manager's set of started groups still names it.
    if (!mLoaded && !manager->IsGroupStarted(mName))
        return true;
    if (mHolders > 1 || mQueued)
        return false;
    manager->UnloadGroup(mName);
    mLoaded = false;
    return true;
}

bool IsLoaded(const std::shared_ptr<cResGroup>& group) { return group && group->IsLoaded(); }

} // namespace Vela
