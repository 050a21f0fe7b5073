// What the nurse does at the spots she is sent to: the item sources fill her
// cart, a room spot serves the patient's current request by its rules
// (carried things, laundry collected, mopping, pills, heal, scream, ice
// cream, pets, flowers), the delivery chain multiplies points, a department
// in combo adds its bonus, the laundry machine scores the collected laundry,
// the trash and the air conditioner; whatever cannot be done clears the
// player's queue. Also the request register and the rooms of a definition spot.
#include "Common/World/CharacterAnimation.h"
#include "Common/World/TItem.h"
#include "Framework/Scene/ImageExRenderable.h"
#include "Game/TInfirmaryAirConditioner.h"
#include "Game/TInfirmaryCart.h"
#include "tests/Support/WardScoringSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

using TestSupport::ScoringWard;
using Lines = std::vector<std::vector<std::wstring>>;

enum DeliveryTestItem : int {
    kTestMedicine = 0,
    kTestSyringe = 1,
    kTestClothes = 2,
    kTestLaundry = 3,
    kTestChart = 4,
    kTestLaundryOut = 8,
    kTestFlowers = 9,
    kTestPills = 10,
    kTestFirstAidKit = 11,
    kTestBucket = 12,
    kTestHeal = 14,
    kTestScream = 15,
    kTestIceCream = 16,
    kTestPet = 17,
};

// The item types in the cart, slot by slot.
std::vector<int> CartOf(const ScoringWard& ward)
{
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
    std::vector<std::string> sounds;
    const auto& all = ward.made.screen->sounds;
    std::copy_if(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(), std::back_inserter(sounds),
                 [](const std::string& sound) { return sound != "SOUND_H_CLEAR_ACTIONS"; });
    return sounds;
}

TEST(WardDeliveries, ItemSourcesPutOneItemIntoTheCartWhileItHasRoom)
{
    struct SourceCase {
        const char* name;
        void (TInfirmaryImpl::*use)();
        int type;
    };
    const SourceCase cases[] = {
        {"Pharmacy", &TInfirmaryImpl::OnUsePharmacy, kTestMedicine},
        {"Syringe", &TInfirmaryImpl::OnUseSyringe, kTestSyringe},
        {"Clothes", &TInfirmaryImpl::OnUseClothes, kTestClothes},
        {"Chart", &TInfirmaryImpl::OnUseChart, kTestChart},
        {"FlowerBasket", &TInfirmaryImpl::OnUseFlowerBasket, kTestFlowers},
        {"Pills", &TInfirmaryImpl::OnUsePills, kTestPills},
        {"FirstAidKit", &TInfirmaryImpl::OnUseFirstAidKit, kTestFirstAidKit},
        {"Mop", &TInfirmaryImpl::OnUseMop, kTestBucket},
        {"IceCream", &TInfirmaryImpl::OnUseIceCream, kTestIceCream},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward;
        ward.Carry({kTestChart, kTestChart});
        (ward.world.get()->*c.use)();
        EXPECT_EQ(CartOf(ward), (std::vector<int>{kTestChart, kTestChart, c.type}));
        EXPECT_FALSE(ward.world->mActionQueueCleared);
        EXPECT_EQ(ward.Sounds("SOUND_H_ITEM_PICK_UP"), 3);

        ward.Carry({kTestChart});
        (ward.world.get()->*c.use)();
        EXPECT_EQ(CartOf(ward).size(), 4u) << "a full cart takes nothing more";
        EXPECT_TRUE(ward.world->mActionQueueCleared);
        EXPECT_EQ(ward.Sounds("SOUND_H_ITEM_PICK_UP"), 4);
        EXPECT_EQ(ward.world->mDeliveryChain, 0) << "a pick-up is no delivery";
        EXPECT_EQ(ward.world->mLastDeliveredItemType, -1);
    }
}

// One delivery into room 1, whose patient may ask for something.
TEST(WardDeliveries, ARoomServesItsPatientByTheRequestAndTheCart)
{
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
    const RoomCase cases[] = {
        {"Medicine", {kTestMedicine, kTestChart}, kTestMedicine, inRoom, 3, 100, 1, true, false, {kTestChart}, 3,
         drop},
        {"FlowersAsked", {kTestFlowers}, kTestFlowers, inRoom, 3, 70, 1, true, false, {}, 3, drop},
        {"PillsAsked", {kTestPills}, kTestPills, inRoom, 3, 40, 1, true, false, {}, 3, drop},
        {"NotCarried", {kTestChart}, kTestMedicine, inRoom, 3, 0, 0, false, true, {kTestChart}, 3, none},
        {"LaundryCollected", {}, kTestLaundry, inRoom, 3, 0, 0, true, false, {kTestLaundry}, 3,
         {"SOUND_H_ITEM_PICK_UP"}},
        {"LaundryOutCollected", {kTestChart}, kTestLaundryOut, inRoom, 3, 0, 0, true, false,
         {kTestChart, kTestLaundryOut}, 3, {"SOUND_H_ITEM_PICK_UP"}},
        {"LaundryIntoAFullCart", {kTestChart, kTestChart, kTestChart, kTestChart}, kTestLaundry, inRoom, 3, 0, 0,
         false, true, {kTestChart, kTestChart, kTestChart, kTestChart}, 3, none},
        {"HealWhenReady", {}, kTestHeal, EPatientState::HealWait, 3, 0, 0, true, false, {}, 3, none},
        {"HealTooEarly", {}, kTestHeal, inRoom, 3, 0, 0, false, true, {}, 3, none},
        {"Scream", {}, kTestScream, EPatientState::Scream, 3, 0, 0, true, false, {}, 3, none},
        {"IceCream", {kTestIceCream}, kTestIceCream, inRoom, 3, 0, 0, true, false, {}, 3, drop},
        {"NoIceCream", {kTestChart}, kTestIceCream, inRoom, 3, 0, 0, false, true, {kTestChart}, 3, none},
        {"MopAsked", {kTestBucket}, kTestBucket, inRoom, 3, 50, 1, true, false, {}, 3, {"SOUND_H_USE_MOP"}},
        {"MopAskedNoMop", {}, kTestBucket, inRoom, 3, 0, 0, false, true, {}, 3, none},
        {"PetGoneAlready", {}, kTestPet, inRoom, 3, 0, 0, false, true, {}, 3, none},
        {"PillsBesideARequest", {kTestPills}, kTestChart, inRoom, 2, 0, 0, false, false, {}, 3, drop},
        {"PillsUnasked", {kTestPills}, -1, inRoom, 4, 0, 0, false, false, {}, 5, drop},
        {"PillsAtFullPatience", {kTestPills}, -1, inRoom, 5, 0, 0, false, true, {kTestPills}, 5, none},
        {"PillsOutOfBed", {kTestPills}, -1, EPatientState::Roaming, 2, 0, 0, false, true, {kTestPills}, 2, none},
        {"MopUnasked", {kTestBucket, kTestChart}, -1, inRoom, 3, 10, 1, false, false, {kTestChart}, 3,
         {"SOUND_H_USE_MOP"}},
        {"NothingToDo", {kTestMedicine}, -1, inRoom, 3, 0, 0, false, true, {kTestMedicine}, 3, none},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward;
        const auto patient = ward.Admit(1, c.patience);
        ASSERT_TRUE(patient);
        patient->SetState(c.state);
        ward.Carry(c.cart);
        const auto request = c.request >= 0 ? ward.Ask(patient, c.request) : nullptr;
        const std::size_t before = ward.made.screen->sounds.size();

        ward.world->OnDeliverToRoom(ward.Room(1));
        EXPECT_EQ(ward.Points(), c.points);
        EXPECT_EQ(ward.world->mDeliveryChain, c.chain);
        if (request) {
            EXPECT_EQ(request->GetState(), c.requestEnded ? TRequest::kCancelled : TRequest::kActive);
        }
        EXPECT_EQ(ward.world->mActionQueueCleared, c.cleared);
        EXPECT_EQ(CartOf(ward), c.cartAfter);
        EXPECT_EQ(patient->GetPatience()->GetLevel(), c.patienceAfter);
        EXPECT_EQ(SoundsSince(ward, before), c.sounds);
    }
}

TEST(WardDeliveries, ConsecutiveDeliveriesOfOneTypeMultiplyTheirPoints)
{
    struct ChainStep {
        int type;
        int points;
        int chain;
        std::vector<std::wstring> lines;
    };
    const ChainStep steps[] = {
        {kTestMedicine, 100, 1, {L"+100", L"POINT_MEDKIT x 1"}},
        {kTestMedicine, 200, 2, {L"+200", L"POINT_MEDKIT x 2"}},
        {kTestChart, 100, 1, {L"+100", L"POINT_CHART x 1"}},
        {kTestMedicine, 100, 1, {L"+100", L"POINT_MEDKIT x 1"}},
        {kTestSyringe, 100, 1, {L"+100", L"POINT_SYRINGE x 1"}},
        {kTestClothes, 100, 1, {L"+100", L"POINT_SHEETS x 1"}},
        {kTestClothes, 200, 2, {L"+200", L"POINT_SHEETS x 2"}},
        {kTestFlowers, 70, 1, {L"+70", L"POINT_FLOWERS"}},
        {kTestPills, 40, 1, {L"+40"}},
    };
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    int total = 0;
    for (const ChainStep& step : steps) {
        SCOPED_TRACE(step.type);
        ward.Carry({step.type});
        ward.Ask(patient, step.type);
        ward.world->mPointEffects.clear();
        ward.world->OnDeliverToRoom(ward.Room(1));
        total += step.points;
        EXPECT_EQ(ward.Points(), total);
        EXPECT_EQ(ward.world->mDeliveryChain, step.chain);
        EXPECT_EQ(ward.world->mLastDeliveredItemType, step.type);
        EXPECT_EQ(ward.EffectLines(), Lines{step.lines});
    }
    EXPECT_EQ(ward.world->mLongestDeliveryChain, 0) << "carried deliveries keep no record";

    for (int chain = 1; chain <= 3; ++chain) {
        ward.Carry({kTestBucket});
        ward.Ask(patient, kTestBucket);
        ward.world->OnDeliverToRoom(ward.Room(1));
    }
    EXPECT_EQ(ward.world->mDeliveryChain, 3);
    EXPECT_EQ(ward.world->mLongestDeliveryChain, 3) << "mopping records its chain";
    EXPECT_EQ(ward.Points(), total + 50 + 100 + 150);
}

TEST(WardDeliveries, EffectsStandOverTheRoomsOverlayOrElseTheRoom)
{
    ScoringWard ward;
    for (int number : {1, 2}) {
        const auto patient = ward.Admit(number);
        ward.Carry({kTestChart});
        ward.Ask(patient, kTestChart);
        ward.world->OnDeliverToRoom(ward.Room(number));
    }
    ASSERT_EQ(ward.world->mPointEffects.size(), 2u);
    const auto overlay = ward.world->mPointEffects.front()->GetClip()->GetWorldPosition();
    const auto room = ward.world->mPointEffects.back()->GetClip()->GetWorldPosition();
    EXPECT_EQ(overlay.x, 100.0f);
    EXPECT_EQ(overlay.y, 60.0f);
    EXPECT_EQ(room.x, 300.0f) << "room 2 has no overlay layer";
    EXPECT_EQ(room.y, 100.0f);
    EXPECT_EQ(ward.Points(), 100 + 200) << "the effects' positions change nothing of the points";
}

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
        {"Carried", {kTestMedicine}, kTestMedicine, 400,
         {L"+100", L"POINT_MEDKIT x 1", L"+300", L"POINT_TREATMENT_MATCHING x 2"}},
        {"MopAsked", {kTestBucket}, kTestBucket, 350,
         {L"+300", L"POINT_TREATMENT_MATCHING x 2", L"+50", L"POINT_MOP x 1"}},
        // Mopping unasked shows its flat 10 without a multiplier and the bonus it earns.
        {"MopUnasked", {kTestBucket}, -1, 310, {L"+300", L"POINT_TREATMENT_MATCHING x 2", L"+10", L"POINT_MOP"}},
    };
    for (const BonusCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward;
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
        EXPECT_EQ(ward.EffectLines(), Lines{c.lines});
        const auto effect = ward.world->mPointEffects.front()->GetClip();
        const auto bonusLine = c.lines[0] == L"+300" ? "Line00.Text" : "Line02.Text";
        EXPECT_EQ(Vela::GetTextRenderable(effect->FindChild(bonusLine))->GetTint(), TInfirmaryPointEffect::White());
    }
}

TEST(WardDeliveries, TheLaundryMachineScoresEveryBagAlongTheChain)
{
    struct LaundryCase {
        const char* name;
        int lastType;
        int chain;
        std::vector<int> cart;
        int points;
        int chainAfter;
        Lines lines;
    };
    const LaundryCase cases[] = {
        {"FirstBags", -1, 0, {kTestLaundry, kTestLaundryOut, kTestLaundry}, 600, 3,
         {{L"POINT_LAUNDRY"}, {L" x1  +100"}, {L" x2  +200"}, {L" x3  +300"}}},
        {"AfterTwoBags", kTestLaundry, 2, {kTestLaundryOut, kTestChart, kTestLaundry}, 700, 4,
         {{L"POINT_LAUNDRY"}, {L" x3  +300"}, {L" x4  +400"}}},
        {"AfterMedicine", kTestMedicine, 5, {kTestLaundry}, 100, 1, {{L"POINT_LAUNDRY"}, {L" x1  +100"}}},
    };
    for (const LaundryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward;
        ward.world->mLastDeliveredItemType = c.lastType;
        ward.world->mDeliveryChain = c.chain;
        ward.world->mLongestDeliveryChain = 2;
        ward.Carry(c.cart);
        const std::size_t before = ward.made.screen->sounds.size();

        ward.world->OnUseLaundry();
        EXPECT_EQ(ward.Points(), c.points);
        EXPECT_EQ(ward.world->mDeliveryChain, c.chainAfter);
        EXPECT_EQ(ward.world->mLongestDeliveryChain, std::max(2, c.chainAfter));
        EXPECT_FALSE(ward.world->mActionQueueCleared);
        EXPECT_EQ(CartOf(ward), (c.lastType == kTestLaundry ? std::vector<int>{kTestChart} : std::vector<int>{}));
        EXPECT_EQ(ward.EffectLines(), c.lines);
        float y = 370.0f;
        for (const auto& effect : ward.world->mPointEffects) {
            EXPECT_EQ(effect->GetClip()->GetWorldPosition().x, 800.0f);
            EXPECT_EQ(effect->GetClip()->GetWorldPosition().y, y);
            y += 30.0f;
        }
        EXPECT_EQ(SoundsSince(ward, before),
                  (std::vector<std::string>{"SOUND_H_ITEM_DROP", "SOUND_H_ITEM_DROP", "SOUND_H_LAUNDRY"}));
        EXPECT_EQ(ward.made.screen->fired, (std::vector<std::string>{"IMAGE_H_00_LAUNDRY", "_root.ParticleBubbles"}));
    }

    ScoringWard empty;
    empty.Carry({kTestMedicine});
    empty.world->OnUseLaundry();
    EXPECT_TRUE(empty.world->mActionQueueCleared) << "no laundry to hand in";
    EXPECT_EQ(CartOf(empty), std::vector<int>{kTestMedicine});

    ScoringWard bubbleless;
    const auto bubbles = bubbleless.scene->GetClip("_root.ParticleBubbles");
    bubbles->GetParent()->RemoveChild(bubbles);
    bubbleless.Carry({kTestLaundry, kTestLaundry});
    bubbleless.world->OnUseLaundry();
    EXPECT_EQ(bubbleless.Points(), 300) << "a level without the bubbles still scores its laundry";
    EXPECT_TRUE(bubbleless.world->mPointEffects.empty());
}

TEST(WardDeliveries, PillsRaisePatienceOncePerPatient)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1, 3);
    ward.Carry({kTestPills, kTestPills});
    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_EQ(patient->GetPatience()->GetLevel(), 4);
    EXPECT_TRUE(patient->WasPatienceRaised());
    EXPECT_TRUE(ward.world->mPointEffects.empty());

    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_EQ(patient->GetPatience()->GetLevel(), 4);
    EXPECT_EQ(CartOf(ward), std::vector<int>{kTestPills}) << "the second box stays in the cart";
    EXPECT_TRUE(ward.world->mActionQueueCleared);
    EXPECT_EQ(ward.EffectLines(), (Lines{{L"POINT_NO_MORE_PILLS"}}));
    const auto at = ward.world->mPointEffects.front()->GetClip()->GetWorldPosition();
    EXPECT_EQ(at.x, patient->GetClip()->GetWorldPosition().x) << "shown at the patient";
}

TEST(WardDeliveries, FlowersAndTheMopInAnEmptyRoom)
{
    ScoringWard ward;
    ward.Carry({kTestFlowers, kTestBucket});
    ward.world->OnDeliverToRoom(ward.Room(2));
    EXPECT_TRUE(ward.Room(2)->HasFlowers());
    EXPECT_EQ(CartOf(ward), std::vector<int>{kTestBucket});
    EXPECT_EQ(ward.Points(), 0);

    ward.world->OnDeliverToRoom(ward.Room(2));
    EXPECT_EQ(CartOf(ward), std::vector<int>{kTestBucket}) << "nothing to mop for";
    EXPECT_FALSE(ward.world->mActionQueueCleared);
    EXPECT_EQ(ward.world->mDeliveryChain, 0);

    ScoringWard decorated;
    decorated.Room(2)->ShowFlowers(true);
    decorated.Carry({kTestFlowers});
    decorated.world->OnDeliverToRoom(decorated.Room(2));
    EXPECT_TRUE(decorated.world->mActionQueueCleared) << "the room has flowers already";
    EXPECT_EQ(CartOf(decorated), std::vector<int>{kTestFlowers});
}

TEST(WardDeliveries, MoppingTakesTheWaterSplashAway)
{
    ScoringWard ward;
    ward.Admit(1);
    ward.Room(1)->CreateWaterSplash();
    ASSERT_TRUE(ward.Room(1)->HasWaterSplash());
    ward.Carry({kTestBucket});
    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_FALSE(ward.Room(1)->HasWaterSplash());
    EXPECT_EQ(ward.Nurse()->GetState(), kStateClean);
}

TEST(WardDeliveries, ThePetVisitingTheRoomIsShooedOut)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    ASSERT_TRUE(ward.PetInRoom1());
    const auto request = patient->GetCurrentRequest();
    ASSERT_TRUE(request) << "the patient asks for the pet to go";
    ASSERT_EQ(request->GetType(), kTestPet);
    ward.world->mRequests["Patient01"].push_back(request);

    ward.world->OnDeliverToRoom(ward.Room(1));
    EXPECT_TRUE(request->IsOver());
    EXPECT_FALSE(request->IsVisible());
    EXPECT_EQ(ward.Nurse()->GetState(), kStateGoOut);
    EXPECT_FALSE(ward.world->mActionQueueCleared);
}

TEST(WardDeliveries, TheTrashTakesCarriedThingsAndKeepsTheLaundry)
{
    ScoringWard ward;
    ward.Carry({kTestMedicine, kTestLaundry, kTestChart});
    ward.world->OnUseTrash();
    EXPECT_EQ(CartOf(ward), std::vector<int>{kTestLaundry});
    EXPECT_EQ(ward.Sounds("SOUND_H_USE_TRASH"), 1);
    EXPECT_FALSE(ward.world->mActionQueueCleared);

    ward.world->OnUseTrash();
    EXPECT_TRUE(ward.world->mActionQueueCleared) << "nothing to throw away";
    EXPECT_EQ(ward.Sounds("SOUND_H_USE_TRASH"), 1);
}

TEST(WardDeliveries, TheAirConditionerIsRepairedOnlyWhenBroken)
{
    ScoringWard without;
    without.world->OnUseAirConditioner();
    EXPECT_FALSE(without.world->mActionQueueCleared) << "a level without one ignores the spot";

    ScoringWard ward("<struct name='AirConditionerDef' min_working_time='0' max_working_time='0'/>");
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

TEST(WardDeliveries, TheRegisterAnswersANamesFirstActiveRequest)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    const auto finished = ward.Ask(patient, kTestChart);
    finished->Finish();
    const auto delayed = TInfirmaryRequest::Create(ward.world, patient, kTestChart, 5.0f);
    ward.world->mRequests["Patient01"].push_back(delayed);
    const auto active = ward.Ask(patient, kTestMedicine);
    ward.Ask(patient, kTestSyringe);
    EXPECT_EQ(ward.world->FindActiveRequest("Patient01"), active);
    EXPECT_FALSE(ward.world->FindActiveRequest("Patient02"));
    EXPECT_FALSE(ward.world->FindActiveRequest(""));
}

TEST(WardDeliveries, RoomsByTheirDefinitionSpot)
{
    ScoringWard ward;
    EXPECT_EQ(ward.world->FindRoomsByDefinition(2), std::vector<std::shared_ptr<TInfirmaryRoom>>{ward.Room(1)});
    EXPECT_EQ(ward.world->FindRoomsByDefinition(3), std::vector<std::shared_ptr<TInfirmaryRoom>>{ward.Room(2)});
    EXPECT_TRUE(ward.world->FindRoomsByDefinition(7).empty());
}

} // namespace
