/*
 * Keeps resource groups in a vector that is searched in order by exact name, and keeps a
 * name-to-weak-handle map of live instances. CreateGroup refuses a name that is already present,
 * so FindOrCreate yields at most one group per name. Instances are held only weakly, so the
 * registry never keeps one alive by itself. Clear empties both tables.
 */
#include "Scene/Resources/ResourceGroupRegistry.h"

namespace Vela {

std::shared_ptr<cResGroup> ResourceGroupRegistry::FindGroup(const std::string& name) const
{
    for (const std::shared_ptr<cResGroup>& group : mGroups)
        if (group->GetName() == name)
            return group;
    return nullptr;
}

std::shared_ptr<cResGroup> ResourceGroupRegistry::CreateGroup(const std::string& name,
                                                              std::weak_ptr<ResourceManager> manager)
{
    if (FindGroup(name))
        return nullptr;
    mGroups.push_back(std::make_shared<cResGroup>(name, std::move(manager)));
    return mGroups.back();
}

std::shared_ptr<cResGroup> ResourceGroupRegistry::FindOrCreate(const std::string& name,
                                                               std::weak_ptr<ResourceManager> manager)
{
    if (std::shared_ptr<cResGroup> group = FindGroup(name))
        return group;
    return CreateGroup(name, std::move(manager));
}

std::shared_ptr<cResInstance> ResourceGroupRegistry::FindInstance(const std::string& name) const
{
    const auto found = mInstances.find(name);
    // lock() gives an empty pointer for an expired handle, so a name whose instance has been
    // released reads the same as an unknown one and a new instance can take its place.
    return found == mInstances.end() ? nullptr : found->second.lock();
}

void ResourceGroupRegistry::RememberInstance(const std::string& name, const std::shared_ptr<cResInstance>& instance)
{
    mInstances[name] = instance;
}

void ResourceGroupRegistry::Clear()
{
    mInstances.clear();
    mGroups.clear();
}

} // namespace Vela
