/*
 * Builds a real profile store over a scratch folder for profile tests and wires it into the
 * globals the engine reads. SetUp publishes it through a test system, a profile host and a clock
 * that reads mNow. TearDown unhooks the same globals. Writes go to the slot files on disk and are
 * followed by a rescan, so the store always lists what was just written. Reads go straight to the
 * files or to the current player profile, and answer empty when there is nothing to read.
 */
#include "Support/ProfileStoreFixture.h"

#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/ProfileFile.h"
#include "Base/Profiles/ProfileManager.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"

namespace TestSupport {

namespace {

// Answers whatever manager the global system holds, which is the fixture's store once SetUp has
// installed mSystem. The volumes are fixed at 0.5 and profile changes are ignored.
class StoreHost : public Vela::IProfileHost {
public:
    std::shared_ptr<Vela::ProfileManager> GetProfileManager() override { return Vela::System::GetProfileManager(); }
    void OnProfileChanged(const std::shared_ptr<Vela::PlayerProfile>&) override {}
    float GetMusicVolume() override { return 0.5f; }
    float GetSfxVolume() override { return 0.5f; }
    bool AreCustomCursorsActive() override { return false; }
};

} // namespace

void ProfileStoreFixture::SetUp()
{
    mSystem = std::make_shared<TestSystem>();
    mStore = std::make_shared<Vela::ProfileManager>(kSection, mFolder.Folder());
    // The global profile is loaded before the store is handed to the system, so whatever reads the
    // store through the globals finds it already loaded.
    mStore->LoadGlobalProfile();
    mSystem->mProfileManager = mStore;
    Vela::System::SetGlobal(mSystem);
    mHost = std::make_shared<StoreHost>();
    Vela::SetProfileHost(mHost);
    // The lambda reads mNow on each call, so a test that changes mNow moves the profiles' clock.
    // TearDown clears the clock because the lambda captures this.
    TProfile::SetClock([this] { return mNow; });
    mApplication = std::make_shared<TApplication>();
}

void ProfileStoreFixture::TearDown()
{
    // The current profile is dropped first, while the host and system it may reach are still
    // installed; then the host, the system and the clock are cleared.
    Vela::SetCurrentPlayerProfile(nullptr);
    Vela::SetProfileHost({});
    Vela::System::SetGlobal(nullptr);
    TProfile::SetClock({});
}

std::shared_ptr<TProfileManager> ProfileStoreFixture::MakeManager()
{
    // Each id gets a fresh TGameProfile, initialised with its own shared pointer, the application
    // and the id.
    return TProfileManager::Create(mApplication, [](const std::shared_ptr<TApplication>& application,
                                                    const std::wstring& id) {
        auto profile = std::make_shared<TGameProfile>();
        profile->Init(profile, application, id);
        return profile;
    });
}

void ProfileStoreFixture::WriteStoredProfile(int slot, const std::wstring& name, const Values& values)
{
    Vela::PlayerProfile profile(kSection);
    profile.SetName(name);
    for (const auto& [key, value] : values)
        profile.SetString(key, value);
    std::string bytes;
    // If formatting fails, the ASSERT ends the helper early, so the slot file is not written and
    // no rescan happens.
    ASSERT_TRUE(Vela::ProfileFile::Format(profile, bytes));
    WriteSlotBytes(slot, bytes);
}

void ProfileStoreFixture::WriteSlotBytes(int slot, const std::string& bytes)
{
    mFolder.Write(Vela::ProfileManager::GetSlotFileName(slot), bytes);
    // Every write is followed by a rescan, so the store's list matches the folder before the test
    // continues.
    Rescan();
}

void ProfileStoreFixture::Rescan()
{
    mStore->ScanProfiles();
}

std::optional<Vela::PlayerProfile> ProfileStoreFixture::ReadSlot(int slot) const
{
    Vela::PlayerProfile profile(kSection);
    // Any status other than Ok, including a missing file or unreadable bytes, yields an empty
    // result.
    if (Vela::ProfileFile::Read(mFolder.PathOf(Vela::ProfileManager::GetSlotFileName(slot)), profile) !=
        Vela::ProfileFileStatus::Ok)
        return std::nullopt;
    return profile;
}

std::optional<std::wstring> ProfileStoreFixture::Value(const Vela::PlayerProfile& profile,
                                                       const std::string& key) const
{
    std::wstring value;
    // A missing key gives nullopt; the empty default passed to GetString is never returned as a
    // value.
    if (!profile.GetString(key, value, L""))
        return std::nullopt;
    return value;
}

std::optional<std::wstring> ProfileStoreFixture::CurrentValue(const std::string& key) const
{
    const auto current = Vela::GetCurrentPlayerProfile();
    // With no current player profile there is nothing to read, so the answer is empty.
    if (!current)
        return std::nullopt;
    return Value(*current, key);
}

} // namespace TestSupport
