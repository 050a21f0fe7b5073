// The application's side of group loading: it loads a group (counting
// progress and honouring a quit), is told when background loading begins with
// the total number of resources, and when it has ended. The application base
// implements it; without a host the manager loads groups itself.
#pragma once

#include <string>

namespace Vela {

class ResourceLoadHost {
public:
    virtual ~ResourceLoadHost() = default;
    // Loads every record of the group through the resource manager; false
    // when a resource failed or loading was stopped.
    virtual bool LoadResourceGroup(const std::string& name) = 0;
    virtual bool ShowLoadingScreen(int totalCost) = 0;
    // Called on the loading thread when every queued group has been loaded.
    virtual void SignalLoadingFinished() = 0;
};

} // namespace Vela
