// What the nurse does when she reaches a queued spot: an item source puts one
// item into her cart, the trash, the laundry machine and the air conditioner
// take or mend things, and a room spot serves its patient's current request
// from the cart. Consecutive deliveries of one item type form a chain that
// multiplies their points; a department in combo adds its bonus. Whatever
// cannot be done clears the player's action queue.
#include "Game/TInfirmaryImpl.h"

#include "Base/Log.h"
#include "Engine/GameplayLog.h"
#include "Engine/PointCounts.h"
#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryAirConditioner.h"
#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryPointEffect.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "World/CharacterAnimation.h"
#include "World/TItem.h"
#include "World/TPatience.h"
#include "World/TRequest.h"
#include "World/TVisualRequest.h"

#include <algorithm>

namespace {

// Ids of the item-type table.
namespace DeliveryItem {
// Item type ids as the cart, the requests and the delivery chain use them. Laundry and LaundryOut
// are two types that the laundry machine scores as one chain.
enum : int {
    Medicine = 0,
    Syringe = 1,
    Clothes = 2,
    Laundry = 3,
    Chart = 4,
    Visitor = 6,
    LaundryOut = 8,
    Flowers = 9,
    Pills = 10,
    FirstAidKit = 11,
    Bucket = 12,
    Heal = 14,
    Scream = 15,
    IceCream = 16,
    Pet = 17,
};
}

// Point reasons of the deliveries.
namespace DeliveryReason {
// Reason ids handed to the point effects. TreatmentMatching labels the department bonus line and
// NoMorePills labels a refused pill.
enum : int {
    Chart = 0,
    Medicine = 1,
    Laundry = 2,
    Syringe = 4,
    Flowers = 5,
    Clothes = 6,
    Mop = 7,
    NoMorePills = 11,
    TreatmentMatching = 14,
};
}

// Mopping a room whose patient asked for nothing.
constexpr int kPlainMopPoints = 10;
// GivePills raises patience only from levels 0 to 4, so pills never lift a patient above level 5.
constexpr int kPillsPatienceLimit = 5;
// Laundry effects stand this far apart, the reason line this far above the top one.
constexpr float kLaundryLineSpacing = 30.0f;

// The reason shown with the chain for a carried item; -1 for items without one.
int CountedReasonOf(int type)
{
    // Flowers are missing here because DeliverCarriedItem gives them their own uncounted reason.
    // Every other type without an entry gets -1 and a bare points line.
    switch (type) {
    case DeliveryItem::Medicine:
        return DeliveryReason::Medicine;
    case DeliveryItem::Syringe:
        return DeliveryReason::Syringe;
    case DeliveryItem::Clothes:
        return DeliveryReason::Clothes;
    case DeliveryItem::Chart:
        return DeliveryReason::Chart;
    default:
        return -1;
    }
}

// Adds the department bonus line with the combo as its counter. It adds nothing when there is no
// effect or the bonus is zero, so patients outside an active combo show no bonus line.
void ShowDepartmentBonus(const std::shared_ptr<TInfirmaryPointEffect>& effect, int bonus, int combo)
{
    if (effect && bonus != 0)
        effect->AddPointsAndCountedReason(bonus, combo, DeliveryReason::TreatmentMatching,
                                          TInfirmaryPointEffect::White());
}

} // namespace

// Every spot handler calls this first. Reaching any spot finishes an active, visible tutorial
// step, even when the action at the spot then fails and clears the queue.
void TInfirmaryImpl::CompleteTutorialStepAtSpot()
{
    if (!mTutorial || !mTutorial->IsStepActive() || mTutorial->IsCurrentStepHidden())
        return;
    mTutorial->Finish();
    mTutorial->Advance(nullptr);
}

// Needs a nurse with a free cart slot. Otherwise the queue is cleared and nothing is picked up.
void TInfirmaryImpl::PickUpFromSource(int type)
{
    CompleteTutorialStepAtSpot();
    if (!mNurse || !mNurse->CartHasFreeSlot()) {
        ClearActionQueue();
        return;
    }
    mNurse->PickUpItem(type);
}

// Each source hands out exactly one item type. The mop station hands out the Bucket type.
void TInfirmaryImpl::OnUsePharmacy() { PickUpFromSource(DeliveryItem::Medicine); }
void TInfirmaryImpl::OnUseSyringe() { PickUpFromSource(DeliveryItem::Syringe); }
void TInfirmaryImpl::OnUseClothes() { PickUpFromSource(DeliveryItem::Clothes); }
void TInfirmaryImpl::OnUseChart() { PickUpFromSource(DeliveryItem::Chart); }
void TInfirmaryImpl::OnUseFlowerBasket() { PickUpFromSource(DeliveryItem::Flowers); }
void TInfirmaryImpl::OnUsePills() { PickUpFromSource(DeliveryItem::Pills); }
void TInfirmaryImpl::OnUseFirstAidKit() { PickUpFromSource(DeliveryItem::FirstAidKit); }
void TInfirmaryImpl::OnUseMop() { PickUpFromSource(DeliveryItem::Bucket); }
void TInfirmaryImpl::OnUseIceCream() { PickUpFromSource(DeliveryItem::IceCream); }

// Without an air conditioner the call returns and leaves the queue alone. A working unit clears
// the queue. After Repair, the state passed on is read back rather than assumed.
void TInfirmaryImpl::OnUseAirConditioner()
{
    CompleteTutorialStepAtSpot();
    if (!mAirConditioner)
        return;
    if (mAirConditioner->IsWorking()) {
        ClearActionQueue();
        return;
    }
    mAirConditioner->Repair();
    NotifyAirConditionerState(mAirConditioner->IsWorking());
}

// The trash only acts when the cart holds an item that CartHasFlaggedItem accepts. Otherwise the
// queue is cleared.
void TInfirmaryImpl::OnUseTrash()
{
    CompleteTutorialStepAtSpot();
    GameplayLog(" \tPlayer uses trash");
    if (!mNurse || !mNurse->CartHasFlaggedItem()) {
        ClearActionQueue();
        return;
    }
    mNurse->UseTrash();
}

// Laundry is looked for first and LaundryOut second. The value of whichever item is found is
// applied to every bag of both kinds.
void TInfirmaryImpl::OnUseLaundry()
{
    CompleteTutorialStepAtSpot();
    auto item = mNurse ? mNurse->CartFindItem(DeliveryItem::Laundry) : nullptr;
    if (!item && mNurse)
        item = mNurse->CartFindItem(DeliveryItem::LaundryOut);
    if (!item) {
        ClearActionQueue();
        return;
    }
    // Both kinds of laundry make one chain.
    if (mLastDeliveredItemType != DeliveryItem::Laundry && mLastDeliveredItemType != DeliveryItem::LaundryOut) {
        // A chain that did not end on laundry restarts at 0 and is marked as Laundry. This lets
        // LaundryOut bags continue it next time.
        mLastDeliveredItemType = DeliveryItem::Laundry;
        mDeliveryChain = 0;
    }
    // Bags are counted before the items are dropped. Each bag adds one to the chain here, instead
    // of going through AdvanceDeliveryChain.
    const int bags = mNurse->CartCountItems(DeliveryItem::LaundryOut) + mNurse->CartCountItems(DeliveryItem::Laundry);
    const int value = item->GetValue();
    const auto scene = GetScene();
    const ClipPtr bubbles = scene ? scene->GetClip("_root.ParticleBubbles") : nullptr;
    // Without the bubbles clip the laundry still scores and drops the bags. Only the point effects
    // are skipped.
    if (!bubbles)
        LOG_WARNING("no \"_root.ParticleBubbles\" by the laundry machine: the laundry scores without effects");
    // With 3 bags the reason line stands at y-90. Bag 0 stands at y-60, bag 1 at y-30 and bag 2 at
    // y.
    const auto at = bubbles ? bubbles->GetWorldPosition() : Vela::VelaVector2();
    // The lines stack upwards from the bubbles, the reason on top: below them
    // stand the counters' labels.
    if (bubbles)
        if (const auto effect = SpawnPointEffect(at.x, at.y - kLaundryLineSpacing * static_cast<float>(bags)))
            effect->AddReasonLine(DeliveryReason::Laundry, TInfirmaryPointEffect::Orange());
    int total = 0;
    for (int bag = 0; bag < bags; ++bag) {
        // Bags continue the chain one by one. With a chain of 2 and 3 bags, the multipliers are 3,
        // 4 and 5, and the chain ends at 5.
        const int multiplier = mDeliveryChain + 1 + bag;
        const int points = MultiplyPointCounts(value, multiplier);
        total = AddPointCounts(total, points);
        if (!bubbles)
            continue;
        if (const auto effect =
                SpawnPointEffect(at.x, at.y - kLaundryLineSpacing * static_cast<float>(bags - 1 - bag)))
            effect->AddPointsLine(points, multiplier, TInfirmaryPointEffect::Orange());
    }
    mDeliveryChain += bags;
    mNurse->DropItem(DeliveryItem::Laundry);
    mNurse->DropItem(DeliveryItem::LaundryOut);
    // The owner is held weakly. Sound and particles are skipped once it is gone, but the points
    // below are still added.
    if (const auto owner = mOwner.lock()) {
        owner->PlaySound("SOUND_H_LAUNDRY");
        owner->FireParticle("IMAGE_H_00_LAUNDRY");
        owner->FireParticle("_root.ParticleBubbles");
    }
    AddPoints(total);
    RecordDeliveryChain();
}

void TInfirmaryImpl::OnDeliverToRoom(const std::shared_ptr<TInfirmaryRoom>& room)
{
    CompleteTutorialStepAtSpot();
    if (!room || !mNurse) {
        ClearActionQueue();
        return;
    }
    // Flowers go to a room that has none and has no occupant. This returns before any request is
    // looked at, so a carried flower is used here first.
    if (mNurse->CartHasItem(DeliveryItem::Flowers) && !room->HasFlowers() && !room->GetOccupant()) {
        mNurse->UseItem(DeliveryItem::Flowers);
        room->ShowFlowers(true);
        return;
    }
    const auto patient = room->GetPatient();
    const ClipPtr clip = patient ? patient->GetClip() : nullptr;
    // Requests are keyed by the patient clip's name. With no patient or clip, an empty name is
    // looked up.
    auto request = FindActiveRequest(clip ? clip->GetName() : std::string());
    // The patient's current request comes first: the surgery it waits for
    // stays active under the laundry left on its bed, which must be collectable.
    if (const auto current = patient ? patient->GetCurrentRequest() : nullptr;
        request && current && current != request && current->GetState() == TRequest::kActive) {
        // A non-null request means the lookup by this same name found an entry, so this find hits
        // that entry and the clip is present.
        const auto& registered = mRequests.find(clip->GetName())->second;
        // The patient's current request replaces the first active one only if it is registered
        // under this patient.
        if (std::find(registered.begin(), registered.end(), current) != registered.end())
            request = current;
    }
    if (!request) {
        ServeRoomWithoutRequest(room, patient);
        return;
    }
    // A request without an item, or without a patient, returns without clearing the queue.
    if (!request->GetItem() || !patient)
        return;
    ServeRequest(room, patient, request);
}

void TInfirmaryImpl::ServeRoomWithoutRequest(const std::shared_ptr<TInfirmaryRoom>& room,
                                             const std::shared_ptr<TInfirmaryPatient>& patient)
{
    // Pills are tried before the mop. When the cart holds a bucket but the room has no patient,
    // nothing happens and the queue is kept.
    if (GivePills(patient))
        return;
    if (!mNurse->CartHasItem(DeliveryItem::Bucket)) {
        ClearActionQueue();
        return;
    }
    // A mop carried into an empty room is simply not used.
    if (patient)
        MopRoom(room, patient, nullptr);
}

void TInfirmaryImpl::ServeRequest(const std::shared_ptr<TInfirmaryRoom>& room,
                                  const std::shared_ptr<TInfirmaryPatient>& patient,
                                  const std::shared_ptr<TRequest>& request)
{
    const auto item = request->GetItem();
    const int type = item->GetType();
    // The checks run in order and the first match handles the delivery. A Heal request outside
    // HealWait, or a Pet request whose room pet is not a TInfirmaryPet, falls through to the later
    // checks.
    if (type == DeliveryItem::Heal && patient->GetPatientState() == EPatientState::HealWait) {
        request->Cancel();
        return;
    }
    // A Scream request is cancelled whatever the cart holds.
    if (type == DeliveryItem::Scream) {
        request->Cancel();
        return;
    }
    if (type == DeliveryItem::IceCream) {
        if (!mNurse->CartHasItem(DeliveryItem::IceCream)) {
            ClearActionQueue();
            return;
        }
        mNurse->UseItem(DeliveryItem::IceCream);
        request->Cancel();
        return;
    }
    if (type == DeliveryItem::Pet)
        if (const auto pet = std::dynamic_pointer_cast<TInfirmaryPet>(room->GetPet())) {
            PlayNurseGesture(kStateGoOut);
            pet->SendHome();
            if (const auto visual = std::dynamic_pointer_cast<TVisualRequest>(request))
                visual->SetVisible(false);
            request->Cancel();
            return;
        }
    // A Visitor request is only completed while the visitor is pending. The patient completes it,
    // so the request is not cancelled here.
    if (type == DeliveryItem::Visitor && patient->IsVisitorPending()) {
        PlayNurseGesture(kStateGoOut);
        patient->CompleteVisitorRequest();
        return;
    }
    if (type == DeliveryItem::Bucket && mNurse->CartHasItem(DeliveryItem::Bucket)) {
        MopRoom(room, patient, request);
        return;
    }
    // Laundry is collected here and scores at the laundry machine.
    if (item->IsFirstFlagSet() && mNurse->CartHasFreeSlot()) {
        mNurse->PickUpItem(type);
        request->Cancel();
        return;
    }
    // A request whose item has the second flag is served from the cart when an item of that exact
    // type is carried.
    if (item->IsSecondFlagSet() && mNurse->CartHasItem(type)) {
        DeliverCarriedItem(room, patient, request);
        return;
    }
    // Nothing matched. Pills are the last resort, and the queue is cleared only if they are not
    // given either.
    if (!GivePills(patient))
        ClearActionQueue();
}

// Returns true when the pills were handled. That includes a refusal, which clears the queue
// itself. Returns false when the caller should go on, such as a missing patience or a level
// outside 0 to 4.
bool TInfirmaryImpl::GivePills(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    if (!patient || !mNurse->CartHasItem(DeliveryItem::Pills) || patient->GetPatientState() != EPatientState::InRoom)
        return false;
    // Patience can be raised by pills only once per patient. A second attempt shows NoMorePills
    // and uses no pill.
    if (patient->WasPatienceRaised()) {
        if (const auto effect = SpawnPointEffectAtClip(patient->GetClip()))
            effect->AddReasonLine(DeliveryReason::NoMorePills, TInfirmaryPointEffect::Orange());
        ClearActionQueue();
        return true;
    }
    const auto patience = patient->GetPatience();
    const int level = patience ? patience->GetLevel() : -1;
    // A patient without patience gets level -1 and is refused. Level 4 becomes 5, and level 5
    // returns false.
    if (level < 0 || level >= kPillsPatienceLimit)
        return false;
    mNurse->UseItem(DeliveryItem::Pills);
    patient->SetPatienceRaised();
    patience->SetLevel(level + 1);
    return true;
}

void TInfirmaryImpl::MopRoom(const std::shared_ptr<TInfirmaryRoom>& room,
                             const std::shared_ptr<TInfirmaryPatient>& patient, const std::shared_ptr<TRequest>& request)
{
    PlayNurseGesture(kStateClean);
    mNurse->UseItem(DeliveryItem::Bucket);
    // The chain advances for both plain and requested mopping. A mop after a Medicine delivery
    // restarts at 1, and the next mop makes 2.
    AdvanceDeliveryChain(DeliveryItem::Bucket);
    RecordDeliveryChain();
    if (room->HasWaterSplash())
        room->RemoveWaterSplash();
    const int combo = CheckDepartmentCombo(patient);
    const int bonus = GetDepartmentBonus(patient);
    const auto item = request ? request->GetItem() : nullptr;
    // Only a mop request multiplies by the chain; the plain mopping shows its
    // flat points without a multiplier it does not get.
    const int points = item ? MultiplyPointCounts(item->GetValue(), mDeliveryChain) : kPlainMopPoints;
    // The bonus is added to the score together with the mop points but shown on a line of its own.
    // Here that line comes before the mop line.
    AddPoints(AddPointCounts(points, bonus));
    const auto effect = SpawnDeliveryEffect(room);
    ShowDepartmentBonus(effect, bonus, combo);
    if (effect && item)
        effect->AddPointsAndCountedReason(points, mDeliveryChain, DeliveryReason::Mop, TInfirmaryPointEffect::Orange());
    else if (effect)
        effect->AddPointsAndReason(points, DeliveryReason::Mop, TInfirmaryPointEffect::Orange());
    if (request)
        request->Cancel();
}

void TInfirmaryImpl::DeliverCarriedItem(const std::shared_ptr<TInfirmaryRoom>& room,
                                        const std::shared_ptr<TInfirmaryPatient>& patient,
                                        const std::shared_ptr<TRequest>& request)
{
    const auto item = request->GetItem();
    const int type = item->GetType();
    // The chain advances before the points are computed. The first delivery of a type gets
    // multiplier 1, and each consecutive one of the same type gets one more.
    AdvanceDeliveryChain(type);
    const int combo = CheckDepartmentCombo(patient);
    const int points = MultiplyPointCounts(item->GetValue(), mDeliveryChain);
    mNurse->UseItem(type);
    const int bonus = GetDepartmentBonus(patient);
    AddPoints(AddPointCounts(points, bonus));
    if (const auto effect = SpawnDeliveryEffect(room)) {
        const int reason = CountedReasonOf(type);
        // Flowers show their reason without the chain counter, though their points still use it.
        if (type == DeliveryItem::Flowers)
            effect->AddPointsAndReason(points, DeliveryReason::Flowers, TInfirmaryPointEffect::Orange());
        else if (reason >= 0)
            effect->AddPointsAndCountedReason(points, mDeliveryChain, reason, TInfirmaryPointEffect::Orange());
        else
            effect->AddPointsLine(points, TInfirmaryPointEffect::Orange());
        ShowDepartmentBonus(effect, bonus, combo);
    }
    request->Cancel();
}

void TInfirmaryImpl::AdvanceDeliveryChain(int type)
{
    // Switching type restarts the chain. Medicine, Medicine, Syringe gives chains of 1, 2 and 1.
    if (mLastDeliveredItemType != type) {
        mLastDeliveredItemType = type;
        mDeliveryChain = 0;
    }
    ++mDeliveryChain;
}

// Keeps the longest chain seen. Laundry and mopping call it; DeliverCarriedItem does not.
void TInfirmaryImpl::RecordDeliveryChain() { mLongestDeliveryChain = std::max(mLongestDeliveryChain, mDeliveryChain); }

int TInfirmaryImpl::GetDepartmentBonus(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    const auto department = FindDepartmentForPatient(patient);
    // There is no bonus without a department for the patient or without an active combo.
    return department && department->IsComboActive() ? department->GetPoints() : 0;
}

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryImpl::SpawnDeliveryEffect(const std::shared_ptr<TInfirmaryRoom>& room)
{
    // The room's overlay clip is preferred as the effect's anchor, with the room clip used when
    // there is none.
    const ClipPtr overlay = room->GetOverlayClip();
    return SpawnPointEffectAtClip(overlay ? overlay : room->GetClip());
}

void TInfirmaryImpl::PlayNurseGesture(int state)
{
    // Sets the given state and then plays the idle animation once. It is used for the going-out
    // and cleaning gestures.
    mNurse->SetState(state, kStateNone);
    mNurse->PlayAnimationOnce(kStateIdle, nullptr);
}

// Returns the first active request in the order the requests are stored. It returns null for an
// unknown name or when none is active.
std::shared_ptr<TRequest> TInfirmaryImpl::FindActiveRequest(const std::string& characterName) const
{
    const auto found = mRequests.find(characterName);
    if (found == mRequests.end())
        return nullptr;
    for (const auto& request : found->second)
        if (request && request->GetState() == TRequest::kActive)
            return request;
    return nullptr;
}

// Passes the number straight to CollectRoomItems.
std::vector<std::shared_ptr<TInfirmaryRoom>> TInfirmaryImpl::FindRoomsByDefinition(int number)
{
    return CollectRoomItems(number);
}
