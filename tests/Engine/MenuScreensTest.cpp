// The menu screens on a real profile store: the registry rows and their
// classes, the first start (mandatory profile, then the difficulty question),
// the main menu's particles, hover raising and optional buttons, the name
// rules of the creation dialog, the question dialogs' answers, the settings
// dialog keeping and restoring, the exit dialog's deferred quit, the credits
// ignoring keys and the loading bar. Layouts are written by the test; the application is a
// recording context.
#include "Engine/Menus/TMenuChooseDifficultyDialog.h"
#include "Engine/Menus/TMenuChooseProfile.h"
#include "Engine/Menus/TMenuConfirmDialog.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Menus/TMenuCreateProfileDialog.h"
#include "Engine/Menus/TMenuCredits.h"
#include "Engine/Menus/TMenuCutscene.h"
#include "Engine/Menus/TMenuExitDialog.h"
#include "Engine/Menus/TMenuInGame.h"
#include "Engine/Menus/TMenuIntro.h"
#include "Engine/Menus/TMenuLoading.h"
#include "Engine/Menus/TMenuMain.h"
#include "Engine/Menus/TMenuReportProfileCorruptionDialog.h"
#include "Engine/Menus/TMenuScreens.h"
#include "Engine/Menus/TMenuSelectLevel.h"
#include "Engine/Menus/TMenuSettingsDialog.h"
#include "Engine/Menus/TMenuSignInDialog.h"
#include "Engine/Menus/TMenuSkipTutorialDialog.h"
#include "Engine/Menus/TMenuSummaryDialog.h"
#include "Engine/Menus/TMenuTryExpertModeDialog.h"
#include "Engine/Menus/TMenuUpgradeDialog.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileInfo.h"
#include "Engine/Profiles/TProfileManager.h"
#include "App/IMainLoop.h"
#include "Base/WinServices.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/ParticleControler.h"
#include "Scene/RenderableString2.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Scene.h"
#include "Scene/Transform.h"
#include "Widgets/TButton.h"
#include "Widgets/EditWidget.h"
#include "Widgets/TButtonController.h"
#include "Widgets/WidgetManager.h"
#include "Renderer/Graphics.h"
#include "Support/InstalledRenderer.h"
#include "Support/RecordingMenuContext.h"
#include "Support/MenuScreenBed.h"
#include "Support/MenuTestHost.h"
#include "Support/MountedScratchFolder.h"
#include "Support/ProfileStoreFixture.h"
#include "Support/RecordingRenderer.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <typeinfo>

using namespace TestSupport;

namespace {

// The desktop's main loop, with the platform hooks the main menu asks noted or set by the test.
class DesktopLoop : public Vela::IMainLoop {
public:
    // Run and Shutdown do nothing and the loop never reports fullscreen, so the only effects the
    // main menu can have on this loop are the flags read below and the calls recorded in the
    // vectors.
    void Run() override {}
    void Shutdown() override {}
    bool IsFullscreen() override { return false; }
    // The main menu reads this to enable MoreGamesButton; a test sets it to false and expects the
    // button disabled.
    bool HasMoreGames() override { return moreGames; }
    // While this returns true the main menu is expected to ignore its own button clicks: no link
    // opens and no screen changes.
    bool IsLeaderboardViewActive() override { return leaderboardsInFront; }
    // Each platform view call appends its name, so a test can compare both the views that were
    // opened and their order.
    void ShowLeaderboards() override { shown.push_back("leaderboards"); }
    void ShowAchievements() override { shown.push_back("achievements"); }
    // Every call is kept rather than only the last, so tests read back() after each screen change:
    // true while the main menu is on top, false once a dialog covers it.
    void SetMainMenuShown(bool active) override { mainMenuActive.push_back(active); }

    // Defaults to true so the more-games button stays enabled unless a test clears it before the
    // main menu opens.
    bool moreGames = true;
    bool leaderboardsInFront = false;
    std::vector<std::string> shown;
    std::vector<bool> mainMenuActive;
};

// The main menu layout: WelcomeText starts empty and receives the greeting, and each struct under
// variables declares one button by name. ProfileNameButton also names the dialog it opens.
const char kMainMenuLayout[] = "<scene><root><text name='WelcomeText' sText=''/></root><variables>"
                           "<struct name='NewGameButton' text='#New'/>"
                           "<struct name='NewEndlessButton' text='#Endless'/>"
                           "<struct name='MoreGamesButton' text='#More'/>"
                           "<struct name='TellAFriendButton' text='#Tell'/>"
                           "<struct name='ExtrasButton' text='#Extras'/>"
                           "<struct name='ProfileNameButton' text='#Name' dialog='ID_CHOOSE_PROFILE'/>"
                           "<struct name='LeaderboardsButton' text='#Boards'/>"
                           "<struct name='AchievementsButton' text='#Trophies'/>"
                           "</variables></scene>";
// The creation dialog layout: the Info and Warning clips under Dialog are the two panels that the
// name check shows one at a time, and CancelButton leads back through its dialog attribute.
const char kCreateLayout[] = "<scene><root><clip name='Dialog'><clip name='Info'/><clip name='Warning'/></clip>"
                             "</root><variables>"
                             "<struct name='CreateButton' text='#Create'/>"
                             "<struct name='CancelButton' text='#Cancel' dialog='ID_BACK'/>"
                             "<struct name='EditButton' text='#Edit'/>"
                             "</variables></scene>";
// Every registry row without its own entry in the SetUp map gets this layout, so it holds the
// buttons of all the question dialogs: yes/no, the two difficulties and OK.
const char kQuestionLayout[] = "<scene><root><clip name='Panel'/></root><variables>"
                               "<struct name='YesButton' text='#Yes'/><struct name='NoButton' text='#No'/>"
                               "<struct name='NormalButton' text='#Normal'/>"
                               "<struct name='ExpertButton' text='#Expert'/>"
                               "<struct name='OKButton' text='#OK'/>"
                               "</variables></scene>";
// Three check buttons with a normal and a check image each; the settings test toggles them and
// expects their changes to apply at once and be kept or restored at the end.
const char kSettingsLayout[] = "<scene><root><clip name='Panel'/></root><variables>"
                               "<struct name='YesButton' text='#Yes'/><struct name='NoButton' text='#No'/>"
                               "<struct name='FullscreenButton' normal='Box' check='Ticked' text='#Full'/>"
                               "<struct name='UseGameCursorsButton' normal='Box' check='Ticked' text='#Cursors'/>"
                               "<struct name='TutorialButton' normal='Box' check='Ticked' text='#Tutorial'/>"
                               "</variables></scene>";
// Intro slides are declared out of order on purpose. The intro test expects only Slide01, Slide03
// and Slide04 to become slides, sorted by name and renamed Slide00 to Slide02. Slide02 is dropped
// for its missing picture, Slide04 is kept without a picture because it is silent, and the other
// names yield no slide. Slide03 lasts 0.5 + 2 + 0.5 = 3 s, and the padded background name of
// Slide01 still gives a white colour.
const char kIntroLayout[] = "<scene><root><clip name='Slides'/><clip name='Fader'/><clip name='Background'/>"
                            "</root><variables>"
                            "<struct name='Slide03' image='Second' in='0.5' hold='2' out='0.5'/>"
                            "<struct name='Slide01' image='First' in='0' hold='0' out='0' background=' White '/>"
                            "<struct name='Slide02' image='NoSuchPicture'/>"
                            "<struct name='Slide04' image='NoSuchPicture' silent='true' skippable='false' hold='1'/>"
                            "<struct name='Slide1' image='First'/><struct name='SlideAB' image='First'/>"
                            "<struct name='Slides01' image='First'/><struct name='Slide05'/>"
                            "</variables></scene>";
// FailedDialog starts hidden; on a failed sign-in the test expects it shown and Dialog hidden,
// with OkButton closing the screen.
const char kSignInLayout[] = "<scene><root><clip name='Dialog'/><clip name='FailedDialog' visible='false'/>"
                             "</root><variables><struct name='OkButton' text='#OK'/></variables></scene>";
// A row of the profile list with the lines the list fills.
std::string ProfileRowXml(int slot)
{
    // The slot number forms the row clip's name, for example slot 1 gives "Slot1", and the four
    // text lines start empty until the list fills them.
    return "<clip name='Slot" + std::to_string(slot) +
           "'><text name='ProfileName' sText=''/><text name='Level' sText=''/><text name='Stage' sText=''/>"
           "<text name='Points' sText=''/></clip>";
}
// Three rows, each with a matching SelectSlotNButton check button, so the list tests expect
// exactly three slots however many profiles exist.
const std::string kProfilesLayout = "<scene><root><clip name='List'>" + ProfileRowXml(0) + ProfileRowXml(1) +
                                    ProfileRowXml(2) +
                                    "</clip></root><variables>"
                                    "<struct name='SelectSlot0Button' normal='Box' check='Ticked' text='#0'/>"
                                    "<struct name='SelectSlot1Button' normal='Box' check='Ticked' text='#1'/>"
                                    "<struct name='SelectSlot2Button' normal='Box' check='Ticked' text='#2'/>"
                                    "<struct name='CreateButton' text='#C'/><struct name='DeleteButton' text='#D'/>"
                                    "<struct name='SelectButton' text='#S'/><struct name='BackButton' text='#B'/>"
                                    "</variables></scene>";
// The loading screen scales ProgressBar horizontally by its progress.
const char kLoadingLayout[] = "<scene><root><clip name='ProgressBar'/></root></scene>";
// A scene with a single panel and no buttons, for screens that must cope with finding none of
// their clips or buttons.
const char kPlainLayout[] = "<scene><root><clip name='Panel'/></root></scene>";

class MenuScreens : public MenuScreenBed {
protected:
    void SetUp() override
    {
        // The profile store is prepared first, then the recording context; the intro's pictures
        // are added before any layout is read, so slides naming "First" or "Second" find them.
        ProfileStoreFixture::SetUp();
        SetUpContext();
        services->AddImage("First", 32, 32);
        services->AddImage("Second", 32, 32);
        // Maps each menu id that has its own layout to a file name and text; every other id falls
        // back to question.xml below.
        const std::map<int, std::pair<std::string, const char*>> layouts = {
            {kMenuIdMain, {"main.xml", kMainMenuLayout}},
            {kMenuIdCreateProfile, {"create.xml", kCreateLayout}},
            {kMenuIdSettingsDialog, {"settings.xml", kSettingsLayout}},
            {kMenuIdLoading, {"loading.xml", kLoadingLayout}},
            {kMenuIdIntro, {"intro.xml", kIntroLayout}},
            {kMenuIdChooseProfile, {"profiles.xml", kProfilesLayout.c_str()}},
        };
        auto registry = std::make_shared<TMenuRegistry>();
        RegisterMenuScreens(*registry);
        for (TMenuInfo& row : *registry) {
            const auto own = layouts.find(row.mId);
            // The structured binding takes either the found pair or a fallback pair built on the
            // spot, so each row always ends with some layout path.
            const auto& [name, text] = own != layouts.end() ? own->second : std::make_pair(std::string("question.xml"), kQuestionLayout);
            // The path WriteSceneFile returns becomes the row's layout, so the manager loads the
            // file the test wrote.
            row.mLayout = WriteSceneFile(files, name, text);
        }
        // plain.xml belongs to no row; the factory test and the sign-in test name it directly.
        WriteSceneFile(files, "plain.xml", kPlainLayout);
        // The manager is built only after every row has its layout path, since it copies or reads
        // the registry from here on.
        bed.MakeManager(registry);
    }

    template <class TMenu>
    std::shared_ptr<TMenu> OpenDialog(int id)
    {
        // ShowDialog only requests the dialog; the Step after it lets the manager push and load it
        // before the top screen is read.
        bed.manager->ShowDialog(id);
        bed.Step();
        // The cast yields null when the top screen is of another class, which the callers catch
        // with ASSERT_TRUE.
        return std::dynamic_pointer_cast<TMenu>(Top());
    }
    // A key of the current profile as its file on disk holds it now.
    std::wstring OnDisk(const std::string& key) const
    {
        // Each step yields nothing when the one before did, so a missing current profile, store
        // entry, slot file or key all end as "<missing>"; tests use that to tell a value not yet
        // saved from one on disk.
        const auto current = context->profiles->GetCurrentProfile();
        const auto entry = current ? mStore->FindProfile(current->GetId()) : std::nullopt;
        const auto stored = entry ? ReadSlot(entry->mSlot) : std::nullopt;
        const auto value = stored ? Value(*stored, key) : std::nullopt;
        return value ? *value : L"<missing>";
    }
};

TEST_F(MenuScreens, RegistryRowsMakeTheirScreenClasses)
{
    // flags combines kMenuFlagHidesBelow and kMenuFlagPersistent; each bit is compared with the
    // matching boolean of the registry row.
    struct Case {
        int id;
        const char* name;
        int flags;
        const std::type_info& type;
    };
    // Two pairs of ids share a class: briefing and summary both make TMenuSummaryDialog, and both
    // confirm ids make TMenuConfirmDialog, so the table checks ids and names as well as classes.
    const Case cases[] = {
        {kMenuIdMain, "ID_MAIN", 0, typeid(TMenuMain)},
        {kMenuIdChooseProfile, "ID_CHOOSE_PROFILE", kMenuFlagHidesBelow, typeid(TMenuChooseProfile)},
        {kMenuIdSettingsDialog, "ID_SETTINGS_DIALOG", 0, typeid(TMenuSettingsDialog)},
        {kMenuIdExitDialog, "ID_EXIT_DIALOG", 0, typeid(TMenuExitDialog)},
        {kMenuIdInGame, "ID_IN_GAME", 0, typeid(TMenuInGame)},
        {kMenuIdBriefing, "ID_BREIFING", 0, typeid(TMenuSummaryDialog)},
        {kMenuIdSummary, "ID_SUMMARY", 0, typeid(TMenuSummaryDialog)},
        {kMenuIdSelectLevel, "ID_SELECT_LEVEL", 0, typeid(TMenuSelectLevel)},
        {kMenuIdCreateProfile, "ID_CREATE_PROFILE", 0, typeid(TMenuCreateProfileDialog)},
        {kMenuIdConfirmDialog, "ID_CONFIRM_DIALOG", 0, typeid(TMenuConfirmDialog)},
        {kMenuIdConfirmResetProfileDialog, "ID_CONFIRM_RESET_PROFILE_DIALOG", 0, typeid(TMenuConfirmDialog)},
        {kMenuIdLoading, "ID_LOADING", kMenuFlagHidesBelow, typeid(TMenuLoading)},
        {kMenuIdIntro, "ID_INTRO", 0, typeid(TMenuIntro)},
        {kMenuIdSkipTutorialDialog, "ID_SKIP_TUTORIAL_DIALOG", kMenuFlagPersistent, typeid(TMenuSkipTutorialDialog)},
        {kMenuIdChooseDifficultyDialog, "ID_CHOOSE_DIFFICULTY_DIALOG", kMenuFlagPersistent,
         typeid(TMenuChooseDifficultyDialog)},
        {kMenuIdTryExpertModeDialog, "ID_TRY_EXPERT_MODE_DIALOG", kMenuFlagPersistent,
         typeid(TMenuTryExpertModeDialog)},
        {kMenuIdReportProfileCorruptionDialog, "ID_REPORT_PROFILE_CORRUPTION_DIALOG", kMenuFlagPersistent,
         typeid(TMenuReportProfileCorruptionDialog)},
        {kMenuIdCutscene, "ID_CUTSCENE", kMenuFlagPersistent, typeid(TMenuCutscene)},
        {kMenuIdUpgradeDialog, "ID_UPGRADE_DIALOG", 0, typeid(TMenuUpgradeDialog)},
        {kMenuIdCredits, "ID_CREDITS", kMenuFlagHidesBelow, typeid(TMenuCredits)},
        {kMenuIdSignIn, "ID_SIGN_IN", 0, typeid(TMenuSignInDialog)},
    };
    TMenuRegistry registry;
    RegisterMenuScreens(registry);
    // The registry holds 22 rows; beyond the set of ids, its order is pinned through row 10 being
    // the confirm dialog and the last row being the sign-in dialog.
    ASSERT_EQ(registry.size(), 22u);
    EXPECT_EQ(registry[10].mId, kMenuIdConfirmDialog);
    EXPECT_EQ(registry.back().mName, "ID_SIGN_IN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = std::find_if(registry.begin(), registry.end(), [&](const TMenuInfo& r) { return r.mId == c.id; });
        ASSERT_NE(row, registry.end());
        EXPECT_EQ(row->mName, c.name);
        EXPECT_EQ(row->mHidesBelow, (c.flags & kMenuFlagHidesBelow) != 0);
        EXPECT_EQ(row->mPersistent, (c.flags & kMenuFlagPersistent) != 0);
        // The factory is called with a null first argument and the plain layout; building a screen
        // must not load its layout yet, which the last check confirms.
        const auto menu = row->mFactory(nullptr, "plain.xml");
        ASSERT_TRUE(menu);
        const TMenuBase& made = *menu;
        // typeid on a reference to the polymorphic base yields the dynamic type, so this checks
        // the exact class the factory made.
        EXPECT_EQ(typeid(made), c.type);
        EXPECT_FALSE(menu->IsLayoutLoaded());
    }
}

TEST_F(MenuScreens, FirstStartMakesAProfileThenAsksTheDifficulty)
{
    // No profile exists yet, so opening the main menu pushes the creation dialog (d9) over it as a
    // mandatory dialog.
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    ASSERT_EQ(bed.Stack(), "0 d9");
    auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(Top());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsMandatory());
    // Being mandatory disables Cancel; Create stays disabled until a name passes the check.
    EXPECT_FALSE(dialog->FindButton("CancelButton")->IsEnabled());
    EXPECT_FALSE(dialog->FindButton("CreateButton")->IsEnabled());

    bool accept = false;
    // The name is checked with spaces and a tab around it; the created profile's name is later
    // expected as "Anna", so the padding is trimmed.
    dialog->AllowText(0, L"  Anna \t", accept);
    ASSERT_TRUE(dialog->FindButton("CreateButton")->IsEnabled());
    dialog->GetEdit()->SetText(L" Anna ", true);
    Click(dialog, "CreateButton");
    bed.Step();
    ASSERT_TRUE(context->profiles->GetCurrentProfile());
    EXPECT_EQ(context->profiles->GetCurrentProfile()->GetName(), L"Anna");
    // The new profile has no difficulty chosen, so the difficulty dialog (d17) follows the
    // creation dialog over the main menu.
    EXPECT_EQ(bed.Stack(), "0 d17");
    // The name and the choice are on disk at once: a run killed before its
    // next save keeps both.
    EXPECT_EQ(OnDisk("Name"), L"Anna");
    // DifficultySelected has no key on disk until the question is answered.
    EXPECT_EQ(OnDisk("DifficultySelected"), L"<missing>");

    // The expert answer is expected to close the dialog, write DifficultySelected and ExpertMode
    // as 1 at once, report one event and put the new name on ProfileNameButton.
    Click(Top(), "ExpertButton");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0");
    EXPECT_TRUE(context->profiles->GetCurrentProfile()->IsDifficultySelected());
    EXPECT_TRUE(context->IsExpertMode());
    EXPECT_EQ(OnDisk("DifficultySelected"), L"1");
    EXPECT_EQ(OnDisk("ExpertMode"), L"1");
    EXPECT_EQ(context->events, std::vector<std::string>{"CHOOSE_DIFFICULTY:expert=1"});
    EXPECT_EQ(Top()->FindButton("ProfileNameButton")->GetText(), L"Anna");
}

// While nobody has a profile there is nobody to greet: the first start's
// name dialog opens over an empty greeting, and the name comes with the profile.
TEST_F(MenuScreens, MainMenuGreetsOnlyAPlayerThatExists)
{
    // The welcome text replaces %1 with the profile name: "Hello, %1!" becomes "Hello, Anna!".
    context->texts = {{"COMMON_WELCOME", "Hello, %1!"}};
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    ASSERT_EQ(bed.Stack(), "0 d9");
    // The stack's front is the main menu under the creation dialog; the greeting is read from its
    // scene.
    const auto main = bed.manager->GetStack().front().mMenu;
    ASSERT_TRUE(std::dynamic_pointer_cast<TMenuMain>(main));
    // Clip paths start at "_root", the scene's root clip.
    const auto greeting = Vela::GetTextRenderable(main->GetScene()->GetClip("_root.WelcomeText"));
    ASSERT_TRUE(greeting);
    // No profile exists yet, so the greeting stays empty rather than filling %1 with nothing.
    EXPECT_EQ(greeting->GetText(), L"");

    auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(Top());
    ASSERT_TRUE(dialog);
    dialog->GetEdit()->SetText(L"Anna", true);
    Click(dialog, "CreateButton");
    bed.Step();
    // The same text renderable is read again: creating the profile fills the greeting without
    // reopening the main menu.
    EXPECT_EQ(greeting->GetText(), L"Hello, Anna!");
}

TEST_F(MenuScreens, MainMenuTellsTheMainLoopWhenItIsTheActiveScreen)
{
    auto loop = std::make_shared<DesktopLoop>();
    // The loop is installed before the main menu opens so the menu's first report reaches it.
    mSystem->mMainLoop = loop;
    // A chosen difficulty keeps the difficulty dialog away, so the main menu is the top screen
    // after the step.
    MakeCurrent(L"Eve")->SetDifficultySelected(true);
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    ASSERT_FALSE(loop->mainMenuActive.empty());
    EXPECT_TRUE(loop->mainMenuActive.back());
    bed.manager->ShowDialog(kMenuIdSettingsDialog);
    bed.Step();
    // A dialog over the main menu makes it report false; going back makes it report true again.
    EXPECT_FALSE(loop->mainMenuActive.back());
    bed.manager->ShowDialog(TMenuManager::kIdBack);
    bed.Step();
    EXPECT_TRUE(loop->mainMenuActive.back());
    // The system outlives the test, so the loop is removed to keep later tests from seeing it.
    mSystem->mMainLoop.reset();
}

// The more-games button follows the platform's offer, and a platform view in
// front of the menu takes its clicks.
TEST_F(MenuScreens, MainMenuButtonsFollowThePlatformViews)
{
    auto loop = std::make_shared<DesktopLoop>();
    // With the platform offering no more games, the main menu is expected to disable
    // MoreGamesButton when it opens.
    loop->moreGames = false;
    mSystem->mMainLoop = loop;
    MakeCurrent(L"Fay")->SetDifficultySelected(true);
    // A link is in the string table, so an empty link list below comes from the view in front, not
    // from a missing text.
    context->texts = {{"URL_MORE_GAMES", "https://example.org/more"}};
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    EXPECT_FALSE(Top()->FindButton("MoreGamesButton")->IsEnabled());

    // While a platform view is in front, a tell-a-friend click opens no link and a new-game click
    // leaves the stack at the main menu alone.
    loop->leaderboardsInFront = true;
    Top()->OnButtonClick(Top()->FindButton("TellAFriendButton"));
    Top()->OnButtonClick(Top()->FindButton("NewGameButton"));
    bed.Step();
    EXPECT_TRUE(context->links.empty());
    EXPECT_EQ(bed.Stack(), "0");

    loop->leaderboardsInFront = false;
    // With the view gone, the leaderboard and achievement buttons reach the loop in the order
    // clicked.
    Top()->OnButtonClick(Top()->FindButton("LeaderboardsButton"));
    Top()->OnButtonClick(Top()->FindButton("AchievementsButton"));
    EXPECT_EQ(loop->shown, (std::vector<std::string>{"leaderboards", "achievements"}));
    mSystem->mMainLoop.reset();
}

// Player accounts of a platform: every sign-in waits until the test answers it.
class AccountProfiles : public TProfileManager {
public:
    int GetProfileKind() const override { return 2; }
    // The completion is stored and never called here, and true is returned, so each sign-in stays
    // pending until the test calls the stored completion with its result.
    bool SignIn(const SignInCompletion& completion) override
    {
        pending.push_back(completion);
        return true;
    }
    std::vector<SignInCompletion> pending;
};

// With player accounts the main menu first has a player signed in: the
// sign-in dialog waits for the platform, and its success asks the new
// player's difficulty and enables the platform buttons; later clicks sign in
// again quietly and go on.
TEST_F(MenuScreens, MainMenuWithPlayerAccountsSignsThePlayerInFirst)
{
    auto accounts = std::make_shared<AccountProfiles>();
    // The manager gets itself as a shared pointer, the application and a factory that builds a
    // game profile for a given id.
    accounts->Init(accounts, mApplication, [](const std::shared_ptr<TApplication>& application, const std::wstring& id) {
        auto profile = std::make_shared<TGameProfile>();
        profile->Init(profile, application, id);
        return profile;
    });
    context->profiles = accounts;
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    // With player accounts the main menu first shows the sign-in dialog (d22), which has asked the
    // platform once.
    EXPECT_EQ(bed.Stack(), "0 d22");
    ASSERT_EQ(accounts->pending.size(), 1u) << "the dialog asked the platform";
    const auto main = std::dynamic_pointer_cast<TMenuMain>(bed.manager->GetStack().front().mMenu);
    ASSERT_TRUE(main);

    // The player is created and selected before the completion reports success, as a platform
    // sign-in would leave it.
    const auto player = accounts->CreateNamedProfile(L"Gil");
    accounts->SelectProfile(player->GetId());
    // Success with a player who has not chosen a difficulty opens the difficulty dialog; the
    // platform buttons become enabled and visible and the profile name button is hidden.
    accounts->pending[0](true, player);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0 d17") << "the signed-in player answers the difficulty";
    EXPECT_TRUE(main->FindButton("LeaderboardsButton")->IsEnabled());
    EXPECT_TRUE(main->FindButton("LeaderboardsButton")->IsVisible());
    EXPECT_FALSE(main->FindButton("ProfileNameButton")->IsVisible());

    Click(Top(), "NormalButton");
    bed.Step();
    ASSERT_EQ(bed.Stack(), "0");
    // A later new-game click starts a second sign-in without a dialog and goes on to screen 7
    // without waiting for the answer.
    Click(main, "NewGameButton");
    bed.Step();
    EXPECT_EQ(accounts->pending.size(), 2u) << "a quiet sign-in with the click";
    EXPECT_EQ(bed.Stack(), "0 7");
    // When that quiet sign-in fails, the leaderboard button is disabled again.
    accounts->pending[1](false, nullptr);
    EXPECT_FALSE(main->FindButton("LeaderboardsButton")->IsEnabled());
}

TEST_F(MenuScreens, MainMenuAsksTheDifficultyOnlyUntilAnswered)
{
    // The profile exists but has no difficulty chosen, so the main menu shows the difficulty
    // question each time it opens until an answer is stored.
    MakeCurrent(L"Ben");
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0 d17");
    Click(Top(), "NormalButton");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0");
    EXPECT_FALSE(context->IsExpertMode());
    // The normal answer leaves expert mode off, and the main menu plays the "Menu" music.
    EXPECT_EQ(context->music, "Menu");
}

TEST_F(MenuScreens, NewGameGoesThroughTheProfileListWhenNoneIsCurrent)
{
    const auto profile = MakeCurrent(L"Cleo");
    profile->SetDifficultySelected(true);
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    // An endless game with a current profile goes straight to screen 7 and starts a session in
    // endless mode.
    Click(Top(), "NewEndlessButton");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0 7");
    EXPECT_TRUE(context->endless);
    EXPECT_TRUE(context->inSession);

    // Selecting the empty id leaves no current profile; reopening the main menu ends the session
    // and clears endless mode.
    context->profiles->SelectProfile(L"");
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    EXPECT_FALSE(context->inSession);
    EXPECT_FALSE(context->endless);
    Click(Top(), "NewGameButton");
    bed.Step();
    // New game without a current profile opens the profile list (d1) instead of starting.
    EXPECT_EQ(bed.Stack(), "0 d1");
    // A profile is selected while the list is open; going back from the list then starts the game,
    // this time not endless.
    context->profiles->SelectProfile(profile->GetId());
    bed.manager->ShowDialog(TMenuManager::kIdBack);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0 7");
    EXPECT_FALSE(context->endless);
}

TEST_F(MenuScreens, MainMenuLinksUseTheStringTable)
{
    MakeCurrent(L"Dan")->SetDifficultySelected(true);
    // TELLAFRIEND_TEXT is not in the table, so the mail body shows the key itself; the mail link
    // is "mail:" + subject + "|" + body.
    context->texts = {{"URL_MORE_GAMES", "https://example.org/more"}, {"TELLAFRIEND_SUBJECT", "Hi"}};
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    Click(Top(), "MoreGamesButton");
    Click(Top(), "TellAFriendButton");
    EXPECT_EQ(context->links, (std::vector<std::string>{"https://example.org/more", "mail:Hi|TELLAFRIEND_TEXT"}));
    // Each link click reports one event with an empty detail after the colon.
    EXPECT_EQ(context->events, (std::vector<std::string>{"MORE_GAMES:", "TELL_A_FRIEND:"}));
}

// OS services that keep the question the menu asks, for the test to answer.
class QuestionServices : public Vela::WinServices {
public:
    void AskQuestion(const std::wstring& title, const std::wstring& message, const std::wstring& firstButton,
                     const std::wstring& secondButton, std::function<void()> onFirst) override
    {
        // The four texts are joined with "|" into one string per question, and only the first
        // button's callback is kept, each question replacing the one before.
        asked.push_back(title + L"|" + message + L"|" + firstButton + L"|" + secondButton);
        answer = std::move(onFirst);
    }
    std::vector<std::wstring> asked;
    std::function<void()> answer;
};

TEST_F(MenuScreens, ExtrasOpenTheirLinkOnlyOnTheQuestionsFirstAnswer)
{
    // The original OS services are kept to be restored at the end, as the system outlives the
    // test.
    const auto desktop = mSystem->mOsServices;
    const auto asker = std::make_shared<QuestionServices>();
    mSystem->mOsServices = asker;
    MakeCurrent(L"Eve")->SetDifficultySelected(true);
    context->texts = {{"URL_EXTRAS", "https://example.org/extras"},
                      {"EXTRAS_TITLE", "Extras"},
                      {"EXTRAS_MESSAGE", "Leave the game for the extras?"}};
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    Click(Top(), "ExtrasButton");
    // The two button labels are not in the string table, so their keys appear as the button texts.
    EXPECT_EQ(asker->asked,
              std::vector<std::wstring>{L"Extras|Leave the game for the extras?|EXTRAS_OK|EXTRAS_CANCEL"});
    EXPECT_TRUE(context->links.empty()) << "nothing opens before the answer";
    EXPECT_TRUE(context->events.empty()) << "the extras report no event";

    // The link is the one of the click.
    context->texts["URL_EXTRAS"] = "https://example.org/elsewhere";
    ASSERT_TRUE(asker->answer);
    asker->answer();
    EXPECT_EQ(context->links, std::vector<std::string>{"https://example.org/extras"});
    mSystem->mOsServices = desktop;
}

// A main menu with an emitter and buttons in and out of "Buttons" groups.
const char kGroupedMainLayout[] =
    "<scene><root><particle name='Sparkles' Path='PARTICLE_SPARK'/>"
    "<clip name='Menu'><clip name='Buttons'><clip name='A'/><clip name='B'><clip name='Inner'/></clip>"
    "<clip name='C'/></clip><clip name='MyButtons'><clip name='X'/><clip name='Y'/></clip></clip>"
    "<clip name='Side'><clip name='S1'/><clip name='S2'/></clip></root><variables>"
    "<struct name='AButton' clip='Menu.Buttons.A' text='#A'/>"
    "<struct name='InnerButton' clip='Menu.Buttons.B.Inner' text='#I'/>"
    "<struct name='GroupButton' clip='Menu.Buttons' text='#G'/>"
    "<struct name='XButton' clip='Menu.MyButtons.X' text='#X'/>"
    "<struct name='SideButton' clip='Side.S1' text='#S'/>"
    "<struct name='LooseButton' text='#L'/>"
    "<struct name='NewsletterButton' text='#N'/><struct name='NewsletterLiteButton' text='#n'/>"
    "<struct name='SequelButton' text='#Q' dialog='ID_WANT_SEQUEL_DIALOG'/>"
    "</variables></scene>";

// Sparkles standing still for ten seconds.
const char kMenuSparkle[] = "nEmission = 20\nfLifetime = -1\nfParticleLifeMin = 10\nfParticleLifeMax = 10\n"
                            "fSizeStart = 1\nfSizeEnd = 1\nm_colors[0] = 1 1 1 1\nm_colors[1] = 1 1 1 1\n";


// Fills a rectangle where it lies, so that its place among the draws shows.
class FilledWidget : public Vela::Widget {
public:
    // Fills a 10 by 10 rectangle at the widget's own origin; the recorded fill tells where the
    // widget tree was drawn among the particle draws.
    void Draw(Vela::Graphics& g) override { g.FillRect(0.0f, 0.0f, 10.0f, 10.0f); }
};

class MainMenuScreen : public MenuScreens {
protected:
    void SetUp() override
    {
        // The base SetUp writes the plain main layout first; the grouped layout below overwrites
        // main.xml before the main menu opens, so the menu reads the grouped one.
        MenuScreens::SetUp();
        // The particle is added before the layout is read, since the Sparkles emitter names
        // PARTICLE_SPARK.
        services->AddParticle("PARTICLE_SPARK", kMenuSparkle);
        WriteSceneFile(files, "main.xml", kGroupedMainLayout);
        mSystem->mMainLoop = loop;
        // A chosen difficulty keeps any dialog off the main menu, so Top() is the menu itself.
        MakeCurrent(L"Hal")->SetDifficultySelected(true);
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.Step();
        menu = std::dynamic_pointer_cast<TMenuMain>(Top());
        ASSERT_TRUE(menu);
    }
    void TearDown() override
    {
        // The menu and the loop are released before the base tear-down so nothing keeps them past
        // the test.
        menu.reset();
        mSystem->mMainLoop.reset();
        MenuScreens::TearDown();
    }

    // Returns the child names in their stored order, the order the hover test compares before and
    // after raising.
    std::vector<std::string> ChildNames(const std::string& path) const
    {
        std::vector<std::string> names;
        for (const auto& child : menu->GetScene()->GetClip(path)->GetChildren())
            names.push_back(child->GetName());
        return names;
    }

    std::shared_ptr<DesktopLoop> loop = std::make_shared<DesktopLoop>();
    std::shared_ptr<TMenuMain> menu;
};

TEST_F(MainMenuScreen, LayoutEmittersRunOnTheMenusParticleManager)
{
    const auto manager = menu->GetParticleManager();
    ASSERT_TRUE(manager);
    // The menu's particle manager and its scene's manager are the same object.
    EXPECT_EQ(menu->GetScene()->GetParticleManager(), manager);
    const auto sparkles = menu->GetScene()->GetParticle("_root.Sparkles");
    ASSERT_TRUE(sparkles) << "the manager was handed over before the layout was read";

    // A system spawned at 500, 300 and the layout's emitter both advance with the menu's update:
    // after 0.5 s each has live particles.
    const auto spawned = manager->SpawnSystem(services->CreateParticleSystem("PARTICLE_SPARK"), 500.0f, 300.0f);
    ASSERT_TRUE(spawned);
    menu->UpdateF(0.5f);
    EXPECT_GT(spawned->GetLiveCount(), 0);
    EXPECT_GT(sparkles->GetSystem()->GetLiveCount(), 0);
}

TEST_F(MainMenuScreen, SpawnedParticlesAreDrawnAfterTheWholeWidgetTree)
{
    // The recording renderer is installed for this scope, so every primitive drawn below is kept
    // in order.
    TestSupport::InstalledRenderer<TestSupport::RecordingRenderer> renderer;
    const auto manager = menu->GetParticleManager();
    manager->SpawnSystem(services->CreateParticleSystem("PARTICLE_SPARK"), 500.0f, 300.0f);
    menu->UpdateF(0.5f);
    auto widget = std::make_shared<FilledWidget>();
    widget->Resize(0, 0, 10, 10);
    const auto widgets = bed.host->GetWidgetManager();
    widgets->AddChild(widget);
    // Marking every widget dirty makes DrawScreen draw the whole tree, and clearing the renderer
    // right before drops earlier draws.
    widgets->MarkAllDirty();
    renderer->Clear();
    widgets->DrawScreen();
    // The filled widget is removed after the draw so it leaves the widget manager as it was.
    widgets->RemoveChild(widget.get());

    std::vector<std::string> order;
    // Quad batches are taken as particle draws and both rectangle fills as the widget; other
    // primitives are left out of the order.
    for (const auto& prim : renderer->prims) {
        if (prim.prim == TestSupport::RecordingRenderer::Prim::QuadBatchMatrix)
            order.push_back("particles");
        else if (prim.prim == TestSupport::RecordingRenderer::Prim::FillRect ||
                 prim.prim == TestSupport::RecordingRenderer::Prim::FillRectMatrix)
            order.push_back("widget");
    }
    // The layout's emitter is drawn with the menu's scene, the spawned effect over everything.
    EXPECT_EQ(order, (std::vector<std::string>{"particles", "widget", "particles"}));
}

TEST_F(MainMenuScreen, HoverRaisesTheEntryOfAButtonsGroup)
{
    struct Case {
        const char* button;
        const char* group; // the clip whose entry is raised; empty: nothing changes
        const char* entry;
    };
    const Case cases[] = {
        {"AButton", "_root.Menu.Buttons", "A"},
        {"InnerButton", "_root.Menu.Buttons", "B"},
        {"GroupButton", "", ""},
        {"XButton", "", ""},
        {"SideButton", "", ""},
        {"LooseButton", "", ""},
    };
    const std::vector<std::string> groups = {"_root", "_root.Menu.Buttons", "_root.Menu.MyButtons", "_root.Side"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::map<std::string, std::vector<std::string>> expected;
        for (const std::string& group : groups)
            expected[group] = ChildNames(group);
        // The expected order moves the raised entry to the end of its group's children. The cases
        // run one after another on the same scene, so each case reads the current order first: A,
        // B, C becomes B, C, A after AButton, then C, A, B after InnerButton, because Inner raises
        // its ancestor B, the direct child of Buttons.
        if (c.group[0]) {
            auto& names = expected[c.group];
            names.erase(std::find(names.begin(), names.end(), c.entry));
            names.push_back(c.entry);
        }
        const auto button = menu->FindButton(c.button);
        ASSERT_TRUE(button);
        // OnButtonEnter with the button's id stands for the pointer entering the button.
        menu->GetButtonController()->OnButtonEnter(button->mId);
        for (const std::string& group : groups)
            EXPECT_EQ(ChildNames(group), expected[group]) << group;
    }
}

TEST_F(MainMenuScreen, OfferedNewsletterAndSequelButtonsStayHidden)
{
    // Both newsletter buttons exist; the full one is shown and the lite one hidden.
    EXPECT_TRUE(menu->FindButton("NewsletterButton")->IsVisible());
    EXPECT_FALSE(menu->FindButton("NewsletterLiteButton")->IsVisible()) << "the full button is shown instead";
    EXPECT_TRUE(menu->FindButton("SequelButton")->IsVisible());

    Click(menu, "NewsletterButton");
    // The click reports one event; the next Update hides both newsletter buttons.
    EXPECT_EQ(context->events, std::vector<std::string>{"NEWSLETTER:"});
    menu->Update();
    EXPECT_FALSE(menu->FindButton("NewsletterButton")->IsVisible());
    EXPECT_FALSE(menu->FindButton("NewsletterLiteButton")->IsVisible());

    loop->MarkSequelAnswered();
    // Disabling and enabling again makes the menu refresh its optional buttons: the answered
    // sequel offer hides its button and the newsletter stays hidden.
    menu->SetDisabled(true);
    menu->SetDisabled(false);
    EXPECT_FALSE(menu->FindButton("SequelButton")->IsVisible());
    EXPECT_FALSE(menu->FindButton("NewsletterButton")->IsVisible());
}

TEST_F(MenuScreens, CreditsIgnoreEveryKeyAndHideTheScreenBelow)
{
    MakeCurrent(L"Ida")->SetDifficultySelected(true);
    // Escape is enabled so the key checks show that the credits ignore it anyway.
    bed.manager->SetEscapeKeyEnabled(true);
    bed.manager->ChangeMenu(kMenuIdMain);
    bed.Step();
    const auto main = Top();
    bed.manager->ShowDialog(kMenuIdCredits);
    bed.Step();
    ASSERT_TRUE(std::dynamic_pointer_cast<TMenuCredits>(Top()));
    // The credits row hides the screen below, so the main menu is invisible while they are open.
    EXPECT_FALSE(main->IsVisible());
    // Escape, Enter and Space each leave the credits open.
    for (const int key : {27, 13, 32}) {
        Top()->KeyDown(key);
        bed.Step();
        EXPECT_EQ(bed.Stack(), "0 d8") << key;
    }
    // Going back closes the credits and shows the main menu again.
    bed.manager->ShowDialog(TMenuManager::kIdBack);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0");
    EXPECT_TRUE(main->IsVisible());
}

TEST_F(MenuScreens, ProfileNamesFollowTheRules)
{
    MakeCurrent(L"Anna");
    const auto dialog = OpenDialog<TMenuCreateProfileDialog>(kMenuIdCreateProfile);
    ASSERT_TRUE(dialog);
    // A current profile exists, so the dialog is not mandatory and Cancel is enabled.
    EXPECT_TRUE(dialog->FindButton("CancelButton")->IsEnabled());
    const auto warning = dialog->GetScene()->GetRoot()->FindChild("Dialog.Warning");
    const auto info = dialog->GetScene()->GetRoot()->FindChild("Dialog.Info");
    struct Case {
        const wchar_t* text;
        bool createEnabled;
        bool warned;
    };
    // "Anna" is taken; " Anna\r\n" is also taken once trimmed; "anna" differs in case and is
    // accepted; spaces alone disable Create without a warning. AllowText returns true in every
    // case and reports a taken name through accept.
    const Case cases[] = {
        {L"Anna", false, true}, {L" Anna\r\n", false, true}, {L"anna", true, false},
        {L"   ", false, false}, {L"Bob", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        bool accept = true;
        EXPECT_TRUE(dialog->AllowText(0, c.text, accept));
        EXPECT_EQ(accept, !c.warned);
        EXPECT_EQ(dialog->FindButton("CreateButton")->IsEnabled(), c.createEnabled);
        EXPECT_EQ(warning->IsVisible(), c.warned);
        EXPECT_EQ(info->IsVisible(), !c.warned);
    }
    // Enter with a taken name creates nothing; with a free one it creates
    // without running the opener's function.
    bool ran = false;
    // The created callback is set but Enter is expected to create without calling it.
    dialog->SetOnCreated([&] { ran = true; });
    bool accept = true;
    dialog->AllowText(0, L"Zoe", accept);
    // EditWidgetText stands for Enter in the edit field: "Zoe" becomes the current profile and the
    // count grows to 2.
    dialog->EditWidgetText(0, L"Zoe");
    EXPECT_EQ(context->profiles->GetCurrentProfile()->GetName(), L"Zoe");
    EXPECT_EQ(context->profiles->GetProfileCount(), 2);
    EXPECT_FALSE(ran);
}

TEST_F(MenuScreens, SetMandatoryAfterLoadingDisablesCancel)
{
    const auto dialog = OpenDialog<TMenuCreateProfileDialog>(kMenuIdCreateProfile);
    ASSERT_TRUE(dialog);
    // Called after the dialog loaded its layout, SetMandatory still disables Cancel.
    dialog->SetMandatory();
    EXPECT_FALSE(dialog->FindButton("CancelButton")->IsEnabled());
}

TEST_F(MenuScreens, QuestionDialogsAnswerThroughTheirCallbacks)
{
    struct Case {
        int id;
        const char* button;
        bool expectRun;
        const char* event;
    };
    // The skip-tutorial question inverts its answer: Yes means not skipping (skip=0) and runs the
    // callback, No skips (skip=1) without it. Both answers to the expert offer run the callback
    // and differ only in the event.
    const Case cases[] = {
        {kMenuIdConfirmDialog, "YesButton", true, ""},
        {kMenuIdConfirmDialog, "NoButton", false, ""},
        {kMenuIdConfirmResetProfileDialog, "YesButton", true, ""},
        {kMenuIdTryExpertModeDialog, "YesButton", true, "RAISE_DIFFICULTY:raise=1"},
        {kMenuIdTryExpertModeDialog, "NoButton", true, "RAISE_DIFFICULTY:raise=0"},
        {kMenuIdSkipTutorialDialog, "YesButton", true, "SKIP_TUTORIAL_DIALOG:skip=0"},
        {kMenuIdSkipTutorialDialog, "NoButton", false, "SKIP_TUTORIAL_DIALOG:skip=1"},
    };
    const auto profile = MakeCurrent(L"Eve");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.button);
        context->events.clear();
        bool ran = false;
        // The callbacks are set after ShowDialog but before the Step that loads the dialog; Top()
        // already returns the new dialog here.
        bed.manager->ShowDialog(c.id);
        const auto menu = Top();
        if (auto confirm = std::dynamic_pointer_cast<TMenuConfirmDialog>(menu))
            confirm->SetOnYes([&] { ran = true; });
        if (auto offer = std::dynamic_pointer_cast<TMenuTryExpertModeDialog>(menu))
            offer->SetCallback([&] { ran = true; });
        if (auto question = std::dynamic_pointer_cast<TMenuSkipTutorialDialog>(menu)) {
            // The tutorial is named before the callback; the end of the test expects "Ward" asked
            // and skipped.
            question->SetTutorial("Ward", nullptr);
            question->SetCallback([&] { ran = true; });
        }
        bed.Step();
        Click(menu, c.button);
        bed.Step();
        // No screen is below the question, so answering leaves the stack empty.
        EXPECT_EQ(bed.Stack(), "");
        EXPECT_EQ(ran, c.expectRun);
        EXPECT_EQ(context->events, c.event[0] ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        // The answer to the expert-mode offer is a choice of difficulty, written
        // at once (the first answer raised it).
        if (c.id == kMenuIdTryExpertModeDialog) {
            // Both keys stay 1 after the No answer as well, as the Yes case before it had already
            // raised the difficulty.
            EXPECT_EQ(OnDisk("ExpertInRowAsked"), L"1");
            EXPECT_EQ(OnDisk("ExpertMode"), L"1");
        }
    }
    EXPECT_TRUE(profile->IsExpertInRowAsked());
    EXPECT_TRUE(profile->IsDifficultySelected());
    EXPECT_TRUE(profile->GetExpertModeFlag());
    EXPECT_TRUE(profile->IsTutorialSkipped("Ward"));
    EXPECT_TRUE(profile->IsTutorialAsked("Ward"));
    // Only the one tutorial was asked, so not all tutorials count as asked.
    EXPECT_FALSE(profile->IsAllTutorialsAsked());
}

TEST_F(MenuScreens, EscapeClosesQuestionsOnlyBehindTheSwitch)
{
    // With the switch off each dialog stays open after Escape (shown as "d" and its id); with it
    // on each closes.
    for (const bool enabled : {false, true}) {
        bed.manager->SetEscapeKeyEnabled(enabled);
        for (const int id : {kMenuIdConfirmDialog, kMenuIdSkipTutorialDialog, kMenuIdReportProfileCorruptionDialog,
                             kMenuIdExitDialog}) {
            SCOPED_TRACE(std::to_string(id) + (enabled ? " on" : " off"));
            bed.manager->ShowDialog(id);
            bed.Step();
            Top()->OnKeyDown(27);
            bed.Step();
            EXPECT_EQ(bed.Stack(), enabled ? "" : "d" + std::to_string(id));
            // Back is sent until the stack is empty so each case starts with no screen left from
            // the one before.
            while (!bed.manager->GetStack().empty()) {
                bed.manager->ShowDialog(TMenuManager::kIdBack);
                bed.Step();
            }
        }
    }
    // The switch is still on from the last pass, yet the difficulty question stays open after
    // Escape.
    bed.manager->ShowDialog(kMenuIdChooseDifficultyDialog);
    bed.Step();
    Top()->OnKeyDown(27);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "d17");
}

TEST_F(MenuScreens, SettingsKeepOrRestoreWhatChanged)
{
    const auto profile = MakeCurrent(L"Fay");
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "Yes" : "No");
        context->events.clear();
        // Each pass resets the context's values and the tutorial flags so both answers start from
        // the same state.
        context->fullscreen = false;
        context->cursors = true;
        context->musicVolume = 0.5f;
        profile->SetAllTutorialFlags(false, false);
        const auto dialog = OpenDialog<TMenuSettingsDialog>(kMenuIdSettingsDialog);
        ASSERT_TRUE(dialog);
        const auto full = dialog->FindButton("FullscreenButton");
        const auto cursors = dialog->FindButton("UseGameCursorsButton");
        const auto tutorial = dialog->FindButton("TutorialButton");
        ASSERT_TRUE(cursors->IsChecked());
        ASSERT_TRUE(tutorial->IsChecked());
        // Each check change is followed by OnButtonSelect, the dialog's own handler, which applies
        // the change at once: fullscreen and skipped tutorials are expected before the answer.
        full->Check();
        dialog->OnButtonSelect(full);
        // Cursors are turned off and back on, so their final value equals the start and neither
        // answer reports them.
        cursors->Uncheck();
        dialog->OnButtonSelect(cursors);
        cursors->Check();
        dialog->OnButtonSelect(cursors);
        tutorial->Uncheck();
        dialog->OnButtonSelect(tutorial);
        // The music volume is changed on the context directly; the dialog compares it with the
        // value it kept when it opened.
        context->musicVolume = 0.25f;
        EXPECT_TRUE(context->fullscreen);
        EXPECT_TRUE(profile->IsAllTutorialsSkipped());
        Click(dialog, keep ? "YesButton" : "NoButton");
        bed.Step();
        EXPECT_EQ(bed.Stack(), "");
        EXPECT_EQ(context->fullscreen, keep);
        EXPECT_TRUE(context->cursors);
        EXPECT_EQ(context->musicVolume, keep ? 0.25f : 0.5f);
        EXPECT_EQ(profile->IsAllTutorialsSkipped(), keep);
        // Yes reports each changed setting once, in the order volume, fullscreen, tutorial; No
        // restores all three and reports nothing.
        const std::vector<std::string> reported = {"SETTING_DIALOG:name=Music Volume;value=0.25",
                                                   "SETTING_DIALOG:name=Fullscreen Mode;value=1",
                                                   "SETTING_DIALOG:name=Skip Tutorial;value=1"};
        EXPECT_EQ(context->events, keep ? reported : std::vector<std::string>{});
    }
}

TEST_F(MenuScreens, ExitDialogQuitsFromTheNextUpdate)
{
    const auto dialog = OpenDialog<TMenuExitDialog>(kMenuIdExitDialog);
    Click(dialog, "YesButton");
    // Each Yes only queues a quit on the context, so two clicks queue two actions and nothing
    // quits yet.
    Click(dialog, "YesButton");
    EXPECT_EQ(context->quits, 0);
    ASSERT_EQ(context->deferred.size(), 2u);
    for (const auto& action : context->deferred)
        action();
    EXPECT_EQ(context->quits, 2);
    // No queues nothing.
    Click(dialog, "NoButton");
    EXPECT_EQ(context->deferred.size(), 2u);
}

TEST_F(MenuScreens, IntroPlaysItsSlidesThenOpensTheMainMenu)
{
    // The profile has a chosen difficulty, so after the intro the main menu opens without a
    // question.
    MakeCurrent(L"Hal")->SetDifficultySelected(true);
    const auto intro = OpenDialog<TMenuIntro>(kMenuIdIntro);
    ASSERT_TRUE(intro);
    // Slide01, Slide03 and the silent Slide04 in name order; the slide whose
    // picture is missing is dropped and the names stay consecutive.
    const auto& slides = intro->GetSlides();
    ASSERT_EQ(slides.size(), 3u);
    EXPECT_EQ(slides[0]->mClip->GetName(), "Slide00");
    EXPECT_EQ(slides[1]->mClip->GetName(), "Slide01");
    EXPECT_EQ(slides[2]->mClip->GetName(), "Slide02");
    EXPECT_EQ(slides[0]->mColor.red, 255);
    EXPECT_EQ(slides[1]->mColor.red, 0);
    EXPECT_FALSE(slides[2]->mImage);
    // The first update that saw the empty first slide left it.
    ASSERT_EQ(intro->GetCurrentSlide(), slides[1]);
    EXPECT_FALSE(slides[0]->mClip->IsVisible());
    EXPECT_TRUE(slides[1]->mClip->IsVisible());
    EXPECT_EQ(intro->GetScene()->GetRoot()->FindChild("Slides.Slide01"), slides[1]->mClip);
    const auto fader = intro->GetScene()->GetRoot()->FindChild("Fader");
    ASSERT_TRUE(fader);
    // A black picture is put on the fader so its tint alpha can be read after each update.
    fader->SetContent(std::make_shared<Vela::TImageExRenderable>(services->AddImage("Black", 4, 4)));
    struct Step {
        float dt;
        int faderAlpha;
    };
    // Times count from the start of Slide03, which lasts 0.5 s in, 2 s hold and 0.5 s out. At 0.25
    // s the fade is halfway, alpha about 128; at 0.5 s it is 0; at 2.4 s still 0; at 2.75 s the
    // fade out is halfway, about 128 again.
    const Step steps[] = {{0.25f, 128}, {0.25f, 0}, {1.9f, 0}, {0.35f, 128}};
    for (const Step& step : steps) {
        intro->UpdateF(step.dt);
        EXPECT_EQ(intro->GetCurrentSlide(), slides[1]);
        EXPECT_NEAR(Vela::GetImageRenderable(fader)->GetTint().alpha, step.faderAlpha, 1);
    }
    // 2.95 s is still inside the 3 s slide.
    intro->UpdateF(0.2f);
    EXPECT_EQ(intro->GetCurrentSlide(), slides[1]);
    intro->UpdateF(0.1f); // 3.05 s: past the full duration
    ASSERT_EQ(intro->GetCurrentSlide(), slides[2]);
    // Slide04 is marked not skippable, so Space and Escape leave it on screen.
    intro->OnKeyDown(32); // not skippable
    intro->OnKeyDown(27);
    EXPECT_EQ(intro->GetCurrentSlide(), slides[2]);
    // 1.5 s passes the slide's 1 s hold, after which there is no current slide.
    intro->UpdateF(1.5f);
    EXPECT_FALSE(intro->GetCurrentSlide());
    intro->UpdateF(0.016f);
    // The update after the last slide makes the intro open the main menu in its place.
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0");
}

TEST_F(MenuScreens, SignInWithLocalProfilesFailsThroughItsPanel)
{
    bed.manager->SetEscapeKeyEnabled(false);
    for (const bool withPanel : {true, false}) {
        SCOPED_TRACE(withPanel ? "failure panel" : "no failure panel");
        // Each pass writes signin.xml anew, with the failure panel in the first pass and the plain
        // layout in the second.
        const std::string layout = WriteSceneFile(files, "signin.xml", withPanel ? kSignInLayout : kPlainLayout);
        int failures = 0;
        bed.manager->ShowDialogWithLayout(kMenuIdSignIn, layout, {});
        const auto dialog = std::dynamic_pointer_cast<TMenuSignInDialog>(Top());
        ASSERT_TRUE(dialog);
        dialog->SetOnSuccess([] { ADD_FAILURE() << "no account service here"; });
        // The failure callback expects the sign-in dialog to be gone already when it runs.
        dialog->SetOnFailure([&] {
            ++failures;
            EXPECT_EQ(bed.manager->GetTopMenu(), nullptr);
        });
        bed.Step();
        if (withPanel) {
            // With the panel, the failure waits on screen: the failure panel is shown, the main
            // panel hidden and nothing is reported yet.
            EXPECT_EQ(bed.Stack(), "d22");
            EXPECT_TRUE(dialog->GetScene()->GetRoot()->FindChild("FailedDialog")->IsVisible());
            EXPECT_FALSE(dialog->GetScene()->GetRoot()->FindChild("Dialog")->IsVisible());
            dialog->OnKeyDown(27); // the Escape switch is off
            EXPECT_EQ(failures, 0);
            // OK closes the panel; the next step removes the dialog and reports the failure once.
            // Without the panel the failure is reported at that step directly.
            Click(dialog, "OkButton");
        }
        bed.Step();
        EXPECT_EQ(bed.Stack(), "");
        EXPECT_EQ(failures, 1);
    }
}

TEST_F(MenuScreens, ProfileListSelectsAndDeletes)
{
    context->profiles->CreateNamedProfile(L"Ida");
    const auto jon = context->profiles->CreateNamedProfile(L"Jon");
    // Two profiles exist and none is current, so the list shows two rows and only Create is
    // enabled.
    context->profiles->SelectProfile(L"");
    const auto list = OpenDialog<TMenuChooseProfile>(kMenuIdChooseProfile);
    ASSERT_TRUE(list);
    const auto& slots = list->GetSlots();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_TRUE(slots[0]->mSlotClip->IsVisible());
    EXPECT_TRUE(slots[1]->mSlotClip->IsVisible());
    // The third row has no profile and stays hidden.
    EXPECT_FALSE(slots[2]->mSlotClip->IsVisible());
    EXPECT_TRUE(list->FindButton("CreateButton")->IsEnabled());
    for (const char* name : {"DeleteButton", "SelectButton", "BackButton"})
        EXPECT_FALSE(list->FindButton(name)->IsEnabled()) << name;

    // Jon's row is found by name, as the test does not fix the order of the rows.
    const auto jonSlot = slots[0]->mInfo->GetName() == L"Jon" ? slots[0] : slots[1];
    jonSlot->mSlotButton->Check();
    // Checking a slot button and passing it to OnButtonSelect selects that slot and enables
    // Delete.
    list->OnButtonSelect(jonSlot->mSlotButton);
    EXPECT_EQ(list->GetSelectedSlot(), jonSlot);
    EXPECT_TRUE(list->FindButton("DeleteButton")->IsEnabled());

    Click(list, "DeleteButton");
    bed.Step();
    // Delete opens a confirm question (d12) over the list.
    EXPECT_EQ(bed.Stack(), "d1 d12");
    Click(Top(), "YesButton");
    bed.Step();
    EXPECT_EQ(context->profiles->GetProfileCount(), 1);
    ASSERT_TRUE(context->profiles->GetCurrentProfile());
    EXPECT_EQ(context->profiles->GetCurrentProfile()->GetName(), L"Ida");
    // After deleting Jon, Ida is the current profile, the first slot is selected and the second
    // row is hidden.
    EXPECT_EQ(list->GetSelectedSlot(), slots[0]);
    EXPECT_FALSE(slots[1]->mSlotClip->IsVisible());

    Click(list, "SelectButton");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "");
    // Delete and select each report one event, in the order done.
    EXPECT_EQ(context->events, (std::vector<std::string>{"PROFILE:action=delete", "PROFILE:action=select"}));
    EXPECT_NE(jon->GetId(), context->profiles->GetCurrentProfile()->GetId());
}

// A row says how far its nurse got in the words and numbers of the level map
// and the briefing: the ward's name and the shift counted on over the wards,
// the one the map opens on, from the progress kept inside the career's range
// as the map keeps it. A nurse who has won the first four shifts shows the
// first ward and its fifth shift, although a ward is stored only once its
// last shift is won. (The list has three rows; ProfileListTest reads a new
// profile's place, the first shift.)
TEST_F(MenuScreens, ProfileRowsNameTheWardAndShiftAsTheMapDoes)
{
    // Level names exist for wards 1, 2 and 5 only, and the prefixes are read from these keys, with
    // ": " added before the points.
    services->strings = {{"LEVEL_NAME_1", L"Ward 1"}, {"LEVEL_NAME_2", L"Ward 2"}, {"LEVEL_NAME_5", L"Ward 5"},
                         {"COMMON_LEVEL", L"Shift "},  {"HUD_POINTS", L"Points"}};
    const struct {
        const wchar_t* name;
        int level; // below 0: none stored
        int stage; // of that level, or of the first; below 0: none stored
        int points;
        const wchar_t* ward;
        const wchar_t* shift;
        const wchar_t* count;
    } rows[] = {
        {L"Four won", -1, 4, 5200, L"Ward 1", L"Shift 5", L"Points: 5200"},
        {L"Mid", 1, 4, 10830, L"Ward 2", L"Shift 15", L"Points: 10830"},
        {L"Far", 2000000000, 99, -TGameProfile::kMaxCount, L"Ward 5", L"Shift 50", L"Points: -999999999"},
    };
    for (const auto& row : rows) {
        const auto profile = context->profiles->CreateNamedProfile(row.name);
        ASSERT_TRUE(profile);
        // A negative level stores none; the stage then goes to the first level, since the clamp
        // turns -1 into 0.
        if (row.level >= 0)
            profile->SetLevel(row.level);
        if (row.stage >= 0)
            profile->SetStage(std::clamp(row.level, 0, TMenuSelectLevel::kLevelCount - 1), row.stage);
        profile->SetLevelPoints(row.points, 0);
        // The changed profile is handed to its entry in the manager so the list can show these
        // values.
        context->profiles->FindProfileInfo(profile->GetId())->SetProfile(profile);
    }
    const auto list = OpenDialog<TMenuChooseProfile>(kMenuIdChooseProfile);
    ASSERT_TRUE(list);
    const auto text = [](const std::shared_ptr<TMenuChooseProfile::TProfileSlot>& slot, const char* child) {
        const auto shown = Vela::GetTextRenderable(slot->mSlotClip->FindChild(child));
        return shown ? shown->GetText() : L"<none>";
    };
    for (const auto& row : rows) {
        const auto& slots = list->GetSlots();
        // Rows are found by name rather than by position, as the list's order is not assumed.
        const auto slot = std::find_if(slots.begin(), slots.end(), [&row](const auto& listed) {
            return listed->mInfo && listed->mInfo->GetName() == row.name;
        });
        ASSERT_NE(slot, slots.end());
        EXPECT_EQ(text(*slot, "Level"), row.ward) << row.name;
        EXPECT_EQ(text(*slot, "Stage"), row.shift) << row.name;
        EXPECT_EQ(text(*slot, "Points"), row.count) << row.name;
    }
}

// A profile made from the list with Enter in the creation dialog becomes the
// current one, and the list, open again, shows it checked, not the profile
// that was checked before.
TEST_F(MenuScreens, AProfileMadeFromTheListIsShownSelected)
{
    MakeCurrent(L"Ida");
    const auto list = OpenDialog<TMenuChooseProfile>(kMenuIdChooseProfile);
    ASSERT_TRUE(list);
    const auto& slots = list->GetSlots();
    // The only profile is current, so the first slot is selected when the list opens.
    ASSERT_EQ(list->GetSelectedSlot(), slots[0]);
    Click(list, "CreateButton");
    bed.Step();
    const auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(Top());
    ASSERT_TRUE(dialog);
    bool accept = false;
    dialog->AllowText(0, L"Lea", accept);
    // Enter in the creation dialog creates "Lea" and closes the dialog, leaving the list alone on
    // the stack.
    dialog->EditWidgetText(0, L"Lea");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "d1");
    ASSERT_EQ(context->profiles->GetCurrentProfile()->GetName(), L"Lea");
    const auto selected = list->GetSelectedSlot();
    ASSERT_TRUE(selected && selected->mInfo);
    EXPECT_EQ(selected->mInfo->GetName(), L"Lea");
    // Exactly one slot button is checked, the one of the new current profile.
    for (const auto& slot : slots)
        EXPECT_EQ(slot->mSlotButton->IsChecked(), slot == selected);
    // With a current profile selected, Delete, Select and Back are all enabled.
    for (const char* name : {"DeleteButton", "SelectButton", "BackButton"})
        EXPECT_TRUE(list->FindButton(name)->IsEnabled()) << name;
}

// The list shows itself (the current profile checked) each time the screen
// list makes it the top screen, and only then: enabled again without that,
// it keeps the slot the player checked.
TEST_F(MenuScreens, TheListShowsItselfWhenItBecomesTheTopScreenNotWhenMerelyEnabled)
{
    context->profiles->CreateNamedProfile(L"Jon");
    MakeCurrent(L"Ida");
    const auto list = OpenDialog<TMenuChooseProfile>(kMenuIdChooseProfile);
    ASSERT_TRUE(list);
    // The names of the checked slots, as the player sees them.
    const auto checked = [&list] {
        std::wstring names;
        for (const auto& slot : list->GetSlots())
            if (slot->mInfo && slot->mSlotButton->IsChecked())
                names += L"[" + slot->mInfo->GetName() + L"]";
        const auto& selected = list->GetSelectedSlot();
        return names + L" selected " + (selected && selected->mInfo ? selected->mInfo->GetName() : L"none");
    };
    EXPECT_EQ(checked(), L"[Ida] selected Ida");
    const auto jon = list->GetSlots()[0];
    ASSERT_EQ(jon->mInfo->GetName(), L"Jon");
    jon->mSlotButton->Check();
    list->OnButtonSelect(jon->mSlotButton);

    // Disabling and enabling the list does not make it show itself again, so the player's check on
    // Jon is kept.
    list->SetDisabled(true);
    list->SetDisabled(false);
    EXPECT_EQ(checked(), L"[Jon] selected Jon");

    // A question over the list, answered No: the list is the top screen again.
    Click(list, "DeleteButton");
    bed.Step();
    Click(Top(), "NoButton");
    bed.Step();
    ASSERT_EQ(Top(), list);
    // Answering No makes the list the top screen again; it shows itself anew and checks the
    // current profile, Ida, instead of Jon.
    EXPECT_EQ(checked(), L"[Ida] selected Ida");
}

TEST_F(MenuScreens, EmptyProfileListCreatesOneAndCloses)
{
    // With no profile the list queues an action instead of acting during its start.
    OpenDialog<TMenuChooseProfile>(kMenuIdChooseProfile);
    ASSERT_EQ(context->deferred.size(), 1u);
    context->deferred[0]();
    bed.Step();
    // The queued action opens the creation dialog over the list, not as a mandatory dialog.
    EXPECT_EQ(bed.Stack(), "d1 d9");
    const auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(Top());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->IsMandatory());
    bool accept = false;
    dialog->AllowText(0, L"Kai", accept);
    dialog->EditWidgetText(0, L"Kai");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "d1");
    // Creating Kai closes the dialog and queues a second action, which closes the list.
    ASSERT_EQ(context->deferred.size(), 2u);
    context->deferred[1]();
    bed.Step();
    EXPECT_EQ(bed.Stack(), "");
    EXPECT_EQ(context->profiles->GetCurrentProfile()->GetName(), L"Kai");
}

TEST_F(MenuScreens, LoadingBarFollowsTheProgress)
{
    const auto loading = OpenDialog<TMenuLoading>(kMenuIdLoading);
    ASSERT_TRUE(loading);
    const auto bar = loading->GetScene()->GetRoot()->FindChild("ProgressBar");
    ASSERT_TRUE(bar);
    // The bar's horizontal scale follows the progress up to 1: 0.5 gives 0.5 and 3.0 gives 1,
    // while the vertical scale stays 1.
    for (const float progress : {0.0f, 0.5f, 1.0f, 3.0f}) {
        context->progress = progress;
        loading->UpdateF(0.016f);
        EXPECT_FLOAT_EQ(bar->GetTransform()->GetScale().x, std::min(progress, 1.0f));
        EXPECT_FLOAT_EQ(bar->GetTransform()->GetScale().y, 1.0f);
    }
    // Escape does not close the loading screen.
    loading->OnKeyDown(27);
    EXPECT_EQ(bed.Stack(), "d15");
}

// Every screen's own start copes with a layout that is missing (no clip, no
// button to look up), and the menu then closes instead of taking all input;
// with nothing beneath it the run ends.
TEST_F(MenuScreens, MissingLayoutClosesEveryScreenWithoutAFault)
{
    // A new registry whose every row points at a layout file the test never wrote.
    auto registry = std::make_shared<TMenuRegistry>();
    RegisterMenuScreens(*registry);
    for (TMenuInfo& row : *registry)
        row.mLayout = "missing.xml";
    bed.MakeManager(registry);
    MakeCurrent(L"Gus")->SetDifficultySelected(true);
    const int exitsBefore = bed.host->exitRequests;
    // Each screen is opened alone on an empty stack and closes at the next step, leaving it empty.
    for (const int id : {kMenuIdMain, kMenuIdCreateProfile, kMenuIdSettingsDialog, kMenuIdLoading}) {
        SCOPED_TRACE(id);
        bed.manager->ShowDialog(id);
        bed.Step();
        EXPECT_EQ(bed.Stack(), "");
    }
    // Nothing lies beneath any of the four screens, so each closing requests one exit.
    EXPECT_EQ(bed.host->exitRequests, exitsBefore + 4);
}

} // namespace
