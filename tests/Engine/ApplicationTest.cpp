/*
 * Tests the application object against a test system whose services are fakes or recorders. One
 * game description is registered for the process and refilled and selected in each SetUp, and
 * SetUp also installs the system globally with scene services that hand out images.
 * TApplication::Create reads the description. Start then builds the managers, loads the resource
 * manifests and opens the intro, and Shutdown releases those managers again. TearDown undoes each
 * piece of global state, so nothing leaks from one test into the next.
 */
#include "Engine/IGame.h"
#include "Engine/TApplication.h"
#include "Engine/TGameDescription.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuManager.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TTrophyManager.h"
#include "Base/Files/Paths.h"
#include "Base/Profiles/ProfileManager.h"
#include "Scene/CommandManager.h"
#include "Scene/SceneServices.h"
#include "App/System.h"
#include "Base/Text/TextEncoding.h"
#include "Base/WinServices.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinZoomManager.h"
#include "Platform/Clock.h"
#include "Support/MountedScratchFolder.h"
#include "Support/ScratchFolder.h"
#include "Support/TestApplication.h"
#include "Support/TestImage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// The same name fills the description and selects it, so the two must agree.
constexpr char kTestGameName[] = "Application Test Ward";

// Function-local statics register the description once per process, on the first call; later calls
// return the same object, whose contents SetUp overwrites, so the registered pointer stays valid.
TGameDescription& TestDescription()
{
    static TGameDescription description;
    static const bool registered = [] {
        RegisterGameDescription(&description);
        return true;
    }();
    static_cast<void>(registered);
    return description;
}

// Music that notes the set calls the application makes.
class SetRecordingMusic : public RecordingMusic {
public:
    // Records each set call as a plain string, which the tests compare exactly, including whether
    // a stop fades.
    void LoadSets(const std::string& fileName) override { calls.push_back("load " + fileName); }
    void SelectSet(const std::string& name) override { calls.push_back("select " + name); }
    void StopSet(bool fade) override { calls.push_back(fade ? "stop fading" : "stop"); }
    std::vector<std::string> calls;
};

class SlotRecordingCursors : public Vela::ICursorManager {
public:
    // Keeps the last image set for each cursor index and always reports success.
    bool SetCursorImage(int index, std::shared_ptr<Vela::Image> image) override
    {
        slots[index] = std::move(image);
        return true;
    }
    std::map<int, std::shared_ptr<Vela::Image>> slots;
};

class ImageServices : public Vela::ISceneServices {
public:
    // operator[] inserts an empty entry on first use and fills it, so every request for an id
    // returns the same image and tests can compare pointers with the map.
    std::shared_ptr<Vela::Image> GetImage(const std::string& id) override
    {
        auto& image = images[id];
        if (!image)
            image = std::make_shared<TestImage>();
        return image;
    }
    // No fonts and no strings, so lookups through scene services always fail.
    Vela::Font* GetFont(const std::string&) override { return nullptr; }
    bool TryGetString(const std::string&, std::wstring&) override { return false; }
    std::map<std::string, std::shared_ptr<Vela::Image>> images;
};

// A game that offers nothing, returning null from every getter and ignoring the other calls, and
// counts only requests to show its in-game menu.
class CountingGame : public IGame {
public:
    std::shared_ptr<TGameBase> GetOwnerScreen() override { return nullptr; }
    std::shared_ptr<TConfig> GetConfig() override { return nullptr; }
    std::shared_ptr<TPlayerCharacter> GetPlayer() override { return nullptr; }
    std::shared_ptr<TTutorial> GetTutorial() override { return nullptr; }
    std::shared_ptr<Vela::TCommandManager> GetCommandManager() override { return nullptr; }
    std::shared_ptr<TElevator> GetElevator(int) override { return nullptr; }
    void SetHandler(int, std::shared_ptr<void>) override {}
    void ReleaseObject(std::shared_ptr<void>) override {}
    void ShowInGameMenu() override { ++inGameMenus; }
    void RestartLevel() override {}
    void AddPoints(int) override {}
    void AddHearts(int) override {}
    void RequestUpgradeShop() override {}
    void RequestShiftEnd() override {}
    int inGameMenus = 0;
};

class Application : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        Platform::UseVirtualClock(true, 1000);
        Vela::SetAppDataFolder(Vela::Utf8ToWide(userFolder.Folder()));
        TGameDescription& description = TestDescription();
        // Resetting to a default description clears fields that earlier tests set, such as exit
        // confirmation, string tables and the localization folder.
        description = TGameDescription{};
        description.mName = kTestGameName;
        description.mTitle = "Ward Title";
        // The version is given as UTF-8 bytes, and a later test expects it back as the matching
        // wide string.
        description.mVersion = "2.7.1\xC3\xA9";
        description.mDataFolder = "data/ward";
        description.mIconPath = "icon/ward.ico";
        description.mGameScreenId = 0x10001;
        description.mMaxProfileNameLength = 9;
        description.mEscapeKeyEnabled = true;
        // Selection must return the registered object itself, the one being filled here.
        ASSERT_EQ(SelectGameDescription(kTestGameName), &description);

        // The recording music, fake resources, cursors and images are fixture members, so tests
        // can inspect what the application did to them.
        system = std::make_shared<TestSystem>();
        system->mSound = std::make_shared<FakeSoundManager>();
        system->mMusic = music;
        system->mResourceManager = resources;
        // The profile manager keeps its files in the scratch user folder and loads the global
        // profile before the application exists.
        system->mProfileManager = std::make_shared<Vela::ProfileManager>(1, userFolder.Folder());
        system->mProfileManager->LoadGlobalProfile();
        system->mCursorManager = cursors;
        system->mInputManager = std::make_shared<Vela::Win32InputManager>(true, false);
        system->mZoomManager = std::make_shared<Vela::WinZoomManager>();
        Vela::System::SetGlobal(system);
        Vela::SetSceneServices(images);
    }
    // Shutdown runs only for a started application; tests that shut down themselves clear started,
    // so it is never called twice. The application is dropped before the globals it may use are
    // cleared.
    void TearDown() override
    {
        if (app && started)
            app->Shutdown();
        app.reset();
        Vela::SetSceneServices(nullptr);
        Vela::System::SetGlobal(nullptr);
        Vela::SetAppDataFolder(L"");
        Platform::UseVirtualClock(false);
        SelectGameDescription("");
    }

    // The intro file is written into the mounted files before Create, system->mApp is set before
    // Start, and one short frame lets the intro settle as the only screen the tests expect.
    void CreateAndStart()
    {
        // One long silent slide keeps the intro on screen while a test looks at
        // the stack; without slides it hands over to the main menu at once.
        const std::string intro = "<scene><root><clip name='Slides'/></root><variables>"
                                  "<struct name='Slide01' image='NoSuchPicture' silent='true' hold='1000'/>"
                                  "</variables></scene>";
        files.Write("properties/menu/MenuIntro.xml", std::vector<std::uint8_t>(intro.begin(), intro.end()));
        app = TApplication::Create();
        ASSERT_NE(app, nullptr);
        system->mApp = app;
        app->Start();
        // Set before the frame, so TearDown still shuts down if the frame fails.
        started = true;
        app->UpdateFrame(0.01f);
    }

    std::vector<int> StackIds() const
    {
        std::vector<int> ids;
        for (const auto& entry : app->GetMenuManager()->GetStack())
            ids.push_back(entry.mId);
        return ids;
    }

    // Members are built in declaration order, so log exists before resources, which is constructed
    // with it.
    MountedScratchFolder files;
    ScratchFolder userFolder;
    EventLog log = MakeEventLog();
    std::shared_ptr<SetRecordingMusic> music = std::make_shared<SetRecordingMusic>();
    std::shared_ptr<FakeResourceManager> resources = std::make_shared<FakeResourceManager>(log);
    std::shared_ptr<SlotRecordingCursors> cursors = std::make_shared<SlotRecordingCursors>();
    std::shared_ptr<ImageServices> images = std::make_shared<ImageServices>();
    std::shared_ptr<TestSystem> system;
    std::shared_ptr<TApplication> app;
    bool started = false;
};

// Only Create runs here: description fields come through, the fixed size and company name do not
// come from the description, and every manager stays null until Start.
TEST_F(Application, SetupTakesNamesVersionAndSizeFromTheDescription)
{
    app = TApplication::Create();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetProductName(), "Ward Title");
    EXPECT_EQ(app->GetCompanyName(), "Corvelle");
    EXPECT_EQ(app->GetString("COMMON_VERSION_NUMBER"), L"2.7.1\u00E9");
    EXPECT_EQ(app->GetWidth(), 1024);
    EXPECT_EQ(app->GetHeight(), 768);
    EXPECT_EQ(app->GetDataFolderName(), "data/ward");
    EXPECT_EQ(app->GetIconResource(), "icon/ward.ico");
    EXPECT_EQ(app->GetGameScreenId(), 0x10001);
    EXPECT_EQ(app->GetMaxProfileNameLength(), 9);
    EXPECT_TRUE(app->AllowsScreenSaver());
    EXPECT_TRUE(app->PrefersFullscreen());
    EXPECT_EQ(app->GetNextScreenId(), TMenuManager::kIdNone);
    EXPECT_FALSE(app->IsExpertMode());
    EXPECT_EQ(app->GetMenuManager(), nullptr);
    EXPECT_EQ(app->GetGameProfileManager(), nullptr);
    EXPECT_EQ(app->GetCommandManager(), nullptr);
    EXPECT_EQ(app->GetSelf(), app);
}

// With no description selected, both ways of creating an application give null.
TEST_F(Application, NoSelectedDescriptionMeansNoApplication)
{
    SelectGameDescription("");
    EXPECT_EQ(TApplication::Create(), nullptr);
    EXPECT_EQ(CreateApplication(), nullptr);
}

// After Start the managers exist and the intro is the only screen.
TEST_F(Application, StartCreatesManagersLoadsManifestsAndOpensTheIntro)
{
    CreateAndStart();
    EXPECT_NE(app->GetCommandManager(), nullptr);
    EXPECT_NE(app->GetTrophyManager(), nullptr);
    EXPECT_NE(app->GetGameProfileManager(), nullptr);
    ASSERT_NE(app->GetMenuManager(), nullptr);
    EXPECT_TRUE(app->GetMenuManager()->IsEscapeKeyEnabled());
    EXPECT_EQ(StackIds(), std::vector<int>{kMenuIdIntro});
    std::vector<std::string> manifests;
    for (const std::string& line : *log) {
        // rfind at position 0 is a starts-with test, so only manifest load lines are kept, in the
        // order they were logged.
        if (line.rfind("resources.manifest ", 0) == 0)
            manifests.push_back(line);
    }
    const std::vector<std::string> expected = {
        "resources.manifest properties/ResourceManifest.xml",
        "resources.manifest properties/ResourceManifest_fonts.xml",
        "resources.manifest properties/ResourceManifest_platform_images.xml",
    };
    EXPECT_EQ(manifests, expected);

    // Shutdown must null every manager; started is cleared so TearDown does not shut down again.
    app->Shutdown();
    started = false;
    EXPECT_EQ(app->GetMenuManager(), nullptr);
    EXPECT_EQ(app->GetCommandManager(), nullptr);
    EXPECT_EQ(app->GetGameProfileManager(), nullptr);
    EXPECT_EQ(app->GetTrophyManager(), nullptr);
}

// Failing the fonts manifest must end the start with a nonzero exit code and never load the
// platform-images manifest listed after it.
TEST_F(Application, ABrokenManifestStopsTheStartWithoutTheRestOfTheManifests)
{
    resources->badManifests = {"properties/ResourceManifest_fonts.xml"};
    CreateAndStart();
    EXPECT_TRUE(app->ShouldQuit());
    EXPECT_NE(app->GetExitCode(), 0);
    for (const std::string& line : *log)
        EXPECT_NE(line, "resources.manifest properties/ResourceManifest_platform_images.xml");
}

// Needs no Start: the group lists and atlas folders come straight from the application, and
// loading and atlases must list the same names in the same order.
TEST_F(Application, ResourceGroupsListTheSameNamesForLoadingAndAtlases)
{
    app = TApplication::Create();
    ASSERT_NE(app, nullptr);
    Vela::ScreenManager::NameList groups;
    Vela::ScreenManager::NameList atlases;
    app->GetStartupResourceGroups(groups, atlases);
    const Vela::ScreenManager::NameList startup = {"Init", "TitleScreen", "TitleScreenLocalized"};
    EXPECT_EQ(groups, startup);
    EXPECT_EQ(atlases, startup);
    groups.clear();
    atlases.clear();
    app->GetPreloadResourceGroups(groups, atlases);
    const Vela::ScreenManager::NameList preload = {
        "Init", "TitleScreen", "TitleScreenLocalized", "CommonGame", "CommonGameLocalized", "CommonGameBackgrounds",
        "CharacterAnimationHighQuality", "CharacterAnimation", "CharacterAnimationFullVerion"};
    EXPECT_EQ(groups, preload);
    EXPECT_EQ(atlases, preload);
    std::string folder;
    app->GetAtlasFolder(folder);
    EXPECT_EQ(folder, "properties/atlases");
    app->GetAtlasTextureFolder(folder);
    EXPECT_EQ(folder, "properties/atlases/textures");
    EXPECT_EQ(app->GetGamesFolderName(), "Games");
}

// Each case sends a close request and then an exit request. Without confirmation the application
// quits at once and leaves the stack alone. With confirmation the two requests leave a single exit
// dialog, and while loading the loading screen stays on top with no exit dialog.
TEST_F(Application, CloseRequestsQuitAtOnceOrOpenTheExitDialog)
{
    struct Case {
        const char* label;
        bool confirmExit;
        bool loading;
        bool quits;
        std::vector<int> stackAfterTwoRequests;
    };
    const std::vector<Case> cases = {
        {"no confirmation", false, false, true, {kMenuIdIntro}},
        {"confirmation", true, false, false, {kMenuIdIntro, kMenuIdExitDialog}},
        {"confirmation while loading", true, true, false, {kMenuIdIntro, kMenuIdLoading}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // SetUp has already run, so the case changes the registered description directly before
        // Create reads it.
        TestDescription().mConfirmExit = c.confirmExit;
        music->calls.clear();
        CreateAndStart();
        if (c.loading)
            app->CreateLoadingScreen(false);
        app->HandleCloseRequest();
        app->RequestExit();
        EXPECT_EQ(app->ShouldQuit(), c.quits);
        EXPECT_EQ(StackIds(), c.stackAfterTwoRequests);
        // Quitting fades the music out first.
        EXPECT_EQ(music->calls.empty(), !c.quits);
        for (const std::string& call : music->calls)
            EXPECT_EQ(call, "stop fading");
        // Each case shuts down and drops its own application, so the next CreateAndStart starts
        // clean.
        app->Shutdown();
        started = false;
        app.reset();
    }
}

// The loading screen is pushed as the top menu over the intro. The first OnResourcesLoaded pops
// it, fills cursor slots 0 and 1 with images taken from scene services, and loads and selects the
// music sets. A second load ends with none of that.
TEST_F(Application, LoadingScreenIsTheLoadingDialogAndTheFirstEndSetsCursorsAndMusic)
{
    CreateAndStart();
    const auto screen = app->CreateLoadingScreen(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, app->GetMenuManager()->GetTopMenu());
    EXPECT_EQ(StackIds(), (std::vector<int>{kMenuIdIntro, kMenuIdLoading}));
    EXPECT_TRUE(app->IsLoadingShown());
    EXPECT_FALSE(app->PushesLoadingScreen());

    app->OnResourcesLoaded();
    EXPECT_FALSE(app->IsLoadingShown());
    EXPECT_EQ(StackIds(), std::vector<int>{kMenuIdIntro});
    ASSERT_EQ(cursors->slots.size(), 2u);
    EXPECT_EQ(cursors->slots[0], images->images["IMAGE_GAME_CURSOR"]);
    EXPECT_EQ(cursors->slots[1], images->images["IMAGE_HAND_CURSOR"]);
    const std::vector<std::string> musicCalls = {"load properties\\MusicSetList.xml", "select Menu"};
    EXPECT_EQ(music->calls, musicCalls);

    cursors->slots.clear();
    music->calls.clear();
    app->CreateLoadingScreen(false);
    app->OnResourcesLoaded();
    EXPECT_EQ(StackIds(), std::vector<int>{kMenuIdIntro});
    EXPECT_TRUE(cursors->slots.empty());
    EXPECT_TRUE(music->calls.empty());
}

TEST_F(Application, EveryFrameUpdatesTheCommandManager)
{
    CreateAndStart();
    float ticked = 0.0f;
    // The callback adds up the seconds it is given, so two frames of 0.25 must sum to 0.5, showing
    // that each frame passes its step to the command manager.
    app->GetCommandManager()->AddProgressCommand([&ticked](float seconds) { ticked += seconds; }, 1.0f, 0.0f);
    app->UpdateFrame(0.25f);
    app->UpdateFrame(0.25f);
    EXPECT_FLOAT_EQ(ticked, 0.5f);
}

// ResetInput with no game must do nothing. With a game, it asks that game for its in-game menu
// exactly once. The application does not keep the game alive: once the test drops it, the current
// game is null and ResetInput is still harmless.
TEST_F(Application, LosingFocusAsksTheRunningGameForItsMenu)
{
    CreateAndStart();
    app->ResetInput();
    auto game = std::make_shared<CountingGame>();
    app->SetCurrentGame(game);
    app->ResetInput();
    EXPECT_EQ(game->inGameMenus, 1);
    game.reset();
    EXPECT_EQ(app->GetCurrentGame(), nullptr);
    app->ResetInput();
}

// Without Start, the post-cutscene path is found only when the file exists. Level 2 and stage 3
// give _02_03, written with backslashes. Endless mode, an already shown cutscene or a missing file
// each give an empty path.
TEST_F(Application, CutscenePathsNeedTheFileAndRespectTheModes)
{
    files.Write("properties/cutscene/PostCutscene_02_03.xml", {'<', 'x', '/', '>'});
    app = TApplication::Create();
    ASSERT_NE(app, nullptr);
    struct Case {
        const char* label;
        int level;
        int stage;
        bool endless;
        bool shown;
        const char* post;
    };
    const std::vector<Case> cases = {
        {"file present", 2, 3, false, false, "properties\\cutscene\\PostCutscene_02_03.xml"},
        {"no file for the stage", 2, 4, false, false, ""},
        {"endless mode", 2, 3, true, false, ""},
        {"already shown", 2, 3, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        app->SetCurrentLevel(c.level);
        app->SetCurrentStage(c.stage);
        app->SetEndlessMode(c.endless);
        app->SetCutsceneShown(c.shown);
        EXPECT_EQ(app->GetPostCutscenePath(), c.post);
    }
    // The opening cutscene file exists too, yet the expected path is empty.
    files.Write("properties/cutscene/Cutscene_02_03.xml", {'<', 'x', '/', '>'});
    app->SetEndlessMode(false);
    app->SetCutsceneShown(false);
    // The opening cutscene belongs to a player: without a profile there is none.
    EXPECT_EQ(app->GetCutscenePath(), "");
}

TEST_F(Application, TextsComeFromTheStringTableOrAreTheKey)
{
    app = TApplication::Create();
    ASSERT_NE(app, nullptr);
    // Only the more-games key is set, so its text comes back narrowed, while the missing extras
    // key comes back as the key itself.
    app->AddString("URL_MORE_GAMES", L"https://example.org/more");
    app->AddString("COMMON_TITLE", L"Ward \u00C9");
    EXPECT_EQ(app->GetMoreGamesUrl(), "https://example.org/more");
    EXPECT_EQ(app->GetExtrasUrl(), "URL_EXTRAS");
    std::wstring title;
    app->MakeWindowTitle(title);
    EXPECT_EQ(title, L"Ward \u00C9");
}

// The intro is a listed screen and can be hidden and shown; a screen the menu manager does not
// hold is left visible.
TEST_F(Application, ScreenVisibilityChangesOnlyListedScreens)
{
    CreateAndStart();
    const auto listed = std::static_pointer_cast<Vela::Widget>(app->GetMenuManager()->GetTopMenu());
    ASSERT_NE(listed, nullptr);
    const auto stranger = std::make_shared<TestScreen>("stranger");
    app->SetScreenVisible(listed, false);
    app->SetScreenVisible(stranger, false);
    EXPECT_FALSE(listed->IsVisible());
    EXPECT_TRUE(stranger->IsVisible());
    app->SetScreenVisible(listed, true);
    EXPECT_TRUE(listed->IsVisible());
}

TEST_F(Application, StringTablesLoadFromTheFolderTheRootAndTheLanguage)
{
    // Builds the smallest workbook the loader reads: one row pairing a key with its text.
    const auto table = [](const std::string& key, const std::string& text) {
        const std::string xml = "<Workbook><Worksheet><Table><Row><Cell><Data>" + key + "</Data></Cell><Cell><Data>" +
                                text + "</Data></Cell></Row></Table></Worksheet></Workbook>";
        return std::vector<std::uint8_t>(xml.begin(), xml.end());
    };
    files.Write("properties/localized/Text.xml", table("KEY_FOLDER", "folder"));
    files.Write("Text.xml", table("KEY_ROOT", "root"));
    files.Write("properties/localized/Url_de.xml", table("KEY_GERMAN", "german"));
    files.Write("Url_de.xml", table("KEY_GERMAN_ROOT", "german root"));
    // Text is read from the folder and from the root. Url is optional and localized, and is also
    // read at the root, so only a language with a file adds its keys. An empty language loads none
    // of them, and since the table is optional that is not a failure.
    TestDescription().mLocalizationFolder = "properties\\localized";
    AddStringTable(TestDescription(), "Text", TStringTableEntry::kAlsoAtRoot);
    AddStringTable(TestDescription(), "Url",
                   TStringTableEntry::kOptional | TStringTableEntry::kLocalized | TStringTableEntry::kAlsoAtRoot);
    const auto os = std::make_shared<Vela::WinServices>();
    system->mOsServices = os;
    struct Case {
        const char* language;
        bool german;
    };
    for (const Case& c : {Case{"de", true}, Case{"", false}}) {
        SCOPED_TRACE(c.language);
        // The language is set on the OS services before Create, and a new application is made for
        // each case.
        os->SetLanguage(c.language);
        app = TApplication::Create();
        ASSERT_NE(app, nullptr);
        app->LoadStringTables();
        std::wstring text;
        EXPECT_TRUE(app->LookupString("KEY_FOLDER", text));
        EXPECT_EQ(text, L"folder");
        EXPECT_TRUE(app->LookupString("KEY_ROOT", text));
        EXPECT_EQ(app->LookupString("KEY_GERMAN", text), c.german);
        EXPECT_EQ(app->LookupString("KEY_GERMAN_ROOT", text), c.german);
    }
}

// Numbers are padded to two digits and longer ones are kept whole; -1 already has two characters
// and gets no padding.
TEST(LevelKey, IsTwoDigitsAtLeast)
{
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "Level_00"}, {3, "Level_03"}, {42, "Level_42"}, {123, "Level_123"}, {-1, "Level_-1"}};
    for (const auto& [number, key] : cases)
        EXPECT_EQ(FormatLevelKey(number), key) << number;
}

} // namespace
