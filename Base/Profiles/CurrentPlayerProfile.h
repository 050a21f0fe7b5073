// The current player profile: one process-wide slot, empty at start, and the
// operations the game engine uses to select, create, delete and save player
// profiles through the store of the registered host. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace Vela {

class IProfileHost;
class PlayerProfile;

// The host is held weakly: its owner keeps it alive while the program runs.
void SetProfileHost(std::weak_ptr<IProfileHost> host);

std::shared_ptr<PlayerProfile> GetCurrentPlayerProfile();
// Stores the profile (empty allowed) and tells the host.
void SetCurrentPlayerProfile(std::shared_ptr<PlayerProfile> profile);

// Loads the listed profile of that name afresh and makes it current.
bool SelectPlayerProfile(const std::wstring& name);
// Creates a profile of that name in the first free slot, its first file
// holding the keys of firstValues when given, and selects it.
bool CreatePlayerProfile(const std::wstring& name, const PlayerProfile* firstValues = nullptr);
// Deletes the listed profile's file and its ".locsave" companion; the current
// profile is cleared when it has that name, whether or not it was listed.
bool DeletePlayerProfile(const std::wstring& name);
// Remembers the current profile in the global profile and saves that, then copies
// the application's volumes and cursor choice into the current profile and saves it.
bool SaveCurrentPlayerProfile();

} // namespace Vela
