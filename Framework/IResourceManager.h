// What the application base and the screens need of the resource manager:
// manifests, atlas folders and descriptions, resource groups by name (loaded at
// once or queued for the background loader), the one-resource-at-a-time group
// load with its failed flag, and sound ids. Group handles stay opaque here.
#pragma once

#include <memory>
#include <string>

namespace Vela {

class cResGroup;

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
    virtual std::shared_ptr<cResGroup> GetResourceGroup(const std::string& group) = 0;
    virtual bool IsGroupLoaded(const std::shared_ptr<cResGroup>& group) = 0;
    // Loads the group on the calling thread (through the application's LoadResourceGroup).
    virtual void LoadGroupHandleNow(const std::shared_ptr<cResGroup>& group) = 0;
    // Queues the group for the background loader.
    virtual bool RequestGroupPreload(const std::shared_ptr<cResGroup>& group) = 0;

    virtual void StartLoadGroup(const std::string& group) = 0;
    // False once the selected group has nothing left to load.
    virtual bool LoadNextResource() = 0;
    // -1 for an empty or unknown id.
    virtual int GetSoundId(const std::string& id) = 0;
};

} // namespace Vela
