// A shared handle on a resource group. At most one live handle exists per
// group name; everyone who needs the group shares it. Dropping the last
// reference tries to unload the group.
#pragma once

#include "Scene/Resources/cResGroup.h"

#include <memory>

namespace Vela {

class cResInstance {
public:
    explicit cResInstance(std::shared_ptr<cResGroup> group);
    ~cResInstance();
    cResInstance(const cResInstance&) = delete;
    cResInstance& operator=(const cResInstance&) = delete;

    const std::shared_ptr<cResGroup>& GetGroup() const { return mGroup; }
    bool IsLoaded() const { return mGroup && mGroup->IsLoaded(); }
    void LoadNow() { mGroup->LoadNow(); }
    bool RequestPreload() { return mGroup->RequestPreload(); }

private:
    std::shared_ptr<cResGroup> mGroup;
};

} // namespace Vela
