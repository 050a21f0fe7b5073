// The profile list against the real store in a scratch folder: loading at start,
// creating, selecting, deleting and saving profiles, the profile kinds, damaged
// and foreign files, the full store, and the summaries shown in the list.
#include "Base/Log.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileManager.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileInfo.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Support/ProfileStoreFixture.h"
#include "Widgets/Win32InputManager.h"

#include <filesystem>
#include <regex>

using TestSupport::ProfileStoreFixture;

namespace {

class ProfileList : public ProfileStoreFixture {
protected:
    void SetUp() override
    {
        ProfileStoreFixture::SetUp();
        mManager = MakeManager();
    }
    static std::vector<std::wstring> ListedIdsOf(const TProfileManager& manager)
    {
        std::vector<std::wstring> ids;
        for (int index = 0; index < manager.GetProfileCount(); ++index)
            ids.push_back(manager.GetProfileInfo(index)->GetProfileId());
        return ids;
    }
    std::vector<std::wstring> ListedIds() const { return ListedIdsOf(*mManager); }
    static std::wstring CurrentIdOf(const TProfileManager& manager)
    {
        const auto current = manager.GetCurrentProfile();
        return current ? current->GetId() : L"<none>";
    }
    std::wstring CurrentId() const { return CurrentIdOf(*mManager); }
    // The slot on disk whose profile has this id.
    std::optional<Vela::PlayerProfile> Stored(const std::wstring& id) const
    {
        const auto entry = mStore->FindProfile(id);
        if (!entry)
            return std::nullopt;
        return ReadSlot(entry->mSlot);
    }
    std::wstring StoredValue(const std::wstring& id, const std::string& key) const
    {
        const auto profile = Stored(id);
        const auto value = profile ? Value(*profile, key) : std::nullopt;
        return value ? *value : L"<missing>";
    }
    void UseTouchInput()
    {
        auto input = std::make_shared<Vela::Win32InputManager>(false, true);
        input->SetTouchMode(1);
        mSystem->mInputManager = input;
    }

    std::shared_ptr<TProfileManager> mManager;
};

TEST_F(ProfileList, FirstStartHasNoProfiles)
{
    mManager->LoadProfiles();
    EXPECT_EQ(mManager->GetProfileCount(), 0);
    EXPECT_EQ(mManager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(mManager->GetProfileInfo(0), nullptr);
    EXPECT_TRUE(mManager->GetDamagedProfileIds().empty());
    EXPECT_EQ(Vela::GetCurrentPlayerProfile(), nullptr);
}

TEST_F(ProfileList, CreatedProfilesGetFreshBracedIdsAndNewProfileValues)
{
    const struct {
        bool touch;
        std::wstring kind;
    } cases[] = {{false, L"0"}, {true, L"1"}};
    for (const auto& c : cases) {
        if (c.touch)
            UseTouchInput();
        const auto profile = mManager->CreateNamedProfile(L"Ann");
        ASSERT_TRUE(profile);
        const std::string id = Vela::WideToUtf8(profile->GetId());
        EXPECT_TRUE(std::regex_match(id, std::regex(R"(\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\})"))) << id;
        EXPECT_EQ(mManager->GetCurrentProfile(), profile);
        EXPECT_EQ(Vela::GetCurrentPlayerProfile()->GetName(), profile->GetId());
        EXPECT_EQ(profile->GetName(), L"Ann");
        EXPECT_EQ(profile->GetSessionStart(), mNow);
        // On disk at once, with the kind of the input in use and the new-profile times.
        EXPECT_EQ(StoredValue(profile->GetId(), "ProfileKind"), c.kind);
        EXPECT_EQ(StoredValue(profile->GetId(), "CreationTime"), std::to_wstring(mNow));
        EXPECT_EQ(StoredValue(profile->GetId(), "LastSaveTime"), std::to_wstring(mNow));
        EXPECT_EQ(StoredValue(profile->GetId(), "PlayingTime"), L"0");
        ++mNow;
    }
    const auto ids = ListedIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(ProfileList, CreatingEndsThePreviousSessionAndSavesIt)
{
    const auto first = mManager->CreateNamedProfile(L"Ann");
    ASSERT_TRUE(first);
    first->SetLevel(2);
    mNow += 90;
    const auto second = mManager->CreateNamedProfile(L"Bob");
    ASSERT_TRUE(second);
    EXPECT_EQ(StoredValue(first->GetId(), "PlayingTime"), L"90");
    EXPECT_EQ(StoredValue(first->GetId(), "Level"), L"2");
    EXPECT_EQ(StoredValue(first->GetId(), "Name"), L"Ann");
    EXPECT_EQ(CurrentId(), second->GetId());
    EXPECT_EQ(second->GetInt64("PlayingTime", -1), 0);
    EXPECT_EQ(second->GetInt64("CreationTime", -1), mNow);
}

TEST_F(ProfileList, SelectingSwitchesSessionsAndRemembersTheProfile)
{
    const auto ann = mManager->CreateNamedProfile(L"Ann");
    const auto bob = mManager->CreateNamedProfile(L"Bob");
    ASSERT_TRUE(ann && bob);
    const std::int64_t bobStart = bob->GetSessionStart();
    mNow += 15;
    // Selecting the current one changes nothing: no new session, no save.
    EXPECT_EQ(mManager->SelectProfile(bob->GetId()), bob);
    EXPECT_EQ(bob->GetSessionStart(), bobStart);
    EXPECT_EQ(StoredValue(bob->GetId(), "PlayingTime"), L"0");

    const auto selected = mManager->SelectProfile(ann->GetId());
    ASSERT_TRUE(selected);
    EXPECT_NE(selected, ann);  // a fresh object over the freshly loaded file
    EXPECT_EQ(selected->GetId(), ann->GetId());
    EXPECT_EQ(selected->GetName(), L"Ann");
    EXPECT_EQ(StoredValue(bob->GetId(), "PlayingTime"), L"15");
    EXPECT_EQ(Vela::GetCurrentPlayerProfile()->GetName(), ann->GetId());

    // The next start picks the remembered profile again.
    auto restarted = MakeManager();
    Vela::SetCurrentPlayerProfile(nullptr);
    restarted->LoadProfiles();
    EXPECT_EQ(ListedIds().size(), 2u);
    ASSERT_TRUE(restarted->GetCurrentProfile());
    EXPECT_EQ(restarted->GetCurrentProfile()->GetId(), ann->GetId());
}

TEST_F(ProfileList, LoadingSelectsTheRememberedProfileElseTheFirst)
{
    WriteStoredProfile(0, L"{a}", {{"Name", L"Ann"}, {"ProfileKind", L"0"}, {"CreationTime", L"5"}});
    WriteStoredProfile(1, L"{b}", {{"Name", L"Bob"}, {"ProfileKind", L"0"}, {"CreationTime", L"6"}});
    const struct {
        std::string remembered;
        std::wstring selected;
    } cases[] = {{"Profile_02", L"{b}"}, {"Profile_05", L"{a}"}, {"", L"{a}"}, {"../globalcfg", L"{a}"}};
    for (const auto& c : cases) {
        mStore->SetString("CurrentProfilePath", c.remembered);
        auto manager = MakeManager();
        manager->LoadProfiles();
        ASSERT_TRUE(manager->GetCurrentProfile()) << c.remembered;
        EXPECT_EQ(manager->GetCurrentProfile()->GetId(), c.selected) << c.remembered;
        EXPECT_EQ(manager->GetProfileCount(), 2);
        manager->Shutdown();
    }
}

TEST_F(ProfileList, SelectingAnUnlistedOrUnreadableProfileLeavesNoneCurrent)
{
    const auto ann = mManager->CreateNamedProfile(L"Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(mManager->SelectProfile(L"{not listed}"), nullptr);
    EXPECT_EQ(mManager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(Vela::GetCurrentPlayerProfile(), nullptr);
    EXPECT_EQ(StoredValue(ann->GetId(), "Name"), L"Ann");

    // A listed profile whose file was damaged since: refused, the file is left alone.
    const auto entry = mStore->FindProfile(ann->GetId());
    ASSERT_TRUE(entry);
    const std::string damaged = "<?xml version=\"1.0\"?>\nbroken";
    mFolder.Write(Vela::ProfileManager::GetSlotFileName(entry->mSlot), damaged);
    EXPECT_EQ(mManager->SelectProfile(ann->GetId()), nullptr);
    EXPECT_EQ(mManager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(mFolder.Read(Vela::ProfileManager::GetSlotFileName(entry->mSlot)), damaged);
}

TEST_F(ProfileList, DeletingTheCurrentProfileRemovesOnlyIt)
{
    const auto ann = mManager->CreateNamedProfile(L"Ann");
    const auto bob = mManager->CreateNamedProfile(L"Bob");
    ASSERT_TRUE(ann && bob);
    mManager->DeleteCurrentProfile();
    EXPECT_EQ(mManager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(Vela::GetCurrentPlayerProfile(), nullptr);
    EXPECT_EQ(ListedIds(), std::vector<std::wstring>{ann->GetId()});
    EXPECT_FALSE(Stored(bob->GetId()));
    EXPECT_EQ(StoredValue(ann->GetId(), "Name"), L"Ann");
    EXPECT_EQ(mFolder.List(), (std::vector<std::string>{"Profile_01.xml", "globalcfg.xml"}));
    mManager->DeleteCurrentProfile();  // nothing current: nothing happens
    EXPECT_EQ(mManager->GetProfileCount(), 1);
}

TEST_F(ProfileList, AFullStoreRefusesTheEleventhAndKeepsTheCurrentProfile)
{
    std::vector<std::wstring> ids;
    for (int n = 0; n < Vela::ProfileManager::kSlotCount; ++n) {
        const auto profile = mManager->CreateNamedProfile(L"P" + std::to_wstring(n));
        ASSERT_TRUE(profile) << n;
        ids.push_back(profile->GetId());
    }
    mManager->GetCurrentProfile()->SetLevel(6);
    EXPECT_EQ(mManager->CreateNamedProfile(L"Eleventh"), nullptr);
    EXPECT_EQ(mManager->GetProfileCount(), Vela::ProfileManager::kSlotCount);
    EXPECT_EQ(CurrentId(), ids.back());
    EXPECT_EQ(mManager->GetCurrentProfile()->GetLevel(), 6);  // saved before the attempt, read back
    for (int n = 0; n < Vela::ProfileManager::kSlotCount; ++n)
        EXPECT_EQ(StoredValue(ids[n], "Name"), L"P" + std::to_wstring(n));
}

TEST_F(ProfileList, CreatingUnderATakenOrEmptyIdIsRefused)
{
    const auto ann = mManager->CreateNamedProfile(L"Ann");
    ASSERT_TRUE(ann);
    for (const std::wstring& id : {ann->GetId(), std::wstring()}) {
        EXPECT_EQ(mManager->CreateProfile(id), nullptr);
        EXPECT_EQ(mManager->GetCurrentProfile(), ann);
        EXPECT_EQ(mManager->GetProfileCount(), 1);
    }
}

TEST_F(ProfileList, DamagedProfilesAreReportedAndKeptOnDisk)
{
    const struct {
        int slot;
        std::string bytes;
    } damaged[] = {
        {1, "not a profile at all"},
        {3, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE boost_serialization>\n"},
    };
    WriteStoredProfile(0, L"{a}", {{"Name", L"Ann"}, {"ProfileKind", L"0"}, {"CreationTime", L"5"}});
    for (const auto& d : damaged)
        WriteSlotBytes(d.slot, d.bytes);
    WriteStoredProfile(2, L"{c}", {{"Name", L"Cid"}, {"ProfileKind", L"0"}, {"CreationTime", L"7"}});
    const std::string cid = mFolder.Read(Vela::ProfileManager::GetSlotFileName(2));
    // A good header with a damaged body: the name is readable, the profile is not.
    WriteStoredProfile(4, L"{e}", {{"Name", L"Eve"}});
    const std::string eve = mFolder.Read(Vela::ProfileManager::GetSlotFileName(4));
    WriteSlotBytes(4, eve.substr(0, eve.size() - 40));
    // A good header whose first item, the name, cannot be read: the store
    // does not list it at all, and it is told under its file name.
    std::string unnamed = eve;
    unnamed.replace(unnamed.find("<name>"), 6, "<nome>").replace(unnamed.find("</name>"), 7, "</nome>");
    WriteSlotBytes(5, unnamed);

    mManager->LoadProfiles();
    EXPECT_EQ(ListedIds(), (std::vector<std::wstring>{L"{a}", L"{c}"}));
    EXPECT_EQ(mManager->GetDamagedProfileIds().size(), 4u);
    EXPECT_EQ(mManager->GetDamagedProfileIds().back(), L"Profile_06.xml");
    EXPECT_EQ(CurrentId(), L"{a}");
    for (const auto& d : damaged)
        EXPECT_EQ(mFolder.Read(Vela::ProfileManager::GetSlotFileName(d.slot)), d.bytes);
    EXPECT_EQ(mFolder.Read(Vela::ProfileManager::GetSlotFileName(4)), eve.substr(0, eve.size() - 40));
    EXPECT_EQ(mFolder.Read(Vela::ProfileManager::GetSlotFileName(5)), unnamed);
    EXPECT_EQ(mFolder.Read(Vela::ProfileManager::GetSlotFileName(2)), cid);
}

TEST_F(ProfileList, ProfileKindsDecideWhatIsListedAndNothingIsDeleted)
{
    const Values oldProfile = {{"SpecialPointCount", L"7"}, {"Level", L"2"}};
    const Values touchProfile = {{"Name", L"Tia"}, {"ProfileKind", L"1"}, {"CreationTime", L"3"}};
    const Values mouseProfile = {{"Name", L"Max"}, {"ProfileKind", L"0"}, {"CreationTime", L"3"}};
    const struct {
        bool touch;
        std::vector<std::wstring> listed;
    } cases[] = {
        {false, {L"Old Ann", L"{m}"}},
        {true, {L"{t}"}},
    };
    WriteStoredProfile(0, L"Old Ann", oldProfile);
    WriteStoredProfile(1, L"{t}", touchProfile);
    WriteStoredProfile(2, L"{m}", mouseProfile);
    const std::vector<std::string> files = mFolder.List();
    for (const auto& c : cases) {
        if (c.touch)
            UseTouchInput();
        auto manager = MakeManager();
        manager->RefreshProfileList();
        EXPECT_EQ(ListedIdsOf(*manager), c.listed) << c.touch;
        EXPECT_TRUE(manager->GetDamagedProfileIds().empty());
        EXPECT_EQ(mFolder.List(), files);
    }
}

TEST_F(ProfileList, OldProfilesAreAdoptedKeepingTheirProgress)
{
    WriteStoredProfile(0, L"Old Ann", {{"SpecialPointCount", L"7"}, {"Level", L"2"}, {"Progress", L"0.5"}});
    mManager->LoadProfiles();
    const auto profile = mManager->GetCurrentProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetName(), L"Old Ann");
    EXPECT_EQ(profile->GetInt("ProfileKind", -1), 0);
    EXPECT_EQ(profile->GetSpecialPointCount(), 7);
    EXPECT_EQ(profile->GetLevel(), 2);
    EXPECT_EQ(profile->GetProgress(), 0.5f);
    EXPECT_EQ(profile->GetInt64("CreationTime", -1), mNow);
    mManager->Save();
    EXPECT_EQ(StoredValue(L"Old Ann", "SpecialPointCount"), L"7");
    EXPECT_EQ(StoredValue(L"Old Ann", "ProfileKind"), L"0");
}

// A never-played profile with no name a player gave is no profile. An older
// build made a new profile current and wrote it before naming it, and a kill
// in between left it so: the next start greeted and listed its id (or
// nothing) and saved the id as its name. Now it is neither listed nor made
// current, though the settings remember it; its file is set aside, bytes
// kept, its slot is free, and it is reported as the damaged ones are, so that
// the player is told. Its bookkeeping, choices and settings, and counts of 0
// from a new profile's values, are no progress.
TEST_F(ProfileList, ANamelessProfileIsSetAsideNotListedOrAdopted)
{
    const std::wstring id = L"{19d52b76-a65d-4f1e-a0d6-9e5e15154ef5}";
    const struct {
        const char* what;
        Values values;
    } cases[] = {
        {"the store's first write, empty", {}},
        {"a save with kind and times", {{"ProfileKind", L"0"}, {"CreationTime", L"5"}}},
        {"an empty name", {{"Name", L""}, {"ProfileKind", L"0"}, {"CreationTime", L"5"}}},
        {"its id saved as its name", {{"Name", id}, {"ProfileKind", L"0"}, {"DifficultySelected", L"1"}}},
        {"a new profile's values, choices and settings",
         {{"Name", id}, {"ProfileKind", L"0"}, {"CreationTime", L"5"}, {"LastSaveTime", L"9"},
          {"PlayingTime", L"40"}, {"DifficultySelected", L"1"}, {"ExpertMode", L"1"}, {"Level_00.PointCount", L"0"},
          {"SpecialPointCount", L"0"}, {"Progress", L"0"}, {"Tutorial.All.Skip", L"1"}, {"Tutorial.All.Asked", L"1"},
          {"MusicVolume", L"0.5"}, {"SoundVolume", L"0.7"}, {"UseGameCursors", L"1"}}},
        {"an upgrade of the free level only, and none bought",
         {{"Name", L""}, {"ProfileKind", L"0"}, {"Level_00.Shoes", L"0"}, {"Common.Cart", L"-1"}}},
    };
    WriteStoredProfile(0, L"{b}", {{"Name", L"Bob"}, {"ProfileKind", L"0"}, {"CreationTime", L"6"}});
    int slot = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStoredProfile(slot, id, c.values);
        const std::string fileName = Vela::ProfileManager::GetSlotFileName(slot);
        const std::string bytes = mFolder.Read(fileName);
        mStore->SetString("CurrentProfilePath", Vela::ProfileManager::GetSlotFileBase(slot));
        auto manager = MakeManager();
        manager->LoadProfiles();
        EXPECT_EQ(ListedIdsOf(*manager), std::vector<std::wstring>{L"{b}"});
        EXPECT_EQ(manager->GetCurrentProfile() ? manager->GetCurrentProfile()->GetName() : L"<none>", L"Bob");
        EXPECT_EQ(manager->GetDamagedProfileIds(), std::vector<std::wstring>{id});
        EXPECT_FALSE(manager->TakeNameRequest());
        EXPECT_FALSE(mStore->IsProfileListed(id));
        EXPECT_FALSE(mFolder.Exists(fileName));
        EXPECT_EQ(mFolder.Read(fileName + ".damaged"), bytes);
        int freeSlot = -1;
        EXPECT_TRUE(mStore->FindFreeSlot(freeSlot));
        EXPECT_EQ(freeSlot, 1);
        manager->Shutdown();
        ++slot;
    }
}

// A nameless profile that holds progress is a player's career, whatever its
// name lacks (missing, empty, its id): it is listed, its file is left as it
// was, and it may be made current, which asks for a name once (also when it
// is chosen again). A name typed is saved at once, with the progress; no id
// or empty text is taken for one. Before, such a career was set aside with
// the never-played ones, and the player was asked for a name as if new.
TEST_F(ProfileList, ANamelessProfileWithProgressIsListedAndNamedKeepingIt)
{
    const std::wstring id = L"{19d52b76-a65d-4f1e-a0d6-9e5e15154ef5}";
    const Values base = {{"ProfileKind", L"0"}, {"CreationTime", L"5"}, {"DifficultySelected", L"1"}};
    const struct {
        const char* what;
        std::optional<std::wstring> name;
        Values progress;
    } cases[] = {
        {"a won stage, its id as its name", id, {{"Level0Stage0Complete", L"1"}, {"Level0Stage", L"1"}}},
        {"points, an empty name", L"", {{"Level_00.PointCount", L"1200"}}},
        {"hearts, no name", std::nullopt, {{"SpecialPointCount", L"7"}}},
        {"endless points", id, {{"Level_02.Endless.PointCount", L"30"}}},
        {"an upgrade bought", L"", {{"Level_01.Shoes", L"2"}}},
        {"a clinic grade bought", id, {{"Clinic.Sofa", L"1"}}},
        {"a value it does not know", id, {{"Level0Stage", L"two"}}},
    };
    WriteStoredProfile(0, L"{b}", {{"Name", L"Bob"}, {"ProfileKind", L"0"}, {"CreationTime", L"6"}});
    int slot = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Values values = base;
        values.insert(c.progress.begin(), c.progress.end());
        if (c.name)
            values["Name"] = *c.name;
        // Every case's file is gone before the next is written under the same id.
        WriteStoredProfile(slot, id, values);
        const std::wstring& listedId = id;
        const std::string fileName = Vela::ProfileManager::GetSlotFileName(slot);
        const std::string bytes = mFolder.Read(fileName);
        mStore->SetString("CurrentProfilePath", Vela::ProfileManager::GetSlotFileBase(0));

        // Listed beside Bob, Bob current: the file is not touched.
        auto manager = MakeManager();
        manager->LoadProfiles();
        EXPECT_EQ(ListedIdsOf(*manager), (std::vector<std::wstring>{L"{b}", listedId}));
        EXPECT_TRUE(manager->GetDamagedProfileIds().empty());
        EXPECT_EQ(CurrentIdOf(*manager), L"{b}");
        EXPECT_FALSE(manager->TakeNameRequest());
        EXPECT_EQ(mFolder.Read(fileName), bytes);
        EXPECT_FALSE(mFolder.Exists(fileName + ".damaged"));

        // Chosen: its player is asked once; no name a player gives is refused.
        const auto career = manager->SelectProfile(listedId);
        ASSERT_TRUE(career);
        EXPECT_TRUE(manager->TakeNameRequest());
        EXPECT_FALSE(manager->TakeNameRequest());
        EXPECT_EQ(manager->SelectProfile(listedId), career);
        EXPECT_TRUE(manager->TakeNameRequest());
        for (const std::wstring& none : {std::wstring(), id})
            EXPECT_FALSE(manager->NameCurrentProfile(none));
        // Asked and left nameless (the dialog cancelled): it stays as it was,
        // with no name taken from its id.
        manager->Shutdown();
        EXPECT_EQ(StoredValue(listedId, "Name"), c.name ? *c.name : L"<missing>");
        for (const auto& [key, value] : c.progress)
            EXPECT_EQ(StoredValue(listedId, key), value) << key;

        // The next start asks again; the name typed is on disk at once, with the progress.
        manager = MakeManager();
        mStore->SetString("CurrentProfilePath", Vela::ProfileManager::GetSlotFileBase(slot));
        manager->LoadProfiles();
        EXPECT_EQ(CurrentIdOf(*manager), listedId);
        EXPECT_TRUE(manager->TakeNameRequest());
        EXPECT_TRUE(manager->NameCurrentProfile(L"Cid"));
        EXPECT_FALSE(manager->TakeNameRequest());
        EXPECT_EQ(manager->FindProfileInfo(listedId)->GetName(), L"Cid");
        EXPECT_EQ(StoredValue(listedId, "Name"), L"Cid");
        for (const auto& [key, value] : c.progress)
            EXPECT_EQ(StoredValue(listedId, key), value) << key;
        manager->Shutdown();

        // Named, it is a profile like any other.
        manager = MakeManager();
        manager->LoadProfiles();
        EXPECT_EQ(CurrentIdOf(*manager), listedId);
        EXPECT_FALSE(manager->TakeNameRequest());
        EXPECT_EQ(manager->GetCurrentProfile()->GetName(), L"Cid");
        manager->Shutdown();
        std::filesystem::remove(mFolder.Path() / fileName);
        Rescan();
        ++slot;
    }
}

TEST_F(ProfileList, SummariesShowTheProgressReached)
{
    const struct {
        Values values;
        int level;
        int stage;
        int points;
    } cases[] = {
        // The level and stage are those the level map opens on: the first
        // stage of the first level before any progress.
        {{}, 0, 0, 0},
        // Career points are those of every level; the endless counts are not.
        {{{"Level", L"2"}, {"Level2Stage", L"1"}, {"Level_00.PointCount", L"100"}, {"Level_02.PointCount", L"50"},
          {"Level_03.PointCount", L"999"}, {"Level_01.Endless.PointCount", L"999"}},
         2, 1, 1149},
        // A nurse who has won the first four stages has no "Level" yet; the
        // map opens her first level on its fifth stage, and her points count.
        {{{"Level0Stage", L"4"}, {"Level0Stage3Complete", L"1"}, {"Level_00.PointCount", L"9200"},
          {"Level_00.Endless.PointCount", L"300"}},
         0, 4, 9200},
        {{{"Level", L"0"}}, 0, 0, 0},
        {{{"CurrentLevel", L"4"}, {"CurrentStage", L"2"}, {"PointCount", L"321"}, {"Level", L"1"}}, 4, 2, 321},
        // A level's count beyond any a player reaches is held at the bound of a
        // count, and so is the career total; the level and stage, as the map
        // holds them, within the career.
        {{{"Level", L"2000000000"}, {"Level4Stage", L"77"}, {"Level_99.PointCount", L"2147483647"},
          {"Level_00.PointCount", L"5"}},
         4, 9, TGameProfile::kMaxCount},
        {{{"Level", L"x"}, {"Level0Stage", L"2"}, {"Level_00.PointCount", L"5"}}, 0, 2, 5},
    };
    for (int slot = 0; slot < static_cast<int>(std::size(cases)); ++slot) {
        Values values = cases[slot].values;
        values["ProfileKind"] = L"0";
        values["CreationTime"] = L"42";
        values["Name"] = L"N" + std::to_wstring(slot);
        WriteStoredProfile(slot, L"{" + std::to_wstring(slot) + L"}", values);
    }
    mManager->RefreshProfileList();
    ASSERT_EQ(mManager->GetProfileCount(), static_cast<int>(std::size(cases)));
    for (int index = 0; index < mManager->GetProfileCount(); ++index) {
        const auto info = mManager->GetProfileInfo(index);
        const auto& c = cases[index];
        EXPECT_EQ(info->GetName(), L"N" + std::to_wstring(index));
        EXPECT_EQ(info->GetCreationTime(), 42);
        EXPECT_EQ(info->GetCurrentLevel(), c.level) << index;
        EXPECT_EQ(info->GetCurrentStage(), c.stage) << index;
        EXPECT_EQ(info->GetPointCount(), c.points) << index;
    }
}

// A count no player reaches (an edited or damaged file) is mended once: the
// start lists every profile and then selects one, reading its file again,
// so the mended value is in the file by then and the warning is not said
// twice; the next start finds nothing to mend.
TEST_F(ProfileList, ACountMendedAtStartIsToldOnce)
{
    const struct {
        std::wstring id;
        std::string key;
    } profiles[] = {{L"{a}", "SpecialPointCount"}, {L"{b}", "Level_00.PointCount"}};
    for (int slot = 0; slot < static_cast<int>(std::size(profiles)); ++slot)
        WriteStoredProfile(slot, profiles[slot].id,
                           {{"Name", L"N" + std::to_wstring(slot)}, {"ProfileKind", L"0"}, {"CreationTime", L"5"},
                            {profiles[slot].key, L"2147483647"}});
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "first start");
        Vela::HeldLogLines lines;
        {
            Vela::LogHold hold(lines);
            auto manager = MakeManager();
            manager->LoadProfiles();
            ASSERT_EQ(CurrentIdOf(*manager), L"{a}");
            manager->Shutdown();
        }
        for (const auto& p : profiles) {
            int told = 0;
            for (const auto& line : lines)
                told += line.mText.find("Profile count '" + p.key + "' of 2147483647") != std::string::npos;
            EXPECT_EQ(told, restart ? 0 : 1) << p.key;
            EXPECT_EQ(StoredValue(p.id, p.key), std::to_wstring(TGameProfile::kMaxCount)) << p.key;
        }
    }
}

TEST_F(ProfileList, OnlyTheCurrentProfilesSummaryFollowsLiveValues)
{
    const auto ann = mManager->CreateNamedProfile(L"Ann");
    const auto bob = mManager->CreateNamedProfile(L"Bob");
    ASSERT_TRUE(ann && bob);
    const auto annInfo = mManager->FindProfileInfo(ann->GetId());
    const auto bobInfo = mManager->FindProfileInfo(bob->GetId());
    bob->SetName(L"Robert");
    bob->SetLevel(3);
    EXPECT_EQ(bobInfo->GetName(), L"Robert");
    EXPECT_EQ(bobInfo->GetCurrentLevel(), 3);
    // Ann's object is still alive here but not current: her summary keeps her values.
    EXPECT_EQ(annInfo->GetName(), L"Ann");
    EXPECT_EQ(annInfo->GetCurrentLevel(), 0);
    EXPECT_EQ(mManager->FindProfileInfo(L"{nobody}"), nullptr);
    EXPECT_EQ(mManager->GetProfileInfo(-1), nullptr);
    EXPECT_EQ(mManager->GetProfileInfo(2), nullptr);
}

TEST_F(ProfileList, ShutdownSavesThePlayingTimeAndClosesTheProfile)
{
    const auto ann = mManager->CreateNamedProfile(L"Ann");
    ASSERT_TRUE(ann);
    ann->SetExpertModeFlag(true);
    mNow += 125;
    mManager->Shutdown();
    EXPECT_EQ(mManager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(Vela::GetCurrentPlayerProfile(), nullptr);
    EXPECT_EQ(StoredValue(ann->GetId(), "PlayingTime"), L"125");
    EXPECT_EQ(StoredValue(ann->GetId(), "ExpertMode"), L"1");
    EXPECT_FALSE(mManager->SignIn([](bool, const std::shared_ptr<TProfile>&) { FAIL(); }));
}

} // namespace
