// What the application base, the program runner and the screens need of the
// resource manager: manifests, atlas folders and descriptions, resource groups
// by name (loaded at once or queued for the background loader) held through
// shared handles, the one-resource-at-a-time group load with its failed flag,
// sound ids, the application as loading host, and stopping the loader.
// ResourceManagerService implements it over the ResourceManager; tests use fakes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Vela {

class ResourceLoadHost;
class cResInstance;

class IResourceManager {
public:
    virtual ~IResourceManager() = default;

    // False when the manifest could not be read; GetErrorText tells why.
    virtual bool LoadManifest(const std::string& path) = 0;
    virtual bool HadError() const = 0;
    virtual std::string GetErrorText() const = 0;
    virtual void SetAtlasFolder(const std::string& folder) = 0;
    virtual void SetAtlasTextureFolder(const std::string& folder) = 0;
    virtual bool LoadGroupAtlases(const std::string& group) = 0;

    // Empty for a name no manifest defines.
    virtual std::shared_ptr<cResInstance> GetResourceGroup(const std::string& group) = 0;
    virtual bool IsGroupLoaded(const std::shared_ptr<cResInstance>& group) = 0;
    // Loads the group on the calling thread (through the loading host).
    virtual void LoadGroupHandleNow(const std::shared_ptr<cResInstance>& group) = 0;
    // Queues the group for the background loader.
    virtual bool RequestGroupPreload(const std::shared_ptr<cResInstance>& group) = 0;
    // Has the image files of the groups decoded on worker threads ahead of
    // their loading, which still happens as it would; a manager without such
    // workers does nothing.
    virtual void DecodeGroupsAhead(const std::vector<std::string>&) {}
    // Reads the manifests aside and has the groups' image files decoded ahead,
    // before the manifests are read for real (ResourceManager::
    // PrefetchGroupImages); a manager without decoders does nothing.
    virtual void PrefetchGroupImages(std::vector<std::string>, std::vector<std::string>) {}
    // Starts loading the queued groups; answers their total cost.
    virtual int StartBackgroundPreload() = 0;
    // Stops and joins the background loader; the first step of shutdown.
    virtual void StopBackgroundLoading() = 0;
    virtual void SetLoadHost(std::weak_ptr<ResourceLoadHost> host) = 0;

    virtual void StartLoadGroup(const std::string& group) = 0;
    // False once the selected group has nothing left to load.
    virtual bool LoadNextResource() = 0;
    // -1 for an empty or unknown id.
    virtual int GetSoundId(const std::string& id) = 0;
};

} // namespace Vela
