// Every resource group the manager knows, in creation order, and the live
// handle of each name. Used on the main thread only.
#pragma once

#include "Scene/Resources/cResGroup.h"
#include "Scene/Resources/cResInstance.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class ResourceGroupRegistry {
public:
    // Byte-exact name comparison; empty when unknown.
    std::shared_ptr<cResGroup> FindGroup(const std::string& name) const;
    // Empty for a name already registered.
    std::shared_ptr<cResGroup> CreateGroup(const std::string& name, std::weak_ptr<ResourceManager> manager);
    std::shared_ptr<cResGroup> FindOrCreate(const std::string& name, std::weak_ptr<ResourceManager> manager);
    std::shared_ptr<cResInstance> FindInstance(const std::string& name) const;
    void RememberInstance(const std::string& name, const std::shared_ptr<cResInstance>& instance);
    void Clear();

private:
    std::vector<std::shared_ptr<cResGroup>> mGroups;
    std::map<std::string, std::weak_ptr<cResInstance>> mInstances;
};

} // namespace Vela
