// The scene services of the running program: images, fonts and particle
// systems from the resource manager of the services registry, sounds from its
// sound manager, texts from the application's string table. The program installs it once its registry exists
// (InstallSystemSceneServices); every look-up asks the registry afresh, so it
// answers "nothing" before the services are created and after they are gone.
#pragma once

#include "Scene/SceneServices.h"

namespace Vela {

class TSystemSceneServices : public ISceneServices {
public:
    std::shared_ptr<Image> GetImage(const std::string& idOrPath) override;
    Font* GetFont(const std::string& id) override;
    bool TryGetString(const std::string& key, std::wstring& text) override;
    std::shared_ptr<SoundInstance> GetSoundInstance(const std::string& idOrPath) override;
    std::shared_ptr<KPE::kpeParticleSystem> CreateParticleSystem(const std::string& id) override;
};

void InstallSystemSceneServices();

} // namespace Vela
