/*
 * Tests how TMenuManager keeps its stack of screens and dialogs, using a MenuTestBed that records
 * enter and leave events and plays the host application. Each test opens menus through the Run
 * helper and then checks the stack text, where ids run bottom first and dialogs carry a "d"
 * prefix. Tests also check the recorded events and which menu objects survive a change. Step joins
 * opened menus to the host's screen list, while Update applies visibility. Ids below zero act as
 * special targets: -1 for none, -2 for back, -3 for next and -4 for close.
 */
#include "Engine/TMenuManager.h"
#include "Support/MenuTestHost.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

constexpr int kWard = 65536;   // a level screen: persistent, cutscene first
constexpr int kClinic = 65537; // a game screen without a stage cutscene
constexpr int kPlain = 65538;  // cutscene flag on a screen that is no level screen

// Builds the registry that every fixture manager starts from; the cutscene factory can be swapped
// so a test can make the cutscene entry a plain menu instead of a RecordingCutsceneMenu.
std::shared_ptr<TMenuRegistry> MakeRegistry(TMenuFactory cutsceneFactory = &RecordingCutsceneMenu::Create)
{
    auto registry = std::make_shared<TMenuRegistry>();
    const TMenuFactory menu = &RecordingMenu::Create;
    RegisterMenu(*registry, kMenuIdMain, "ID_MAIN", "", 0, menu);
    RegisterMenu(*registry, kMenuIdSelectLevel, "ID_SELECT_LEVEL", "", 0, menu);
    RegisterMenu(*registry, kMenuIdSettingsDialog, "ID_SETTINGS_DIALOG", "", 0, menu);
    RegisterMenu(*registry, kMenuIdExitDialog, "ID_EXIT_DIALOG", "", 0, menu);
    // Credits and loading carry the hides-below flag; the visibility cases push the loading dialog
    // as d15 to check that hiding.
    RegisterMenu(*registry, kMenuIdCredits, "ID_CREDITS", "", kMenuFlagHidesBelow, menu);
    RegisterMenu(*registry, kMenuIdLoading, "ID_LOADING", "", kMenuFlagHidesBelow, menu);
    RegisterMenu(*registry, kMenuIdSkipTutorialDialog, "ID_SKIP_TUTORIAL_DIALOG", "", kMenuFlagPersistent, menu);
    // The factory is moved in because it is a by-value parameter that is used only here.
    RegisterMenu(*registry, kMenuIdCutscene, "ID_CUTSCENE", "", kMenuFlagPersistent, std::move(cutsceneFactory));
    // Only this entry has both flags, so it is the only target for which the stage cutscene cases
    // expect the cutscene to open.
    RegisterMenu(*registry, kWard, "ID_WARD_GAME", "", kMenuFlagCutsceneFirst | kMenuFlagPersistent, menu);
    RegisterMenu(*registry, kClinic, "ID_CLINIC_GAME", "", kMenuFlagPersistent, menu);
    RegisterMenu(*registry, kPlain, "ID_CLINIC", "", kMenuFlagCutsceneFirst, menu);
    return registry;
}

// Each test gets a fresh bed and manager; tests that need other menus rebuild the manager with
// their own registry.
class MenuStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before the manager is built if the bed has no host.
        ASSERT_TRUE(bed.host);
        bed.MakeManager(MakeRegistry());
    }

    void MakeManager(std::shared_ptr<TMenuRegistry> registry) { bed.MakeManager(std::move(registry)); }

    // Runs operations written as "c7" (ChangeMenu 7), "d2" (ShowDialog 2),
    // "c-2", "n:ID_MAIN" (ChangeMenuByName) and "m:ID_BACK" (ShowDialogByName).
    void Run(const std::vector<std::string>& operations)
    {
        for (const std::string& operation : operations) {
            // Skips the colon when there is one, so "n:ID_MAIN" yields "ID_MAIN", "c-2" yields
            // "-2" and "n:" yields an empty name.
            const std::string argument = operation.substr(operation[1] == ':' ? 2 : 1);
            switch (operation[0]) {
            case 'c': manager->ChangeMenu(std::stoi(argument)); break;
            case 'd': manager->ShowDialog(std::stoi(argument)); break;
            case 'n': manager->ChangeMenuByName(argument); break;
            case 'm': manager->ShowDialogByName(argument); break;
            // FAIL returns from Run at once, so the operations after a malformed one are not run.
            default: FAIL() << "bad operation " << operation;
            }
        }
    }

    std::string Stack() const { return bed.Stack(); }

    // Raw pointers are taken only to compare identity before and after an action, never to use the
    // menus.
    std::vector<const TMenuBase*> Menus() const
    {
        std::vector<const TMenuBase*> menus;
        for (const auto& entry : manager->GetStack())
            menus.push_back(entry.mMenu.get());
        return menus;
    }

    void Step() { bed.Step(); }

    MenuTestBed bed;
    // These are references into the bed, so resetting host here also clears bed.host, which the
    // dropped-requests test relies on.
    std::shared_ptr<MenuTestHost>& host = bed.host;
    std::shared_ptr<TMenuManager>& manager = bed.manager;
    std::vector<std::string>& events = bed.events;
};

// One stack case: the setup operations, the operations under test, the expected stack text and
// events, and how many bottom entries must keep their objects.
struct StackCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> action;
    const char* stack;
    std::vector<std::string> events;
    std::size_t kept; // entries at the bottom that are the same menu objects as before
};

class MenuStackChanges : public MenuStack, public ::testing::WithParamInterface<StackCase> {};

// Events from the setup are cleared so that only the action's events are compared, and the menu
// pointers are taken on both sides of the action.
TEST_P(MenuStackChanges, ChangeTheStackAndReportAsExpected)
{
    const StackCase& item = GetParam();
    Run(item.before);
    const std::vector<const TMenuBase*> before = Menus();
    events.clear();
    Run(item.action);
    EXPECT_EQ(Stack(), item.stack);
    EXPECT_EQ(events, item.events);
    const std::vector<const TMenuBase*> after = Menus();
    // Both sizes are asserted before indexing, so a wrong kept count fails the test instead of
    // reading out of range.
    ASSERT_GE(after.size(), item.kept);
    ASSERT_GE(before.size(), item.kept);
    for (std::size_t i = 0; i < item.kept; ++i)
        EXPECT_EQ(after[i], before[i]) << "entry " << i << " was re-created";
    // Every entry above the kept ones must differ from every earlier menu, so an entry reused from
    // a different position also fails.
    for (std::size_t i = item.kept; i < after.size(); ++i) {
        for (const TMenuBase* old : before)
            EXPECT_NE(after[i], old) << "entry " << i << " should be a new menu";
    }
}

// Example: from "0 7 d2 d3", changing to 7 closes d3 and then d2, and reports 7 leaving and
// entering again while keeping both entries. From "0 65537", changing to 65537 pushes a second new
// instance, but from "65537 7" it cuts 7 and pushes one new 65537 above the old one. Back on a
// persistent top screen changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuStackChanges,
    ::testing::Values(
        StackCase{"NewScreenIsPushed", {"c0"}, {"c7"}, "0 7",
                  {"id=ID_MAIN;action=leave", "id=ID_SELECT_LEVEL;action=enter"}, 1},
        StackCase{"FirstScreenReportsNoLeave", {}, {"c0"}, "0", {"id=ID_MAIN;action=enter"}, 0},
        StackCase{"ReturningCutsTheScreensAbove", {"c0", "c7"}, {"c0"}, "0",
                  {"id=ID_SELECT_LEVEL;action=leave", "id=ID_MAIN;action=enter"}, 1},
        StackCase{"DialogsCloseOneByOneBeforeAChange", {"c0", "c7", "d2", "d3"}, {"c7"}, "0 7",
                  {"id=ID_EXIT_DIALOG;action=leave;kind=dialog", "id=ID_SETTINGS_DIALOG;action=leave;kind=dialog",
                   "id=ID_SELECT_LEVEL;action=leave", "id=ID_SELECT_LEVEL;action=enter"},
                  2},
        StackCase{"NoneClosesEveryDialogOnly", {"c0", "d2", "d3"}, {"c-1"}, "0",
                  {"id=ID_EXIT_DIALOG;action=leave;kind=dialog", "id=ID_SETTINGS_DIALOG;action=leave;kind=dialog"},
                  1},
        StackCase{"BackClosesOnlyTheTopDialog", {"c0", "d2", "d3"}, {"c-2"}, "0 d2",
                  {"id=ID_EXIT_DIALOG;action=leave;kind=dialog"}, 2},
        StackCase{"BackCutsTheTopScreenSilently", {"c0", "c7"}, {"c-2"}, "0", {}, 1},
        StackCase{"BackOnAnEmptyStackDoesNothing", {}, {"c-2", "d-2"}, "", {}, 0},
        StackCase{"BackKeepsAPersistentTopScreen", {"c0", "c65537"}, {"c-2"}, "0 65537", {}, 2},
        StackCase{"PersistentScreenOnTheStackGetsASecondInstance", {"c0", "c65537"}, {"c65537"}, "0 65537 65537",
                  {"id=ID_CLINIC_GAME;action=leave", "id=ID_CLINIC_GAME;action=enter"}, 2},
        StackCase{"PersistentTargetStaysAndTheScreensAboveItGo", {"c65537", "c7"}, {"c65537"}, "65537 65537",
                  {"id=ID_SELECT_LEVEL;action=leave", "id=ID_CLINIC_GAME;action=enter"}, 1},
        StackCase{"ReturningBelowAPersistentScreenMakesTheTargetTheTop", {"c0", "c65537"}, {"c0"}, "0",
                  {"id=ID_CLINIC_GAME;action=leave", "id=ID_MAIN;action=enter"}, 1},
        StackCase{"UnknownIdIsIgnored", {"c0"}, {"c99", "d99"}, "0", {}, 1},
        StackCase{"DialogOpensOverTheScreen", {"c0"}, {"d2"}, "0 d2", {"id=ID_SETTINGS_DIALOG;action=enter;kind=dialog"},
                  1},
        StackCase{"DialogAlreadyOnTopIsNotOpenedTwice", {"c0", "d2"}, {"d2"}, "0 d2", {}, 2},
        StackCase{"DialogDeeperInTheStackOpensAgain", {"c0", "d2", "d3"}, {"d2"}, "0 d2 d3 d2",
                  {"id=ID_SETTINGS_DIALOG;action=enter;kind=dialog"}, 3},
        StackCase{"DialogBackClosesTheTopDialog", {"c0", "d2"}, {"d-2"}, "0",
                  {"id=ID_SETTINGS_DIALOG;action=leave;kind=dialog"}, 1},
        StackCase{"DialogBackOverAScreenIsTheScreenBack", {"c0", "c7"}, {"d-2"}, "0", {}, 1},
        StackCase{"DialogNoneDoesNothing", {"c0", "d2"}, {"d-1"}, "0 d2", {}, 2},
        StackCase{"ChangeByName", {"c0"}, {"n:ID_SELECT_LEVEL"}, "0 7",
                  {"id=ID_MAIN;action=leave", "id=ID_SELECT_LEVEL;action=enter"}, 1},
        StackCase{"ChangeBySpecialNames", {"c0", "c7", "d2"}, {"n:ID_NONE", "n:ID_BACK"}, "0",
                  {"id=ID_SETTINGS_DIALOG;action=leave;kind=dialog"}, 1},
        StackCase{"DialogByName", {"c0"}, {"m:ID_EXIT_DIALOG"}, "0 d3",
                  {"id=ID_EXIT_DIALOG;action=enter;kind=dialog"}, 1},
        StackCase{"DialogBySpecialNames", {"c0", "d2"}, {"m:ID_NONE", "m:ID_BACK"}, "0",
                  {"id=ID_SETTINGS_DIALOG;action=leave;kind=dialog"}, 1},
        StackCase{"UnknownAndLowerCaseNamesAreIgnored", {"c0"}, {"n:ID_NOWHERE", "m:id_settings_dialog", "n:"}, "0", {},
                  1}),
    [](const ::testing::TestParamInfo<StackCase>& testInfo) { return std::string(testInfo.param.name); });

// Opened menus join the host's screen list only at the next Step, and cut menus leave it only at
// the following Step.
TEST_F(MenuStack, OpenedMenusJoinTheScreenListAndCutOnesLeaveItAtTheNextUpdate)
{
    Run({"c0", "c7", "d2"});
    // The shared pointers are copied here so that the menus outlive their removal from the stack
    // and can still be checked.
    const auto level = manager->GetStack()[1].mMenu;
    const auto dialog = manager->GetStack()[2].mMenu;
    EXPECT_FALSE(host->HasScreen(dialog.get()));
    Step();
    EXPECT_TRUE(host->HasScreen(level.get()));
    EXPECT_TRUE(host->HasScreen(dialog.get()));
    // A created menu is given its manager, so it can request changes itself.
    EXPECT_EQ(dialog->GetMenuManager(), manager);

    manager->ChangeMenu(kMenuIdMain);
    EXPECT_TRUE(host->HasScreen(dialog.get())) << "a closed menu stays usable until the next update";
    Step();
    EXPECT_FALSE(host->HasScreen(level.get()));
    EXPECT_FALSE(host->HasScreen(dialog.get()));
    EXPECT_EQ(host->GetScreenCount(), 1);
}

// Next opens the host's stored next screen, as a screen or as a dialog, and does nothing if that
// id is already on top. Close in all four forms only counts an exit request.
TEST_F(MenuStack, NextUsesTheApplicationsNextScreenAndCloseItsExitRequest)
{
    host->nextScreenId = kMenuIdSelectLevel;
    Run({"c0", "c-3"});
    EXPECT_EQ(Stack(), "0 7");
    Run({"d-3"});
    EXPECT_EQ(Stack(), "0 7") << "the next screen is already on top";
    host->nextScreenId = kMenuIdSettingsDialog;
    Run({"d-3"});
    EXPECT_EQ(Stack(), "0 7 d2");

    events.clear();
    // Covers close as a change, as a dialog and by both names, and expects four exit requests, no
    // stack change and no events.
    Run({"c-4", "d-4", "n:ID_CLOSE", "m:ID_CLOSE"});
    EXPECT_EQ(host->exitRequests, 4);
    EXPECT_EQ(Stack(), "0 7 d2");
    EXPECT_TRUE(events.empty());
}

// The host's next screen id is never set here, so every form of next leaves the stack at "0".
TEST_F(MenuStack, NextWithoutAStoredScreenDoesNothing)
{
    Run({"c0", "c-3", "d-3", "n:ID_NEXT"});
    EXPECT_EQ(Stack(), "0");
}

// The callback receives only a menu that was just created; it is not run when returning to a menu
// already on the stack or for the special targets.
TEST_F(MenuStack, CallbackGetsANewMenuOnlyAndMayChangeMenusItself)
{
    std::vector<std::shared_ptr<TMenuBase>> given;
    const TMenuManager::MenuCallback record = [&](const std::shared_ptr<TMenuBase>& menu) { given.push_back(menu); };
    manager->ChangeMenu(kMenuIdMain, record);
    manager->ShowDialog(kMenuIdSettingsDialog, record);
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0], manager->GetStack()[0].mMenu);
    EXPECT_EQ(given[1], manager->GetTopMenu());

    manager->ChangeMenu(kMenuIdMain, record);
    host->nextScreenId = kMenuIdSelectLevel;
    manager->ChangeMenuByName("ID_NEXT", record);
    manager->ShowDialogByNameWithLayout("ID_BACK", "", record);
    // Returning to main, next to 7 and back only cut or move along the stack, so the count stays
    // at two.
    EXPECT_EQ(given.size(), 2u) << "a returned-to menu and the special names run no callback";

    // A callback may open a dialog itself, and the dialog lands above the screen that the callback
    // was given.
    manager->ChangeMenu(kMenuIdSelectLevel, [&](const std::shared_ptr<TMenuBase>&) {
        manager->ShowDialog(kMenuIdExitDialog);
    });
    EXPECT_EQ(Stack(), "0 7 d3");
}

// The layout given with a dialog name reaches the factory, and a RecordingMenu reports it back
// through GetName.
TEST_F(MenuStack, DialogWithItsOwnLayoutGivesThatLayoutToTheFactory)
{
    Run({"c0"});
    manager->ShowDialogByNameWithLayout("ID_SETTINGS_DIALOG", "properties/menu/Other.xml", {});
    ASSERT_EQ(Stack(), "0 d2");
    EXPECT_EQ(manager->GetTopMenu()->GetName(), "properties/menu/Other.xml");
}

// Returns -1 on an empty stack. Right after a push the old screen still counts, because the
// covered screen is disabled only at the next Step.
TEST_F(MenuStack, ActiveMenuIsTheLowestEnabledOne)
{
    EXPECT_EQ(manager->GetActiveMenuId(), -1);
    Run({"c0", "c7"});
    EXPECT_EQ(manager->GetActiveMenuId(), kMenuIdMain);
    Step();
    EXPECT_EQ(manager->GetActiveMenuId(), kMenuIdSelectLevel) << "the covered screen is disabled";
}

// A null factory and a factory that returns nullptr both leave the stack unchanged and report
// nothing, whether opened as a screen or as a dialog.
TEST_F(MenuStack, FactoriesThatFailOpenNothing)
{
    auto registry = MakeRegistry();
    RegisterMenu(*registry, 30, "ID_NO_FACTORY", "", 0, nullptr);
    RegisterMenu(*registry, 31, "ID_EMPTY_FACTORY", "", 0,
                 [](const std::shared_ptr<TApplication>&, const std::string&) { return nullptr; });
    MakeManager(registry);
    Run({"c0"});
    events.clear();
    Run({"c30", "c31", "d30", "d31"});
    EXPECT_EQ(Stack(), "0");
    EXPECT_TRUE(events.empty());
}

// The target screen, the host's cutscene path and its shown flag, and the stack text expected
// after changing to the target.
struct CutsceneCase {
    const char* name;
    int target;
    std::string path;
    bool shown;
    const char* stack;
};

class StageCutscene : public MenuStack, public ::testing::WithParamInterface<CutsceneCase> {};

// When the cutscene opens, it takes the callback's place, gets the host's path in opening mode,
// and stores the target as the host's next screen. Going next from there then pushes the target
// itself.
TEST_P(StageCutscene, PlaysOnlyBeforeALevelScreenThatAsksForIt)
{
    const CutsceneCase& item = GetParam();
    // These host values decide the case, so they are set before any change is made.
    host->cutscenePath = item.path;
    host->cutsceneShown = item.shown;
    bool called = false;
    Run({"c0"});
    manager->ChangeMenu(item.target, [&](const std::shared_ptr<TMenuBase>&) { called = true; });
    EXPECT_EQ(Stack(), item.stack);
    // The top id tells whether the cutscene was opened in place of the target.
    const bool cutscene = manager->GetStack().back().mId == kMenuIdCutscene;
    EXPECT_EQ(called, !cutscene) << "the callback is not passed on to the cutscene";
    if (!cutscene)
        return;
    auto player = std::dynamic_pointer_cast<RecordingCutsceneMenu>(manager->GetTopMenu());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->cutscenePath, item.path);
    EXPECT_EQ(player->cutsceneMode, TCutscenePlayer::kModeOpening);
    EXPECT_EQ(host->nextScreenId, item.target);

    // The cutscene ends with "next"; that never starts the cutscene again,
    // even when the flag that marks it shown was not set.
    manager->ChangeMenu(TMenuManager::kIdNext);
    EXPECT_EQ(Stack(), std::string(item.stack) + " " + std::to_string(item.target));
}

// Only kWard, with a non-empty path that is not yet shown, gives "0 11". A missing file, a shown
// cutscene, a missing flag or a screen that is no level screen all open the target directly.
INSTANTIATE_TEST_SUITE_P(Cases, StageCutscene,
                         ::testing::Values(CutsceneCase{"LevelScreenWithCutscene", kWard, "cut/s1.xml", false, "0 11"},
                                           CutsceneCase{"NoCutsceneFile", kWard, "", false, "0 65536"},
                                           CutsceneCase{"CutsceneAlreadyShown", kWard, "cut/s1.xml", true, "0 65536"},
                                           CutsceneCase{"GameScreenWithoutTheFlag", kClinic, "cut/s1.xml", false,
                                                        "0 65537"},
                                           CutsceneCase{"FlagOnAScreenThatIsNoLevel", kPlain, "cut/s1.xml", false,
                                                        "0 65538"}),
                         [](const ::testing::TestParamInfo<CutsceneCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// With the cutscene id made from a plain menu that cannot play, the cutscene entry stays on the
// stack and the level screen is pushed above it at once, with an empty layout name.
TEST_F(MenuStack, CutsceneScreenThatCannotPlayGoesOnToTheLevelScreen)
{
    MakeManager(MakeRegistry(&RecordingMenu::Create));
    host->cutscenePath = "cut/s1.xml";
    Run({"c0", "c65536"});
    EXPECT_EQ(Stack(), "0 11 65536");
    EXPECT_EQ(manager->GetTopMenu()->GetName(), "");
}

struct VisibilityCase {
    const char* name;
    std::vector<std::string> operations;
    const char* visible; // per entry, bottom first: 1 shown, 0 hidden
};

class MenuVisibility : public MenuStack, public ::testing::WithParamInterface<VisibilityCase> {};

// All menus are made visible after Step and before Update, so any hidden entry can only have been
// hidden by that one Update.
TEST_P(MenuVisibility, EachUpdateHidesWhatAScreenCovers)
{
    Run(GetParam().operations);
    Step();
    for (const auto& entry : manager->GetStack())
        entry.mMenu->SetVisible(true);
    manager->Update(0.016f);
    std::string visible;
    for (const auto& entry : manager->GetStack())
        visible += entry.mMenu->IsVisible() ? '1' : '0';
    EXPECT_EQ(visible, GetParam().visible);
}

// "101" shows that only the entry directly below the top screen is hidden. "0011" shows that the
// loading dialog hides both entries below it, while the exit dialog above it does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuVisibility,
    ::testing::Values(VisibilityCase{"ScreenHidesTheScreenBelow", {"c0", "c7"}, "01"},
                      VisibilityCase{"DialogsKeepTheScreenBelowVisible", {"c0", "d2", "d3"}, "111"},
                      VisibilityCase{"DialogThatHidesBelow", {"c0", "d2", "d15", "d3"}, "0011"},
                      VisibilityCase{"OnlyTheEntryBelowTheTopScreenIsTouched", {"c0", "c7", "c65537"}, "101"}),
    [](const ::testing::TestParamInfo<VisibilityCase>& testInfo) { return std::string(testInfo.param.name); });

// No visibility is forced here, so the screen that the loading dialog hid becomes visible again
// only through the Update after that dialog is closed.
TEST_F(MenuStack, ScreenIsShownAgainAfterTheLoadingDialogCloses)
{
    Run({"c0", "d15"});
    Step();
    manager->Update(0.016f);
    const auto screen = manager->GetStack()[0].mMenu;
    EXPECT_FALSE(screen->IsVisible());
    Run({"d-2"});
    Step();
    manager->Update(0.016f);
    EXPECT_TRUE(screen->IsVisible());
}

// With the host reset, changes, dialogs, close and back are all dropped, and Update still runs,
// leaving the stack at "0".
TEST_F(MenuStack, RequestsAfterTheApplicationIsGoneAreDropped)
{
    Run({"c0"});
    host.reset();
    Run({"c7", "d2", "c-4", "c-2"});
    manager->Update(0.016f);
    EXPECT_EQ(Stack(), "0");
}

} // namespace
