// The widget tree: child order by z priority, attachment, the update, draw and
// hit-test walks, dirty marking, colours, click codes, number drawing and the
// resource groups of a screen.
#include "Base/IResourceManager.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WidgetManager.h"
#include "Platform/Messages.h"
#include "Renderer/Graphics.h"
#include "Support/InstalledRenderer.h"
#include "Support/ProbeWidget.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"
#include "Support/WidgetServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using TestSupport::ProbeLog;
using TestSupport::ProbeWidget;
using Vela::Widget;
using Vela::WidgetManager;

namespace {

using Lines = std::vector<std::string>;

class WidgetTree : public ::testing::Test {
protected:
    // Every widget made here is also stored in mOwned. That keeps it alive when tests add it by
    // raw pointer or remove it from the tree. Width and height default to 0.
    std::shared_ptr<ProbeWidget> Make(const std::string& name, float x = 0, float y = 0, int w = 0, int h = 0)
    {
        auto probe = ProbeWidget::Make(name, mLog, x, y, w, h);
        mOwned.push_back(probe);
        return probe;
    }

    // Names of a container's children, back to front.
    static std::string Order(const Vela::WidgetContainer& container)
    {
        // Each name is one character, and every child is assumed to be a ProbeWidget.
        std::string names;
        for (const Widget* child : container.GetChildren())
            names += static_cast<const ProbeWidget*>(child)->GetName();
        return names;
    }

    Lines Take()
    {
        Lines taken = *mLog;
        mLog->clear();
        return taken;
    }

    std::shared_ptr<ProbeLog> mLog = std::make_shared<ProbeLog>();
    std::vector<std::shared_ptr<ProbeWidget>> mOwned;
    WidgetManager mManager{nullptr};
};

// A second AddChild of the same widget keeps a single entry. After a removal and a re-add the log
// still holds one init line, so init runs once over the widget's life.
TEST_F(WidgetTree, AddingTwiceKeepsOneEntryAndInitialisesOnce)
{
    auto a = Make("a");
    mManager.AddChild(a);
    mManager.AddChild(a);
    EXPECT_EQ(mManager.GetChildren().size(), 1u);
    EXPECT_EQ(a->GetManager(), &mManager);
    EXPECT_EQ(a->GetParent(), &mManager);
    mManager.RemoveChild(a.get());
    EXPECT_EQ(a->GetManager(), nullptr);
    mManager.AddChild(a);
    EXPECT_EQ(Take(), (Lines{"a:init"}));
    EXPECT_TRUE(a->WasAddedToManager());
}

TEST_F(WidgetTree, ChildrenAttachWithTheirContainer)
{
    auto screen = Make("s");
    auto button = Make("b");
    auto label = Make("l");
    screen->AddChild(button);
    button->AddChild(label);
    EXPECT_EQ(label->GetManager(), nullptr);
    mManager.AddChild(screen);
    EXPECT_EQ(label->GetManager(), &mManager);
    // Attaching a subtree initialises the deepest widgets first: label, then button, then screen.
    EXPECT_EQ(Take(), (Lines{"l:init", "b:init", "s:init"}));
    // Moving a widget to another parent takes it out of the first one.
    auto other = Make("o");
    mManager.AddChild(other);
    // Re-parenting takes label out of button. Label then stays in the manager under `other` when
    // screen, and with it button, is removed.
    other->AddChild(label);
    EXPECT_TRUE(button->GetChildren().empty());
    EXPECT_EQ(label->GetParent(), other.get());
    mManager.RemoveChild(screen.get());
    EXPECT_EQ(button->GetManager(), nullptr);
    EXPECT_EQ(label->GetManager(), &mManager);
}

// In `operation`, the first character picks the call (F front, B back, < behind, > in front), the
// second names the child and the third the reference. For example, "<da" puts d behind a and gives
// "dabc".
struct OrderCase {
    const char* operation;
    const char* expected;
};

class WidgetOrder : public WidgetTree, public ::testing::WithParamInterface<OrderCase> {};

// Children a b c d of equal priority, then one reordering.
TEST_P(WidgetOrder, EqualPrioritiesPlaceTheChildExactly)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    auto d = Make("d");
    std::map<char, Widget*> byName{{'a', a.get()}, {'b', b.get()}, {'c', c.get()}, {'d', d.get()}};
    for (auto* w : {a.get(), b.get(), c.get(), d.get()})
        mManager.AddChild(w);
    ASSERT_EQ(Order(mManager), "abcd");
    const std::string op = GetParam().operation;
    // For a name outside the map, such as 'z', operator[] inserts and returns a null entry. With
    // "<bz" the expected "acdb" puts b frontmost.
    Widget* child = byName[op[1]];
    mLog->clear();
    switch (op[0]) {
    case 'F': mManager.BringToFront(child); break;
    case 'B': mManager.BringToBack(child); break;
    case '<': mManager.PutBehind(child, byName[op[2]]); break;
    case '>': mManager.PutInFront(child, byName[op[2]]); break;
    }
    EXPECT_EQ(Order(mManager), GetParam().expected);
    // Each reordering logs exactly one order line for the moved child, even "Fd", where d is
    // already in front.
    EXPECT_EQ(Take(), (Lines{std::string(1, op[1]) + ":order"}));
}

INSTANTIATE_TEST_SUITE_P(Reordering, WidgetOrder,
                         ::testing::Values(OrderCase{"Fa", "bcda"}, OrderCase{"Fd", "abcd"}, OrderCase{"Bc", "cabd"},
                                           OrderCase{"<da", "dabc"}, OrderCase{"<ac", "bacd"},
                                           OrderCase{">ac", "bcad"}, OrderCase{">ad", "bcda"},
                                           OrderCase{">da", "adbc"}, OrderCase{"<bz", "acdb"}));

// Children stay sorted by ascending z priority, and equal priorities keep their adding order, so m
// comes before n. A move can never carry a child past another priority band: low stays first and
// high stays last.
TEST_F(WidgetTree, PrioritiesKeepTheListOrdered)
{
    auto low = Make("l");
    auto mid = Make("m");
    auto high = Make("h");
    auto mid2 = Make("n");
    low->SetZPriority(-1);
    mid->SetZPriority(0);
    high->SetZPriority(5);
    mid2->SetZPriority(0);
    for (auto* w : {high.get(), low.get(), mid.get(), mid2.get()})
        mManager.AddChild(w);
    EXPECT_EQ(Order(mManager), "lmnh");
    mManager.BringToFront(low.get());
    EXPECT_EQ(Order(mManager), "lmnh");
    mManager.BringToBack(high.get());
    EXPECT_EQ(Order(mManager), "lmnh");
    // Putting n behind l, which has a lower priority, only takes n to the back of its own band,
    // ahead of m.
    mManager.PutBehind(mid2.get(), low.get());
    EXPECT_EQ(Order(mManager), "lnmh");
    mManager.PutInFront(mid.get(), high.get());
    EXPECT_EQ(Order(mManager), "lnmh");
}

struct RemovalCase {
    const char* name;
    char updater;   // whose update removes
    char removed;   // whom it removes
    Lines expected; // updates seen in the pass
};

class UpdateWalk : public WidgetTree, public ::testing::WithParamInterface<RemovalCase> {};

// During UpdateFrame, the updater's callback removes a child from the manager. The pass must still
// update every child that was present at the start exactly once, except a later child removed
// before its turn, as in "next". The second pass must never update the removed child.
TEST_P(UpdateWalk, RemovalsDuringThePassSkipOrRepeatNobody)
{
    const RemovalCase& c = GetParam();
    std::map<char, std::shared_ptr<ProbeWidget>> w;
    for (char name : std::string("abcd")) {
        w[name] = Make(std::string(1, name));
        mManager.AddChild(w[name]);
    }
    Widget* removed = w[c.removed].get();
    // The raw pointer stays valid after the removal because the map still owns the widget.
    w[c.updater]->onUpdate = [this, removed] { mManager.RemoveChild(removed); };
    Take();
    mManager.UpdateFrame();
    EXPECT_EQ(Take(), c.expected);
    mManager.UpdateFrame();
    Lines again = Take();
    EXPECT_EQ(std::count(again.begin(), again.end(), std::string(1, c.removed) + ":update"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Removals, UpdateWalk,
    ::testing::Values(RemovalCase{"itself", 'b', 'b', {"a:update", "b:update", "c:update", "d:update"}},
                      RemovalCase{"next", 'b', 'c', {"a:update", "b:update", "d:update"}},
                      RemovalCase{"earlier", 'c', 'a', {"a:update", "b:update", "c:update", "d:update"}},
                      RemovalCase{"last", 'd', 'd', {"a:update", "b:update", "c:update", "d:update"}}),
    [](const ::testing::TestParamInfo<RemovalCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(WidgetTree, ReorderingDuringThePassUpdatesEveryChildOnce)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    for (auto* w : {a.get(), b.get(), c.get()})
        mManager.AddChild(w);
    b->onUpdate = [&] { mManager.BringToFront(b.get()); };
    Take();
    mManager.UpdateFrame();
    // Bringing b to the front during its own update logs the order change at once. c is still
    // updated once, and b is not updated again.
    EXPECT_EQ(Take(), (Lines{"a:update", "b:update", "b:order", "c:update"}));
}

TEST_F(WidgetTree, HiddenWidgetsUpdateDisabledOnesDrawButNeitherUpdateNorHit)
{
    auto hidden = Make("h", 0, 0, 100, 100);
    auto disabled = Make("d", 0, 0, 100, 100);
    auto inner = Make("i", 10, 10, 10, 10);
    disabled->AddChild(inner);
    mManager.AddChild(hidden);
    mManager.AddChild(disabled);
    hidden->SetVisible(false);
    disabled->SetDisabled(true);
    Take();
    mManager.UpdateFrame();
    mManager.UpdateFrameTimed(0.1f);
    // The hidden widget gets both the plain and the timed update. The disabled one gets neither.
    EXPECT_EQ(Take(), (Lines{"h:update", "h:updateF"}));
    mManager.MarkAllDirty();
    mManager.DrawScreen();
    // Only the disabled widget and its child draw, and the hidden one is skipped.
    EXPECT_EQ(Take(), (Lines{"d:draw", "i:draw"}));
    int lx = 0;
    int ly = 0;
    // (15, 15) lies inside i, d and h, yet nothing is hit: hidden and disabled widgets and the
    // children of disabled ones take no pointer.
    EXPECT_EQ(mManager.GetWidgetAt(15, 15, lx, ly), nullptr);
}

TEST_F(WidgetTree, HitSearchFindsTheDeepestFrontMostVisiblePoint)
{
    auto back = Make("b", 0, 0, 200, 200);
    auto front = Make("f", 50, 50, 100, 100);
    auto nested = Make("n", 90, 90, 40, 40); // sticks out of its parent
    mManager.AddChild(back);
    mManager.AddChild(front);
    front->AddChild(nested);
    // front refuses points with a front-local x below 20, which lets the search fall through to
    // the widget behind it.
    front->refuse = [](int x, int) { return x < 20; };
    const struct {
        int x, y;
        const char* hit;
        int lx, ly;
    } cases[] = {
        {60, 60, "b", 60, 60},    // refused by the front widget: the one behind gets it
        {80, 60, "f", 30, 10},    // front, in its own coordinates
        {170, 170, "n", 30, 30},  // the nested child outside its parent's rectangle
        {199, 199, "b", 199, 199},
        {200, 200, nullptr, 0, 0}, // right and bottom edges are outside
    };
    for (const auto& c : cases) {
        int lx = -1;
        int ly = -1;
        Widget* hit = mManager.GetWidgetAt(c.x, c.y, lx, ly);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        if (!c.hit) {
            EXPECT_EQ(hit, nullptr);
            continue;
        }
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(static_cast<ProbeWidget*>(hit)->GetName(), c.hit);
        EXPECT_EQ(lx, c.lx);
        EXPECT_EQ(ly, c.ly);
    }
    // Insets shrink where a widget takes the pointer; mouse flags can be masked off.
    front->SetInsets({0, 0, 50, 0});
    int lx = 0;
    int ly = 0;
    EXPECT_EQ(static_cast<ProbeWidget*>(mManager.GetWidgetAt(120, 60, lx, ly))->GetName(), "b");
    // With kFlagMouse passed as the second mask, neither front nor its nested child takes the
    // pointer, so (170, 170) reaches b.
    front->SetFlagMasks(0, Vela::WidgetContainer::kFlagMouse);
    EXPECT_EQ(static_cast<ProbeWidget*>(mManager.GetWidgetAt(170, 170, lx, ly))->GetName(), "b");
}

TEST_F(WidgetTree, ColourTableGrowsWithOpaqueBlack)
{
    auto w = Make("w");
    const Vela::Color black(0, 0, 0, 255);
    const Vela::Color red(255, 0, 0, 128);
    // Setting index 5 grows the table to six entries, and the new entries before it are filled
    // with opaque black.
    w->SetColor(5, red);
    ASSERT_EQ(w->GetColorCount(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->GetColor(i), black);
    EXPECT_EQ(w->GetColor(5), red);
    // Indices outside the table, above or below it, read as opaque black. GetColorOr returns the
    // fallback it is given in that case instead.
    EXPECT_EQ(w->GetColor(10), black);
    EXPECT_EQ(w->GetColor(-1), black);
    EXPECT_EQ(w->GetColorOr(6, red), red);
    const int rgb[] = {1, 2, 3, 4, 5, 6};
    // The table is replaced by two entries of three ints each, with alpha 255, so entry 1 is (4,
    // 5, 6, 255).
    w->SetColorsRGB(rgb, 2);
    EXPECT_EQ(w->GetColorCount(), 2u);
    EXPECT_EQ(w->GetColor(1), Vela::Color(4, 5, 6, 255));
    const int rgba[] = {1, 2, 3, 4};
    // SetColors reads four ints per entry, alpha included.
    w->SetColors(rgba, 1);
    EXPECT_EQ(w->GetColor(0), Vela::Color(1, 2, 3, 4));
}

TEST_F(WidgetTree, ContainsIncludesTheTopLeftAndExcludesTheFarEdges)
{
    // The rectangle is half-open: x runs over [10.5, 40.5) and y over [20, 60). GetRect truncates
    // the x of 10.5 to 10.
    auto w = Make("w", 10.5f, 20, 30, 40);
    EXPECT_TRUE(w->Contains(10.5f, 20.0f));
    EXPECT_FALSE(w->Contains(40.5f, 20.0f));
    EXPECT_FALSE(w->Contains(10.5f, 60.0f));
    EXPECT_FALSE(w->Contains(10.4f, 30.0f));
    EXPECT_EQ(w->GetRect(), (Vela::WidgetRect{10, 20, 30, 40}));
}

TEST_F(WidgetTree, ClickCodesSplitIntoButtonAndClicks)
{
    auto w = Make("w");
    int clicked = 0;
    w->SetClickCallback([&](Widget* who) { clicked += who == w.get() ? 1 : 100; });
    const struct {
        int code, button, clicks;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {-1, 1, 1}, {-2, 1, 2}, {3, 2, 1}};
    for (const auto& c : cases) {
        w->MouseDown(0, 0, c.code);
        EXPECT_EQ(w->lastButton, c.button) << c.code;
        EXPECT_EQ(w->lastClicks, c.clicks) << c.code;
    }
    // Only the left presses, codes 1 and 2, run the callback.
    EXPECT_EQ(clicked, 2); // left presses only
}

TEST(WidgetNumbers, CountDigits)
{
    // Negative values count as one digit, whatever their size, and 2147483647 needs ten.
    const int cases[][2] = {{0, 1}, {-5, 1}, {-100, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3},
                            {999999999, 9}, {1000000000, 10}, {2147483647, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(Widget::CountDigits(c[0]), c[1]) << c[0];
}

TEST(WidgetNumbers, DrawNumberDrawsOneCellPerDigit)
{
    TestSupport::InstalledRenderer<TestSupport::RecordingRenderer> renderer;
    auto digits = std::make_shared<TestSupport::TestImage>();
    std::vector<std::uint32_t> pixels(100 * 10, 0xFFFFFFFF);
    // The strip is 100 pixels wide and holds ten digit cells of 10 pixels each.
    ASSERT_TRUE(digits->CreateFromPixels(pixels.data(), 100, 10));
    ProbeWidget w("w", std::make_shared<ProbeLog>());
    Vela::Graphics g;
    const struct {
        int value;
        std::vector<float> xs;
    } cases[] = {{0, {0.0f}}, {907, {-90.0f, 12.0f, -46.0f}}, {-3, {}}, {2147483647, {}}};
    for (const auto& c : cases) {
        renderer->Clear();
        w.DrawNumber(g, c.value, 0.0f, 5.0f, digits.get(), 2);
        std::vector<float> xs;
        for (const auto& prim : renderer->prims)
            xs.push_back(prim.x);
        // 2147483647 is checked only by its count of ten draws.
        if (c.value == 2147483647) {
            EXPECT_EQ(xs.size(), 10u);
            continue;
        }
        EXPECT_EQ(xs, c.xs) << c.value;
    }
    w.DrawNumber(g, 5, 0.0f, 0.0f, nullptr, 0);
}

class DirtyMarking : public WidgetTree {
protected:
    // B fills the screen. M spans 100 to 400 and wholly contains T at 200 to 300. A, at 700 to 750
    // by 500 to 550, overlaps only B.
    void SetUp() override
    {
        mManager.SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        mBottom = Make("B", 0, 0, 1024, 768);
        mMiddle = Make("M", 100, 100, 300, 300);
        mTop = Make("T", 200, 200, 100, 100);
        mAside = Make("A", 700, 500, 50, 50);
        for (auto* w : {mBottom.get(), mMiddle.get(), mTop.get(), mAside.get()})
            mManager.AddChild(w);
        Clean();
    }

    void Clean()
    {
        // Only the manager and the top-level flags are cleared. Widgets below the top level keep
        // their own flags.
        mManager.SetDirtyFlag(false);
        for (Widget* w : mManager.GetChildren())
            w->SetDirtyFlag(false);
    }

    std::string Dirty() const
    {
        std::string names;
        for (const Widget* w : mManager.GetChildren()) {
            if (w->IsDirty())
                names += static_cast<const ProbeWidget*>(w)->GetName();
        }
        return names;
    }

    std::shared_ptr<ProbeWidget> mBottom, mMiddle, mTop, mAside;
};

TEST_F(DirtyMarking, HidingRepaintsWhatLiesBelowShowingOnlyTheWidget)
{
    mTop->SetVisible(false);
    // The middle widget covers the whole hidden area, so the bottom one is left alone.
    EXPECT_EQ(Dirty(), "MT");
    EXPECT_TRUE(mManager.IsDirty());
    Clean();
    mTop->SetVisible(true);
    EXPECT_EQ(Dirty(), "T");
    Clean();
    mMiddle->SetVisible(false);
    // With M hidden, B is marked for the uncovered area, and that spreads to every widget above B
    // that overlaps it, A included.
    EXPECT_EQ(Dirty(), "BMTA");
}

TEST_F(DirtyMarking, PlainMarkingSpreadsToWhatIsDrawnAbove)
{
    mMiddle->MarkDirty();
    // Marking M also marks T, which is drawn above M and overlaps it. A overlaps nothing above it,
    // so it is marked alone.
    EXPECT_EQ(Dirty(), "MT");
    Clean();
    mAside->MarkDirty();
    EXPECT_EQ(Dirty(), "A");
    Clean();
    // A see-through widget repaints what lies below it too.
    mTop->SetSeeThrough(true);
    mTop->MarkDirty();
    // A see-through widget also marks what lies below it. B stays clean because M is opaque and
    // covers T entirely.
    EXPECT_EQ(Dirty(), "MT");
    Clean();
    mMiddle->SetSeeThrough(true);
    mMiddle->MarkDirty();
    // Once M is see-through as well, B below it is marked, and from B the marking spreads to every
    // widget above it, including A.
    EXPECT_EQ(Dirty(), "BMTA");
}

TEST_F(DirtyMarking, MarkingInsideASubtreeClimbsToTheTopLevelWidget)
{
    auto inner = Make("i", 5, 5, 10, 10);
    mMiddle->AddChild(inner);
    Clean();
    // `inner` was not a top-level widget, so Clean left its flag set, and it is cleared here by
    // hand.
    inner->SetDirtyFlag(false);
    inner->MarkDirty();
    EXPECT_TRUE(inner->IsDirty());
    // Marking inside M's subtree marks M itself, and from M the marking spreads to T.
    EXPECT_EQ(Dirty(), "MT");
}

TEST_F(DirtyMarking, OnlyDirtyTopLevelWidgetsAreDrawn)
{
    Take();
    mAside->MarkDirty();
    // DrawScreen returns true when it drew something. It draws only dirty top-level widgets and
    // clears their flags, so an immediate second call draws nothing and returns false.
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ(Take(), (Lines{"A:draw"}));
    EXPECT_EQ(Dirty(), "");
    EXPECT_FALSE(mManager.DrawScreen());
    EXPECT_TRUE(Take().empty());
}

TEST_F(WidgetTree, IsBelowFollowsTheDrawingOrder)
{
    auto a = Make("a");
    auto a1 = Make("x");
    auto b = Make("b");
    a->AddChild(a1);
    mManager.AddChild(a);
    mManager.AddChild(b);
    // Drawing order is a, then a's child x, then b. A widget counts as below its own children.
    EXPECT_TRUE(mManager.IsBelow(a.get(), b.get()));
    EXPECT_TRUE(mManager.IsBelow(a1.get(), b.get()));
    EXPECT_FALSE(mManager.IsBelow(b.get(), a1.get()));
    EXPECT_TRUE(mManager.IsBelow(a.get(), a1.get()));
    auto stranger = Make("s");
    // A widget outside this manager is not below anything, not even itself.
    EXPECT_FALSE(mManager.IsBelow(stranger.get(), stranger.get()));
}

TEST_F(WidgetTree, DestroyedWidgetsLeaveTheTreeAndUnlinkTheirChildren)
{
    auto child = Make("c");
    {
        // The parent's only owner is this scope. Leaving the scope destroys it, which must take it
        // out of the manager, clear the focus and unlink its child.
        auto parent = ProbeWidget::Make("p", mLog);
        parent->AddChild(child);
        mManager.AddChild(parent);
        mManager.SetFocus(parent.get());
        ASSERT_EQ(mManager.GetFocus(), parent.get());
    }
    EXPECT_TRUE(mManager.GetChildren().empty());
    EXPECT_EQ(mManager.GetFocus(), nullptr);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetManager(), nullptr);
    {
        WidgetManager doomed(nullptr);
        // Destroying a manager unlinks the children it still holds.
        doomed.AddChild(child);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetManager(), nullptr);
}

TEST_F(WidgetTree, DependentsLeaveTheManagerWithTheirContainer)
{
    auto screen = Make("s");
    auto popup = Make("p");
    mManager.AddChild(screen);
    mManager.AddChild(popup);
    // popup is a top-level child in its own right. Removing screen, which lists it as a dependent,
    // takes popup out of the manager too.
    screen->AddDependent(popup.get());
    mManager.RemoveChild(screen.get());
    EXPECT_FALSE(mManager.HasChild(popup.get()));
}

TEST_F(WidgetTree, RemoveAllChildrenEmptiesTheSubtree)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    mManager.AddChild(a);
    a->AddChild(b);
    b->AddChild(c);
    // RemoveAllChildren(true) empties nested containers as well, so b loses c, and c ends with no
    // parent.
    a->RemoveAllChildren(true);
    EXPECT_TRUE(a->GetChildren().empty());
    EXPECT_TRUE(b->GetChildren().empty());
    EXPECT_EQ(c->GetParent(), nullptr);
}

TEST_F(WidgetTree, TabMovesTheFocusAlongTheLinks)
{
    TestSupport::WidgetServices services;
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    for (auto* w : {a.get(), b.get(), c.get()})
        mManager.AddChild(w);
    // b's links name a as the previous widget and c as the next one.
    b->SetTabLinks(a.get(), c.get());
    mManager.SetFocus(b.get());
    mManager.KeyDown(Widget::kKeyTab);
    EXPECT_EQ(mManager.GetFocus(), c.get());
    mManager.SetFocus(b.get());
    // Shift is sent through the input manager as a key press and is never released, so the Tab
    // that follows moves to the previous link.
    services.Input().HandleMessage(Platform::WM_KEYDOWN, 0, Vela::InputManager::kShift, nullptr);
    mManager.KeyDown(Widget::kKeyTab);
    EXPECT_EQ(mManager.GetFocus(), a.get());
    // Without a link the focus stays.
    mManager.KeyDown(Widget::kKeyTab);
    EXPECT_EQ(mManager.GetFocus(), a.get());
}

// Resource groups as the resource manager hands them out, by name.
class GroupResources : public Vela::IResourceManager {
public:
    // These members report success and do nothing. The test uses only the calls that write to the
    // log or read `known` and `loaded`.
    bool LoadManifest(const std::string&) override { return true; }
    bool HadError() const override { return false; }
    std::string GetErrorText() const override { return {}; }
    void SetAtlasFolder(const std::string&) override {}
    void SetAtlasTextureFolder(const std::string&) override {}
    bool LoadGroupAtlases(const std::string& group) override
    {
        log.push_back("atlas " + group);
        return true;
    }
    // Unknown names give null. Each known name gets one owner string that is reused, so repeated
    // requests for a group return the same handle.
    std::shared_ptr<Vela::cResInstance> GetResourceGroup(const std::string& group) override
    {
        if (known.count(group) == 0)
            return nullptr;
        auto& owner = handles[group];
        if (!owner)
            owner = std::make_shared<std::string>(group);
        // The handle is opaque here: only its identity matters.
        return std::shared_ptr<Vela::cResInstance>(owner, reinterpret_cast<Vela::cResInstance*>(owner.get()));
    }
    bool IsGroupLoaded(const std::shared_ptr<Vela::cResInstance>& group) override
    {
        return loaded.count(*reinterpret_cast<std::string*>(group.get())) != 0;
    }
    void LoadGroupHandleNow(const std::shared_ptr<Vela::cResInstance>&) override {}
    bool RequestGroupPreload(const std::shared_ptr<Vela::cResInstance>& group) override
    {
        log.push_back("preload " + *reinterpret_cast<std::string*>(group.get()));
        return true;
    }
    int StartBackgroundPreload() override
    {
        log.push_back("start");
        return 1;
    }
    void StopBackgroundLoading() override {}
    void SetLoadHost(std::weak_ptr<Vela::ResourceLoadHost>) override {}
    void StartLoadGroup(const std::string&) override {}
    bool LoadNextResource() override { return false; }
    int GetSoundId(const std::string&) override { return -1; }

    // known lists the groups that can be handed out, and loaded lists those that report as loaded.
    std::set<std::string> known;
    std::set<std::string> loaded;
    // handles keeps one owner per name for as long as this object lives.
    std::map<std::string, std::shared_ptr<std::string>> handles;
    Lines log;
};

TEST_F(WidgetTree, ScreensHoldTheirResourceGroupsWhileShown)
{
    TestSupport::WidgetServices services;
    auto resources = std::make_shared<GroupResources>();
    services.System().mResourceManager = resources;
    resources->known = {"intro", "menu", "sounds"};
    resources->loaded = {"sounds"};
    auto screen = Make("s");
    screen->initialGroups = {"intro"};
    screen->groups = {"menu", "sounds"};
    screen->atlasGroups = {"menu"};

    // Initial and regular groups are requested for preload except "sounds", which is already
    // loaded. The atlas is read for "menu", and the background preload then starts. The held count
    // of 3 still includes "sounds".
    screen->AcquireResourceGroups();
    EXPECT_EQ(resources->log, (Lines{"preload intro", "preload menu", "atlas menu", "start"}));
    EXPECT_EQ(screen->GetHeldGroupCount(), 3u);
    EXPECT_TRUE(screen->IsFirstShow());
    // Dropping the initial groups lets go of "intro" and ends the first showing.
    screen->ReleaseInitialResourceGroups();
    EXPECT_EQ(screen->GetHeldGroupCount(), 2u);
    EXPECT_FALSE(screen->IsFirstShow());
    EXPECT_TRUE(screen->ReleaseResourceGroups()); // "sounds" was loaded
    EXPECT_EQ(screen->GetHeldGroupCount(), 0u);

    // Second showing: no initial groups; an unknown name is skipped.
    resources->log.clear();
    screen->groups = {"menu", "missing", "sounds"};
    screen->AcquireResourceGroups();
    EXPECT_EQ(resources->log, (Lines{"preload menu", "atlas menu", "start"}));
    EXPECT_EQ(screen->GetHeldGroupCount(), 2u);
    resources->loaded.erase("sounds");
    // Neither "menu" nor "sounds" is loaded now, and the release returns false. In both releases
    // the result matches whether any held group was loaded.
    EXPECT_FALSE(screen->ReleaseResourceGroups());

    // Everything loaded: nothing is queued and no atlas is read.
    resources->log.clear();
    resources->loaded = {"menu", "sounds"};
    screen->groups = {"menu", "sounds"};
    screen->AcquireResourceGroups();
    // With every group already loaded, no preload is requested, no atlas is read and the
    // background preload does not start.
    EXPECT_TRUE(resources->log.empty());
}

} // namespace
