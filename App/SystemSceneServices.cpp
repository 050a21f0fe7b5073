/*
 * Answers scene look-ups by asking the services registry at each call, and gives nothing when a
 * needed service is missing.
 */
#include "App/SystemSceneServices.h"

#include "App/System.h"
#include "App/VelaAppBase.h"
#include "Base/Sound/SoundManager.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/ResourceManagerService.h"

namespace Vela {

namespace {
std::shared_ptr<ResourceManager> CurrentResources()
{
    // Only a ResourceManagerService exposes the program's ResourceManager. Any other
    // IResourceManager from a factory yields nullptr here, so images, fonts and particle systems
    // are then not found.
    const auto service = std::dynamic_pointer_cast<ResourceManagerService>(System::GetResourceManager());
    return service ? service->GetManager() : nullptr;
}
} // namespace

std::shared_ptr<Image> TSystemSceneServices::GetImage(const std::string& idOrPath)
{
    const std::shared_ptr<ResourceManager> resources = CurrentResources();
    return resources ? resources->GetImage(idOrPath) : nullptr;
}

Font* TSystemSceneServices::GetFont(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = CurrentResources();
    return resources ? resources->GetFont(id) : nullptr;
}

bool TSystemSceneServices::TryGetString(const std::string& key, std::wstring& text)
{
    // Strings come only from an application that derives from VelaAppBase.
    const auto app = std::dynamic_pointer_cast<VelaAppBase>(System::GetApp());
    return app && app->TryGetString(key, text);
}

std::shared_ptr<SoundInstance> TSystemSceneServices::GetSoundInstance(const std::string& idOrPath)
{
    const std::shared_ptr<SoundManager> sound = System::GetSound();
    const std::shared_ptr<IResourceManager> resources = System::GetResourceManager();
    if (!sound || !resources)
        return nullptr;
    // Sounds need only the IResourceManager interface, so they work with any resource manager: the
    // id it gives picks the sound manager's instance.
    return sound->GetSoundInstance(resources->GetSoundId(idOrPath));
}

std::shared_ptr<KPE::kpeParticleSystem> TSystemSceneServices::CreateParticleSystem(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = CurrentResources();
    return resources ? resources->CreateParticleSystem(id) : nullptr;
}

void InstallSystemSceneServices() { SetSceneServices(std::make_shared<TSystemSceneServices>()); }

} // namespace Vela
