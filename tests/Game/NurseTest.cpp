// The player's nurse: her speed from upgrades and the air conditioner, the
// cart chosen by the "Cart" upgrade and turned with her, items picked up and
// handed over with their sounds, the stop when the player clears her queue,
// and the air-conditioner variants of her animations.
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "World/CharacterAnimation.h"
#include "World/TElevator.h"
#include "Scene/Clip.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "Scene/Graph.h"
#include "Game/TInfirmaryCart.h"
#include "Game/TInfirmaryNurse.h"
#include "Support/WardStaffSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each cart has Right and Left sides and exactly two slots. With two slots, a third PickUpItem
// fails in ItemsAndTheirSounds.
std::string NurseCartXml(const std::string& name)
{
    return "<clip name=\"" + name +
           "\"><clip name=\"Right\"/><clip name=\"Left\"/><clip name=\"Slots\">"
           "<clip name=\"Slot01\"/><clip name=\"Slot02\"/></clip></clip>";
}

// A graph node at (x, 0) whose neighbours are joined with weight 1.
std::string NurseNode(const std::string& name, int x, const std::vector<std::string>& links)
{
    std::string xml = "<node name=\"" + name + "\" transx=\"" + std::to_string(x) + "\" transy=\"0\">";
    for (const std::string& link : links)
        xml += "<neighbour name=\"" + link + "\" weight=\"1\"/>";
    return xml + "</node>";
}

// AnimIdle has Normal and Hot variants but no "Cold" child. The three carts Cart0, Cart1 and Cart2
// sit under "Cart", in the order GetCarts is checked against.
std::string NurseClipXml()
{
    return "<clip name=\"Nurse\"><clip name=\"AnimIdle\"><clip name=\"Normal\"/><clip name=\"Hot\"/></clip>"
           "<clip name=\"AnimWalk\"/><clip name=\"AnimClean\"/><clip name=\"Cart\">" +
           NurseCartXml("Cart0") + NurseCartXml("Cart1") + NurseCartXml("Cart2") + "</clip></clip>";
}

// The walk graph is a straight line A-B-C-D with 100 units between neighbours, so node B is at x =
// 100.
std::string NurseWardXml()
{
    return "<clip name=\"Characters\">" + NurseClipXml() + "</clip><graph name=\"Walk\">" +
           NurseNode("A", 0, {"B"}) +
           NurseNode("B", 100, {"A", "C"}) + NurseNode("C", 200, {"B", "D"}) + NurseNode("D", 300, {"C"}) +
           "</graph>";
}

// The nurse's base speed is 200. AntiSlipperyFloor has one upgrade entry with value 1.3, and Cart
// has six entries, so cart levels 0 to 5 all exist.
const char* const kNurseSections =
    "<struct name=\"CharacterNurseCfg\" Speed=\"200\"/>"
    "<struct name=\"ItemAntiSlipperyFloorCfg\" Upgrades=\"10,(value=1.3)\"/>"
    "<struct name=\"ItemCartCfg\" Upgrades=\"1,(value=1), 2,(value=1), 3,(value=1), 4,(value=1), 5,(value=1), "
    "6,(value=1)\"/>";

struct NurseFixture {
    // With sections that lack the nurse's record, Create returns null and the nurse stays empty
    // (see NoNurseWithoutHerRecord).
    explicit NurseFixture(const std::string& sections = kNurseSections)
        : game(TestSupport::FakeWard::Make(NurseWardXml(), sections))
    {
        nurse = TInfirmaryNurse::Create(game, game->Scene()->GetClip("_root.Characters.Nurse"));
    }
    // Returns the item record for the key. Tests call SetCurrentIndex on it to set the bought
    // upgrade level, where -1 means nothing is bought.
    std::shared_ptr<TItemConfig> Item(const std::string& key) const { return game->config->FindItemConfig(key); }
    std::shared_ptr<Vela::TGraphNode> At(const std::string& name) const
    {
        // The ward has a single graph, "Walk", so the first graph is the one the nurse walks.
        return game->Scene()->GetGraphs().front()->FindNode(name);
    }

    std::shared_ptr<TestSupport::FakeWard> game;
    std::shared_ptr<TInfirmaryNurse> nurse;
};

TEST(Nurse, SpeedFromTheFloorUpgradeAndTheAirConditioner)
{
    struct SpeedCase {
        const char* name;
        int floorLevel;
        bool working;
        float speed;
    };
    // Worked speeds: the base is 200, a broken air conditioner halves it to 100, floor level 0
    // multiplies it by 1.3 to give 260, and both together give 200 × 1.3 × 0.5 = 130.
    const SpeedCase cases[] = {
        {"Plain", -1, true, 200.0f},
        {"BrokenAirConditioner", -1, false, 100.0f},
        {"AntiSlipperyFloor", 0, true, 260.0f},
        {"Both", 0, false, 130.0f},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        NurseFixture f;
        ASSERT_TRUE(f.nurse);
        f.Item("AntiSlipperyFloor")->SetCurrentIndex(c.floorLevel);
        // The air-conditioner state is applied at once here because no action animation is
        // running.
        f.nurse->SetAirConditionerState(c.working);
        EXPECT_FLOAT_EQ(f.nurse->GetWalkSpeed(), c.speed);
    }
    // With no AntiSlipperyFloor record at all, the base speed is used unchanged.
    NurseFixture withoutFloor("<struct name=\"CharacterNurseCfg\" Speed=\"200\"/>");
    EXPECT_FLOAT_EQ(withoutFloor.nurse->GetWalkSpeed(), 200.0f);
}

TEST(Nurse, NoNurseWithoutHerRecord)
{
    // Empty sections mean no CharacterNurseCfg record, so Create yields null.
    NurseFixture f("");
    EXPECT_FALSE(f.nurse);
}

TEST(Nurse, TheCartUpgradeChoosesTheCart)
{
    struct CartCase {
        const char* name;
        int level;
        int cart;
    };
    // Level -1 picks cart 0, level 1 picks cart 1, and level 5, which is past the last cart, picks
    // the last one (index 2).
    const CartCase cases[] = {{"NothingBought", -1, 0}, {"Second", 1, 1}, {"BeyondTheCarts", 5, 2}};
    for (const CartCase& c : cases) {
        SCOPED_TRACE(c.name);
        NurseFixture f;
        f.Item("Cart")->SetCurrentIndex(c.level);
        const auto& carts = f.nurse->GetCarts();
        ASSERT_EQ(carts.size(), 3u);
        EXPECT_EQ(f.nurse->GetCart(), carts[static_cast<std::size_t>(c.cart)]);
        // A picked-up item lands in the cart that the upgrade chose, not always in the first cart.
        ASSERT_TRUE(f.nurse->PickUpItem(0));
        EXPECT_TRUE(carts[static_cast<std::size_t>(c.cart)]->HasItem(0));
    }
    NurseFixture f;
    // A fresh fixture has nothing bought, so Init shows only cart 0 and hides the others.
    EXPECT_TRUE(f.nurse->GetCarts()[0]->GetClip()->IsVisible()) << "shown at Init: nothing bought";
    EXPECT_FALSE(f.nurse->GetCarts()[1]->GetClip()->IsVisible());
}

TEST(Nurse, ItemsAndTheirSounds)
{
    NurseFixture f;
    // Item 0 is picked up twice and takes both slots of the current cart.
    EXPECT_TRUE(f.nurse->PickUpItem(0));
    EXPECT_TRUE(f.nurse->PickUpItem(0));
    EXPECT_FALSE(f.nurse->CartHasFreeSlot());
    // The failed pick-up plays no sound, so only two pick-up sounds are recorded.
    EXPECT_FALSE(f.nurse->PickUpItem(12)) << "full";
    EXPECT_EQ(f.game->Sounds(), (std::vector<std::string>{"SOUND_H_ITEM_PICK_UP", "SOUND_H_ITEM_PICK_UP"}));
    EXPECT_EQ(f.nurse->CartCountItems(0), 2);

    // UseItem removes one matching item and plays a sound chosen by the item: dropping for item 0,
    // the mop for item 12.
    f.nurse->UseItem(0);
    EXPECT_EQ(f.nurse->CartCountItems(0), 1) << "one handed over, not all";
    EXPECT_EQ(f.game->Sounds().back(), "SOUND_H_ITEM_DROP");
    ASSERT_TRUE(f.nurse->PickUpItem(12));
    f.nurse->UseItem(12);
    EXPECT_EQ(f.game->Sounds().back(), "SOUND_H_USE_MOP");
    EXPECT_FALSE(f.nurse->CartHasItem(12));

    // Item 3 fills the slot freed above. After this pick-up the cart reports a flagged item.
    ASSERT_TRUE(f.nurse->PickUpItem(3));
    EXPECT_TRUE(f.nurse->CartHasFlaggedItem());
    // UseTrash plays its sound and clears the flagged items, but item 3 is kept.
    f.nurse->UseTrash();
    EXPECT_EQ(f.game->Sounds().back(), "SOUND_H_USE_TRASH");
    EXPECT_FALSE(f.nurse->CartHasFlaggedItem());
    EXPECT_TRUE(f.nurse->CartFindItem(3)) << "laundry stays";
    // DropItem removes item 3 and plays the same drop sound as UseItem does for item 0.
    f.nurse->DropItem(3);
    EXPECT_FALSE(f.nurse->CartHasItem(3));
    EXPECT_EQ(f.game->Sounds().back(), "SOUND_H_ITEM_DROP");
}

TEST(Nurse, TheCartTurnsWithHer)
{
    NurseFixture f;
    // The current cart is checked first, then every cart, because the facing is applied to all
    // carts and not only the visible one.
    const auto cart = f.nurse->GetCart();
    EXPECT_EQ(cart->GetFacing(), TInfirmaryCart::kRight) << "after Init";
    struct TurnCase {
        int state;
        int direction;
        int facing;
    };
    // Walking faces by direction: a plain up or down keeps the previous facing, and diagonals take
    // the down-right or up-left facings. Cleaning and the none state hide the cart, while idle
    // shows it facing right.
    const TurnCase steps[] = {
        {kStateWalk, kDirectionLeft, TInfirmaryCart::kLeft},
        {kStateWalk, kDirectionUp, TInfirmaryCart::kLeft},
        {kStateWalk, kDirectionDown | kDirectionRight, TInfirmaryCart::kDownRight},
        {kStateWalk, kDirectionDown, TInfirmaryCart::kDownRight},
        {kStateWalk, kDirectionUp | kDirectionLeft, TInfirmaryCart::kUpLeft},
        {kStateClean, kDirectionRight, TInfirmaryCart::kHidden},
        {kStateIdle, kDirectionRight, TInfirmaryCart::kRight},
        {kStateNone, kDirectionRight, TInfirmaryCart::kHidden},
    };
    for (const TurnCase& step : steps) {
        f.nurse->SetStateAndDirection(step.state, step.direction, kStateIdle);
        // A zero-length Update is what applies the new facing. The check comes after it, not right
        // after SetStateAndDirection.
        f.nurse->Update(0.0f);
        EXPECT_EQ(cart->GetFacing(), step.facing) << step.state << " " << step.direction;
        for (const auto& other : f.nurse->GetCarts())
            EXPECT_EQ(other->GetFacing(), step.facing) << "every cart turns";
    }
}

TEST(Nurse, TheCartHidesInTheElevator)
{
    // The lift scene and its sections are combined with the nurse's clip and records. The elevator
    // is added to the ward before the nurse is created.
    const auto game = TestSupport::FakeWard::Make(TestSupport::LiftScene(NurseClipXml()),
                                                   std::string(TestSupport::LiftSections()) + kNurseSections);
    game->elevators.push_back(TElevator::Create("ElevatorShaft00", game));
    const auto elevator = game->elevators.front();
    const auto nurse = TInfirmaryNurse::Create(game, game->Scene()->GetClip("_root.Characters.Nurse"));
    ASSERT_TRUE(nurse);
    const auto graph = game->Scene()->GetGraphs().front();
    nurse->PlaceAtNode(graph->FindNode("Landing0"));
    nurse->WalkTo(graph->FindNode("Landing1"), nullptr);
    // Steps the nurse and the elevator together for at most 400 frames of 0.05 (20 units of time)
    // and returns whether the condition was reached.
    auto runUntil = [&](auto done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            nurse->Update(0.05f);
            elevator->Update(0.05f);
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return nurse->IsInElevator(); }));
    // One more zero-length Update applies the hidden state to the cart once she is inside the
    // elevator.
    nurse->Update(0.0f);
    EXPECT_EQ(nurse->GetCart()->GetFacing(), TInfirmaryCart::kHidden);
    ASSERT_TRUE(runUntil([&] { return !nurse->IsInElevator(); }));
    nurse->Update(0.0f);
    EXPECT_NE(nurse->GetCart()->GetFacing(), TInfirmaryCart::kHidden) << "shown again once out";
}

TEST(Nurse, StopsAtTheNextNodeWhenHerQueueIsCleared)
{
    NurseFixture f;
    f.nurse->PlaceAtNode(f.At("A"));
    bool arrived = false;
    f.nurse->WalkTo(f.At("D"), [&arrived] { arrived = true; });
    // One 0.1 step starts the walk from A toward D. She leaves A but has not reached B.
    f.nurse->Update(0.1f);
    ASSERT_TRUE(f.nurse->IsWalking());
    // The flag is raised while she is between A and B. She completes the current edge, stops on B
    // at x = 100, and the callback for reaching D is dropped.
    f.game->queueCleared = true;
    // The frame limit bounds the loop so that a nurse who never stops fails the check instead of
    // hanging the test.
    for (int frame = 0; frame < 20 && f.nurse->IsWalking(); ++frame)
        f.nurse->Update(0.1f);
    EXPECT_FALSE(f.nurse->IsWalking());
    EXPECT_EQ(f.nurse->GetNode(), f.At("B"));
    EXPECT_FLOAT_EQ(f.nurse->GetClip()->GetWorldPosition().x, 100.0f);
    EXPECT_FALSE(arrived) << "the cleared action does not run";
    EXPECT_FALSE(f.game->queueCleared) << "reset once she stands";

    // She starts from B with the flag already reset, so this walk runs all the way to D and its
    // callback fires within 30 frames.
    f.nurse->WalkTo(f.At("D"), [&arrived] { arrived = true; });
    for (int frame = 0; frame < 30 && f.nurse->IsWalking(); ++frame)
        f.nurse->Update(0.1f);
    EXPECT_TRUE(arrived) << "a later walk is not stopped";
}

TEST(Nurse, AirConditionerVariants)
{
    NurseFixture f;
    const auto idle = f.game->Scene()->GetClip("_root.Characters.Nurse.AnimIdle");
    const auto normal = idle->FindChild("Normal");
    const auto hot = idle->FindChild("Hot");
    EXPECT_EQ(f.nurse->GetCurrentAnimation(), normal);
    EXPECT_TRUE(normal->IsVisible());

    // Mode 2 selects the Hot child, but only while the air conditioner is broken. While it works,
    // Normal stays current.
    f.nurse->SetAirConditionerMode(2);
    EXPECT_EQ(f.nurse->GetCurrentAnimation(), normal) << "the mode shows only while broken";
    f.nurse->SetAirConditionerState(false);
    EXPECT_EQ(f.nurse->GetCurrentAnimation(), hot);
    EXPECT_TRUE(hot->IsVisible());
    EXPECT_FALSE(normal->IsVisible());
    EXPECT_TRUE(idle->IsVisible());

    // Mode 1 falls back to the AnimIdle clip itself, hides the Hot child and keeps the parent clip
    // visible.
    f.nurse->SetAirConditionerMode(1);
    EXPECT_EQ(f.nurse->GetCurrentAnimation(), idle) << "no \"Cold\" child: the clip itself";
    EXPECT_TRUE(idle->IsVisible());
    EXPECT_FALSE(hot->IsVisible());
}

TEST(Nurse, AnActionAnimationEndsBeforeTheAirConditionerSwitch)
{
    NurseFixture f;
    const auto normal = f.game->Scene()->GetClip("_root.Characters.Nurse.AnimIdle.Normal");
    // An image renderable with no image becomes the content of Normal, so the test controls its
    // finished callback and stands in for a running action animation.
    auto image = std::make_shared<Vela::TImageExRenderable>(std::shared_ptr<Vela::Image>());
    normal->SetContent(image);
    std::vector<std::string> order;
    image->SetFinishedCallback([&order] { order.push_back("action"); });

    // Three switches while the action runs are held back. Only the latest wish, broken, is kept,
    // and speed and state stay as they were.
    f.nurse->SetAirConditionerState(false);
    f.nurse->SetAirConditionerState(true);
    f.nurse->SetAirConditionerState(false);
    EXPECT_TRUE(f.nurse->IsAirConditionerWorking()) << "waits for the action's end";
    EXPECT_FLOAT_EQ(f.nurse->GetWalkSpeed(), 200.0f);

    // The nurse has replaced the action's callback with one that runs the action's own callback
    // first and then applies the held state. The callback is cleared on the image before that
    // function is called by hand.
    const auto finished = image->GetFinishedCallback();
    image->SetFinishedCallback(nullptr);
    finished();
    EXPECT_EQ(order, (std::vector<std::string>{"action"}));
    EXPECT_FALSE(f.nurse->IsAirConditionerWorking()) << "the latest value asked for";
    EXPECT_FLOAT_EQ(f.nurse->GetWalkSpeed(), 100.0f);

    // A new action takes the animation's callback over before the first ends.
    image->SetFinishedCallback([&order] { order.push_back("first"); });
    // The held switch to working is waiting while a new callback replaces the nurse's wrapper.
    // Update sees a callback still set on the animation and keeps waiting.
    f.nurse->SetAirConditionerState(true);
    image->SetFinishedCallback([&order] { order.push_back("second"); });
    f.nurse->Update(0.0f);
    EXPECT_FALSE(f.nurse->IsAirConditionerWorking()) << "still inside an action";
    image->SetFinishedCallback(nullptr);
    // With no callback left on the animation, the next Update applies the held state.
    f.nurse->Update(0.0f);
    EXPECT_TRUE(f.nurse->IsAirConditionerWorking()) << "applied once no action runs";
}

} // namespace
