/*
 * Handle destruction tries to unload its group before dropping its holder count.
 */
#include "Scene/Resources/cResInstance.h"

namespace Vela {

cResInstance::cResInstance(std::shared_ptr<cResGroup> group) : mGroup(std::move(group)) {}

cResInstance::~cResInstance()
{
    if (!mGroup)
        return;
    mGroup->TryUnload();
    mGroup->DropHolder();
}

} // namespace Vela
