// The resource manager as the application shell reaches it: the registry holds
// this service, which forwards to the one ResourceManager of the program.
#pragma once

#include "Base/IResourceManager.h"

#include <memory>

namespace Vela {

class ResourceManager;

// Implements IResourceManager by forwarding to the ResourceManager it shares; the handle-based
// queries work on the cResInstance passed in and need no manager.
class ResourceManagerService : public IResourceManager {
public:
    // The manager must be non-null, because the forwarding methods call it without a check.
    explicit ResourceManagerService(std::shared_ptr<ResourceManager> manager);

    bool LoadManifest(const std::string& path) override;
    bool HadError() const override;
    std::string GetErrorText() const override;
    void SetAtlasFolder(const std::string& folder) override;
    void SetAtlasTextureFolder(const std::string& folder) override;
    bool LoadGroupAtlases(const std::string& group) override;
    std::shared_ptr<cResInstance> GetResourceGroup(const std::string& group) override;
    bool IsGroupLoaded(const std::shared_ptr<cResInstance>& group) override;
    void LoadGroupHandleNow(const std::shared_ptr<cResInstance>& group) override;
    bool RequestGroupPreload(const std::shared_ptr<cResInstance>& group) override;
    void DecodeGroupsAhead(const std::vector<std::string>& groups) override;
    void PrefetchGroupImages(std::vector<std::string> manifests, std::vector<std::string> groups) override;
    int StartBackgroundPreload() override;
    void StopBackgroundLoading() override;
    void SetLoadHost(std::weak_ptr<ResourceLoadHost> host) override;
    void StartLoadGroup(const std::string& group) override;
    bool LoadNextResource() override;
    int GetSoundId(const std::string& id) override;

    // Gives callers that need more than the interface the concrete manager; the returned reference
    // stays valid only while this service lives.
    const std::shared_ptr<ResourceManager>& GetManager() const { return mManager; }

private:
    // Shared ownership means the manager outlives this service while others still hold it.
    std::shared_ptr<ResourceManager> mManager;
};

} // namespace Vela
