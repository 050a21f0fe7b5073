// The settings and profile store: typed keys, the global profile, the ten player
// slots, the remembered current profile and the current-profile operations.
#include "Base/Files/Paths.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/IProfileHost.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileFile.h"
#include "Base/Profiles/ProfileManager.h"
#include "Platform/MessageBox.h"
#include "Support/ScratchFolder.h"
#include "Support/WidgetServices.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Vela;
using TestSupport::ScratchFolder;

namespace {

// Builds the bytes of a throwaway profile with the given name and a "Level" integer so tests can
// plant profile files on disk. Section 1 matches the fixture's store. A formatting failure is
// reported as a test failure, yet whatever bytes were produced are still returned.
std::string ProfileBytes(const std::wstring& name, int level = 1)
{
    PlayerProfile profile(1);
    profile.SetName(name);
    profile.SetInt("Level", level);
    std::string bytes;
    EXPECT_TRUE(ProfileFile::Format(profile, bytes));
    return bytes;
}

// Keeps the order GetProfiles yields, so comparing against a vector also checks the listing order.
std::vector<std::wstring> ListedNames(const ProfileManager& store)
{
    std::vector<std::wstring> names;
    for (const ProfileEntry& entry : store.GetProfiles())
        names.push_back(entry.mName);
    return names;
}

// Like ListedNames, but for slot indices. Slot 0 corresponds to file base Profile_01, as
// SlotsAreNamedProfile01ToProfile10 shows.
std::vector<int> ListedSlots(const ProfileManager& store)
{
    std::vector<int> slots;
    for (const ProfileEntry& entry : store.GetProfiles())
        slots.push_back(entry.mSlot);
    return slots;
}

// Host given to SetProfileHost: it hands the store to the current-profile operations and records
// every profile passed to OnProfileChanged. The fixed values 0.7, 0.5 and true reappear as
// "1.MusicVolume", "1.SoundVolume" and "1.UseGameCursors" once SaveCurrentPlayerProfile has run.
class FakeHost : public IProfileHost {
public:
    std::shared_ptr<ProfileManager> GetProfileManager() override { return mStore; }
    void OnProfileChanged(const std::shared_ptr<PlayerProfile>& profile) override { mChanges.push_back(profile); }
    float GetMusicVolume() override { return 0.7f; }
    float GetSfxVolume() override { return 0.5f; }
    bool AreCustomCursorsActive() override { return true; }

    // Returned as is by GetProfileManager; resetting it gives a host with no store.
    std::shared_ptr<ProfileManager> mStore;
    // Every profile reported through OnProfileChanged, in call order.
    std::vector<std::shared_ptr<PlayerProfile>> mChanges;
};

// Each test gets a fresh scratch folder and a section-1 store rooted in it. The store is not
// loaded here, so each test calls LoadGlobalProfile itself before use.
class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Section 1 means every key is stored with a "1." prefix, as KeysAreStoredUnderTheSection
        // shows.
        mStore = std::make_shared<ProfileManager>(1, mFolder.Folder());
        mHost = std::make_shared<FakeHost>();
        mHost->mStore = mStore;
    }
    void TearDown() override
    {
        // The host and the current profile are process-wide, so both are cleared here; otherwise
        // the next test would start with this test's store and current profile.
        SetProfileHost({});
        SetCurrentPlayerProfile(nullptr);
    }
    std::wstring RememberedPath()
    {
        std::wstring path;
        mStore->GetGlobalProfile()->GetString("CurrentProfilePath", path, L"<none>");
        return path;
    }

    // Declared before the store so, by reverse destruction order, it outlives the store that uses
    // its path.
    ScratchFolder mFolder;
    std::shared_ptr<ProfileManager> mStore;
    std::shared_ptr<FakeHost> mHost;
};

} // namespace

// Keys get the section number and a dot as a prefix, except in section 0 where the key is stored
// bare; for example, section 12 turns "ScreenMode" into "12.ScreenMode". MakeKey yields exactly
// the text the store writes.
TEST(PlayerProfileTest, KeysAreStoredUnderTheSection)
{
    const struct {
        int section;
        const char* stored;
    } cases[] = {{1, "1.ScreenMode"}, {0, "ScreenMode"}, {12, "12.ScreenMode"}};
    for (const auto& test : cases) {
        // A new folder per case, so no file saved under an earlier section is loaded.
        ScratchFolder folder;
        ProfileManager store(test.section, folder.Folder());
        store.LoadGlobalProfile();
        store.SetInt("ScreenMode", 0);
        EXPECT_EQ(store.GetGlobalProfile()->GetVars(), (PlayerProfile::VarMap{{test.stored, L"0"}}));
        EXPECT_EQ(store.MakeKey("ScreenMode"), test.stored);
    }
}

// GetInt succeeds only for an optional sign followed by decimal digits that fit in an int.
// Padding, fractions, hex, a doubled sign, empty text and the out-of-range 99999999999 all fail.
// On failure the output gets the default, here -1, and the stored text stays as it was.
TEST(PlayerProfileTest, IntegersConvertOnlyWhenTheWholeTextIsANumber)
{
    const struct {
        const wchar_t* text;
        bool converts;
        int value;
    } cases[] = {
        {L"12", true, 12},       {L"-5", true, -5},       {L"+7", true, 7},         {L"0", true, 0},
        {L"12abc", false, 0},    {L" 12", false, 0},      {L"12 ", false, 0},       {L"", false, 0},
        {L"1.5", false, 0},      {L"0x10", false, 0},     {L"99999999999", false, 0}, {L"--1", false, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(test.text)));
        PlayerProfile profile(1);
        profile.SetString("Number", test.text);
        // Starts at 1234 so the test can tell the output is overwritten both on success and on
        // failure.
        int value = 1234;
        EXPECT_EQ(profile.GetInt("Number", value, -1), test.converts);
        EXPECT_EQ(value, test.converts ? test.value : -1);
        std::wstring stored;
        profile.GetString("Number", stored, L"");
        EXPECT_EQ(stored, test.text) << "a failed conversion leaves the text";
    }
}

// Only the exact texts "1" and "0" convert. Words such as "true" or "yes", other digits, empty
// text and padded text answer false and give the default. A missing key also answers false, here
// writing its default true.
TEST(PlayerProfileTest, BooleansAreTheTextsZeroAndOne)
{
    const struct {
        const wchar_t* text;
        bool converts;
        bool value;
    } cases[] = {{L"1", true, true}, {L"0", true, false}, {L"true", false, false}, {L"yes", false, false},
                 {L"2", false, false}, {L"", false, false}, {L" 1", false, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(test.text)));
        PlayerProfile profile(1);
        profile.SetString("Flag", test.text);
        bool value = false;
        EXPECT_EQ(profile.GetBool("Flag", value, false), test.converts);
        EXPECT_EQ(value, test.value);
        EXPECT_FALSE(profile.GetBool("Missing", value, true));
        EXPECT_TRUE(value);
    }
}

// Setters store text: integers and booleans in decimal, floats as nine significant digits with
// trailing zeros dropped. So 0.5f gives "0.5", 1.0f gives "1", 0.7f gives "0.699999988" and 1e-7f
// gives "1.00000001e-07". UTF-8 input is held as wide text, and every key gets the "1." prefix.
TEST(PlayerProfileTest, SettersStoreTheTextForm)
{
    PlayerProfile profile(1);
    profile.SetFloat("Half", 0.5f);
    profile.SetFloat("Seven", 0.7f);
    profile.SetFloat("One", 1.0f);
    profile.SetFloat("Small", 1e-7f);
    profile.SetInt("Negative", -5);
    profile.SetInt("Hundred", 100);
    profile.SetBool("Yes", true);
    profile.SetBool("No", false);
    profile.SetUtf8String("Text", "Zoë");
    EXPECT_EQ(profile.GetVars(), (PlayerProfile::VarMap{
                                     {"1.Half", L"0.5"},
                                     {"1.Hundred", L"100"},
                                     {"1.Negative", L"-5"},
                                     {"1.No", L"0"},
                                     {"1.One", L"1"},
                                     {"1.Seven", L"0.699999988"},
                                     {"1.Small", L"1.00000001e-07"},
                                     {"1.Text", L"Zo\u00EB"},
                                     {"1.Yes", L"1"},
                                 }));
}

// The wide and UTF-8 getters read the same stored text. Keys are case-sensitive, so "Name", "name"
// and "NAME" are three different keys. For an absent key, the getters return false and write the
// default into the output, while GetUtf8StringOr returns the fallback directly.
TEST(PlayerProfileTest, StringGettersAnswerTheDefaultForAbsentKeys)
{
    PlayerProfile profile(1);
    profile.SetString("Name", L"Привет");
    profile.SetString("name", L"lower");
    std::wstring wide;
    std::string narrow;
    EXPECT_TRUE(profile.GetString("Name", wide, L"x"));
    EXPECT_EQ(wide, L"Привет");
    EXPECT_TRUE(profile.GetUtf8String("Name", narrow, "x"));
    EXPECT_EQ(narrow, "Привет");
    EXPECT_EQ(profile.GetUtf8StringOr("name", "x"), "lower") << "keys are case-sensitive";
    EXPECT_FALSE(profile.GetString("NAME", wide, L"fallback"));
    EXPECT_EQ(wide, L"fallback");
    EXPECT_FALSE(profile.GetUtf8String("Absent", narrow, "fallback"));
    EXPECT_EQ(narrow, "fallback");
    EXPECT_EQ(profile.GetUtf8StringOr("Absent", "or"), "or");
    EXPECT_FALSE(profile.HasVar("Absent"));
}

// Loading from an empty folder builds the global profile in memory, with its fixed name, file base
// "globalcfg" and no variables. Store getters then return false with their defaults, and no file
// appears until Save.
TEST_F(ProfileStoreTest, WithoutAFileTheGlobalProfileIsEmptyAndDefaultsApply)
{
    mStore->LoadGlobalProfile();
    const auto global = mStore->GetGlobalProfile();
    EXPECT_EQ(global->GetName(), L"Global Configuration Profile");
    EXPECT_EQ(global->GetFileBase(), "globalcfg");
    EXPECT_TRUE(global->GetVars().empty());
    int mode = 0;
    bool muted = true;
    std::string text;
    EXPECT_FALSE(mStore->GetInt("ScreenMode", mode, 2));
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(mStore->GetBool("Muted", muted, false));
    EXPECT_FALSE(muted);
    EXPECT_FALSE(mStore->GetString("CurrentProfilePath", text, "none"));
    EXPECT_EQ(text, "none");
    EXPECT_TRUE(mFolder.List().empty()) << "nothing is written before a save";
}

// Save writes only globalcfg.xml, and a second store on the same folder reads back every typed
// value along with the fixed name.
TEST_F(ProfileStoreTest, SettingsSurviveASaveAndALoad)
{
    mStore->LoadGlobalProfile();
    mStore->SetInt("ScreenMode", 1);
    mStore->SetInt("MasterVolume", 85);
    mStore->SetBool("Muted", true);
    mStore->SetString("CurrentProfilePath", "Profile_02");
    mStore->Save();
    EXPECT_EQ(mFolder.List(), std::vector<std::string>{"globalcfg.xml"});

    // A separate store, so each value checked below must come from the file rather than from
    // memory.
    ProfileManager again(1, mFolder.Folder());
    again.LoadGlobalProfile();
    int value = 0;
    bool muted = false;
    std::string text;
    EXPECT_TRUE(again.GetInt("ScreenMode", value, 0));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(again.GetInt("MasterVolume", value, 0));
    EXPECT_EQ(value, 85);
    EXPECT_TRUE(again.GetBool("Muted", muted, false));
    EXPECT_TRUE(muted);
    EXPECT_TRUE(again.GetString("CurrentProfilePath", text, ""));
    EXPECT_EQ(text, "Profile_02");
    EXPECT_EQ(again.GetGlobalProfile()->GetName(), L"Global Configuration Profile");
}

// Each damaged sample is moved aside: empty, plain text, a truncated valid profile, XML of another
// shape, and a short binary sample. The store then starts from defaults, and the next Save writes
// a new globalcfg.xml.
TEST_F(ProfileStoreTest, AnUnreadableGlobalProfileIsKeptAsideAndDefaultsApply)
{
    const std::string damaged[] = {
        "",
        "not a profile at all",
        ProfileBytes(L"Global Configuration Profile").substr(0, 200),
        "<?xml version=\"1.0\"?>\n<settings volume=\"3\"/>\n",
        std::string("\xFF\xFE<\0?\0x\0m\0l\0", 12),
    };
    int number = 0;
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(number);
        mFolder.Write("globalcfg.xml", bytes);
        ProfileManager store(1, mFolder.Folder());
        store.LoadGlobalProfile();
        EXPECT_TRUE(store.GetGlobalProfile()->GetVars().empty());
        EXPECT_EQ(store.GetGlobalProfile()->GetName(), L"Global Configuration Profile");
        EXPECT_FALSE(mFolder.Exists("globalcfg.xml"));
        // The earlier copies stay in the folder, so only the first is named
        // "globalcfg.xml.damaged" and later ones get a numeric suffix. For example, the third
        // sample (number 2) is kept as "globalcfg.xml.damaged-3".
        const std::string kept = number == 0 ? "globalcfg.xml.damaged" : "globalcfg.xml.damaged-" + std::to_string(number + 1);
        EXPECT_EQ(mFolder.Read(kept), bytes) << "the damaged file is kept as " << kept;
        store.SetInt("ScreenMode", 1);
        store.Save();
        EXPECT_TRUE(mFolder.Exists("globalcfg.xml"));
        // Removing the new file lets the next sample be planted under the same name.
        std::filesystem::remove(mFolder.PathOf("globalcfg.xml"));
        ++number;
    }
}

// A store that cannot write (a folder that is gone or read-only, or no
// per-user folder at all) fails every save, yet the player goes on: a created
// profile is listed and loads with its last values for the rest of the run.
// Nothing is written anywhere else (never into the working folder).
TEST_F(ProfileStoreTest, AStoreThatCannotWriteFailsItsSavesAndTheRunGoesOn)
{
    // The working folder is switched to the scratch folder, so any write that fell back to it
    // would show up in the final listing check. It is restored after the loop.
    const std::string workingFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(mFolder.Folder());
    // Two folders that cannot be written: a missing subfolder, and an empty folder string.
    for (const std::string& folder : {mFolder.Folder() + "not/there", std::string()}) {
        SCOPED_TRACE(folder);
        ProfileManager store(1, folder);
        store.LoadGlobalProfile();
        EXPECT_EQ(store.GetProfileCount(), 0);
        EXPECT_TRUE(store.GetGlobalProfile()->GetVars().empty());
        store.SetInt("ScreenMode", 1);
        store.Save();
        // Save returns nothing, so SaveProfile on the global profile is what shows the failure.
        EXPECT_FALSE(store.SaveProfile(*store.GetGlobalProfile()));
        ASSERT_TRUE(store.CreateProfile(L"Ann"));
        EXPECT_EQ(ListedNames(store), std::vector<std::wstring>{L"Ann"});
        std::shared_ptr<PlayerProfile> loaded;
        ASSERT_TRUE(store.LoadProfileByName(loaded, L"Ann"));
        loaded->SetInt("Level", 4);
        EXPECT_FALSE(store.SaveProfile(*loaded));
        ASSERT_TRUE(store.LoadProfileByName(loaded, L"Ann"));
        int level = 0;
        EXPECT_TRUE(loaded->GetInt("Level", level, 0));
        EXPECT_EQ(level, 4);
        // Deletion succeeds and empties the listing even though no profile file was ever written.
        EXPECT_TRUE(store.DeleteProfile(L"Ann", ".locsave"));
        EXPECT_EQ(store.GetProfileCount(), 0);
    }
    std::filesystem::current_path(workingFolder);
    // The scratch folder was also the working folder during the loop, so this one check covers
    // both places.
    EXPECT_TRUE(mFolder.List().empty());
}

// The player is told once that nothing is saved, and is pointed at the log
// only where its lines are written: a folder that refuses the saves may
// refuse the log too, and then the message says that no log was kept.
TEST(ProfileSaveFailureMessage, NamesTheLogOnlyWhereItIsWritten)
{
    // Static so the lambda below can reach it without a capture.
    static std::vector<std::string> shown;
    shown.clear();
    // Records each message box text and answers OK.
    Platform::SetMessageBoxResponder([](const std::string& text, const std::string&, Platform::UINT) {
        shown.push_back(text);
        return Platform::IDOK;
    });
    TestSupport::WidgetServices services;
    ScratchFolder logs;
    // The app data folder is process-wide, so it is saved here and restored at the end.
    const std::wstring before = GetAppDataFolder();
    const struct {
        const char* name;
        std::filesystem::path logFolder;
        std::string says;
    } cases[] = {
        {"TheLogIsWritten", logs.Path(), " (see " + (logs.Path() / "log.txt").string() + ")."},
        {"TheLogIsRefused", logs.Path() / "gone", ", and no log of this run could be kept either."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        SetAppDataFolder(c.logFolder.wstring());
        // The store's own folder does not exist in either case, so every save fails.
        ProfileManager store(1, (logs.Path() / "not-there").string());
        store.LoadGlobalProfile();
        EXPECT_FALSE(store.SaveProfile(*store.GetGlobalProfile()));
        // A second failure shows nothing more; each new store in the loop shows its message once
        // again.
        EXPECT_FALSE(store.SaveProfile(*store.GetGlobalProfile()));
        ASSERT_EQ(shown.size(), 1u);
        // The message must name the store's folder with a trailing separator, directly followed by
        // the case's ending.
        EXPECT_NE(shown[0].find("cannot be saved in " + (logs.Path() / "not-there/").string() + c.says),
                  std::string::npos)
            << shown[0];
    }
    SetAppDataFolder(before);
    Platform::SetMessageBoxResponder(nullptr);
}

// Saves killed between writing their temporary file and the rename leave
// "<file>.XXXXXX" behind; the next start removes them, and a kill during the
// very first save (only the temporary file exists) lists no profile at all.
TEST_F(ProfileStoreTest, TemporaryFilesOfInterruptedSavesAreRemovedAtStart)
{
    // Files named as a store file plus a suffix like these six-character ones are removed on load.
    // "notes.txt.Qq1Ww2" belongs to no store file and "Profile_02.xml.tmp" has a different suffix,
    // so both stay. With only the temporary file of Profile_01 present, no profile is listed.
    mFolder.Write("Profile_01.xml.a1B2c3", ProfileBytes(L"Ann").substr(0, 90));
    mFolder.Write("globalcfg.xml.Zz9Yy8", "<?xml");
    mFolder.Write("notes.txt.Qq1Ww2", "not ours");
    mFolder.Write("Profile_02.xml.tmp", "not a temporary name");
    mStore->LoadGlobalProfile();
    EXPECT_EQ(mStore->GetProfileCount(), 0);
    EXPECT_EQ(mFolder.List(), (std::vector<std::string>{"Profile_02.xml.tmp", "notes.txt.Qq1Ww2"}));
}

// Two ways a save can fail, and neither leaves a temporary file behind.
TEST_F(ProfileStoreTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    mStore->LoadGlobalProfile();
    mStore->SetInt("ScreenMode", 1);
    mStore->Save();
    const std::string before = mFolder.Read("globalcfg.xml");

    // A folder in the way of a profile file makes the final rename fail.
    std::filesystem::create_directory(mFolder.PathOf("Profile_01.xml"));
    // MakeProfile binds a profile to the given file base without writing anything.
    const auto profile = mStore->MakeProfile(L"Ann", "Profile_01");
    EXPECT_FALSE(mStore->SaveProfile(*profile));
    // The directory stays where Profile_01.xml would be, and no "Profile_01.xml.XXXXXX" file is
    // left over.
    EXPECT_EQ(mFolder.List(), (std::vector<std::string>{"Profile_01.xml", "globalcfg.xml"}));

    // A key that cannot be written fails the save before the file is touched.
    mStore->GetGlobalProfile()->SetInt("Bad\xFFKey", 2);
    // This save fails while formatting the key, so globalcfg.xml keeps its earlier bytes exactly.
    mStore->Save();
    EXPECT_EQ(mFolder.Read("globalcfg.xml"), before);
    EXPECT_EQ(mFolder.List(), (std::vector<std::string>{"Profile_01.xml", "globalcfg.xml"}));
}

TEST_F(ProfileStoreTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    mStore->LoadGlobalProfile();
    mStore->SetInt("ScreenMode", 1);
    mStore->Save();
    const std::string before = mFolder.Read("globalcfg.xml");
    // Only read and search rights remain for the owner, so creating files in the folder should be
    // refused.
    std::filesystem::permissions(mFolder.Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // When a file can still be created, the refusal cannot happen and the test is skipped.
    if (std::ofstream(mFolder.PathOf("probe")).is_open())
        GTEST_SKIP() << "this user may write into read-only folders";
    mStore->SetInt("ScreenMode", 2);
    // The refused save leaves the old file byte for byte, and leaves no temporary file.
    mStore->Save();
    EXPECT_EQ(mFolder.Read("globalcfg.xml"), before);
    EXPECT_EQ(mFolder.List(), std::vector<std::string>{"globalcfg.xml"});
}

// A store built without a folder takes the app data folder at construction. The folder is reset
// right after, yet the store keeps using the one it saw, and a Cyrillic name survives a save and a
// reload.
TEST_F(ProfileStoreTest, TheStoreWorksInThePerUserFolder)
{
    const std::wstring before = GetAppDataFolder();
    SetAppDataFolder(std::filesystem::path(mFolder.Folder()).wstring());
    ProfileManager store(1);
    SetAppDataFolder(before);
    store.LoadGlobalProfile();
    ASSERT_TRUE(store.CreateProfile(L"Зоя"));
    store.Save();
    EXPECT_EQ(mFolder.List(), (std::vector<std::string>{"Profile_01.xml", "globalcfg.xml"}));
    ProfileManager again(1, mFolder.Folder());
    again.LoadGlobalProfile();
    EXPECT_EQ(ListedNames(again), std::vector<std::wstring>{L"Зоя"});
}

// Slot n maps to "Profile_" plus n+1 in two digits, for example slot 8 to "Profile_09".
// IsSlotFileBase accepts only those ten bases exactly, refusing other numbers, one digit, lower
// case, an extension, other names and path pieces.
TEST_F(ProfileStoreTest, SlotsAreNamedProfile01ToProfile10)
{
    const std::pair<int, const char*> cases[] = {{0, "Profile_01"}, {1, "Profile_02"}, {8, "Profile_09"}, {9, "Profile_10"}};
    for (const auto& [slot, base] : cases) {
        EXPECT_EQ(ProfileManager::GetSlotFileBase(slot), base);
        EXPECT_EQ(ProfileManager::GetSlotFileName(slot), std::string(base) + ".xml");
        EXPECT_TRUE(ProfileManager::IsSlotFileBase(base));
    }
    for (const char* other : {"Profile_00", "Profile_11", "Profile_1", "profile_01", "Profile_01.xml", "globalcfg", "",
                              "../Profile_01", "Profile_01/"})
        EXPECT_FALSE(ProfileManager::IsSlotFileBase(other)) << other;
}

// Each creation takes the lowest free slot, so ten creations fill slots 0 to 9 in order.
// GetProfileName fails for indices outside 0 to 9 and leaves its output untouched.
TEST_F(ProfileStoreTest, CreatedProfilesAreListedAndFillTheSlotsInOrder)
{
    mStore->LoadGlobalProfile();
    for (int slot = 0; slot < ProfileManager::kSlotCount; ++slot)
        ASSERT_TRUE(mStore->CreateProfile(L"P" + std::to_wstring(slot)));
    EXPECT_EQ(mStore->GetProfileCount(), 10);
    EXPECT_EQ(ListedSlots(*mStore), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    std::wstring name;
    EXPECT_TRUE(mStore->GetProfileName(9, name));
    EXPECT_EQ(name, L"P9");
    EXPECT_FALSE(mStore->GetProfileName(-1, name));
    EXPECT_FALSE(mStore->GetProfileName(10, name));
    EXPECT_EQ(name, L"P9");

    // Once all slots are full, FindFreeSlot and CreateProfile fail without touching the folder. A
    // reload then lists the same names in the same order.
    const auto files = mFolder.List();
    int slot = 0;
    EXPECT_FALSE(mStore->FindFreeSlot(slot));
    EXPECT_FALSE(mStore->CreateProfile(L"Eleventh"));
    EXPECT_EQ(mFolder.List(), files) << "a creation without a free slot writes nothing";

    ProfileManager again(1, mFolder.Folder());
    again.LoadGlobalProfile();
    EXPECT_EQ(ListedNames(again), ListedNames(*mStore));
}

// When two files carry the same name, only the lower slot is listed: slot 1, file Profile_02. The
// other file's slot counts as free, so the four creations take slots 0, 2, 3 and 4.
TEST_F(ProfileStoreTest, ARepeatedNameIsListedOnceAndItsSlotIsReusedLast)
{
    mFolder.Write("Profile_02.xml", ProfileBytes(L"Ann", 1));
    mFolder.Write("Profile_05.xml", ProfileBytes(L"Ann", 4));
    mStore->LoadGlobalProfile();
    EXPECT_EQ(ListedSlots(*mStore), std::vector<int>{1});

    std::vector<std::string> created;
    for (const wchar_t* name : {L"B", L"C", L"D", L"E"}) {
        ASSERT_TRUE(mStore->CreateProfile(name));
        created.push_back(ProfileManager::GetSlotFileBase(mStore->FindProfile(name)->mSlot));
    }
    EXPECT_EQ(created, (std::vector<std::string>{"Profile_01", "Profile_03", "Profile_04", "Profile_05"}));
    // Reusing slot 4 first moves its old file to "Profile_05.xml.damaged".
    EXPECT_EQ(mFolder.Read("Profile_05.xml.damaged"), ProfileBytes(L"Ann", 4))
        << "the unlisted file is kept, not overwritten";
    std::shared_ptr<PlayerProfile> ann;
    // "Ann" still loads from the listed file, whose Level is 1.
    ASSERT_TRUE(mStore->LoadProfileByName(ann, L"Ann"));
    int level = 0;
    ann->GetInt("Level", level, 0);
    EXPECT_EQ(level, 1);
}

// An empty, truncated or garbage profile file is listed under its file name, in the slot its name
// gives. Loading it fails, leaves the output null, and the file itself stays.
TEST_F(ProfileStoreTest, AFileWithADamagedHeaderIsListedUnderItsFileName)
{
    mFolder.Write("Profile_07.xml", "");
    mFolder.Write("Profile_08.xml", ProfileBytes(L"Ann").substr(0, 100));
    mFolder.Write("Profile_09.xml", "garbage");
    mStore->LoadGlobalProfile();
    EXPECT_EQ(ListedNames(*mStore), (std::vector<std::wstring>{L"Profile_07.xml", L"Profile_08.xml", L"Profile_09.xml"}));
    EXPECT_EQ(ListedSlots(*mStore), (std::vector<int>{6, 7, 8}));
    std::shared_ptr<PlayerProfile> profile;
    EXPECT_FALSE(mStore->LoadProfileByName(profile, L"Profile_07.xml"));
    EXPECT_FALSE(mStore->LoadProfileByName(profile, L"Profile_08.xml"));
    EXPECT_EQ(profile, nullptr);
    EXPECT_EQ(mFolder.Read("Profile_08.xml"), ProfileBytes(L"Ann").substr(0, 100)) << "the file stays for the player to delete";
}

// A file whose name element cannot be found is not listed but is reported by
// GetUnnamedProfileFiles, and its slot counts as free. Creating a profile there first moves the
// file to ".damaged" and drops it from that report.
TEST_F(ProfileStoreTest, AFileWhoseNameCannotBeReadIsSkippedAndKeptAsideOnReuse)
{
    // Only the name tag is changed, so this differs from the damaged-header case above, which is
    // listed under its file name.
    const std::string unreadableName = ProfileBytes(L"Ann").replace(ProfileBytes(L"Ann").find("<name>"), 6, "<profile>");
    mFolder.Write("Profile_01.xml", unreadableName);
    mStore->LoadGlobalProfile();
    EXPECT_EQ(mStore->GetProfileCount(), 0);
    EXPECT_EQ(mStore->GetUnnamedProfileFiles(), std::vector<std::string>{"Profile_01.xml"});
    ASSERT_TRUE(mStore->CreateProfile(L"Ben"));
    EXPECT_EQ(mStore->FindProfile(L"Ben")->mSlot, 0);
    EXPECT_EQ(mFolder.Read("Profile_01.xml.damaged"), unreadableName);
    EXPECT_TRUE(mStore->GetUnnamedProfileFiles().empty());
}

// DeleteProfile removes the slot file and the companion with the given extension and the same
// base, here "Profile_02.locsave". It fails for an unlisted or differently cased name and leaves
// other profiles' files in place.
TEST_F(ProfileStoreTest, DeletionRemovesTheFileAndItsCompanion)
{
    mStore->LoadGlobalProfile();
    ASSERT_TRUE(mStore->CreateProfile(L"Ann"));
    ASSERT_TRUE(mStore->CreateProfile(L"Ben"));
    mFolder.Write("Profile_02.locsave", "old");
    EXPECT_TRUE(mStore->DeleteProfile(L"Ben", ".locsave"));
    EXPECT_EQ(ListedNames(*mStore), std::vector<std::wstring>{L"Ann"});
    EXPECT_EQ(mFolder.List(), std::vector<std::string>{"Profile_01.xml"});
    EXPECT_FALSE(mStore->DeleteProfile(L"Ben", ".locsave"));
    EXPECT_FALSE(mStore->DeleteProfile(L"ann", ".locsave"));
    EXPECT_TRUE(mFolder.Exists("Profile_01.xml"));
}

// FindLastProfile succeeds only when the remembered path is exactly a slot base with a listed
// profile. A file outside the slot names, relative or absolute paths, a one-digit number, the
// extension or empty text all fail and leave the output untouched.
TEST_F(ProfileStoreTest, TheRememberedProfileMustNameASlot)
{
    mFolder.Write("Profile_03.xml", ProfileBytes(L"Cat"));
    mFolder.Write("evil.xml", ProfileBytes(L"Evil"));
    mStore->LoadGlobalProfile();
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"Profile_03", true}, {"", false},          {"Profile_04", false}, {"evil", false},
        {"../evil", false},   {"/etc/passwd", false}, {"Profile_3", false},  {"Profile_03.xml", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        mStore->SetString("CurrentProfilePath", test.path);
        std::wstring name = L"unchanged";
        EXPECT_EQ(mStore->FindLastProfile(name), test.found);
        EXPECT_EQ(name, test.found ? L"Cat" : L"unchanged");
    }
}

// CreatePlayerProfile writes the profile into the first free slot, makes it current and reports it
// to the host once. SaveCurrentPlayerProfile copies the host's volumes and cursor flag into the
// profile before writing, and remembers its file base, which a new store resolves back to "Ann".
TEST_F(ProfileStoreTest, CurrentProfileIsCreatedSelectedAndSaved)
{
    SetProfileHost(mHost);
    mStore->LoadGlobalProfile();
    ASSERT_TRUE(CreatePlayerProfile(L"Ann"));
    const auto current = GetCurrentPlayerProfile();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetName(), L"Ann");
    EXPECT_EQ(current->GetFileBase(), "Profile_01");
    EXPECT_EQ(mHost->mChanges, std::vector<std::shared_ptr<PlayerProfile>>{current});

    current->SetInt("Level", 4);
    ASSERT_TRUE(SaveCurrentPlayerProfile());
    EXPECT_EQ(RememberedPath(), L"Profile_01");

    ProfileManager again(1, mFolder.Folder());
    again.LoadGlobalProfile();
    std::wstring last;
    ASSERT_TRUE(again.FindLastProfile(last));
    EXPECT_EQ(last, L"Ann");
    std::shared_ptr<PlayerProfile> loaded;
    ASSERT_TRUE(again.LoadProfileByName(loaded, L"Ann"));
    EXPECT_EQ(loaded->GetVars(), (PlayerProfile::VarMap{{"1.Level", L"4"},
                                                        {"1.MusicVolume", L"0.699999988"},
                                                        {"1.SoundVolume", L"0.5"},
                                                        {"1.UseGameCursors", L"1"}}));
}

// Selecting re-reads the file and yields a new object without unsaved changes. Selecting an
// unlisted name fails.
TEST_F(ProfileStoreTest, SelectionLoadsTheFileAfresh)
{
    SetProfileHost(mHost);
    mStore->LoadGlobalProfile();
    ASSERT_TRUE(CreatePlayerProfile(L"Ann"));
    const auto first = GetCurrentPlayerProfile();
    first->SetInt("Unsaved", 1);
    ASSERT_TRUE(SelectPlayerProfile(L"Ann"));
    EXPECT_NE(GetCurrentPlayerProfile(), first);
    EXPECT_FALSE(GetCurrentPlayerProfile()->HasVar("Unsaved"));
    EXPECT_FALSE(SelectPlayerProfile(L"Nobody"));
    EXPECT_EQ(GetCurrentPlayerProfile()->GetName(), L"Ann") << "a failed selection keeps the current profile";
}

// Deleting another profile keeps the current one, while deleting the current one clears it and
// leaves the listing empty.
TEST_F(ProfileStoreTest, DeletingTheCurrentProfileClearsIt)
{
    SetProfileHost(mHost);
    mStore->LoadGlobalProfile();
    ASSERT_TRUE(CreatePlayerProfile(L"Ann"));
    ASSERT_TRUE(CreatePlayerProfile(L"Ben"));
    EXPECT_TRUE(DeletePlayerProfile(L"Ann"));
    EXPECT_EQ(GetCurrentPlayerProfile()->GetName(), L"Ben") << "another profile's deletion keeps the current one";
    EXPECT_TRUE(DeletePlayerProfile(L"Ben"));
    EXPECT_EQ(GetCurrentPlayerProfile(), nullptr);
    EXPECT_EQ(mStore->GetProfileCount(), 0);

    // A current profile whose name is no longer listed is still cleared.
    auto orphan = mStore->MakeProfile(L"Orphan", "Profile_05");
    SetCurrentPlayerProfile(orphan);
    EXPECT_FALSE(DeletePlayerProfile(L"Orphan"));
    EXPECT_EQ(GetCurrentPlayerProfile(), nullptr);
}

TEST_F(ProfileStoreTest, ForgettingNeedsACurrentProfile)
{
    SetProfileHost(mHost);
    mStore->LoadGlobalProfile();
    mStore->SetString("CurrentProfilePath", "Profile_02");
    mStore->ForgetCurrentProfile();
    EXPECT_EQ(RememberedPath(), L"Profile_02");
    mStore->RememberCurrentProfile();
    EXPECT_EQ(RememberedPath(), L"Profile_02");

    ASSERT_TRUE(CreatePlayerProfile(L"Ann"));
    mStore->RememberCurrentProfile();
    EXPECT_EQ(RememberedPath(), L"Profile_01");
    mStore->ForgetCurrentProfile();
    EXPECT_EQ(RememberedPath(), L"");
}

// A host whose store is null makes every current-profile operation return false, and so does
// having no host at all. Nothing is written to the folder in either case.
TEST_F(ProfileStoreTest, WithoutAStoreTheOperationsAnswerFalse)
{
    mHost->mStore.reset();
    SetProfileHost(mHost);
    EXPECT_FALSE(CreatePlayerProfile(L"Ann"));
    EXPECT_FALSE(SelectPlayerProfile(L"Ann"));
    EXPECT_FALSE(DeletePlayerProfile(L"Ann"));
    EXPECT_FALSE(SaveCurrentPlayerProfile());

    auto profile = std::make_shared<PlayerProfile>(1);
    SetCurrentPlayerProfile(profile);
    EXPECT_FALSE(SaveCurrentPlayerProfile());
    EXPECT_TRUE(profile->HasVar("MusicVolume")) << "the state is copied even without a store";

    // With no host there is no store to reach, so selection fails here as well.
    SetProfileHost({});
    EXPECT_FALSE(SelectPlayerProfile(L"Ann"));
    EXPECT_TRUE(mFolder.List().empty());
}
