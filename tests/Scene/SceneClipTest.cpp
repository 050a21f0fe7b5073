// The clip tree: child order and drawing order, paths, placement and its
// propagation, colours, visibility, groups against the layer mask, copies,
// re-parenting, and tree changes made by callbacks in the middle of a pass.
#include "Renderer/Graphics.h"
#include "Renderer/GuiGraphics.h"
#include "Scene/Clip.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RectRenderable.h"
#include "Scene/Rotator.h"
#include "Scene/Scene.h"
#include "Support/InstalledRenderer.h"
#include "Support/RecordingRenderer.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using namespace Vela;
using TestSupport::RecordingRenderer;

namespace {

// Float value of pi for the rotation checks.
constexpr float kPi = 3.14159265f;

// Counts draws and updates and runs optional callbacks inside them.
class ProbeContent : public TRenderable, public TClipContent {
public:
    // The copy carries the counters and callbacks of the original.
    std::shared_ptr<TClipContent> Clone() const override { return std::make_shared<ProbeContent>(*this); }
    // Counts the draw, keeps the matrix it drew with and runs onDraw after both.
    void Draw(Graphics&, const Matrix3& m) override
    {
        ++draws;
        lastDraw = m;
        if (onDraw)
            onDraw();
    }
    void Update(float) override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
    }
    void SetColor(const Color& color) override { colour = color; }
    // Records the world transform the clip hands down, so tests can see that a parent's change
    // reached the content.
    void SetTransform(const Matrix3& world) override { lastWorld = world; }

    int draws = 0;
    int updates = 0;
    Matrix3 lastDraw;
    Matrix3 lastWorld;
    Color colour;
    std::function<void()> onDraw;
    std::function<void()> onUpdate;
};

// The optional out parameter receives the probe, so tests can keep it after dropping the clip.
Clip::ClipPtr WithProbe(const std::string& name, std::shared_ptr<ProbeContent>* probe = nullptr)
{
    auto clip = Clip::Create(name);
    auto content = std::make_shared<ProbeContent>();
    clip->SetContent(content);
    if (probe)
        *probe = content;
    return clip;
}

Clip::ClipPtr WithRect(const std::string& name, std::uint32_t argb)
{
    auto clip = Clip::Create(name);
    // A 10 × 10 rectangle with a distinct fill, so the recorded fills identify which clips drew
    // and in what order.
    auto rect = std::make_shared<TRectRenderable>(10.0f, 10.0f);
    rect->SetFillColor(Color(argb));
    clip->SetContent(rect);
    return clip;
}

std::vector<std::string> ChildOrder(const Clip::ClipPtr& parent)
{
    std::vector<std::string> names;
    for (const auto& child : parent->GetChildren())
        names.push_back(child->GetName());
    return names;
}

class SceneClipTest : public ::testing::Test {
protected:
    // Clears the recording, draws the clip and keeps the colour of each filled rectangle, in
    // drawing order.
    std::vector<std::uint32_t> DrawnFills(const Clip::ClipPtr& clip)
    {
        mRenderer->Clear();
        Graphics graphics;
        clip->DrawAtOrigin(graphics);
        std::vector<std::uint32_t> fills;
        for (const auto& prim : mRenderer->prims)
            if (prim.prim == RecordingRenderer::Prim::FillRectMatrix)
                fills.push_back(prim.argb);
        return fills;
    }

    TestSupport::InstalledRenderer<RecordingRenderer> mRenderer;
};

// Drawing is depth first in list order: b's child inner is drawn right after b, before c.
TEST_F(SceneClipTest, ListOrderIsDrawingOrder)
{
    auto root = Clip::Create("root");
    auto a = WithRect("a", 0xFF0000AA);
    auto b = WithRect("b", 0xFF0000BB);
    auto c = WithRect("c", 0xFF0000CC);
    for (const auto& clip : {a, b, c})
        ASSERT_TRUE(root->AddChild(clip));
    auto inner = WithRect("inner", 0xFF0000DD);
    b->AddChild(inner);
    EXPECT_EQ(DrawnFills(root), (std::vector<std::uint32_t>{0xFF0000AA, 0xFF0000BB, 0xFF0000DD, 0xFF0000CC}));

    root->BringChildToFront(a);
    EXPECT_EQ(ChildOrder(root), (std::vector<std::string>{"b", "c", "a"}));
    root->SendChildToBack(c);
    EXPECT_EQ(ChildOrder(root), (std::vector<std::string>{"c", "b", "a"}));
    // MoveChildAbove places c just after b: from c,b,a to b,c,a.
    root->MoveChildAbove(c, b);
    EXPECT_EQ(ChildOrder(root), (std::vector<std::string>{"b", "c", "a"}));
    // inner is not root's child; the test expects b to move to the end all the same, giving c,a,b.
    root->MoveChildAbove(b, inner);
    EXPECT_EQ(ChildOrder(root), (std::vector<std::string>{"c", "a", "b"}));
    // Moving a clip that is not a child changes nothing.
    root->MoveChildAbove(inner, a);
    EXPECT_EQ(ChildOrder(root), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(DrawnFills(root), (std::vector<std::uint32_t>{0xFF0000CC, 0xFF0000AA, 0xFF0000BB, 0xFF0000DD}));
}

TEST_F(SceneClipTest, ChildrenAreFoundByDottedPath)
{
    auto root = Clip::Create("_root");
    auto a = Clip::Create("a");
    auto b = Clip::Create("b");
    auto twin = Clip::Create("x");
    root->AddChild(a);
    a->AddChild(b);
    a->AddChild(twin);
    // The rename after adding leaves two children named b; FindChild returns the first,
    // IndexOfChild gives 0, and the match is case sensitive.
    twin->SetName("b");
    EXPECT_EQ(root->FindChild("a.b"), b);
    EXPECT_EQ(a->IndexOfChild("b"), 0);
    EXPECT_FALSE(root->FindChild(""));
    EXPECT_FALSE(root->FindChild("a.c"));
    EXPECT_FALSE(root->FindChild("A"));
    EXPECT_EQ(b->GetFullPath(), "_root.a.b");
    EXPECT_EQ(root->GetChildAt(0), a);
    EXPECT_FALSE(root->GetChildAt(-1));
    EXPECT_FALSE(root->GetChildAt(1));
}

// Worked numbers: the parent's quarter turn takes the child's (10, 0) to (0, -10) in this
// convention, so its world position is (100 + 0, 50 - 10) = (100, 40).
TEST_F(SceneClipTest, WorldTransformFollowsTheParent)
{
    auto parent = Clip::Create("parent");
    std::shared_ptr<ProbeContent> probe;
    auto child = WithProbe("child", &probe);
    parent->AddChild(child);
    child->SetPosition(10.0f, 0.0f);
    parent->SetPosition(100.0f, 50.0f);
    parent->SetRotation(kPi / 2.0f);
    const VelaVector2 world = child->GetWorldPosition();
    EXPECT_NEAR(world.x, 100.0f, 1e-4f);
    EXPECT_NEAR(world.y, 40.0f, 1e-4f);
    // The content heard of the change through the parent.
    EXPECT_NEAR(probe->lastWorld.GetTranslation().y, 40.0f, 1e-4f);

    parent->SetScale(2.0f, 2.0f);
    parent->SetRotation(0.0f);
    // Setting world x to 300 subtracts the parent's 100 only, giving local 200 and then world 100
    // + 2 × 200 = 500.
    child->SetWorldPosition(300.0f, 50.0f);
    // Only the parent's translation is taken off; its scale still applies.
    EXPECT_EQ(child->GetPosition().x, 200.0f);
    EXPECT_NEAR(child->GetWorldPosition().x, 500.0f, 1e-3f);

    // MoveBy adds to the local position: 200 + 5 = 205.
    child->MoveBy({5.0f, 5.0f});
    EXPECT_EQ(child->GetPosition().x, 205.0f);
}

TEST_F(SceneClipTest, RotationIsWrappedOnlyByRotate)
{
    auto clip = Clip::Create("c");
    // Rotate wraps into [0, 2π): -0.1 becomes 2π - 0.1, and adding 370° then wraps to 10° - 0.1.
    clip->Rotate(-0.1f);
    EXPECT_NEAR(clip->GetRotation(), 2.0f * kPi - 0.1f, 1e-5f);
    clip->RotateDegrees(370.0f);
    EXPECT_NEAR(clip->GetRotation(), 10.0f * kPi / 180.0f - 0.1f, 1e-4f);
    // SetRotation stores 7 unwrapped.
    clip->SetRotation(7.0f);
    EXPECT_EQ(clip->GetRotation(), 7.0f);
    clip->SetUniformScale(3.0f);
    // ScaleBy multiplies per axis: 3 × 2 = 6 and 3 × -1 = -3.
    clip->ScaleBy({2.0f, -1.0f});
    EXPECT_EQ(clip->GetScale().x, 6.0f);
    EXPECT_EQ(clip->GetScale().y, -3.0f);
}

TEST_F(SceneClipTest, ColoursMultiplyDownTheTree)
{
    auto parent = Clip::Create("parent");
    std::shared_ptr<ProbeContent> probe;
    auto child = WithProbe("child", &probe);
    parent->AddChild(child);
    parent->SetColorARGB(0xFF808080);
    // Colours multiply component by component over 255: (255, 0, 255, 128) under (128, 128, 128,
    // 255) gives (128, 0, 128, 128), and the content receives the result.
    child->SetOwnColor(Color(255, 0, 255, 128));
    EXPECT_EQ(child->GetColor(), Color(128, 0, 128, 128));
    EXPECT_EQ(probe->colour, Color(128, 0, 128, 128));

    // A late child keeps its inherited colour until the parent's is set again.
    std::shared_ptr<ProbeContent> lateProbe;
    auto late = WithProbe("late", &lateProbe);
    parent->AddChild(late);
    EXPECT_EQ(late->GetColor(), Color(255, 255, 255, 255));
    parent->SetColorARGB(0xFF808080);
    EXPECT_EQ(late->GetColor(), Color(128, 128, 128, 255));
    EXPECT_EQ(lateProbe->colour, Color(128, 128, 128, 255));
}

TEST_F(SceneClipTest, HiddenClipsKeepUpdatingButDrawNothing)
{
    auto parent = Clip::Create("parent");
    std::shared_ptr<ProbeContent> own;
    std::shared_ptr<ProbeContent> below;
    auto hidden = WithProbe("hidden", &own);
    hidden->AddChild(WithProbe("below", &below));
    parent->AddChild(hidden);
    // Show(false) stops drawing for the clip and everything below it, but Update still reaches
    // both.
    hidden->Show(false);
    Graphics graphics;
    parent->DrawAtOrigin(graphics);
    parent->Update(0.1f);
    EXPECT_EQ(own->draws + below->draws, 0);
    EXPECT_EQ(own->updates, 1);
    EXPECT_EQ(below->updates, 1);
}

// A clip with a group runs only when the scene's layer mask shares a bit with it; each run adds
// one draw and one update, hence 2.
TEST_F(SceneClipTest, GroupsOutsideTheLayerMaskNeitherDrawNorUpdate)
{
    auto scene = Scene::Create();
    // An empty buffer fails to load; the test only needs a scene to own the mask.
    ASSERT_TRUE(scene->LoadFromMemory({}, "empty.xml") == false);
    auto inScene = Clip::Create("in", scene);
    std::shared_ptr<ProbeContent> probe;
    auto child = WithProbe("child", &probe);
    inScene->AddChild(child);
    inScene->SetGroup(0b10);

    struct Case {
        std::uint32_t mask;
        bool runs;
    } cases[] = {{0xFFFFFFFFu, true}, {0b01, false}, {0b10, true}, {0, false}};
    Graphics graphics;
    for (const auto& c : cases) {
        scene->SetLayerMask(c.mask);
        const int before = probe->draws + probe->updates;
        inScene->DrawAtOrigin(graphics);
        inScene->Update(0.1f);
        EXPECT_EQ(probe->draws + probe->updates - before, c.runs ? 2 : 0) << c.mask;
    }

    // A clip whose scene has gone ignores the mask.
    scene->SetLayerMask(0);
    scene.reset();
    const int before = probe->draws;
    inScene->DrawAtOrigin(graphics);
    EXPECT_EQ(probe->draws, before + 1);
}

// A name may occur only once among siblings: clash already belongs to second, so adding it to
// first, which has "n", fails and leaves it where it was.
TEST_F(SceneClipTest, NamesAreUniqueAmongSiblings)
{
    auto first = Clip::Create("first");
    auto second = Clip::Create("second");
    auto named = Clip::Create("n");
    ASSERT_TRUE(first->AddChild(named));
    auto clash = Clip::Create("n");
    ASSERT_TRUE(second->AddChild(clash));
    EXPECT_FALSE(first->AddChild(clash));
    EXPECT_EQ(clash->GetParent(), second);

    // Empty names may repeat under AddChild.
    EXPECT_TRUE(first->AddChild(Clip::Create("")));
    EXPECT_TRUE(first->AddChild(Clip::Create("")));
    // The test expects inserting an unnamed clip before a sibling to fail.
    EXPECT_FALSE(first->InsertChildBefore(named, Clip::Create("")));
    // The reference clip must be a child of this parent.
    EXPECT_FALSE(first->InsertChildAfter(Clip::Create("stranger"), Clip::Create("x")));
    EXPECT_TRUE(first->InsertChildBefore(named, Clip::Create("front")));
    EXPECT_EQ(first->GetChildAt(0)->GetName(), "front");

    // Re-parenting moves the clip out of its old parent.
    EXPECT_TRUE(first->InsertChildAfter(named, second->GetChildAt(0)) == false);
    auto mover = Clip::Create("mover");
    second->AddChild(mover);
    EXPECT_TRUE(first->InsertChildAfter(named, mover));
    EXPECT_EQ(second->IndexOfChild("mover"), -1);
    EXPECT_EQ(first->IndexOfChild("mover"), 2);
    EXPECT_EQ(mover->GetParent(), first);
}

// Any change that would make a clip its own ancestor is refused, whichever method attempts it.
TEST_F(SceneClipTest, AClipNeverBecomesItsOwnDescendant)
{
    auto top = Clip::Create("top");
    auto middle = Clip::Create("middle");
    auto bottom = Clip::Create("bottom");
    top->AddChild(middle);
    middle->AddChild(bottom);
    EXPECT_FALSE(bottom->AddChild(top));
    EXPECT_FALSE(bottom->AddChild(bottom));
    // bottom has no children yet, and middle is its ancestor; the call fails.
    EXPECT_FALSE(bottom->InsertChildBefore(bottom->GetChildAt(0), middle));
    auto leaf = Clip::Create("leaf");
    bottom->AddChild(leaf);
    EXPECT_FALSE(bottom->InsertChildAfter(leaf, top));
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(middle->GetParent(), top);

    // SetParent to a descendant or to itself leaves the parent unchanged.
    middle->SetParent(bottom);
    EXPECT_EQ(middle->GetParent(), top);
    middle->SetParent(middle);
    EXPECT_EQ(middle->GetParent(), top);
    // The tree stays finite: a draw and an update end.
    Graphics graphics;
    top->DrawAtOrigin(graphics);
    top->Update(0.1f);
    top->SetPosition(1.0f, 1.0f);
}

// Duplicate copies the whole subtree with fresh content, modifier and child objects, and the copy
// starts without a parent.
TEST_F(SceneClipTest, DuplicateIsADeepIndependentCopy)
{
    auto source = WithRect("source", 0xFF112233);
    source->SetPosition(4.0f, 5.0f);
    source->SetGroup(6);
    source->SetVisible(false);
    source->SetColorARGB(0xFF00FF00);
    auto rotator = std::make_shared<TRotator>();
    rotator->SetSpeed(90.0f);
    source->SetModifier(rotator);
    auto child = Clip::Create("child");
    source->AddChild(child);

    auto copy = source->Duplicate();
    EXPECT_EQ(copy->GetName(), "source");
    EXPECT_FALSE(copy->GetParent());
    EXPECT_EQ(copy->GetPosition().x, 4.0f);
    EXPECT_EQ(copy->GetGroup(), 6u);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetOwnColor(), Color(0, 255, 0, 255));
    ASSERT_TRUE(copy->GetModifier());
    EXPECT_NE(copy->GetModifier(), source->GetModifier());
    ASSERT_TRUE(copy->GetContent());
    EXPECT_NE(copy->GetContent(), source->GetContent());
    EXPECT_EQ(copy->GetContent()->GetOwner(), copy);
    ASSERT_EQ(copy->GetChildCount(), 1u);
    EXPECT_NE(copy->GetChildAt(0), child);
    EXPECT_EQ(copy->GetChildAt(0)->GetParent(), copy);

    // Updating the copy's modifier leaves the original rotator's angle at 0.
    copy->GetModifier()->Update(1.0f);
    EXPECT_EQ(rotator->GetAngle(), 0.0f);

    auto holder = Clip::Create("holder");
    EXPECT_TRUE(holder->AddChildCopy(source));
    // The first copy already uses the name "source", so a second fails; null fails too.
    EXPECT_FALSE(holder->AddChildCopy(source));
    EXPECT_FALSE(holder->AddChildCopy(nullptr));
}

TEST_F(SceneClipTest, ReplaceChildTakesThePlaceAndOptionallyTheTransform)
{
    auto parent = Clip::Create("parent");
    auto a = Clip::Create("a");
    auto old = Clip::Create("slot");
    auto c = Clip::Create("c");
    for (const auto& clip : {a, old, c})
        parent->AddChild(clip);
    old->SetPosition(7.0f, 8.0f);
    auto source = WithRect("template", 0xFF000000);
    source->SetPosition(1.0f, 1.0f);

    // The result takes the place and name of "slot"; with true it takes the old clip's position 7
    // rather than source's 1.
    auto kept = parent->ReplaceChild(source, "slot", true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(ChildOrder(parent), (std::vector<std::string>{"a", "slot", "c"}));
    EXPECT_EQ(kept->GetPosition().x, 7.0f);
    EXPECT_FALSE(old->GetParent());
    EXPECT_EQ(kept->GetParent(), parent);

    // source is unchanged after the first call and serves again; with false the result keeps
    // source's own position.
    auto moved = parent->ReplaceChild(source, "slot", false);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->GetPosition().x, 1.0f);
    EXPECT_FALSE(parent->ReplaceChild(source, "none", false));
    // A missing slot name fails, and so does a source with an empty name.
    EXPECT_FALSE(parent->ReplaceChild(Clip::Create(""), "slot", false));

    auto content = std::make_shared<ProbeContent>();
    // The new clip holding the content goes where "c" was, at index 2.
    auto withContent = parent->ReplaceChildWithContent(content, "c", false);
    ASSERT_TRUE(withContent);
    EXPECT_EQ(withContent->GetContent(), content);
    EXPECT_EQ(parent->GetChildAt(2), withContent);
    EXPECT_FALSE(parent->ReplaceChildWithContent(content, "", false));
}

TEST_F(SceneClipTest, AdditionsAndRemovals)
{
    auto parent = Clip::Create("parent");
    parent->SetPosition(10.0f, 0.0f);
    auto first = parent->AddChildWithContent(std::make_shared<ProbeContent>(), "first");
    ASSERT_TRUE(first);
    // A clip added with content is placed under the parent's transform, so its world x is the
    // parent's 10.
    EXPECT_EQ(first->GetWorldPosition().x, 10.0f);
    EXPECT_FALSE(parent->AddContent(nullptr, "first"));
    auto last = parent->AddChildWithContent(nullptr, "last");
    auto middle = parent->AddChildWithContentAfter(first, nullptr, "middle");
    EXPECT_EQ(ChildOrder(parent), (std::vector<std::string>{"first", "middle", "last"}));
    parent->AddChildCopyAfter(first, Clip::Create("copy"));
    EXPECT_EQ(ChildOrder(parent), (std::vector<std::string>{"first", "copy", "middle", "last"}));

    // A child can be removed through its content; RemoveChild on one already removed returns
    // false.
    EXPECT_TRUE(parent->RemoveChildByRenderable(std::dynamic_pointer_cast<TRenderable>(first->GetContent())));
    EXPECT_FALSE(first->GetParent());
    EXPECT_FALSE(parent->RemoveChildByName(""));
    EXPECT_TRUE(parent->RemoveChildByName("middle"));
    EXPECT_FALSE(parent->RemoveChild(middle));
    EXPECT_EQ(ChildOrder(parent), (std::vector<std::string>{"copy", "last"}));

    auto rotator = std::make_shared<TRotator>();
    parent->SetModifier(rotator);
    parent->SetContent(std::make_shared<ProbeContent>());
    // Clear drops the children and the content but keeps the modifier.
    parent->Clear();
    EXPECT_EQ(parent->GetChildCount(), 0u);
    EXPECT_FALSE(last->GetParent());
    EXPECT_FALSE(parent->GetContent());
    EXPECT_EQ(parent->GetModifier(), rotator);
}

// Removing clips from inside a callback must neither visit a removed clip nor skip the ones after
// it.
TEST_F(SceneClipTest, CallbacksMayRemoveClipsDuringDrawAndUpdate)
{
    auto root = Clip::Create("root");
    std::shared_ptr<ProbeContent> killer;
    std::shared_ptr<ProbeContent> victimProbe;
    std::shared_ptr<ProbeContent> lastProbe;
    auto first = WithProbe("first", &killer);
    auto victim = WithProbe("victim", &victimProbe);
    auto last = WithProbe("last", &lastProbe);
    for (const auto& clip : {first, victim, last})
        root->AddChild(clip);
    std::weak_ptr<Clip> weakFirst = first;
    std::weak_ptr<Clip> weakVictim = victim;
    // The first clip removes itself and its next sibling, dropping every outside reference.
    killer->onDraw = [&root, weakFirst, weakVictim] {
        root->RemoveChild(weakVictim.lock());
        root->RemoveChild(weakFirst.lock());
    };
    killer->onUpdate = killer->onDraw;
    first.reset();
    victim.reset();
    Graphics graphics;
    root->DrawAtOrigin(graphics);
    EXPECT_EQ(victimProbe->draws, 0);
    EXPECT_EQ(lastProbe->draws, 1);
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_TRUE(weakFirst.expired());

    // The same in an update, with a clip that removes its parent's whole list.
    auto holder = Clip::Create("holder");
    std::shared_ptr<ProbeContent> clearer;
    auto a = WithProbe("a", &clearer);
    std::shared_ptr<ProbeContent> bProbe;
    holder->AddChild(a);
    holder->AddChild(WithProbe("b", &bProbe));
    // Clearing the list from a's update leaves b without an update.
    clearer->onUpdate = [&holder] { holder->Clear(); };
    a.reset();
    holder->Update(0.1f);
    EXPECT_EQ(bProbe->updates, 0);
    EXPECT_EQ(holder->GetChildCount(), 0u);
}

// The list is walked in place: a child appended by a callback is visited in
// the same pass, and one that moves itself or a sibling makes the walk neither
// skip a child nor visit one twice. Each row changes the list of a, b, c from
// inside a's visit.
TEST_F(SceneClipTest, ChildrenChangedDuringAPassAreVisitedOnceEach)
{
    // change names the row, apply makes the change during a's visit, and visits lists the expected
    // counts.
    struct Case {
        const char* change;
        std::function<void(Clip& parent, const Clip::ClipPtr& a, const Clip::ClipPtr& b)> apply;
        std::vector<int> visits; // a, b, c and the appended clip, when there is one
    };
    const std::vector<Case> cases = {
        {"a appends d", [](Clip& parent, auto&, auto&) { parent.AddChild(WithProbe("d")); }, {1, 1, 1, 1}},
        {"a moves to the end", [](Clip& parent, auto& a, auto&) { parent.BringChildToFront(a); }, {1, 1, 1}},
        {"a moves b to the front", [](Clip& parent, auto&, auto& b) { parent.SendChildToBack(b); }, {1, 1, 1}},
        {"a moves above c", [](Clip& parent, auto& a, auto&) { parent.MoveChildAbove(a, parent.GetChildAt(2)); },
         {1, 1, 1}},
        {"a removes b and appends it again",
         [](Clip& parent, auto&, auto& b) {
             parent.RemoveChild(b);
             parent.AddChild(b);
         },
         {1, 1, 1}},
    };
    for (const bool drawing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.change) + (drawing ? " in a draw" : " in an update"));
            auto parent = Clip::Create("parent");
            std::vector<std::shared_ptr<ProbeContent>> probes(3);
            for (std::size_t i = 0; i < 3; ++i)
                parent->AddChild(WithProbe(std::string(1, static_cast<char>('a' + i)), &probes[i]));
            const auto a = parent->GetChildAt(0);
            const auto b = parent->GetChildAt(1);
            bool changed = false;
            // The change runs on the first visit only, so a clip moved later in the list cannot
            // repeat it when visited again.
            const auto once = [&] {
                if (!std::exchange(changed, true))
                    c.apply(*parent, a, b);
            };
            (drawing ? probes[0]->onDraw : probes[0]->onUpdate) = once;
            Graphics graphics;
            if (drawing)
                parent->DrawAtOrigin(graphics);
            else
                parent->Update(0.1f);
            std::vector<int> visits;
            // d is found only in the appending row, so visits has three or four entries and
            // matches each row's list.
            for (const auto& child : {parent->FindChild("a"), parent->FindChild("b"), parent->FindChild("c"),
                                      parent->FindChild("d")}) {
                if (!child)
                    continue;
                const auto probe = std::static_pointer_cast<ProbeContent>(child->GetContent());
                visits.push_back(drawing ? probe->draws : probe->updates);
            }
            EXPECT_EQ(visits, c.visits);
        }
    }
}

// What a clip lets go of during its own pass (itself as a removed child, its
// content, its modifier) outlives the code that still runs in that pass and
// goes when the pass ends.
TEST_F(SceneClipTest, WhatAClipLetsGoOfDuringItsPassGoesWhenThePassEnds)
{
    auto parent = Clip::Create("parent");
    std::shared_ptr<ProbeContent> probe;
    auto clip = WithProbe("clip", &probe);
    parent->AddChild(clip);
    clip->SetModifier(std::make_shared<TRotator>());
    const std::weak_ptr<Clip> weakClip = clip;
    const std::weak_ptr<ProbeContent> weakProbe = probe;
    const std::weak_ptr<TTransModifer> weakModifier = clip->GetModifier();
    bool keptThroughTheCallback = false;
    // Inside its own update the clip drops its content and modifier and removes itself, then
    // records whether both are still alive at that point.
    probe->onUpdate = [&] {
        const auto self = weakClip.lock();
        self->SetContent(nullptr);
        self->SetModifier(nullptr);
        parent->RemoveChild(self);
        keptThroughTheCallback = !weakProbe.expired() && !weakModifier.expired();
    };
    // With these references dropped the tree holds the only owners, so the release happens inside
    // the pass.
    clip.reset();
    probe.reset();
    parent->Update(0.1f);
    EXPECT_TRUE(keptThroughTheCallback);
    EXPECT_TRUE(weakClip.expired());
    EXPECT_TRUE(weakProbe.expired());
    EXPECT_TRUE(weakModifier.expired());
    EXPECT_EQ(parent->GetChildCount(), 0u);
}

// The modifier changes only the matrix used to draw: a speed of 90 over 1 second gives a quarter
// turn, π/2, and the draw offset of 5 adds to the position, 100 + 5 = 105.
TEST_F(SceneClipTest, ModifierAppliesForTheDrawOnly)
{
    std::shared_ptr<ProbeContent> probe;
    auto clip = WithProbe("c", &probe);
    clip->SetPosition(100.0f, 0.0f);
    auto rotator = std::make_shared<TRotator>();
    rotator->SetSpeed(90.0f);
    clip->SetModifier(rotator);
    clip->Update(1.0f);
    const Matrix3 before = clip->GetLocalTransform();
    Graphics graphics;
    clip->DrawAt(graphics, 5.0f, 0.0f);
    EXPECT_NEAR(probe->lastDraw.GetRotation(), kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(probe->lastDraw.GetTranslation().x, 105.0f, 1e-4f);
    // The local transform and rotation stay as before the draw; ApplyModifier writes the rotation
    // into the clip.
    EXPECT_TRUE(clip->GetLocalTransform() == before);
    EXPECT_EQ(clip->GetRotation(), 0.0f);

    clip->ApplyModifier();
    EXPECT_NEAR(clip->GetLocalTransform().GetRotation(), kPi / 2.0f, 1e-5f);
}

// A clip drawn absolute sends itself and its child through the GUI graphics as two commands
// instead of the renderer, so only the normal clip's fill is recorded.
TEST_F(SceneClipTest, DrawAbsoluteGoesThroughTheRecordingGraphics)
{
    auto root = Clip::Create("root");
    auto overlay = WithRect("overlay", 0xFF00AA00);
    overlay->AddChild(WithRect("under", 0xFF00BB00));
    overlay->SetDrawAbsolute(true);
    root->AddChild(overlay);
    root->AddChild(WithRect("normal", 0xFF00CC00));
    Graphics graphics;
    GuiGraphics* gui = GetGuiGraphics(&graphics);
    gui->ClearCommands();
    EXPECT_EQ(DrawnFills(root), (std::vector<std::uint32_t>{0xFF00CC00}));
    EXPECT_EQ(gui->GetCommands().size(), 2u);
    // Commands are cleared afterwards so none are left for later tests.
    gui->ClearCommands();
}

// With absolute size, Update replaces the scale by the view scale: 4 becomes 1.5 on both axes.
TEST_F(SceneClipTest, AbsoluteSizeFollowsTheViewScale)
{
    TestSupport::InstalledSceneServices services;
    services->viewScale = 1.5f;
    auto clip = Clip::Create("c");
    clip->SetScale(4.0f, 4.0f);
    clip->SetAbsoluteSize(true);
    clip->Update(0.0f);
    EXPECT_EQ(clip->GetScale().x, 1.5f);
    EXPECT_EQ(clip->GetScale().y, 1.5f);
}

// The test expects the earliest child, a, from both point lookups although a is hidden, and
// HitTest at the origin to be false while b answers its local test.
TEST_F(SceneClipTest, HitTestsFindTheEarliestImage)
{
    TestSupport::InstalledSceneServices services;
    services->AddImage("IMG", 10, 10);
    auto root = Clip::Create("root");
    auto a = root->AddChildWithContent(std::make_shared<TImageExRenderable>("IMG"), "a");
    auto b = root->AddChildWithContent(std::make_shared<TImageExRenderable>("IMG"), "b");
    a->SetVisible(false);
    EXPECT_FALSE(root->HitTest(0.0f, 0.0f));
    EXPECT_EQ(root->GetClipAt(3.0f, 3.0f), a);
    EXPECT_EQ(root->GetClipAtLocal(0.0f, 0.0f), a);
    EXPECT_FALSE(Clip::Create("empty")->GetClipAt(0.0f, 0.0f));
    EXPECT_TRUE(b->HitTestLocal(1.0f, 1.0f));
}

TEST_F(SceneClipTest, TransformOfAClipIsTheClipItself)
{
    auto clip = Clip::Create("c");
    // A clip serves as its own transform, and Clone returns null.
    EXPECT_EQ(clip->GetTransform().get(), clip.get());
    EXPECT_FALSE(clip->Clone());
}

} // namespace
