// What scene contents and the scene loader need from the rest of the program:
// images by id or path, fonts by id, localised texts by key, particle systems
// by resource id and the zoom of the view. The resource manager and the application answer these once they
// are running; the program installs an adapter at start-up, and tests install
// a fake. Without an installed provider every look-up finds nothing, so a
// scene still loads (elements needing a resource produce nothing) and draws.
//
// Images drawn every frame are kept by SceneImageCache between look-ups. So
// whatever decides which image an id gives (the resource records, their
// loaded images) announces each change with SceneImagesChanged(); installing
// another provider announces one too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace KPE {
class kpeParticleSystem;
}

namespace Vela {

class Font;
class Image;
class SoundInstance;

class ISceneServices {
public:
    virtual ~ISceneServices() = default;
    // The image of a resource id, or of a file path when no resource has that id; empty when none loads.
    virtual std::shared_ptr<Image> GetImage(const std::string& idOrPath) = 0;
    // Null for an unknown or unloaded font; the font stays owned by the provider.
    virtual Font* GetFont(const std::string& id) = 0;
    // The localised text of a key; false with the key itself when the table lacks it.
    virtual bool TryGetString(const std::string& key, std::wstring& text) = 0;
    // View width / game width: clips of absolute size follow it.
    virtual float GetViewScale() { return 1.0f; }
    // A new playable instance of the sound of an id or path; empty without a sound device or a free slot.
    virtual std::shared_ptr<SoundInstance> GetSoundInstance(const std::string&) { return nullptr; }
    // A new system of its own from the particle resource of an id; empty for an unknown id.
    virtual std::shared_ptr<KPE::kpeParticleSystem> CreateParticleSystem(const std::string&) { return nullptr; }
};

void SetSceneServices(std::shared_ptr<ISceneServices> services);
// Empty when none is installed.
std::shared_ptr<ISceneServices> GetSceneServices();

// Convenience forms that answer "nothing" without a provider.
std::shared_ptr<Image> SceneGetImage(const std::string& idOrPath);
Font* SceneGetFont(const std::string& id);
// The key's text; the key widened when unknown; unchanged for an empty key.
bool SceneTryGetString(const std::string& key, std::wstring& text);
float SceneGetViewScale();
// An id may now give another image than before (a record defined, loaded,
// unloaded or placed in an atlas). Any thread may call it.
void SceneImagesChanged();
// Changes with every announcement; never 0.
std::uint64_t SceneImageGeneration();
std::shared_ptr<SoundInstance> SceneGetSoundInstance(const std::string& idOrPath);
std::shared_ptr<KPE::kpeParticleSystem> SceneCreateParticleSystem(const std::string& id);

} // namespace Vela
