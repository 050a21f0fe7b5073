/*
 * Keeps one process-wide provider in a function-local static and routes every scene look-up to it,
 * answering with empty results, a scale of 1 or the widened key when none is installed. A separate
 * atomic counter numbers image announcements. Installing a provider also bumps the counter, so
 * caches drop what the previous provider gave.
 */
#include "Scene/SceneServices.h"

#include "Base/Text/TextEncoding.h"

#include <atomic>

namespace Vela {

namespace {
std::shared_ptr<ISceneServices>& Installed()
{
    static std::shared_ptr<ISceneServices> services;
    return services;
}

std::atomic<std::uint64_t>& ImageGeneration()
{
    // Starting at 1 and changing only through fetch_add keeps the value nonzero, as the header
    // promises.
    static std::atomic<std::uint64_t> generation{1};
    return generation;
}
} // namespace

void SetSceneServices(std::shared_ptr<ISceneServices> services)
{
    Installed() = std::move(services);
    SceneImagesChanged();
}

std::shared_ptr<ISceneServices> GetSceneServices() { return Installed(); }

std::shared_ptr<Image> SceneGetImage(const std::string& idOrPath)
{
    if (idOrPath.empty() || !Installed())
        return nullptr;
    return Installed()->GetImage(idOrPath);
}

Font* SceneGetFont(const std::string& id)
{
    if (id.empty() || !Installed())
        return nullptr;
    return Installed()->GetFont(id);
}

bool SceneTryGetString(const std::string& key, std::wstring& text)
{
    if (key.empty())
        return false;
    if (Installed() && Installed()->TryGetString(key, text))
        return true;
    // On a miss, or with no provider, the caller still gets displayable text: the key itself,
    // widened from UTF-8. The false result still reports the miss.
    text = Utf8ToWide(key);
    return false;
}

void SceneImagesChanged() { ImageGeneration().fetch_add(1); }

std::uint64_t SceneImageGeneration() { return ImageGeneration().load(); }

float SceneGetViewScale() { return Installed() ? Installed()->GetViewScale() : 1.0f; }

std::shared_ptr<SoundInstance> SceneGetSoundInstance(const std::string& idOrPath)
{
    return Installed() ? Installed()->GetSoundInstance(idOrPath) : nullptr;
}

std::shared_ptr<KPE::kpeParticleSystem> SceneCreateParticleSystem(const std::string& id)
{
    if (id.empty() || !Installed())
        return nullptr;
    return Installed()->CreateParticleSystem(id);
}

} // namespace Vela
