/*
 * Keeps the process-wide current profile and a weak reference to the registered host in
 * function-local statics, and routes selecting, creating, deleting and saving through the host's
 * store. Each operation locks the host anew, so once the host is gone the store calls answer false
 * while the current slot keeps its profile. Selecting loads a fresh profile and installs it, which
 * tells the host; creating selects only after the store created the profile; deleting clears the
 * slot by name.
 */
#include "Base/Profiles/CurrentPlayerProfile.h"

#include "Base/Profiles/IProfileHost.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileManager.h"

namespace Vela {

namespace {

// Function-local statics are built on first use, so both slots exist before any caller reaches
// them, whatever the order of static initialisation.
std::weak_ptr<IProfileHost>& Host()
{
    static std::weak_ptr<IProfileHost> host;
    return host;
}

// Outlives the store: released when replaced, cleared by a deletion, or at exit.
std::shared_ptr<PlayerProfile>& CurrentProfile()
{
    static std::shared_ptr<PlayerProfile> profile;
    return profile;
}

// Empty when no host was registered, the host is gone, or the host has no store; every caller
// below treats empty as failure.
std::shared_ptr<ProfileManager> GetStore()
{
    const auto host = Host().lock();
    return host ? host->GetProfileManager() : nullptr;
}

} // namespace

void SetProfileHost(std::weak_ptr<IProfileHost> host)
{
    Host() = std::move(host);
}

std::shared_ptr<PlayerProfile> GetCurrentPlayerProfile()
{
    return CurrentProfile();
}

void SetCurrentPlayerProfile(std::shared_ptr<PlayerProfile> profile)
{
    CurrentProfile() = std::move(profile);
    // The host is told with the stored pointer, which may be empty.
    if (const auto host = Host().lock())
        host->OnProfileChanged(CurrentProfile());
}

bool SelectPlayerProfile(const std::wstring& name)
{
    const auto store = GetStore();
    std::shared_ptr<PlayerProfile> profile;
    // On failure the local pointer is dropped and the current profile stays as it was.
    if (!store || !store->LoadProfileByName(profile, name))
        return false;
    SetCurrentPlayerProfile(profile);
    return true;
}

bool CreatePlayerProfile(const std::wstring& name, const PlayerProfile* firstValues)
{
    const auto store = GetStore();
    // Short-circuits: a failed create skips selection, and selection finds the new name because
    // CreateProfile rescans its list before returning.
    return store && store->CreateProfile(name, firstValues) && SelectPlayerProfile(name);
}

bool DeletePlayerProfile(const std::wstring& name)
{
    const auto store = GetStore();
    // The result reports only the store's deletion; the slot below is cleared on a name match even
    // when there is no store or it refused.
    const bool deleted = store && store->DeleteProfile(name, ".locsave");
    const auto& current = CurrentProfile();
    if (current && current->GetName() == name)
        CurrentProfile().reset();
    return deleted;
}

bool SaveCurrentPlayerProfile()
{
    const auto store = GetStore();
    // The global profile is saved first, with the current file base remembered, even when no
    // profile is current.
    if (store) {
        store->RememberCurrentProfile();
        store->Save();
    }
    const auto current = CurrentProfile();
    if (!current)
        return false;
    // Without a host the profile keeps the volumes and cursor choice it already holds.
    if (const auto host = Host().lock()) {
        current->SetMusicVolume(host->GetMusicVolume());
        current->SetSoundVolume(host->GetSfxVolume());
        current->SetUseGameCursors(host->AreCustomCursorsActive());
    }
    // False when there is no store, though the values were still copied in.
    return store && store->SaveProfile(*current);
}

} // namespace Vela
