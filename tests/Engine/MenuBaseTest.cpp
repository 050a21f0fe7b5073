/*
 * Tests for the base menu. They cover loading the layout when the menu first joins the widget
 * tree, finding buttons, the order in which a click runs the hook, opens a dialog and changes the
 * screen, and key and signal hooks. They also cover layouts that fail to load, button visibility,
 * drawing, outlined debug text, and requests from a menu that has no manager. SetUp mounts scratch
 * files, sends the log to a scratch folder, writes two layouts and registers six menus, three of
 * which point at a broken, a missing and an empty layout path. Open and Click drive a menu the way
 * the application would, through the manager and the button controller.
 */
#include "Base/Files/Paths.h"
#include "Engine/TMenuBase.h"
#include "Renderer/Graphics.h"
#include "Scene/Scene.h"
#include "Support/InstalledRenderer.h"
#include "Support/MenuTestHost.h"
#include "Support/RecordingRenderer.h"
#include "Support/SceneTestSupport.h"
#include "Support/ScratchFolder.h"
#include "Widgets/TButtonController.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace TestSupport;

namespace {

// A main menu whose buttons open the settings dialog and go to the level map.
const char kMainLayout[] = "<scene><root><clip name='Panel'/></root><variables>"
                           "<struct name='PlayButton' text='#Play' next='ID_SELECT_LEVEL'/>"
                           "<struct name='SettingsButton' text='#Settings' dialog='ID_SETTINGS_DIALOG'/>"
                           "<struct name='BothButton' text='#Both' dialog='ID_SETTINGS_DIALOG' next='ID_SELECT_LEVEL'/>"
                           "<struct name='CloseButton' text='#Close' next='ID_BACK'/>"
                           "<struct name='PlainButton' text='#Plain'/>"
                           "</variables></scene>";
// The only colored box any screen draws, which DrawsItsSceneOnlyWhileVisible counts by its color;
// the layout has no variables, so menus built from it have no buttons.
const char kOtherLayout[] = "<scene><root><clip name='Other'/>"
                            "<FilledRect name='Box' width='30' height='10' color='0xFF102030'/></root></scene>";

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, so a search in LogText then simply
    // finds nothing.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MenuBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bed.host);
        ASSERT_TRUE(files.IsMounted());
        // The app data folder is saved and pointed at the scratch log folder so log.txt is written
        // where LogText reads it; TearDown puts it back so later tests log to the usual place.
        mSavedLogFolder = Vela::GetAppDataFolder();
        Vela::SetAppDataFolder(logFolder.Path().wstring());
        WriteSceneFile(files, "main.xml", kMainLayout);
        WriteSceneFile(files, "other.xml", kOtherLayout);
        auto registry = std::make_shared<TMenuRegistry>();
        RegisterMenu(*registry, kMenuIdMain, "ID_MAIN", "main.xml", 0, &RecordingMenu::Create);
        RegisterMenu(*registry, kMenuIdSelectLevel, "ID_SELECT_LEVEL", "other.xml", 0, &RecordingMenu::Create);
        RegisterMenu(*registry, kMenuIdSettingsDialog, "ID_SETTINGS_DIALOG", "other.xml", 0, &RecordingMenu::Create);
        // Rows 40 to 42 are the failure cases: broken.xml is written only by some MenuBadLayout
        // cases, missing.xml is never written, and 42 has an empty layout path.
        RegisterMenu(*registry, 40, "ID_BROKEN", "broken.xml", 0, &RecordingMenu::Create);
        RegisterMenu(*registry, 41, "ID_MISSING", "missing.xml", 0, &RecordingMenu::Create);
        RegisterMenu(*registry, 42, "ID_BARE", "", 0, &RecordingMenu::Create);
        // The manager is made only after the registry holds every row the tests open.
        bed.MakeManager(registry);
    }
    void TearDown() override { Vela::SetAppDataFolder(mSavedLogFolder); }

    // Opens the screen and lets the application attach it.
    std::shared_ptr<RecordingMenu> Open(int id)
    {
        bed.manager->ChangeMenu(id);
        bed.Step();
        return std::dynamic_pointer_cast<RecordingMenu>(bed.manager->GetTopMenu());
    }

    // A left click as the button widget reports it.
    static void Click(const std::shared_ptr<TMenuBase>& menu, const std::string& button)
    {
        const auto found = menu->FindButton(button);
        ASSERT_TRUE(found) << button;
        // A press followed by a depress of the left button on the same id is the click the
        // controller reports to the menu's click hook.
        menu->GetButtonController()->OnButtonPress(found->mId, Vela::Widget::kButtonLeft);
        menu->GetButtonController()->OnButtonDepress(found->mId, Vela::Widget::kButtonLeft);
    }

    std::string LogText() const { return ReadFile(logFolder.Path() / "log.txt"); }

    MenuTestBed bed;
    InstalledSceneServices services;
    MountedScratchFolder files;
    ScratchFolder logFolder;

private:
    std::wstring mSavedLogFolder;
};

TEST_F(MenuBase, LayoutLoadsAtTheFirstAttachmentAndBuildsTheButtons)
{
    bed.manager->ChangeMenu(kMenuIdMain);
    const auto menu = bed.manager->GetTopMenu();
    // ChangeMenu alone creates the menu; the layout and the buttons wait for the attachment that
    // bed.Step performs.
    EXPECT_FALSE(menu->GetScene()->GetRoot()) << "nothing is read before the menu enters the widget tree";
    EXPECT_TRUE(menu->GetButtons().empty());
    bed.Step();
    EXPECT_TRUE(menu->IsLayoutLoaded());
    EXPECT_TRUE(menu->GetScene()->GetClip("_root.Panel"));
    // Five, one per struct in the variables of kMainLayout.
    EXPECT_EQ(menu->GetButtons().size(), 5u);
    const auto play = menu->FindButton("PlayButton");
    ASSERT_TRUE(play);
    EXPECT_EQ(menu->GetButtonIdByName("PlayButton"), play->mId);
    EXPECT_EQ(menu->FindButton(play->mId), play);
    EXPECT_EQ(menu->GetButton("PlayButton"), play);
    EXPECT_TRUE(bed.host->GetWidgetManager()->HasChild(play->GetWidget().get()))
        << "the button widgets join the widget manager with the menu";
}

// stack is the expected bed.Stack() text after the click, and events is the host's enter and leave
// records in the order they happened.
struct SignalCase {
    const char* name;
    const char* button;
    const char* stack;
    std::vector<std::string> events;
};

class MenuButtonSignals : public MenuBase, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(MenuButtonSignals, ClickRunsTheHookThenOpensTheDialogThenChangesTheScreen)
{
    const auto menu = Open(kMenuIdMain);
    ASSERT_TRUE(menu);
    // Events from opening the main menu are dropped, so only the click's events are compared.
    bed.events.clear();
    Click(menu, GetParam().button);
    EXPECT_EQ(menu->hooks, std::vector<std::string>{"click:" + std::string(GetParam().button)});
    EXPECT_EQ(bed.Stack(), GetParam().stack);
    EXPECT_EQ(bed.events, GetParam().events);
}

// BothButton shows that the dialog enters and leaves before the screen change. CloseButton's
// ID_BACK pops the only screen, leaving an empty stack with no recorded events.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuButtonSignals,
    ::testing::Values(SignalCase{"Plain", "PlainButton", "0", {}},
                      SignalCase{"Next", "PlayButton", "0 7", {"id=ID_MAIN;action=leave", "id=ID_SELECT_LEVEL;action=enter"}},
                      SignalCase{"Dialog", "SettingsButton", "0 d2", {"id=ID_SETTINGS_DIALOG;action=enter;kind=dialog"}},
                      SignalCase{"DialogFirstThenNext", "BothButton", "0 7",
                                 {"id=ID_SETTINGS_DIALOG;action=enter;kind=dialog",
                                  "id=ID_SETTINGS_DIALOG;action=leave;kind=dialog", "id=ID_MAIN;action=leave",
                                  "id=ID_SELECT_LEVEL;action=enter"}},
                      SignalCase{"Back", "CloseButton", "", {}}),
    [](const ::testing::TestParamInfo<SignalCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(MenuBase, ButtonSignalsReachTheirHooks)
{
    const auto menu = Open(kMenuIdMain);
    ASSERT_TRUE(menu);
    const auto button = menu->FindButton("PlainButton");
    auto& controller = *menu->GetButtonController();
    // A check change reaches the hook as "select"; every other signal keeps its own name.
    controller.OnCheckChanged(button);
    controller.OnSlideBegin(button);
    controller.OnSlideChange(button);
    controller.OnSlideEnd(button);
    controller.OnEnter(button);
    controller.OnLeave(button);
    EXPECT_EQ(menu->hooks, (std::vector<std::string>{"select:PlainButton", "slide-begin:PlainButton",
                                                      "slide:PlainButton", "slide-end:PlainButton",
                                                      "enter:PlainButton", "leave:PlainButton"}));
}

TEST_F(MenuBase, KeysReachTheHooksAndNothingElse)
{
    // Menu 42 has no layout and so no buttons; Escape (27) is passed to the hook like any other
    // key and does not pop the screen.
    const auto menu = Open(42);
    ASSERT_TRUE(menu);
    for (int key : {27, 9, 32})
        menu->KeyDown(key);
    menu->KeyUp(27);
    EXPECT_EQ(menu->hooks, (std::vector<std::string>{"key:27", "key:9", "key:32", "key-up:27"}));
    EXPECT_EQ(bed.Stack(), "42") << "the base reacts to no key, Escape included";
}

struct BadLayoutCase {
    const char* name;
    int id;
    const char* file; // written when not empty
    const char* text;
};

class MenuBadLayout : public MenuBase, public ::testing::WithParamInterface<BadLayoutCase> {};

// A menu whose layout cannot be loaded has nothing to show and no button to
// leave by, yet would take every key: it closes at once, as a screen (back to
// the one beneath) and as a dialog; with nothing beneath it the run ends.
TEST_P(MenuBadLayout, ClosesTheMenuAndLogsWhy)
{
    const BadLayoutCase& item = GetParam();
    // The file is written only when its name is non-empty, so the MissingFile case keeps
    // missing.xml absent.
    if (*item.file)
        WriteSceneFile(files, item.file, item.text);
    Open(kMenuIdMain);
    const auto main = bed.manager->GetTopMenu();
    bed.manager->ChangeMenu(item.id);
    // After the step the broken menu has closed itself, and the main menu beneath it is on top
    // again.
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0");
    EXPECT_EQ(bed.manager->GetTopMenu(), main);
    // Id 41 is the only case that uses missing.xml; every other case uses broken.xml, so the
    // expected log line is chosen by id.
    const std::string expected = "Menu layout '" + std::string(item.id == 41 ? "missing.xml" : "broken.xml") +
                                 "' could not be loaded";
    EXPECT_NE(LogText().find(expected), std::string::npos) << LogText();
    bed.manager->ShowDialog(item.id);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0");

    // ID_BACK removes the main menu first, so the broken menu opens with nothing beneath; its
    // closing empties the stack and asks the host to exit exactly once.
    const int exitsBefore = bed.host->exitRequests;
    bed.manager->ChangeMenu(TMenuManager::kIdBack);
    bed.manager->ChangeMenu(item.id);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "");
    EXPECT_EQ(bed.host->exitRequests, exitsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuBadLayout,
    ::testing::Values(BadLayoutCase{"MissingFile", 41, "", ""},
                      BadLayoutCase{"TruncatedXml", 40, "broken.xml", "<scene><root><clip name='a'>"},
                      BadLayoutCase{"NotAScene", 40, "broken.xml", "<menu/>"},
                      BadLayoutCase{"BinaryGarbage", 40, "broken.xml", "\xff\xfe\x01<\x80"}),
    [](const ::testing::TestParamInfo<BadLayoutCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(MenuBase, EmptyLayoutPathLoadsNothingAndIsNoFailure)
{
    const auto menu = Open(42);
    ASSERT_TRUE(menu);
    // An empty path counts as loaded even though there is no root and no button.
    EXPECT_TRUE(menu->IsLayoutLoaded());
    EXPECT_FALSE(menu->GetScene()->GetRoot());
    EXPECT_TRUE(menu->GetButtons().empty());
}

TEST_F(MenuBase, AttachCallbackRunsOnceAfterTheLayoutAndReattachingKeepsTheScene)
{
    bed.manager->ChangeMenu(kMenuIdMain);
    const auto menu = bed.manager->GetTopMenu();
    int runs = 0;
    bool hadLayout = false;
    // The callback is set before the step, so it sees the first attachment; it checks that the
    // layout already exists when it runs.
    menu->SetAttachCallback([&] {
        ++runs;
        hadLayout = menu->GetScene()->GetClip("_root.Panel") != nullptr;
    });
    bed.Step();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hadLayout);
    const auto root = menu->GetScene()->GetRoot();
    const auto play = menu->FindButton("PlayButton");
    auto manager = bed.host->GetWidgetManager();

    manager->RemoveChild(menu.get());
    EXPECT_FALSE(manager->HasChild(play->GetWidget().get())) << "the buttons leave with the menu";
    // main.xml is overwritten before the menu is added again, so the same root and Panel
    // afterwards prove that the file was not read a second time.
    WriteSceneFile(files, "main.xml", kOtherLayout);
    manager->AddChild(menu);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(menu->GetScene()->GetRoot(), root) << "the layout is not read again";
    EXPECT_EQ(menu->FindButton("PlayButton"), play);
    EXPECT_TRUE(manager->HasChild(play->GetWidget().get())) << "the buttons come back with the menu";
}

TEST_F(MenuBase, SetNameChangesTheLayoutOnlyBeforeTheFirstAttachment)
{
    bed.manager->ChangeMenu(kMenuIdMain);
    const auto menu = bed.manager->GetTopMenu();
    // Before the first attachment SetName decides which file loads, so other.xml is read and gives
    // no buttons.
    menu->SetName("other.xml");
    bed.Step();
    EXPECT_TRUE(menu->GetScene()->GetClip("_root.Other"));
    EXPECT_TRUE(menu->GetButtons().empty());
    // After the attachment a new name and a reattach change nothing: the scene still comes from
    // other.xml.
    menu->SetName("main.xml");
    auto manager = bed.host->GetWidgetManager();
    manager->RemoveChild(menu.get());
    manager->AddChild(menu);
    EXPECT_TRUE(menu->GetScene()->GetClip("_root.Other"));
    EXPECT_FALSE(menu->GetScene()->GetClip("_root.Panel"));
}

TEST_F(MenuBase, HidingTheMenuHidesItsButtonsAndShowingBringsThemBack)
{
    const auto menu = Open(kMenuIdMain);
    ASSERT_TRUE(menu);
    const auto widget = menu->FindButton("PlayButton")->GetWidget();
    EXPECT_TRUE(widget->IsVisible());
    menu->SetVisible(false);
    EXPECT_FALSE(menu->IsVisible());
    // A covered screen is hidden: its buttons, siblings in the tree, must take no pointer.
    EXPECT_FALSE(widget->IsVisible());
    // Update must not show the buttons again while the menu is hidden.
    menu->Update();
    EXPECT_FALSE(widget->IsVisible()) << "the menu's own update keeps them hidden";
    menu->SetVisible(true);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(widget->IsVisible());
    // Removing a button also takes its widget out of the widget manager.
    menu->RemoveButtonByName("PlayButton");
    EXPECT_FALSE(menu->FindButton("PlayButton"));
    EXPECT_FALSE(bed.host->GetWidgetManager()->HasChild(widget.get()));
}

TEST_F(MenuBase, DrawsItsSceneOnlyWhileVisible)
{
    InstalledRenderer<RecordingRenderer> renderer;
    // Clears the recording, draws the top menu and counts rectangle fills in kOtherLayout's box
    // color.
    const auto count = [&] {
        renderer->Clear();
        Vela::Graphics graphics;
        bed.manager->GetTopMenu()->Draw(graphics);
        std::size_t rectangles = 0;
        for (const auto& prim : renderer->prims)
            rectangles += prim.prim == RecordingRenderer::Prim::FillRectMatrix && prim.argb == 0xFF102030u;
        return rectangles;
    };
    // The level map row uses other.xml, so exactly one box is drawn while it is visible.
    Open(kMenuIdSelectLevel);
    EXPECT_EQ(count(), 1u);
    bed.manager->GetTopMenu()->SetVisible(false);
    EXPECT_EQ(count(), 0u);
}

TEST_F(MenuBase, DebugTextsAreOutlinedInBlackAndAligned)
{
    const auto menu = RecordingMenu::Create(nullptr, "");
    // Aligned right and top at (100, 50). The widest line, "abcd", is 40 wide, so both lines start
    // at 100 - 40 = 60. The first baseline is 50 + 15 ascent = 65 and the second is 65 + 20 height
    // = 85.
    menu->AddDebugText({100.0f, 50.0f, "ab\nabcd", Vela::Color(255, 0, 0, 255), TMenuBase::kAlignRight | TMenuBase::kAlignTop});
    Vela::Graphics graphics;
    menu->DrawDebugText(graphics);
    // The test font: 10 per character, height 20, ascent 15; eight black
    // copies, then the text itself, per line.
    const auto& calls = services->font.calls;
    // Two lines, each with eight black copies and then the text: 18 calls, with the text itself at
    // indexes 8 and 17.
    ASSERT_EQ(calls.size(), 18u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const bool text = i % 9 == 8;
        EXPECT_EQ(calls[i].color, text ? Vela::Color(255, 0, 0, 255) : Vela::Color(0, 0, 0, 255)) << i;
    }
    EXPECT_EQ(calls[8].text, L"ab");
    EXPECT_FLOAT_EQ(calls[8].x, 60.0f);
    EXPECT_FLOAT_EQ(calls[8].y, 65.0f);
    EXPECT_EQ(calls[17].text, L"abcd");
    EXPECT_FLOAT_EQ(calls[17].x, 60.0f);
    EXPECT_FLOAT_EQ(calls[17].y, 85.0f);
    // The first black copy sits 1.68 left of and above the text position.
    EXPECT_FLOAT_EQ(calls[0].x, 60.0f - 1.68f);
    EXPECT_FLOAT_EQ(calls[0].y, 65.0f - 1.68f);
}

TEST_F(MenuBase, MenuOutsideAManagerDropsNamedRequests)
{
    const auto menu = RecordingMenu::Create(nullptr, "");
    // Created with no manager, so both requests are dropped: no screen is opened and each request
    // is logged.
    menu->ChangeMenuByName("ID_MAIN");
    menu->ShowDialogByName("ID_SETTINGS_DIALOG");
    EXPECT_EQ(bed.Stack(), "");
    EXPECT_NE(LogText().find("has no menu manager"), std::string::npos);
}

} // namespace
