// What the nurse does at the spots she is sent to: the item sources fill her
// cart, a room spot serves the patient's current request by its rules
// (carried things, laundry collected, mopping, pills, heal, scream, ice
// cream, pets, flowers), the delivery chain multiplies points, a department
// in combo adds its bonus, the laundry machine scores the collected laundry,
// the trash and the air conditioner; whatever cannot be done clears the
// player's queue. Also the request register and the rooms of a definition spot.
#include "Base/Files/Paths.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/PointCounts.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryAirConditioner.h"
#include "Game/TInfirmaryCart.h"
#include "Game/TInfirmaryItem.h"
#include "Scene/ImageExRenderable.h"
#include "Widgets/TButtonController.h"
#include "World/CharacterAnimation.h"
#include "World/TItem.h"
#include "tests/Support/WardScoringSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using TestSupport::ScoringWard;
using DeliveryLines = std::vector<std::vector<std::wstring>>;

// The item type numbers the cart reports through GetType and the requests are asked with; numbers
// skipped here go unused in this file.
enum DeliveredItemType : int {
    kDeliveredMedicine = 0,
    kDeliveredSyringe = 1,
    kDeliveredClothes = 2,
    kDeliveredLaundry = 3,
    kDeliveredChart = 4,
    kDeliveredVisitor = 6,
    kDeliveredLaundryOut = 8,
    kDeliveredFlowers = 9,
    kDeliveredPills = 10,
    kDeliveredFirstAidKit = 11,
    kDeliveredBucket = 12,
    kDeliveredHeal = 14,
    kDeliveredScream = 15,
    kDeliveredIceCream = 16,
    kDeliveredPet = 17,
};

// The item types in the cart, slot by slot.
std::vector<int> CartOf(const ScoringWard& ward)
{
    // Empty slots are skipped, so the result holds only the filled slots in cart order; a full
    // cart in these tests reads as four entries.
    std::vector<int> types;
    for (const auto& slot : ward.Nurse()->GetCart()->GetSlots())
        if (slot->mItem)
            types.push_back(slot->mItem->GetType());
    return types;
}

// The sounds played since `from`, without the queue's refusal sound (the
// refusal itself is read from the world's flag).
std::vector<std::string> SoundsSince(const ScoringWard& ward, std::size_t from)
{
    // `from` is an index into the screen's sound record taken before the action under test, so
    // only the action's own sounds are returned; it must not exceed the record's size.
    std::vector<std::string> sounds;
    const auto& all = ward.made.screen->sounds;
    // The cast is needed because iterator arithmetic takes a signed difference. The clear sound is
    // dropped so that a refusal is checked once, through mActionQueueCleared, and the expected
    // lists stay the same with or without it.
    std::copy_if(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(), std::back_inserter(sounds),
                 [](const std::string& sound) { return sound != "SOUND_H_CLEAR_ACTIONS"; });
    return sounds;
}

// Carry appends to the cart and each carried item counts as a pick-up sound. Two charts plus one
// from the source make three items and three sounds. One more chart fills the cart at four, so the
// source is refused, the queue is cleared and no fourth item or extra sound follows.
TEST(WardDeliveries, ItemSourcesPutOneItemIntoTheCartWhileItHasRoom)
{
    // One row per item source: the member function that uses it and the item type it should add.
    struct SourceCase {
        const char* name;
        // A pointer to a member of TInfirmaryImpl, so every row calls its source on the same world
        // through `->*`.
        void (TInfirmaryImpl::*use)();
        int type;
    };
    const SourceCase cases[] = {
        {"Pharmacy", &TInfirmaryImpl::OnUsePharmacy, kDeliveredMedicine},
        {"Syringe", &TInfirmaryImpl::OnUseSyringe, kDeliveredSyringe},
        {"Clothes", &TInfirmaryImpl::OnUseClothes, kDeliveredClothes},
        {"Chart", &TInfirmaryImpl::OnUseChart, kDeliveredChart},
        {"FlowerBasket", &TInfirmaryImpl::OnUseFlowerBasket, kDeliveredFlowers},
        {"Pills", &TInfirmaryImpl::OnUsePills, kDeliveredPills},
        {"FirstAidKit", &TInfirmaryImpl::OnUseFirstAidKit, kDeliveredFirstAidKit},
        {"Mop", &TInfirmaryImpl::OnUseMop, kDeliveredBucket},
        {"IceCream", &TInfirmaryImpl::OnUseIceCream, kDeliveredIceCream},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ward for each row, so carried items, sounds and flags never leak between
        // sources.
        ScoringWard ward;
        ward.Carry({kDeliveredChart, kDeliveredChart});
        (ward.world.get()->*c.use)();
        EXPECT_EQ(CartOf(ward), (std::vector<int>{kDeliveredChart, kDeliveredChart, c.type}));
        EXPECT_FALSE(ward.world->mActionQueueCleared);
        EXPECT_EQ(ward.Sounds("SOUND_H_ITEM_PICK_UP"), 3);

        ward.Carry({kDeliveredChart});
        (ward.world.get()->*c.use)();
        EXPECT_EQ(CartOf(ward).size(), 4u) << "a full cart takes nothing more";
        EXPECT_TRUE(ward.world->mActionQueueCleared);
        EXPECT_EQ(ward.Sounds("SOUND_H_ITEM_PICK_UP"), 4);
        // A pick-up leaves the chain at 0 and the last delivered type at -1, the values of a ward
        // that has delivered nothing.
        EXPECT_EQ(ward.world->mDeliveryChain, 0) << "a pick-up is no delivery";
        EXPECT_EQ(ward.world->mLastDeliveredItemType, -1);
    }
}

// One delivery into room 1, whose patient may ask for something.
TEST(WardDeliveries, ARoomServesItsPatientByTheRequestAndTheCart)
{
    // One row per delivery into room 1. `points` and `chain` are the totals after it,
    // `requestEnded` tells a served request from one left active, `cleared` marks a refusal, and
    // `cartAfter`, `patienceAfter` and `sounds` are the expected outcome.
    struct RoomCase {
        const char* name;
        std::vector<int> cart;
        int request; // -1: the patient asks for nothing
        EPatientState state;
        int patience;
        int points;
        int chain;
        bool requestEnded;
        bool cleared;
        std::vector<int> cartAfter;
        int patienceAfter;
        std::vector<std::string> sounds;
    };
    const auto inRoom = EPatientState::InRoom;
    const std::vector<std::string> none;
    const std::vector<std::string> drop = {"SOUND_H_ITEM_DROP"};
    // Read each row against the fields. PillsUnasked starts at patience 4 and ends at 5, with the
    // box used and a drop sound. PillsAtFullPatience at 5 refuses, and the box stays.
    // PillsBesideARequest raises 2 to 3 while the chart request stays active. MopUnasked earns a
    // flat 10 with chain 1. A request of type 99 neither serves nor refuses.
    const RoomCase cases[] = {
        {"Medicine", {kDeliveredMedicine, kDeliveredChart}, kDeliveredMedicine, inRoom, 3, 100, 1, true, false, {kDeliveredChart}, 3,
         drop},
        {"FlowersAsked", {kDeliveredFlowers}, kDeliveredFlowers, inRoom, 3, 70, 1, true, false, {}, 3, drop},
        {"PillsAsked", {kDeliveredPills}, kDeliveredPills, inRoom, 3, 40, 1, true, false, {}, 3, drop},
        {"NotCarried", {kDeliveredChart}, kDeliveredMedicine, inRoom, 3, 0, 0, false, true, {kDeliveredChart}, 3, none},
        {"LaundryCollected", {}, kDeliveredLaundry, inRoom, 3, 0, 0, true, false, {kDeliveredLaundry}, 3,
         {"SOUND_H_ITEM_PICK_UP"}},
        {"LaundryOutCollected", {kDeliveredChart}, kDeliveredLaundryOut, inRoom, 3, 0, 0, true, false,
         {kDeliveredChart, kDeliveredLaundryOut}, 3, {"SOUND_H_ITEM_PICK_UP"}},
        {"LaundryIntoAFullCart", {kDeliveredChart, kDeliveredChart, kDeliveredChart, kDeliveredChart}, kDeliveredLaundry, inRoom, 3, 0, 0,
         false, true, {kDeliveredChart, kDeliveredChart, kDeliveredChart, kDeliveredChart}, 3, none},
        {"HealWhenReady", {}, kDeliveredHeal, EPatientState::HealWait, 3, 0, 0, true, false, {}, 3, none},
        {"HealTooEarly", {}, kDeliveredHeal, inRoom, 3, 0, 0, false, true, {}, 3, none},
        {"Scream", {}, kDeliveredScream, EPatientState::Scream, 3, 0, 0, true, false, {}, 3, none},
        {"IceCream", {kDeliveredIceCream}, kDeliveredIceCream, inRoom, 3, 0, 0, true, false, {}, 3, drop},
        {"NoIceCream", {kDeliveredChart}, kDeliveredIceCream, inRoom, 3, 0, 0, false, true, {kDeliveredChart}, 3, none},
        {"MopAsked", {kDeliveredBucket}, kDeliveredBucket, inRoom, 3, 50, 1, true, false, {}, 3, {"SOUND_H_USE_MOP"}},
        {"MopAskedNoMop", {}, kDeliveredBucket, inRoom, 3, 0, 0, false, true, {}, 3, none},
        {"PetGoneAlready", {}, kDeliveredPet, inRoom, 3, 0, 0, false, true, {}, 3, none},
        {"PillsBesideARequest", {kDeliveredPills}, kDeliveredChart, inRoom, 2, 0, 0, false, false, {}, 3, drop},
        {"PillsUnasked", {kDeliveredPills}, -1, inRoom, 4, 0, 0, false, false, {}, 5, drop},
        {"PillsAtFullPatience", {kDeliveredPills}, -1, inRoom, 5, 0, 0, false, true, {kDeliveredPills}, 5, none},
        {"PillsOutOfBed", {kDeliveredPills}, -1, EPatientState::Roaming, 2, 0, 0, false, true, {kDeliveredPills}, 2, none},
        {"MopUnasked", {kDeliveredBucket, kDeliveredChart}, -1, inRoom, 3, 10, 1, false, false, {kDeliveredChart}, 3,
         {"SOUND_H_USE_MOP"}},
        {"NothingToDo", {kDeliveredMedicine}, -1, inRoom, 3, 0, 0, false, true, {kDeliveredMedicine}, 3, none},
        {"RequestWithoutItem", {kDeliveredPills}, 99, inRoom, 3, 0, 0, false, false, {kDeliveredPills}, 3, none},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward;
        // Admit takes the room number and the starting patience; the state set next decides cases
        // such as HealWhenReady against HealTooEarly.
        const auto patient = ward.Admit(1, c.patience);
        ASSERT_TRUE(patient);
        patient->SetState(c.state);
        ward.Carry(c.cart);
        // A negative request means the patient asks for nothing, so no request is made and the
        // request check below is skipped.
        const auto request = c.request >= 0 ? ward.Ask(patient, c.request) : nullptr;
        // Sounds recorded so far, including those from Carry, are left out of the comparison.
        const std::size_t before = ward.made.screen->sounds.size();

        ward.world->OnDeliverToRoom(ward.Room(1));
        EXPECT_EQ(ward.Points(), c.points);
        EXPECT_EQ(ward.world->mDeliveryChain, c.chain);
        if (request) {
            // In these rows a served request reads kCancelled and an unserved one kActive.
            EXPECT_EQ(request->GetState(), c.requestEnded ? TRequest::kCancelled : TRequest::kActive);
        }
        EXPECT_EQ(ward.world->mActionQueueCleared, c.cleared);
        EXPECT_EQ(CartOf(ward), c.cartAfter);
        EXPECT_EQ(patient->GetPatience()->GetLevel(), c.patienceAfter);
        EXPECT_EQ(SoundsSince(ward, before), c.sounds);
    }
}

// Consecutive deliveries of one type multiply the price by the chain. Medicine at 100 then 200
// makes chain 2; a chart resets it to 1. Flowers show no multiplier and pills show only their
// points.
TEST(WardDeliveries, ConsecutiveDeliveriesOfOneTypeMultiplyTheirPoints)
{
    // One delivery: the type, the points it adds, the chain after it and the effect's text lines.
    struct ChainStep {
        int type;
        int points;
        int chain;
        std::vector<std::wstring> lines;
    };
    const ChainStep steps[] = {
        {kDeliveredMedicine, 100, 1, {L"+100", L"POINT_MEDKIT x 1"}},
        {kDeliveredMedicine, 200, 2, {L"+200", L"POINT_MEDKIT x 2"}},
        {kDeliveredChart, 100, 1, {L"+100", L"POINT_CHART x 1"}},
        {kDeliveredMedicine, 100, 1, {L"+100", L"POINT_MEDKIT x 1"}},
        {kDeliveredSyringe, 100, 1, {L"+100", L"POINT_SYRINGE x 1"}},
        {kDeliveredClothes, 100, 1, {L"+100", L"POINT_SHEETS x 1"}},
        {kDeliveredClothes, 200, 2, {L"+200", L"POINT_SHEETS x 2"}},
        {kDeliveredFlowers, 70, 1, {L"+70", L"POINT_FLOWERS"}},
        {kDeliveredPills, 40, 1, {L"+40"}},
    };
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    int total = 0;
    for (const ChainStep& step : steps) {
        SCOPED_TRACE(step.type);
        ward.Carry({step.type});
        ward.Ask(patient, step.type);
        // Earlier effects are cleared so that EffectLines shows only this delivery's lines.
        ward.world->mPointEffects.clear();
        ward.world->OnDeliverToRoom(ward.Room(1));
        total += step.points;
        EXPECT_EQ(ward.Points(), total);
        EXPECT_EQ(ward.world->mDeliveryChain, step.chain);
        EXPECT_EQ(ward.world->mLastDeliveredItemType, step.type);
        EXPECT_EQ(ward.EffectLines(), DeliveryLines{step.lines});
    }
    // Carried deliveries leave mLongestDeliveryChain at 0, even after the chain of 2 above.
    EXPECT_EQ(ward.world->mLongestDeliveryChain, 0) << "carried deliveries keep no record";

    // The last carried type was pills, so the bucket chain starts again at 1. Three mops at 50 add
    // 50×1 + 50×2 + 50×3 = 300, and the record becomes 3.
    for (int chain = 1; chain <= 3; ++chain) {
        ward.Carry({kDeliveredBucket});
        ward.Ask(patient, kDeliveredBucket);
        ward.world->OnDeliverToRoom(ward.Room(1));
    }
    EXPECT_EQ(ward.world->mDeliveryChain, 3);
    EXPECT_EQ(ward.world->mLongestDeliveryChain, 3) << "mopping records its chain";
    EXPECT_EQ(ward.Points(), total + 50 + 100 + 150);
}

// Two chart deliveries in a row. Room 1's effect stands at its overlay and room 2's at the room
// itself. The second chart is chain 2, hence 100 + 200.
TEST(WardDeliveries, EffectsStandOverTheRoomsOverlayOrElseTheRoom)
{
    ScoringWard ward;
    for (int number : {1, 2}) {
        const auto patient = ward.Admit(number);
        ward.Carry({kDeliveredChart});
        ward.Ask(patient, kDeliveredChart);
        ward.world->OnDeliverToRoom(ward.Room(number));
    }
    ASSERT_EQ(ward.world->mPointEffects.size(), 2u);
    const auto overlay = ward.world->mPointEffects.front()->GetClip()->GetWorldPosition();
    const auto room = ward.world->mPointEffects.back()->GetClip()->GetWorldPosition();
    // The overlay's x of 100 is kept; only y is moved down from the top.
    EXPECT_EQ(overlay.x, 100.0f);
    // Near the top the effect is moved down to keep room for its rise.
    EXPECT_FLOAT_EQ(overlay.y, 63.8f);
    EXPECT_EQ(room.x, 300.0f) << "room 2 has no overlay layer";
    EXPECT_EQ(room.y, 100.0f);
    EXPECT_EQ(ward.Points(), 100 + 200) << "the effects' positions change nothing of the points";
}

// Healing both Flu patients sets the first department's combo. Each delivery then adds +300
// labelled "x 2". For a carried item the bonus lines follow the item's lines; for mopping they
// come first.
TEST(WardDeliveries, ADepartmentInComboAddsItsBonusAndShowsIt)
{
    struct BonusCase {
        const char* name;
        std::vector<int> cart;
        int request;
        int points;
        std::vector<std::wstring> lines;
    };
    const BonusCase cases[] = {
        {"Carried", {kDeliveredMedicine}, kDeliveredMedicine, 400,
         {L"+100", L"POINT_MEDKIT x 1", L"+300", L"POINT_TREATMENT_MATCHING x 2"}},
        {"MopAsked", {kDeliveredBucket}, kDeliveredBucket, 350,
         {L"+300", L"POINT_TREATMENT_MATCHING x 2", L"+50", L"POINT_MOP x 1"}},
        // Mopping unasked shows its flat 10 without a multiplier and the bonus it earns.
        {"MopUnasked", {kDeliveredBucket}, -1, 310, {L"+300", L"POINT_TREATMENT_MATCHING x 2", L"+10", L"POINT_MOP"}},
    };
    for (const BonusCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward;
        // Admit's third argument is the patient's kind; two of one kind are needed for the combo.
        const auto first = ward.Admit(1, 3, "Flu");
        const auto second = ward.Admit(2, 3, "Flu");
        ward.world->OnPatientHealed(first);
        ward.world->OnPatientHealed(second);
        ASSERT_TRUE(ward.world->mDepartments.front()->IsComboActive());
        ward.world->mPointEffects.clear();
        ward.Carry(c.cart);
        if (c.request >= 0)
            ward.Ask(first, c.request);

        ward.world->OnDeliverToRoom(ward.Room(1));
        EXPECT_EQ(ward.Points(), c.points);
        EXPECT_EQ(ward.EffectLines(), DeliveryLines{c.lines});
        const auto effect = ward.world->mPointEffects.front()->GetClip();
        // The bonus text is Line00 when its lines come first and Line02 when they follow the
        // item's pair; either way it must be tinted white.
        const auto bonusLine = c.lines[0] == L"+300" ? "Line00.Text" : "Line02.Text";
        EXPECT_EQ(Vela::GetTextRenderable(effect->FindChild(bonusLine))->GetTint(), TInfirmaryPointEffect::White());
    }
}

// Every bag in the cart, Laundry or LaundryOut, is scored at price times its place in the chain.
// The chain continues only when the last delivered type was Laundry. AfterTwoBags goes from chain
// 2 to x3 300 + x4 400 = 700, chain 4. AfterMedicine ignores its chain of 5 and starts at x1.
TEST(WardDeliveries, TheLaundryMachineScoresEveryBagAlongTheChain)
{
    struct LaundryCase {
        const char* name;
        int lastType;
        int chain;
        std::vector<int> cart;
        int points;
        int chainAfter;
        DeliveryLines lines;
    };
    const LaundryCase cases[] = {
        {"FirstBags", -1, 0, {kDeliveredLaundry, kDeliveredLaundryOut, kDeliveredLaundry}, 600, 3,
         {{L"POINT_LAUNDRY"}, {L" x1  +100"}, {L" x2  +200"}, {L" x3  +300"}}},
        {"AfterTwoBags", kDeliveredLaundry, 2, {kDeliveredLaundryOut, kDeliveredChart, kDeliveredLaundry}, 700, 4,
         {{L"POINT_LAUNDRY"}, {L" x3  +300"}, {L" x4  +400"}}},
        {"AfterMedicine", kDeliveredMedicine, 5, {kDeliveredLaundry}, 100, 1, {{L"POINT_LAUNDRY"}, {L" x1  +100"}}},
    };
    for (const LaundryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward;
        // The previous chain is set by hand, so each row starts as if earlier deliveries had
        // happened.
        ward.world->mLastDeliveredItemType = c.lastType;
        ward.world->mDeliveryChain = c.chain;
        // A record of 2 shows that the longest chain only grows: max(2, chainAfter).
        ward.world->mLongestDeliveryChain = 2;
        ward.Carry(c.cart);
        const std::size_t before = ward.made.screen->sounds.size();

        ward.world->OnUseLaundry();
        EXPECT_EQ(ward.Points(), c.points);
        EXPECT_EQ(ward.world->mDeliveryChain, c.chainAfter);
        EXPECT_EQ(ward.world->mLongestDeliveryChain, std::max(2, c.chainAfter));
        EXPECT_FALSE(ward.world->mActionQueueCleared);
        // Only the AfterTwoBags row carries a chart, and its row is the one whose last type is
        // Laundry, so the condition picks its expected cart.
        EXPECT_EQ(CartOf(ward), (c.lastType == kDeliveredLaundry ? std::vector<int>{kDeliveredChart} : std::vector<int>{}));
        EXPECT_EQ(ward.EffectLines(), c.lines);
        // Stacked upwards from the bubbles (at 400), the reason on top: the
        // counters' labels lie below.
        float y = 400.0f - 30.0f * static_cast<float>(c.lines.size() - 1);
        for (const auto& effect : ward.world->mPointEffects) {
            EXPECT_EQ(effect->GetClip()->GetWorldPosition().x, 800.0f);
            EXPECT_EQ(effect->GetClip()->GetWorldPosition().y, y);
            y += 30.0f;
        }
        // The same three sounds are expected whether one bag or three are handed in.
        EXPECT_EQ(SoundsSince(ward, before),
                  (std::vector<std::string>{"SOUND_H_ITEM_DROP", "SOUND_H_ITEM_DROP", "SOUND_H_LAUNDRY"}));
        EXPECT_EQ(ward.made.screen->fired, (std::vector<std::string>{"IMAGE_H_00_LAUNDRY", "_root.ParticleBubbles"}));
    }

    // A cart without laundry is refused, and the medicine stays in it.
    ScoringWard empty;
    empty.Carry({kDeliveredMedicine});
    empty.world->OnUseLaundry();
    EXPECT_TRUE(empty.world->mActionQueueCleared) << "no laundry to hand in";
    EXPECT_EQ(CartOf(empty), std::vector<int>{kDeliveredMedicine});

    // Without the bubbles clip no point effects are made, yet the two bags still score 100×1 +
    // 100×2 = 300.
    ScoringWard bubbleless;
    const auto bubbles = bubbleless.scene->GetClip("_root.ParticleBubbles");
    bubbles->GetParent()->RemoveChild(bubbles);
    bubbleless.Carry({kDeliveredLaundry, kDeliveredLaundry});
    bubbleless.world->OnUseLaundry();
    EXPECT_EQ(bubbleless.Points(), 300) << "a level without the bubbles still scores its laundry";
    EXPECT_TRUE(bubbleless.world->mPointEffects.empty());
}

// The level prices Chart at 60 and Laundry at 250. LaundryOut is unpriced, so its item holds 100.
TEST(WardDeliveries, CartItemsAreWorthWhatTheLevelPricesThem)
{
    ScoringWard ward("", "<struct name='RequestPoints' Chart='60' Laundry='250'/>");
    ward.Carry({kDeliveredChart, kDeliveredLaundryOut, kDeliveredLaundry});
    ASSERT_TRUE(ward.Nurse()->CartFindItem(kDeliveredChart));
    EXPECT_EQ(ward.Nurse()->CartFindItem(kDeliveredChart)->GetValue(), 60);
    EXPECT_EQ(ward.Nurse()->CartFindItem(kDeliveredLaundryOut)->GetValue(), 100) << "a type the level does not price";

    // Every bag is paid at the value of the first "Laundry" in the cart, along the chain.
    ward.world->OnUseLaundry();
    // The LaundryOut bag is also paid 250 here, not its own 100: 250 + 500 = 750.
    EXPECT_EQ(ward.Points(), 250 * 1 + 250 * 2);
    EXPECT_EQ(ward.EffectLines(),
              (DeliveryLines{{L"POINT_LAUNDRY"}, {L" x1  +250"}, {L" x2  +500"}}));
}

// A level pricing its requests beyond any score (an edited file) has them read
// at the bound of a count, or at 0 below it, and every sum of a shift stops
// at the bound: the chain's products, the department's bonus, the laundry's
// bags, the flowers, the banked points and the shift's total never wrap.
TEST(WardDeliveries, HostileRequestPricesHoldTheScoreAtTheBoundOfACount)
{
    // Prices of 999999999 and above read as kMostPointCount, and negative ones read as 0.
    const struct {
        const char* price;
        int value;
    } cases[] = {
        {"2147483647", kMostPointCount},
        {"1000000000", kMostPointCount},
        {"999999999", kMostPointCount},
        {"-2147483648", 0},
        {"-1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        std::string prices = "<struct name='RequestPoints'";
        // The same price for the four types whose sums are checked below.
        for (const char* type : {"Medicine", "Laundry", "Flowers", "Bucket"})
            prices += std::string(" ") + type + "='" + c.price + "'";
        ScoringWard ward("", prices + "/>");
        EXPECT_EQ(ward.world->GetRequestPoints("Flowers"), c.value);
        // Both rooms healed of one kind: the department's combo adds its 300
        // to every delivery. Priced at 0, a delivery earns only that.
        const auto first = ward.Admit(1, 3, "Flu");
        ward.world->OnPatientHealed(first);
        ward.world->OnPatientHealed(ward.Admit(2, 3, "Flu"));
        ASSERT_TRUE(ward.world->mDepartments.front()->IsComboActive());
        ASSERT_EQ(ward.Points(), 0);
        // A positive price saturates the score at kMostPointCount from the first delivery on. A
        // price of 0 leaves only the bonuses: three deliveries give 3×300 = 900, and the mop makes
        // 1200.
        const auto score = [&](int bonuses) { return c.value > 0 ? kMostPointCount : bonuses * 300; };

        for (int chain = 1; chain <= 3; ++chain) {
            ward.Carry({kDeliveredMedicine});
            // Each carried item holds the price as it was read, checked before every delivery.
            ASSERT_EQ(ward.Nurse()->CartFindItem(kDeliveredMedicine)->GetValue(), c.value);
            ward.Ask(first, kDeliveredMedicine);
            ward.world->OnDeliverToRoom(ward.Room(1));
            EXPECT_EQ(ward.Points(), score(chain)) << "delivery " << chain;
        }
        ward.Carry({kDeliveredBucket});
        ward.Ask(first, kDeliveredBucket);
        ward.world->OnDeliverToRoom(ward.Room(1));
        EXPECT_EQ(ward.Points(), score(4));
        ward.Carry({kDeliveredLaundry, kDeliveredLaundry, kDeliveredLaundry});
        // Priced at 0, the laundry and flowers add nothing. Priced at the bound, they cannot push
        // past it, so both keep score(4).
        ward.world->OnUseLaundry();
        EXPECT_EQ(ward.Points(), score(4));
        ward.world->AwardFlowersPoints(3, 200, 150);
        EXPECT_EQ(ward.Points(), score(4));

        // The nurse's points are banked at the upgrade break and earned again after it.
        ward.world->BankNursePoints();
        EXPECT_EQ(ward.Points(), 0);
        ward.Carry({kDeliveredMedicine});
        ward.Ask(first, kDeliveredMedicine);
        ward.world->OnDeliverToRoom(ward.Room(1));
        EXPECT_EQ(ward.world->GetTotalPoints(), score(5));
    }
}

// An item and the flowers read a request price by the rule the level build
// tells of (the C library's reading of a number, or hexadecimal): a price
// told as no number scores the default (the flowers nothing), one with text
// after its number scores the number, and a hexadecimal one beyond an int is
// no number, as a decimal one is, rather than wrapping round.
TEST(WardDeliveries, RequestPricesScoreAsTheLevelBuildReadsThem)
{
    // The item falls back to kDefaultPoints when a price is no number, while the flowers fall back
    // to 0. "1e3" reads as 1 because the reading stops at 'e'. Signs, a leading space and "0x"
    // prefixes are accepted.
    constexpr int kDefault = TInfirmaryItem::kDefaultPoints;
    const struct {
        const char* price;
        int item;    // a Medicine carried
        int flowers; // one bunch
    } cases[] = {
        {"250", 250, 250},          {"0x10", 16, 16},          {"+7", 7, 7},
        {"12abc", 12, 12},          {" 250", 250, 250},        {"1e3", 1, 1},
        {"abc", kDefault, 0},       {"2147483648", kDefault, 0}, {"0x100000000", kDefault, 0},
        {"0x100000096", kDefault, 0}, {"0xFFFFFFFF", kDefault, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        ScoringWard ward("", std::string("<struct name='RequestPoints' Medicine='") + c.price + "' Flowers='" +
                                 c.price + "'/>");
        ward.Carry({kDeliveredMedicine});
        ASSERT_TRUE(ward.Nurse()->CartFindItem(kDeliveredMedicine));
        EXPECT_EQ(ward.Nurse()->CartFindItem(kDeliveredMedicine)->GetValue(), c.item);
        EXPECT_EQ(ward.world->GetRequestPoints("Flowers"), c.flowers);
    }
}

// The first box raises patience from 3 to 4 and marks the patient, with no effect shown. The
// second box is refused, stays in the cart and shows POINT_NO_MORE_PILLS at the patient's x.
TEST(WardDeliveries, PillsRaisePatienceOncePerPatient)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1, 3);
    ward.Carry({kDeliveredPills, kDeliveredPills});
    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_EQ(patient->GetPatience()->GetLevel(), 4);
    EXPECT_TRUE(patient->WasPatienceRaised());
    EXPECT_TRUE(ward.world->mPointEffects.empty());

    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_EQ(patient->GetPatience()->GetLevel(), 4);
    EXPECT_EQ(CartOf(ward), std::vector<int>{kDeliveredPills}) << "the second box stays in the cart";
    EXPECT_TRUE(ward.world->mActionQueueCleared);
    EXPECT_EQ(ward.EffectLines(), (DeliveryLines{{L"POINT_NO_MORE_PILLS"}}));
    const auto at = ward.world->mPointEffects.front()->GetClip()->GetWorldPosition();
    EXPECT_EQ(at.x, patient->GetClip()->GetWorldPosition().x) << "shown at the patient";
}

// Room 2 has no patient. Flowers go onto the room for no points. The bucket then finds nothing to
// mop, yet it stays in the cart without clearing the queue or starting a chain.
TEST(WardDeliveries, FlowersAndTheMopInAnEmptyRoom)
{
    ScoringWard ward;
    ward.Carry({kDeliveredFlowers, kDeliveredBucket});
    ward.world->OnDeliverToRoom(ward.Room(2));
    EXPECT_TRUE(ward.Room(2)->HasFlowers());
    EXPECT_EQ(CartOf(ward), std::vector<int>{kDeliveredBucket});
    EXPECT_EQ(ward.Points(), 0);

    ward.world->OnDeliverToRoom(ward.Room(2));
    EXPECT_EQ(CartOf(ward), std::vector<int>{kDeliveredBucket}) << "nothing to mop for";
    EXPECT_FALSE(ward.world->mActionQueueCleared);
    EXPECT_EQ(ward.world->mDeliveryChain, 0);

    // A room that already shows flowers refuses another bunch, which stays in the cart.
    ScoringWard decorated;
    decorated.Room(2)->ShowFlowers(true);
    decorated.Carry({kDeliveredFlowers});
    decorated.world->OnDeliverToRoom(decorated.Room(2));
    EXPECT_TRUE(decorated.world->mActionQueueCleared) << "the room has flowers already";
    EXPECT_EQ(CartOf(decorated), std::vector<int>{kDeliveredFlowers});
}

// Mopping a room with a splash removes it and puts the nurse into kStateClean.
TEST(WardDeliveries, MoppingTakesTheWaterSplashAway)
{
    ScoringWard ward;
    ward.Admit(1);
    ward.Room(1)->CreateWaterSplash();
    ASSERT_TRUE(ward.Room(1)->HasWaterSplash());
    ward.Carry({kDeliveredBucket});
    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_FALSE(ward.Room(1)->HasWaterSplash());
    EXPECT_EQ(ward.Nurse()->GetState(), kStateClean);
}

// In this ward, admitting patient 1 also puts a pet in room 1. The patient's current request is
// the pet type, registered under "Patient01". Delivering with an empty cart ends and hides that
// request and sends the nurse out.
TEST(WardDeliveries, ThePetVisitingTheRoomIsShooedOut)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    ASSERT_TRUE(ward.PetInRoom1());
    const auto request = patient->GetCurrentRequest();
    ASSERT_TRUE(request) << "the patient asks for the pet to go";
    ASSERT_EQ(request->GetType(), kDeliveredPet);
    ASSERT_EQ(ward.world->FindActiveRequest("Patient01"), request) << "registered by the patient";

    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_TRUE(request->IsOver());
    EXPECT_FALSE(request->IsVisible());
    EXPECT_EQ(ward.Nurse()->GetState(), kStateGoOut);
    EXPECT_FALSE(ward.world->mActionQueueCleared);
}

TEST(WardDeliveries, ReachingTheSpotCompletesTheTutorialStepShownForIt)
{
    // The tutorial's two button structs, with the button controller bound to the ward's scene
    // before TTutorial::Create.
    ScoringWard ward("<struct name='TutorialNextButton' clip='NextHost' width='40' height='20'/>"
                     "<struct name='TutorialSkipButton' clip='SkipHost' width='40' height='20'/>");
    ward.made.screen->GetButtonController()->SetScene(ward.scene);
    const auto tutorial = TTutorial::Create(ward.world, "", ward.made.screen);
    ASSERT_TRUE(tutorial);
    ward.world->mTutorial = tutorial;
    // Advancing from no spot shows the first step, which waits for the pharmacy.
    tutorial->Advance(nullptr);
    ASSERT_EQ(tutorial->GetCurrentAction(), "PharmacyDef");
    ward.Carry({kDeliveredChart, kDeliveredChart, kDeliveredChart, kDeliveredChart});

    // The full cart refuses the pharmacy, but reaching the spot still moves the step index to 1.
    ward.world->OnUsePharmacy();
    EXPECT_TRUE(ward.world->mActionQueueCleared) << "the full cart refuses";
    EXPECT_EQ(tutorial->GetIndex(), 1) << "the step is done all the same";
    EXPECT_TRUE(tutorial->IsStepActive());
    EXPECT_FALSE(tutorial->IsCurrentStepHidden());

    // After Finish, using the trash leaves the index at 1.
    tutorial->Finish();
    ward.world->OnUseTrash();
    EXPECT_EQ(tutorial->GetIndex(), 1) << "a hidden step waits for its own end";
}

// The per-user folder, where the gameplay log goes, for the object's life.
struct DeliveryLogFolder {
    DeliveryLogFolder() { Vela::SetAppDataFolder(Vela::Utf8ToWide(folder.Folder())); }
    ~DeliveryLogFolder() { Vela::SetAppDataFolder(L""); }
    TestSupport::ScratchFolder folder;
};

// A visitor request with no time left open: before it completes, delivering is refused. After
// Complete the visitor is pending. The next delivery sends the visitor home with the request-done
// sound and no points, and leaves the request itself open.
TEST(WardDeliveries, AVisitorWhoseTimeIsUpIsSentHome)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    patient->NewRequest(kDeliveredVisitor, 0.0f);
    patient->SetState(EPatientState::Visitor);
    const auto request = patient->GetCurrentRequest();
    ASSERT_TRUE(request);
    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_TRUE(ward.world->mActionQueueCleared) << "the visit is not over yet";

    // The flag is reset by hand so that the second delivery's outcome can be read on its own.
    ward.world->mActionQueueCleared = false;
    request->Complete();
    ASSERT_TRUE(patient->IsVisitorPending());
    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_FALSE(patient->IsVisitorPending());
    EXPECT_EQ(ward.Nurse()->GetState(), kStateGoOut);
    EXPECT_EQ(ward.Sounds("SOUND_H_REQUEST_DONE"), 1);
    EXPECT_FALSE(request->IsOver()) << "the visit's end is the patient's own";
    EXPECT_FALSE(ward.world->mActionQueueCleared);
    EXPECT_EQ(ward.Points(), 0);
}

// The trash removes carried items but keeps the laundry. A second use with only laundry left is
// refused and plays no trash sound.
TEST(WardDeliveries, TheTrashTakesCarriedThingsAndKeepsTheLaundry)
{
    DeliveryLogFolder log;
    ScoringWard ward;
    ward.Carry({kDeliveredMedicine, kDeliveredLaundry, kDeliveredChart});
    ward.world->OnUseTrash();
    EXPECT_EQ(CartOf(ward), std::vector<int>{kDeliveredLaundry});
    EXPECT_EQ(ward.Sounds("SOUND_H_USE_TRASH"), 1);
    EXPECT_FALSE(ward.world->mActionQueueCleared);

    ward.world->OnUseTrash();
    EXPECT_TRUE(ward.world->mActionQueueCleared) << "nothing to throw away";
    EXPECT_EQ(ward.Sounds("SOUND_H_USE_TRASH"), 1);

    // The gameplay log is written into the folder that DeliveryLogFolder set, and both uses of the
    // trash appear there.
    std::ifstream file(log.folder.Folder() + "/GameplayLog.txt");
    std::string line;
    int uses = 0;
    while (std::getline(file, line))
        uses += line.find("Player uses trash") != std::string::npos ? 1 : 0;
    EXPECT_EQ(uses, 2) << "each visit is logged, with or without anything to throw away";
}

// A ward without an air conditioner ignores the spot without refusing it. With working times of 0,
// the unit is working at first, so using it is refused; one update breaks it, and the next use
// repairs it.
TEST(WardDeliveries, TheAirConditionerIsRepairedOnlyWhenBroken)
{
    ScoringWard without;
    without.world->OnUseAirConditioner();
    EXPECT_FALSE(without.world->mActionQueueCleared) << "a level without one ignores the spot";

    ScoringWard ward("<struct name='AirConditionerDef' min_working_time='0' max_working_time='0'/>");
    // The button and the Fan child are added before Create, which the assert shows can give null.
    ward.made.screen->buttons.insert("AirConditionerDef");
    ward.scene->GetClip("_root.AirConditioner.Animation")
        ->AddChildWithContent(std::make_shared<Vela::TImageExRenderable>("FAN"), "Fan");
    ward.world->mAirConditioner = TInfirmaryAirConditioner::Create(ward.world);
    ASSERT_TRUE(ward.world->mAirConditioner);
    ward.world->OnUseAirConditioner();
    EXPECT_TRUE(ward.world->mActionQueueCleared) << "nothing to repair";

    ward.world->mActionQueueCleared = false;
    ward.world->mAirConditioner->Update(0.016f);
    ASSERT_FALSE(ward.world->mAirConditioner->IsWorking());
    ward.world->OnUseAirConditioner();
    EXPECT_TRUE(ward.world->mAirConditioner->IsWorking());
    EXPECT_FALSE(ward.world->mActionQueueCleared);
}

// The finished request and the delayed one pushed straight into the register are skipped, so the
// Medicine request is the first active one; the later Syringe request is not returned. Unknown and
// empty names give null.
TEST(WardDeliveries, TheRegisterAnswersANamesFirstActiveRequest)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    const auto finished = ward.Ask(patient, kDeliveredChart);
    finished->Finish();
    const auto delayed = TInfirmaryRequest::Create(ward.world, patient, kDeliveredChart, 5.0f);
    ward.world->mRequests["Patient01"].push_back(delayed);
    const auto active = ward.Ask(patient, kDeliveredMedicine);
    ward.Ask(patient, kDeliveredSyringe);
    EXPECT_EQ(ward.world->FindActiveRequest("Patient01"), active);
    EXPECT_FALSE(ward.world->FindActiveRequest("Patient02"));
    EXPECT_FALSE(ward.world->FindActiveRequest(""));
}

// A definition spot maps to the rooms that use it: spot 2 to room 1, spot 3 to room 2, and an
// unused spot to an empty list.
TEST(WardDeliveries, RoomsByTheirDefinitionSpot)
{
    ScoringWard ward;
    EXPECT_EQ(ward.world->FindRoomsByDefinition(2), std::vector<std::shared_ptr<TInfirmaryRoom>>{ward.Room(1)});
    EXPECT_EQ(ward.world->FindRoomsByDefinition(3), std::vector<std::shared_ptr<TInfirmaryRoom>>{ward.Room(2)});
    EXPECT_TRUE(ward.world->FindRoomsByDefinition(7).empty());
}

} // namespace
