/*
 * Tests the application's screen stack as driven by frame updates. PushScreen, PopScreen,
 * ReplaceScreen, RemoveScreen and PopToFirstScreen only queue deferred calls, and the next
 * UpdateFrame drains that queue, so each test changes the stack and then calls Step before
 * checking it. The checks cover which screens are children of the widget manager, focus, the names
 * passed to a covered screen, visibility and disabling, activation and release counts, and the
 * quit request on an empty stack. Further tests cover the loading screen, whose end is signalled
 * from another thread, and resource groups, which go through a FakeResourceManager that writes to
 * the same event log as the screens.
 */
#include "App/System.h"
#include "Support/ProbeWidget.h"
#include "Support/TestApplication.h"
#include "Widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace TestSupport;

namespace {

// Every test gets a fresh TestSystem made global, with a fake resource manager and a test
// application that share one event log.
class ScreenStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = std::make_shared<TestSystem>();
        // The fake resource manager writes its "resources.*" entries into the same log as the
        // screens, so one log shows the order of screen events and resource calls.
        resources = std::make_shared<FakeResourceManager>(log);
        system->mResourceManager = resources;
        Vela::System::SetGlobal(system);
        // The application is created only after the system is global and has its resource manager.
        app = TestApplication::Create(log);
    }
    void TearDown() override
    {
        // The application is reset before the global system is cleared, so it is torn down while
        // the system it was made under is still global.
        app.reset();
        Vela::System::SetGlobal(nullptr);
    }

    // Each screen is named, and it is the name that appears in other screens' coveredBy lists.
    std::shared_ptr<TestScreen> Screen(const std::string& name) { return std::make_shared<TestScreen>(name, log); }
    // One frame of 0.016 seconds; queued screen changes and deferred calls take effect here and
    // nowhere else in these tests.
    void Step() { app->UpdateFrame(0.016f); }
    bool Attached(const std::shared_ptr<TestScreen>& screen) const
    {
        // Shown screens are direct children of the widget manager, so being a child is how the
        // tests tell whether a screen is shown.
        return app->GetWidgetManager()->HasChild(screen.get());
    }

    EventLog log = MakeEventLog();
    std::shared_ptr<TestSystem> system;
    std::shared_ptr<FakeResourceManager> resources;
    std::shared_ptr<TestApplication> app;
};

} // namespace

TEST_F(ScreenStack, APushTakesEffectAtTheNextUpdate)
{
    auto first = Screen("first");
    app->PushScreen(first, true);
    // The push is only queued, so the stack stays empty until the next frame.
    EXPECT_EQ(app->GetScreenCount(), 0);
    EXPECT_FALSE(app->GetTopScreen());
    Step();
    EXPECT_EQ(app->GetScreenCount(), 1);
    EXPECT_EQ(app->GetTopScreen(), first);
    EXPECT_EQ(first->activations, 1);
    EXPECT_TRUE(Attached(first));
    EXPECT_EQ(app->GetWidgetManager()->GetFocus(), first.get());
    EXPECT_EQ(first->GetScreenSelf(), first);
    // The activated screen takes the application's 1024 by 768 size.
    EXPECT_EQ(first->GetWidth(), 1024);
    EXPECT_EQ(first->GetHeight(), 768);
    EXPECT_FALSE(app->ShouldQuit());
}

TEST_F(ScreenStack, CallsPostedWhileTheQueueDrainsRunInTheSameDrainAfterTheOthers)
{
    std::vector<int> order;
    app->PostDeferredCall([&] {
        order.push_back(1);
        // Posted from inside a running deferred call, so it joins the queue behind the call for 2
        // that is already waiting.
        app->PostDeferredCall([&] { order.push_back(3); });
    });
    app->PostDeferredCall([&] { order.push_back(2); });
    Step();
    // The drain keeps going until the queue is empty, so the nested call still runs in this same
    // Step: 1, then 2, then 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(app->HasDeferredCalls());
}

TEST_F(ScreenStack, AnEmptyStackAsksToQuit)
{
    auto only = Screen("only");
    app->PushScreen(only, true);
    Step();
    EXPECT_FALSE(app->ShouldQuit());
    // Removal is deferred too, so the quit request appears only after the next Step empties the
    // stack.
    app->RemoveScreen(only.get());
    EXPECT_FALSE(app->ShouldQuit());
    Step();
    EXPECT_TRUE(app->ShouldQuit());
    EXPECT_FALSE(Attached(only));
}

TEST_F(ScreenStack, ReplacingTheTopScreenCoversTheScreenBelowIt)
{
    auto bottom = Screen("bottom");
    auto old = Screen("old");
    auto replacement = Screen("new");
    app->PushScreen(bottom, true);
    app->PushScreen(old, true);
    Step();
    // A push with the detach flag set tells the screen below which screen covers it, and takes it
    // off the widget manager.
    EXPECT_EQ(bottom->coveredBy, std::vector<std::string>{"old"});
    EXPECT_FALSE(Attached(bottom));
    app->ReplaceScreen(old.get(), replacement);
    Step();
    // The replacement is also reported to the bottom screen, after "old", while the replaced
    // screen hears of nothing.
    EXPECT_EQ(bottom->coveredBy, (std::vector<std::string>{"old", "new"}));
    EXPECT_TRUE(old->coveredBy.empty());
    EXPECT_EQ(app->GetScreenCount(), 2);
    EXPECT_EQ(app->GetTopScreen(), replacement);
    EXPECT_FALSE(Attached(old));
    EXPECT_FALSE(Attached(bottom));
    EXPECT_TRUE(Attached(replacement));
    // Screens are activated only once no call is pending: the bottom screen,
    // pushed in the same drain as the one above it, never was.
    EXPECT_EQ(bottom->activations, 0);
}

TEST_F(ScreenStack, PushingWithoutDetachingHidesAndDisablesTheCoveredScreen)
{
    auto below = Screen("below");
    auto dialog = Screen("dialog");
    app->PushScreen(below, true);
    Step();
    // Pushing with false leaves the screen below attached, but hidden and disabled.
    app->PushScreen(dialog, false);
    Step();
    EXPECT_TRUE(Attached(below));
    EXPECT_FALSE(below->IsVisible());
    EXPECT_TRUE(below->IsDisabled());
    app->PopScreen();
    Step();
    EXPECT_TRUE(below->IsVisible());
    EXPECT_FALSE(below->IsDisabled());
    // One activation for the first push and one more when the dialog is popped and the screen
    // shows again.
    EXPECT_EQ(below->activations, 2);
    EXPECT_FALSE(Attached(dialog));
    EXPECT_EQ(dialog->releases, 1);
}

TEST_F(ScreenStack, PopToFirstLeavesOnlyTheFirstScreenAttached)
{
    auto first = Screen("first");
    auto second = Screen("second");
    auto third = Screen("third");
    // No screen is detached here, so all three are attached before PopToFirstScreen.
    app->PushScreen(first, false);
    app->PushScreen(second, false);
    app->PushScreen(third, false);
    Step();
    app->PopToFirstScreen();
    Step();
    EXPECT_EQ(app->GetScreenCount(), 1);
    EXPECT_EQ(app->GetTopScreen(), first);
    EXPECT_TRUE(Attached(first));
    EXPECT_FALSE(Attached(second));
    EXPECT_FALSE(Attached(third));
    // Each screen popped above the first is released once.
    EXPECT_EQ(second->releases, 1);
    EXPECT_EQ(third->releases, 1);
    EXPECT_TRUE(first->IsVisible());
}

TEST_F(ScreenStack, TheLoadingScreenHandsOverWhenTheLoaderSignals)
{
    auto first = Screen("first");
    app->PushScreen(first, true);
    Step();
    const int acquisitionsBefore = first->acquisitions;
    // The second request while one is pending makes no second loading screen; loadingScreensMade
    // stays at 1.
    EXPECT_TRUE(app->ShowLoadingScreen(10));
    EXPECT_TRUE(app->ShowLoadingScreen(10));
    EXPECT_EQ(app->loadingScreensMade, 1);
    Step();
    ASSERT_EQ(app->GetScreenCount(), 2);
    auto loading = std::dynamic_pointer_cast<TestScreen>(app->GetTopScreen());
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->Name(), "loading");
    EXPECT_EQ(loading->acquisitions, 0);
    // The loading screen hides the first screen without reporting itself as covering it, and it
    // acquires no resources itself.
    EXPECT_TRUE(first->coveredBy.empty());
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(app->HasLoadingScreen());

    // The finish is signalled on another thread and takes effect only at the next Step on this
    // thread.
    std::thread loader([this] { app->SignalLoadingFinished(); });
    loader.join();
    Step();
    EXPECT_EQ(app->resourcesLoaded, 1);
    EXPECT_FALSE(app->HasLoadingScreen());
    EXPECT_EQ(app->GetTopScreen(), first);
    EXPECT_TRUE(first->IsVisible());
    // When the loading screen leaves, the resourcesLoaded hook runs once and the first screen
    // acquires its resources once more.
    EXPECT_EQ(first->acquisitions, acquisitionsBefore + 1);

    // Later loadings of a manager that pushes the loading screen itself call no hook.
    EXPECT_TRUE(app->ShowLoadingScreen(4));
    Step();
    app->SignalLoadingFinished();
    Step();
    EXPECT_EQ(app->resourcesLoaded, 1);
    EXPECT_EQ(app->GetScreenCount(), 1);
}

TEST_F(ScreenStack, AnApplicationThatShowsTheLoadingScreenItselfHearsOfEveryLoading)
{
    // With pushesLoadingScreen false the manager pushes no loading screen, so the stack stays at
    // one screen.
    app->pushesLoadingScreen = false;
    auto first = Screen("first");
    app->PushScreen(first, true);
    Step();
    for (int loading = 1; loading <= 2; ++loading) {
        EXPECT_TRUE(app->ShowLoadingScreen(3));
        Step();
        EXPECT_EQ(app->GetScreenCount(), 1);
        app->SignalLoadingFinished();
        Step();
        // The hook runs for each loading in this mode, so the count follows the loop counter: 1,
        // then 2.
        EXPECT_EQ(app->resourcesLoaded, loading);
        EXPECT_FALSE(app->HasLoadingScreen());
    }
}

TEST_F(ScreenStack, ScreensHoldTheirResourceGroupsWhileShown)
{
    // groupSizes lists the groups the fake manager knows; a name not listed, such as "unknown"
    // here, counts as undefined.
    resources->groupSizes = {{"menu", 2}, {"map", 1}};
    auto menu = Screen("menu");
    menu->SetResourceGroups({"menu", "unknown"}, {"map"});
    app->PushScreen(menu, true);
    Step();
    // Three group names give two held groups while the screen is shown; releasing the initial
    // groups leaves one, and popping the screen releases the rest.
    EXPECT_EQ(menu->GetHeldGroupCount(), 2u);
    for (const char* entry : {"resources.atlases menu", "resources.queue menu", "resources.atlases unknown",
                              "resources.queue map", "resources.start loader"})
        EXPECT_NE(std::find(log->begin(), log->end(), entry), log->end()) << entry;
    menu->ReleaseInitialResourceGroups();
    EXPECT_EQ(menu->GetHeldGroupCount(), 1u);
    app->PopScreen();
    Step();
    EXPECT_EQ(menu->GetHeldGroupCount(), 0u);
}

TEST_F(ScreenStack, StartUpGroupsLoadAtOnceAndPreloadGroupsAreQueuedInOrder)
{
    // "boot" holds 3 resources; "missing" is not defined at all.
    resources->groupSizes = {{"boot", 3}, {"common", 2}, {"late", 1}};
    app->startupGroups = {"boot"};
    app->atlasGroups = {"boot"};
    app->preloadGroups = {"common", "missing", "late"};
    app->LoadStartupResourceGroups();
    // Startup groups load at once: the 3 resources of "boot" are loaded before the call returns.
    EXPECT_EQ(resources->resourcesLoaded, 3);
    const std::vector<std::string> expected = {"resources.atlases boot", "resources.load boot",
                                               "resources.queue common"};
    std::vector<std::string> seen;
    for (const std::string& entry : *log) {
        // Only resource manager calls count here, without the creation entries.
        if (entry.rfind("resources.", 0) == 0 && entry.find("create") == std::string::npos)
            seen.push_back(entry);
    }
    // The undefined group stops the queueing: "late" is never queued.
    EXPECT_EQ(seen, expected);
}

TEST_F(ScreenStack, ShutdownDetachesEveryScreen)
{
    auto first = Screen("first");
    auto second = Screen("second");
    app->PushScreen(first, false);
    app->PushScreen(second, false);
    Step();
    // Called through the ScreenManager qualifier and takes effect at once, without a Step, leaving
    // no screen attached.
    app->ScreenManager::Shutdown();
    EXPECT_EQ(app->GetScreenCount(), 0);
    EXPECT_FALSE(Attached(first));
    EXPECT_FALSE(Attached(second));
}

namespace {

// A press belongs to the screen it was made on. Each screen has a button in
// front of it at the same spot, a sibling in the tree that leaves it with its
// screen, as the menus' buttons do.
struct HeldPressCase {
    // Used as the test name suffix by the generator at the end of the file.
    const char* name;
    // The pressed screen goes and the one below comes back; else a new one covers it.
    bool backToTheScreenBelow;
    // After the change the press reaches the program a second time before its release.
    bool pressDeliveredAgain;
};

// Parameterised over where the stack goes while the mouse button is held: back to the screen
// below, or on to a new screen on top.
class ScreenChangeUnderAPress : public ScreenStack, public ::testing::WithParamInterface<HeldPressCase> {
protected:
    // Pushes without detaching, then adds the button to the widget manager as a sibling of the
    // screen and makes it the screen's dependent, so the button leaves with its screen.
    void Open(const std::shared_ptr<TestScreen>& screen, const std::shared_ptr<ProbeWidget>& button)
    {
        app->PushScreen(screen, false);
        Step();
        app->GetWidgetManager()->AddChild(button);
        screen->AddDependent(button.get());
    }
};

} // namespace

TEST_P(ScreenChangeUnderAPress, ClicksNothingOnTheScreenThatFollows)
{
    const HeldPressCase& c = GetParam();
    const auto manager = app->GetWidgetManager();
    const auto probes = std::make_shared<ProbeLog>();
    const auto first = Screen("first");
    const auto second = Screen("second");
    // Both buttons cover 400..500 by 300..350, so a press at (420, 320) lands on whichever is in
    // front, at local point 20,20.
    const auto firstButton = ProbeWidget::Make("first", probes, 400, 300, 100, 50);
    const auto secondButton = ProbeWidget::Make("second", probes, 400, 300, 100, 50);
    Open(first, firstButton);
    if (c.backToTheScreenBelow)
        Open(second, secondButton);
    // The move first gives the button its hover, so that the later release comes after a leave, as
    // checked in the covering case.
    manager->MouseMove(420, 320);
    manager->MouseDown(420, 320, 1);
    // Entries from the press itself are cleared, so the checks below see only what the screen
    // change and the later input produce.
    probes->clear();
    if (c.backToTheScreenBelow) {
        app->RemoveScreen(second.get());
        Step();
    } else {
        Open(second, secondButton);
        // The covered button gets its release with the change, after its hover: no click.
        const auto leave = std::find(probes->begin(), probes->end(), "first:leave");
        EXPECT_NE(std::find(leave, probes->end(), "first:up 20,20,1"), probes->end());
    }
    const std::string following = c.backToTheScreenBelow ? "first:" : "second:";
    ASSERT_EQ(app->GetTopScreen(), c.backToTheScreenBelow ? first : second);
    probes->clear();
    if (c.pressDeliveredAgain)
        manager->MouseDown(420, 320, 1);
    manager->MouseUp(420, 320, 1);
    for (const std::string& line : *probes) {
        // Neither the repeated press nor the release may give the following screen's button a down
        // or an up.
        EXPECT_NE(line.rfind(following + "down", 0), 0u) << line;
        EXPECT_NE(line.rfind(following + "up", 0), 0u) << line;
    }
    // The screen that ends on top must not have received the held press either.
    EXPECT_TRUE((c.backToTheScreenBelow ? first : second)->mouseDowns.empty());
    // A new press is the new screen's.
    probes->clear();
    manager->MouseDown(420, 320, 1);
    manager->MouseUp(420, 320, 1);
    // A fresh press and release after the change reach the button in front as usual, at 420 - 400
    // = 20 and 320 - 300 = 20.
    EXPECT_EQ(*probes, (ProbeLog{following + "down 20,20,1", following + "up 20,20,1"}));
}

// The four cases combine the two ways the stack can change with a release that comes with or
// without a repeated press.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenChangeUnderAPress,
    ::testing::Values(HeldPressCase{"ReleasedOnTheCoveringScreen", false, false},
                      HeldPressCase{"DeliveredAgainOnTheCoveringScreen", false, true},
                      HeldPressCase{"ReleasedOnTheScreenBelow", true, false},
                      HeldPressCase{"DeliveredAgainOnTheScreenBelow", true, true}),
    [](const ::testing::TestParamInfo<HeldPressCase>& testInfo) { return std::string(testInfo.param.name); });
