// The widget manager's delivery of pointer and key events: hover, capture and
// its pending releases, focus, application focus, global right clicks, and
// the overlays drawn after the widgets, and the default font of a drawn screen.
#include "Widgets/Win32InputManager.h"
#include "Widgets/WidgetManager.h"
#include "Platform/Messages.h"
#include "Renderer/SimpleFont.h"
#include "Support/ProbeWidget.h"
#include "Support/WidgetServices.h"

#include <gtest/gtest.h>

using TestSupport::ProbeLog;
using TestSupport::ProbeWidget;
using Vela::Widget;

namespace {

using Lines = std::vector<std::string>;

// Two top-level widgets side by side: A at (0, 0) and B at (200, 0), 100 x 100.
class WidgetManagerTest : public ::testing::Test {
protected:
    // Both areas cover the whole 1024 x 768 surface, so every point the tests use lies on screen
    // and only the widget rectangles decide hits.
    void SetUp() override
    {
        mManager.SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        mA = ProbeWidget::Make("A", mLog, 0, 0, 100, 100);
        mB = ProbeWidget::Make("B", mLog, 200, 0, 100, 100);
        mManager.AddChild(mA);
        mManager.AddChild(mB);
        // Adding a widget logs its init line, so the log is cleared here and each test sees only
        // the events it causes.
        mLog->clear();
    }

    // Take returns everything logged since the last call and empties the log, so consecutive
    // checks compare separate slices of events.
    Lines Take()
    {
        Lines taken = *mLog;
        mLog->clear();
        return taken;
    }

    // The key goes to the services' input manager rather than to the widget manager, so only the
    // held-key state changes and no widget gets a key event.
    void HoldKey(int key, bool down)
    {
        mServices.Input().HandleMessage(down ? Platform::WM_KEYDOWN : Platform::WM_KEYUP, 0,
                                        static_cast<Platform::WPARAM>(key), nullptr);
    }

    TestSupport::WidgetServices mServices;
    std::shared_ptr<ProbeLog> mLog = std::make_shared<ProbeLog>();
    Vela::WidgetManager mManager{nullptr};
    std::shared_ptr<ProbeWidget> mA;
    std::shared_ptr<ProbeWidget> mB;
};

// Moves are reported in widget-local coordinates: (210, 20) reaches B, at x 200, as "move 10,20".
// The point (150, 10) lies in the gap between A and B, so A gets a leave and nobody gets an enter.
TEST_F(WidgetManagerTest, HoverFollowsThePointer)
{
    mManager.MousePosition(10, 10);
    // Repeating the same position adds no second move line to the log.
    mManager.MousePosition(10, 10);
    mManager.MousePosition(20, 10);
    mManager.MousePosition(150, 10);
    mManager.MousePosition(210, 20);
    mManager.MouseExit();
    EXPECT_EQ(Take(), (Lines{"A:enter", "A:move 10,10", "A:move 20,10", "A:leave", "B:enter", "B:move 10,20",
                             "B:leave"}));
    EXPECT_EQ(mManager.GetOver(), nullptr);
    EXPECT_FALSE(mManager.IsPointerInWindow());
}

// While A holds the capture it gets drag events in its own coordinates, even at (250, 50) over B.
// B gets no enter until the release ends the capture, and then it gets a move at 50,50 (250 minus
// 200).
TEST_F(WidgetManagerTest, DragKeepsToThePressedWidgetAndTheReleaseFindsIt)
{
    mManager.MousePosition(10, 10);
    mManager.MouseDown(10, 10, 1);
    EXPECT_TRUE(mA->IsPressed());
    mManager.MousePosition(50, 50);
    mManager.MousePosition(150, 50);
    mManager.MousePosition(250, 50);
    mManager.MouseUp(250, 50, 1);
    EXPECT_EQ(Take(), (Lines{"A:enter", "A:move 10,10", "A:down 10,10,1", "A:drag 50,50", "A:drag 150,50",
                             "A:leave", "A:drag 250,50", "A:up 250,50,1", "B:enter", "B:move 50,50"}));
    EXPECT_FALSE(mA->IsPressed());
    EXPECT_EQ(mManager.GetCaptured(), nullptr);
    EXPECT_EQ(mManager.GetOver(), mB.get());
}

// The press is made without a prior hover, so the expectations cover only hover being restored
// once the pointer returns to A.
TEST_F(WidgetManagerTest, DraggingBackOverThePressedWidgetRestoresItsHover)
{
    mManager.MouseDown(10, 10, 1);
    mManager.MousePosition(150, 10);
    mManager.MousePosition(20, 10);
    Take();
    EXPECT_EQ(mManager.GetOver(), mA.get());
    EXPECT_TRUE(mA->IsMouseOver());
}

// The release owed to A comes at A-local (210, 10) and is logged before B's press at B-local (10,
// 10). The capture then moves to B with the left button alone.
TEST_F(WidgetManagerTest, APressElsewhereFirstSendsTheOwedRelease)
{
    mManager.MouseDown(10, 10, 1);
    mManager.MouseDown(210, 10, 1);
    const Lines log = Take();
    const auto up = std::find(log.begin(), log.end(), "A:up 210,10,1");
    const auto down = std::find(log.begin(), log.end(), "B:down 10,10,1");
    ASSERT_NE(up, log.end());
    ASSERT_NE(down, log.end());
    EXPECT_LT(up - log.begin(), down - log.begin());
    EXPECT_EQ(mManager.GetCaptured(), mB.get());
    EXPECT_EQ(mManager.GetCapturedButtons(), Vela::WidgetManager::kLeftBit);
}

// The screens changed under a held press: the buttons held then press
// nothing until they are released, or until the program loses the
// application focus, after which their releases may never come.
TEST_F(WidgetManagerTest, ADroppedPressHoldsItsButtonsBackUntilReleasedOrTheFocusGoes)
{
    // The same scenario runs twice. In one pass the held button is released with MouseUp, and in
    // the other a lost and regained application focus clears it. Each pass ends by moving the
    // pointer back over A, where the next pass presses.
    for (const bool focusLost : {false, true}) {
        SCOPED_TRACE(focusLost ? "focus lost and back" : "released");
        mManager.MouseDown(10, 10, 1);
        Take();
        // A gets its leave before its up, so the up counts as a release after the hover and
        // produces no click.
        mManager.DropPress();
        EXPECT_EQ(Take(), (Lines{"A:leave", "A:up 10,10,1"})) << "released after its hover: no click";
        // The held-back button is pressed again over B, but B gets only hover events and no down.
        mManager.MouseDown(210, 10, 1);
        EXPECT_EQ(Take(), (Lines{"B:enter", "B:move 10,10"}));
        if (focusLost) {
            mManager.LostAppFocus();
            mManager.GotAppFocus();
        } else {
            mManager.MouseUp(210, 10, 1);
        }
        Take();
        mManager.MouseDown(210, 10, 1);
        mManager.MouseUp(210, 10, 1);
        // Once the hold is cleared, B gets a normal press and release in its local coordinates.
        EXPECT_EQ(Take(), (Lines{"B:down 10,10,1", "B:up 10,10,1"}));
        mManager.MouseMove(10, 10);
        Take();
    }
}

TEST_F(WidgetManagerTest, CaptureLastsUntilEveryButtonIsReleased)
{
    mManager.MouseDown(10, 10, 1);
    mManager.MouseDown(10, 10, -1);
    // The value 3 is the left and the right button's bits together. Releasing only one of them
    // leaves A captured.
    EXPECT_EQ(mManager.GetCapturedButtons(), 3);
    EXPECT_TRUE(mManager.IsRightButtonDown());
    mManager.MouseUp(10, 10, 1);
    EXPECT_EQ(mManager.GetCaptured(), mA.get());
    mManager.MouseUp(10, 10, -1);
    EXPECT_EQ(mManager.GetCaptured(), nullptr);
    EXPECT_FALSE(mManager.IsRightButtonDown());
}

struct ReleaseCase {
    const char* name;
    // The field `released` says whether the two pending ups are expected to reach the widget once
    // its capture ends.
    int how; // 0 removed by the manager, 1 disabled, 2 detached through its parent
    bool released;
};

class CaptureEnds : public WidgetManagerTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(CaptureEnds, OnlyAWidgetThatStaysAliveGetsItsPendingReleases)
{
    auto holder = ProbeWidget::Make("H", mLog, 400, 0, 100, 100);
    auto inner = ProbeWidget::Make("I", mLog, 0, 0, 50, 50);
    mManager.AddChild(holder);
    holder->AddChild(inner);
    Widget* target = GetParam().how == 2 ? inner.get() : mA.get();
    const int x = GetParam().how == 2 ? 410 : 10;
    mManager.MouseDown(x, 10, 1);
    // Code 3 presses a second button, so the capture owes two releases, one for code 1 and one for
    // code 3.
    mManager.MouseDown(x, 10, 3);
    ASSERT_EQ(mManager.GetCaptured(), target);
    Take();
    switch (GetParam().how) {
    case 0: mManager.RemoveChild(mA.get()); break;
    case 1: mA->SetDisabled(true); break;
    case 2: holder->RemoveChild(inner.get()); break;
    }
    const Lines log = Take();
    const std::string name = GetParam().how == 2 ? "I" : "A";
    // Only the up lines are compared. A widget removed by the manager must get none. A disabled or
    // detached widget gets both ups, at the press point, in press order.
    const Lines ups = GetParam().released ? Lines{name + ":up 10,10,1", name + ":up 10,10,3"} : Lines{};
    Lines seen;
    for (const auto& line : log) {
        if (line.find(":up") != std::string::npos)
            seen.push_back(line);
    }
    EXPECT_EQ(seen, ups);
    EXPECT_EQ(mManager.GetCaptured(), nullptr);
    EXPECT_EQ(mManager.GetOver(), nullptr);
}

// Each instance is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(Ways, CaptureEnds,
                         ::testing::Values(ReleaseCase{"removed", 0, false}, ReleaseCase{"disabled", 1, true},
                                           ReleaseCase{"detached", 2, true}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& testInfo) { return std::string(testInfo.param.name); });

// (500, 500) lies over no widget. A single right press (-1) notifies every top-level widget with
// B, added last and so in front, first. A double right press (-2) notifies none.
TEST_F(WidgetManagerTest, SingleRightClickNotifiesEveryTopLevelWidgetFrontToBack)
{
    mManager.MouseDown(500, 500, -1);
    EXPECT_EQ(Take(), (Lines{"B:rightclick", "A:rightclick"}));
    mManager.MouseUp(500, 500, -1);
    mManager.MouseDown(500, 500, -2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(WidgetManagerTest, KeysGoToTheFocusWidgetOnlyAndCtrlTabIsHeldBack)
{
    mManager.KeyDown(65);
    // No widget has focus yet, so the key reaches nobody.
    EXPECT_TRUE(Take().empty());
    mManager.SetFocus(mB.get());
    mManager.KeyDown(65);
    mManager.KeyChar(L'a');
    mManager.KeyUp(65);
    // This key is held only in the input manager's state. Five Tab events follow, but the expected
    // log holds one down, one up and one char for Tab.
    HoldKey(17, true);
    mManager.KeyDown(9);
    mManager.KeyUp(9);
    mManager.KeyChar(9);
    HoldKey(17, false);
    mManager.KeyUp(9);
    mManager.KeyChar(9);
    EXPECT_EQ(Take(), (Lines{"B:focus+", "B:key+ 65", "B:char 97", "B:key- 65", "B:key+ 9", "B:key- 9", "B:char 9"}));
}

// A press on a widget that does not want focus leaves the focus where it is. The flag is changed
// while A is still captured, and it takes effect on the next press.
TEST_F(WidgetManagerTest, PressMovesTheFocusOnlyToWidgetsThatWantIt)
{
    mManager.SetFocus(mB.get());
    mManager.MouseDown(10, 10, 1);
    EXPECT_EQ(mManager.GetFocus(), mB.get());
    mA->SetWantsFocusFlag(true);
    mManager.MouseUp(10, 10, 1);
    Take();
    mManager.MouseDown(10, 10, 1);
    EXPECT_EQ(mManager.GetFocus(), mA.get());
    // The old focus widget loses focus, then the new one gains it, and both happen before the
    // pressed widget sees its down.
    EXPECT_EQ(Take(), (Lines{"B:focus-", "A:focus+", "A:down 10,10,1"}));
}

TEST_F(WidgetManagerTest, ApplicationFocusPassesToTheFocusWidget)
{
    mManager.SetFocus(mA.get());
    mManager.MouseDown(10, 10, -1);
    // The second loss adds no event. The first loss alone sends A its focus- and clears the right
    // button state.
    mManager.LostAppFocus();
    mManager.LostAppFocus();
    EXPECT_FALSE(mManager.IsRightButtonDown());
    // While the application focus is lost, the new focus is only recorded. B gets focus+ on the
    // first GotAppFocus, and the second call adds nothing.
    mManager.SetFocus(mB.get());
    EXPECT_FALSE(mB->HasFocus());
    mManager.GotAppFocus();
    mManager.GotAppFocus();
    const Lines log = Take();
    Lines focus;
    for (const auto& line : log) {
        if (line.find("focus") != std::string::npos)
            focus.push_back(line);
    }
    EXPECT_EQ(focus, (Lines{"A:focus+", "A:focus-", "B:focus+"}));
    // The capture survives the focus loss until the buttons are released on suspension.
    EXPECT_EQ(mManager.GetCaptured(), mA.get());
    mManager.ReleaseMouseButtons();
    // The pending release comes at A-local (10, 10) with the right button code -1 that was
    // pressed.
    EXPECT_EQ(Take(), (Lines{"A:up 10,10,-1"}));
    EXPECT_EQ(mManager.GetCaptured(), nullptr);
}

TEST_F(WidgetManagerTest, FocusOnlyGoesToWidgetsOfThisManager)
{
    auto stranger = ProbeWidget::Make("S", mLog);
    mManager.SetFocus(mA.get());
    // The stranger was never added to this manager, so asking to focus it takes the focus from A
    // and leaves no widget focused.
    mManager.SetFocus(stranger.get());
    EXPECT_EQ(mManager.GetFocus(), nullptr);
    EXPECT_EQ(Take(), (Lines{"A:focus+", "A:focus-"}));
}

// Hover is recomputed when a widget under a still pointer is hidden, shown, disabled or enabled,
// with no pointer move needed.
TEST_F(WidgetManagerTest, ShowingAndEnablingAWidgetUnderAStillPointerGivesItHover)
{
    mManager.MousePosition(10, 10);
    mA->SetVisible(false);
    EXPECT_EQ(mManager.GetOver(), nullptr);
    mA->SetVisible(true);
    EXPECT_EQ(mManager.GetOver(), mA.get());
    mA->SetDisabled(true);
    EXPECT_EQ(mManager.GetOver(), nullptr);
    mA->SetDisabled(false);
    EXPECT_EQ(mManager.GetOver(), mA.get());
    // A widget added under the pointer gets it at once.
    auto top = ProbeWidget::Make("T", mLog, 0, 0, 50, 50);
    mManager.AddChild(top);
    EXPECT_EQ(mManager.GetOver(), top.get());
}

TEST_F(WidgetManagerTest, OverlaysAreDrawnAfterTheWidgetsLowestPriorityFirst)
{
    // Requester asks for its overlays while drawing, so they are queued during the draw pass.
    struct Requester : ProbeWidget {
        using ProbeWidget::ProbeWidget;
        std::vector<int> priorities;
        void Draw(Vela::Graphics& g) override
        {
            ProbeWidget::Draw(g);
            for (int p : priorities)
                DeferOverlay(p);
        }
    };
    auto a = std::make_shared<Requester>("R", mLog);
    auto b = std::make_shared<Requester>("Q", mLog);
    a->priorities = {5, 0};
    b->priorities = {0};
    // These widgets are added by raw pointer, and the shared_ptrs in the test keep them alive.
    mManager.AddChild(a.get());
    mManager.AddChild(b.get());
    // An overlay asked for outside a draw is dropped.
    mA->DeferOverlay(0);
    mManager.MarkAllDirty();
    Take();
    mManager.DrawScreen();
    // Overlays run only after every widget has drawn. They go in ascending priority, and equal
    // priorities go in request order: R's 0, then Q's 0, then R's 5. A's request made before the
    // draw never appears.
    EXPECT_EQ(Take(), (Lines{"A:draw", "B:draw", "R:draw", "Q:draw", "R:overlay 0", "Q:overlay 0", "R:overlay 5"}));
    // After the draw, the overlay queue is reported empty again.
    EXPECT_EQ(mManager.GetLowestOverlayPriority(), Vela::WidgetManager::kNoOverlay);
}

TEST_F(WidgetManagerTest, AWidgetAboveAQueuedOverlayPriorityDrawsAfterIt)
{
    // This Requester asks for one overlay at priority 1 each time it draws.
    struct Requester : ProbeWidget {
        using ProbeWidget::ProbeWidget;
        void Draw(Vela::Graphics& g) override
        {
            ProbeWidget::Draw(g);
            DeferOverlay(1);
        }
    };
    auto first = std::make_shared<Requester>("R", mLog);
    mManager.AddChild(first.get());
    auto popup = ProbeWidget::Make("P", mLog);
    popup->SetOverlayPriority(2);
    mManager.AddChild(popup);
    mManager.MarkAllDirty();
    Take();
    mManager.DrawScreen();
    // P carries overlay priority 2, above the queued priority 1, so R's overlay runs before P is
    // drawn.
    EXPECT_EQ(Take(), (Lines{"A:draw", "B:draw", "R:draw", "R:overlay 1", "P:draw"}));
}

// Widgets drawn take the default font; within one drawn screen it is looked
// up once, and a font changed between draws is the one the next draw uses.
TEST_F(WidgetManagerTest, TheDefaultFontIsLookedUpOncePerDrawnScreen)
{
    // FontReader records the font its graphics context holds each time it draws.
    struct FontReader : ProbeWidget {
        using ProbeWidget::ProbeWidget;
        std::vector<Vela::Font*> fonts;
        void Draw(Vela::Graphics& g) override
        {
            ProbeWidget::Draw(g);
            fonts.push_back(g.GetFont());
        }
    };
    auto first = std::make_shared<FontReader>("F", mLog);
    auto second = std::make_shared<FontReader>("G", mLog);
    mManager.AddChild(first.get());
    mManager.AddChild(second.get());
    Vela::SimpleFont one;
    Vela::SimpleFont other;
    int lookUps = 0;
    Vela::Font* current = &one;
    // The source counts its calls and returns whatever `current` points to at the moment it is
    // called.
    mManager.SetDefaultFontSource([&] {
        ++lookUps;
        return current;
    });
    mManager.MarkAllDirty();
    mManager.DrawScreen();
    EXPECT_EQ(lookUps, 1);
    current = &other;
    mManager.MarkAllDirty();
    mManager.DrawScreen();
    // Each of the two drawn screens calls the source once, even though two widgets read the font
    // in each. Both widgets see `one` in the first draw and `other` in the second.
    EXPECT_EQ(lookUps, 2);
    EXPECT_EQ(first->fonts, (std::vector<Vela::Font*>{&one, &other}));
    EXPECT_EQ(second->fonts, (std::vector<Vela::Font*>{&one, &other}));
    // Outside a draw every call asks the source.
    EXPECT_EQ(mManager.GetDefaultFont(), &other);
    EXPECT_EQ(mManager.GetDefaultFont(), &other);
    // The two calls made outside a draw each call the source, which brings the total from 2 to 4.
    EXPECT_EQ(lookUps, 4);
}

TEST_F(WidgetManagerTest, ScreenAreaSetsTheDrawingSurface)
{
    mManager.SetScreenArea({10, 20, 1024, 768}, {0, 0, 5, 5});
    // The width is the first area's width plus twice its x (1024 + 2 × 10 = 1044), and the height
    // is its height plus twice its y (768 + 2 × 20 = 808). The second area does not change either
    // value.
    EXPECT_EQ(mManager.GetWidth(), 1044);
    EXPECT_EQ(mManager.GetHeight(), 808);
    EXPECT_EQ(mManager.GetArea(), (Vela::WidgetRect{10, 20, 1024, 768}));
    EXPECT_EQ(mManager.GetSecondArea(), (Vela::WidgetRect{0, 0, 5, 5}));
}

} // namespace
