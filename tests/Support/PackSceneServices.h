// What the data-pack tests give the scenes they load from the real pack: its
// pictures, fonts and particle systems from the resource manager, its texts
// from the string table (a missing key reads as the key and is reported as
// missing), and sounds that are only registered, not decoded (the data-pack
// test decodes every one).
#pragma once

#include "Base/ResourceSoundLoader.h"
#include "Base/Text/StringTable.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/SceneServices.h"

#include <memory>
#include <string>

namespace TestSupport {

class PackSceneServices : public Vela::ISceneServices {
public:
    PackSceneServices(Vela::ResourceManager& manager, Vela::StringTable& strings) : mManager(manager), mStrings(strings)
    {
    }
    std::shared_ptr<Vela::Image> GetImage(const std::string& idOrPath) override { return mManager.GetImage(idOrPath); }
    Vela::Font* GetFont(const std::string& id) override { return mManager.GetFont(id); }
    bool TryGetString(const std::string& key, std::wstring& text) override
    {
        const Vela::StringTable::Entry* entry = mStrings.FindEntry(key);
        text = entry ? entry->mText : std::wstring(key.begin(), key.end());
        return entry != nullptr;
    }
    std::shared_ptr<KPE::kpeParticleSystem> CreateParticleSystem(const std::string& id) override
    {
        return mManager.CreateParticleSystem(id);
    }

private:
    Vela::ResourceManager& mManager;
    Vela::StringTable& mStrings;
};

// Every sound loads under an id of its own.
class CountingSoundLoader : public Vela::ResourceSoundLoader {
public:
    int GetFreeSoundId() override { return mCount; }
    bool LoadSound(int, const std::string&) override
    {
        ++mCount;
        return true;
    }
    void ReleaseSound(int) override {}

private:
    int mCount = 0;
};

} // namespace TestSupport
