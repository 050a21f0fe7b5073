// A real profile store in a scratch per-user folder for the engine's profile
// tests: the store in the services registry, a profile host that answers it, a
// fixed clock for the profiles' times, and helpers that write and read profile
// files on disk.
#pragma once

#include "Base/Profiles/IProfileHost.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Support/ScratchFolder.h"
#include "Support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TApplication;
class TGameProfile;
class TProfileManager;

namespace Vela {
class ProfileManager;
}

namespace TestSupport {

class ProfileStoreFixture : public ::testing::Test {
protected:
    static constexpr int kSection = 1;
    using Values = std::map<std::string, std::wstring>;

    void SetUp() override;
    void TearDown() override;

    // A game-profile manager over the store; by default with the engine's own profile class.
    std::shared_ptr<TProfileManager> MakeManager();
    // Writes a profile file into the slot (0-9) and lets the store list it again.
    void WriteStoredProfile(int slot, const std::wstring& name, const Values& values);
    // Writes raw bytes as the slot's file.
    void WriteSlotBytes(int slot, const std::string& bytes);
    // The slot's profile as it is on disk; empty when it cannot be read.
    std::optional<Vela::PlayerProfile> ReadSlot(int slot) const;
    // A key of the store's current player profile, as stored text.
    std::optional<std::wstring> CurrentValue(const std::string& key) const;
    std::optional<std::wstring> Value(const Vela::PlayerProfile& profile, const std::string& key) const;
    void Rescan();

    ScratchFolder mFolder;
    std::shared_ptr<TestSystem> mSystem;
    std::shared_ptr<Vela::ProfileManager> mStore;
    std::shared_ptr<Vela::IProfileHost> mHost;
    std::shared_ptr<TApplication> mApplication;
    std::int64_t mNow = 1000000;
};

} // namespace TestSupport
