// What the current-profile operations need from the running program: the store
// (kept in the services registry) and the application state that every save of
// the current profile copies into it. The program registers one host at start-up
// (SetProfileHost); without one the operations answer false.
#pragma once

#include <memory>

namespace Vela {

class PlayerProfile;
class ProfileManager;

class IProfileHost {
public:
    virtual ~IProfileHost() = default;
    virtual std::shared_ptr<ProfileManager> GetProfileManager() = 0;
    // Told whenever SetCurrentPlayerProfile installs a profile.
    virtual void OnProfileChanged(const std::shared_ptr<PlayerProfile>& profile) = 0;
    virtual float GetMusicVolume() = 0;
    virtual float GetSfxVolume() = 0;
    virtual bool AreCustomCursorsActive() = 0;
};

} // namespace Vela
