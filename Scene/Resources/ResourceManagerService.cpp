/*
 * Forwards each interface call to the shared ResourceManager and returns its result unchanged. The
 * exceptions are the three methods that take a cResInstance handle: they act on the handle itself
 * and treat an empty one as not loaded, as nothing to do, or as a refused preload. The forwarding
 * calls need a non-null manager, since none of them checks it.
 */
#include "Scene/Resources/ResourceManagerService.h"

#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/cResInstance.h"

namespace Vela {

ResourceManagerService::ResourceManagerService(std::shared_ptr<ResourceManager> manager)
    : mManager(std::move(manager))
{
}

bool ResourceManagerService::LoadManifest(const std::string& path)
{
    return mManager->LoadManifest(path);
}

bool ResourceManagerService::HadError() const
{
    return mManager->HadError();
}

std::string ResourceManagerService::GetErrorText() const
{
    return mManager->GetErrorText();
}

void ResourceManagerService::SetAtlasFolder(const std::string& folder)
{
    mManager->SetAtlasFolder(folder);
}

void ResourceManagerService::SetAtlasTextureFolder(const std::string& folder)
{
    mManager->SetAtlasTextureFolder(folder);
}

bool ResourceManagerService::LoadGroupAtlases(const std::string& group)
{
    return mManager->LoadGroupAtlases(group);
}

std::shared_ptr<cResInstance> ResourceManagerService::GetResourceGroup(const std::string& group)
{
    return mManager->GetResourceGroup(group);
}

bool ResourceManagerService::IsGroupLoaded(const std::shared_ptr<cResInstance>& group)
{
    return group && group->IsLoaded();
}

// Loading runs on the calling thread and returns at once for a group that is already loaded.
void ResourceManagerService::LoadGroupHandleNow(const std::shared_ptr<cResInstance>& group)
{
    if (group)
        group->LoadNow();
}

// Queueing may first wait while a background run is busy.
bool ResourceManagerService::RequestGroupPreload(const std::shared_ptr<cResInstance>& group)
{
    return group && group->RequestPreload();
}

void ResourceManagerService::DecodeGroupsAhead(const std::vector<std::string>& groups)
{
    mManager->DecodeGroupsAhead(groups);
}

// Both lists are moved on, so a caller passing temporaries copies nothing.
void ResourceManagerService::PrefetchGroupImages(std::vector<std::string> manifests, std::vector<std::string> groups)
{
    mManager->PrefetchGroupImages(std::move(manifests), std::move(groups));
}

int ResourceManagerService::StartBackgroundPreload()
{
    return mManager->StartBackgroundPreload();
}

void ResourceManagerService::StopBackgroundLoading()
{
    mManager->StopBackgroundLoading();
}

// Only a weak reference is passed on, so the host's lifetime stays with its owners.
void ResourceManagerService::SetLoadHost(std::weak_ptr<ResourceLoadHost> host)
{
    mManager->SetLoadHost(std::move(host));
}

void ResourceManagerService::StartLoadGroup(const std::string& group)
{
    mManager->StartLoadGroup(group);
}

bool ResourceManagerService::LoadNextResource()
{
    return mManager->LoadNextResource();
}

int ResourceManagerService::GetSoundId(const std::string& id)
{
    return mManager->GetSoundId(id);
}

} // namespace Vela
