/*
 * Runs a department panel. Create calls Load, which finds the record named like the clip and both
 * backgrounds. Load then pairs each listed room that the ward has with the "Slots" child at the
 * same index. UpdateCombo fills or greys the slots of one room, then checks the combo across all
 * slots and switches the backgrounds. It calls the on-combo callback when a healing makes or keeps
 * the combo. Reset empties the slots and shows the normal background.
 */
#include "Game/TInfirmaryDepartment.h"

#include "Base/Log.h"
#include "Base/Text/CountedNoun.h"
#include "Engine/Config/TConfig.h"
#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Game/IInfirmaryWard.h"
#include "Game/TInfirmaryDepartmentConfig.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "World/TCharacter.h"

#include <algorithm>

namespace {

// Has no null check; the slot clips it gets come from Load's GetChildAt.
void RemoveSlotChildren(const std::shared_ptr<Vela::Clip>& clip)
{
    while (clip->GetChildCount() > 0)
        clip->RemoveChild(clip->GetChildAt(0));
}

} // namespace

std::shared_ptr<TInfirmaryDepartment> TInfirmaryDepartment::Create(const std::shared_ptr<IGame>& game,
                                                                   const ClipPtr& clip)
{
    auto department = std::make_shared<TInfirmaryDepartment>();
    // Any failure in Load gives a null department; the reason is logged.
    if (!department->Load(department, game, clip))
        return nullptr;
    return department;
}

bool TInfirmaryDepartment::Load(const std::shared_ptr<TInfirmaryDepartment>& self,
                                const std::shared_ptr<IGame>& game, const ClipPtr& clip)
{
    mSelf = self;
    mGame = game;
    mClip = clip;
    if (!clip) {
        LOG_ERROR("a department without a clip is left out");
        return false;
    }
    const char* name = clip->GetName().c_str();
    const auto config = game ? game->GetConfig() : nullptr;
    // The record is found by the clip's name. A record of another type casts to null and is
    // treated as missing.
    mRecord = config ? std::dynamic_pointer_cast<TInfirmaryDepartmentConfig>(config->FindRecord(clip->GetName()))
                     : nullptr;
    if (!mRecord) {
        LOG_ERROR("department \"%s\" has no department record; left out", name);
        return false;
    }
    mNormalBackground = clip->FindChild("Background.Normal");
    mActiveBackground = clip->FindChild("Background.Active");
    if (!mNormalBackground || !mActiveBackground) {
        LOG_ERROR("department \"%s\" lacks \"Background.Normal\" or \"Background.Active\"; left out", name);
        return false;
    }
    const auto ward = IInfirmaryWard::Of(game);
    std::vector<int> rooms;
    // Rooms the ward lacks are dropped. A record listing 1, 2 and 9, with only rooms 1 and 2 in
    // the ward, keeps two rooms and needs exactly two slot clips. Without a ward, no rooms are
    // kept.
    for (int number : mRecord->mRoomNumbers)
        if (ward && ward->HasRoom(number))
            rooms.push_back(number);
    const ClipPtr slots = clip->FindChild("Slots");
    // Fails on zero slot clips, or when the slot count differs from the number of kept rooms.
    if (!slots || slots->GetChildCount() == 0 || slots->GetChildCount() != rooms.size()) {
        const long long slotCount = slots ? static_cast<long long>(slots->GetChildCount()) : 0;
        LOG_ERROR("department \"%s\": %s for %s of the level; left out", name,
                  Vela::CountedNoun(slotCount, "slot clip", "slot clips").c_str(),
                  Vela::CountedNoun(static_cast<long long>(rooms.size()), "room", "rooms").c_str());
        return false;
    }
    mSlots.clear();
    // The i-th "Slots" child pairs with the i-th kept room, in record order.
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        auto slot = std::make_shared<TSlot>();
        slot->mIndex = static_cast<int>(i);
        slot->mClip = slots->GetChildAt(static_cast<int>(i));
        slot->mRoomNumber = rooms[i];
        mSlots.push_back(slot);
    }
    Reset();
    return true;
}

void TInfirmaryDepartment::Reset()
{
    for (const auto& slot : mSlots) {
        slot->mPatientId.clear();
        RemoveSlotChildren(slot->mClip);
    }
    mNormalBackground->Show(true);
    mActiveBackground->Show(false);
}

void TInfirmaryDepartment::FillSlot(TSlot& slot, const std::shared_ptr<TCharacter>& patient)
{
    // Clears the slot first, so it never holds more than one icon.
    RemoveSlotChildren(slot.mClip);
    const auto record = std::dynamic_pointer_cast<TInfirmaryPatientConfig>(patient->GetConfig());
    // A patient without a patient record gives an empty id, and any empty id rules out a combo.
    slot.mPatientId = record ? record->mId : std::string();
    const ClipPtr patientClip = patient->GetClip();
    const ClipPtr icon = patientClip ? patientClip->FindChild("ComboIcon") : nullptr;
    // The id was already stored above, so a patient without an icon still counts toward the combo
    // even though its slot shows nothing.
    if (!icon) {
        LOG_WARNING("patient \"%s\" has no \"ComboIcon\"; its department slot stays empty",
                    patientClip ? patientClip->GetName().c_str() : "");
        return;
    }
    const ClipPtr copy = slot.mClip->AddChildCopy(icon);
    if (!copy)
        return;
    copy->Show(true);
    // A full white, opaque tint undoes any earlier greying.
    Vela::SetClipTintRecursive(copy, Vela::Color(255, 255, 255, 255));
}

void TInfirmaryDepartment::UpdateCombo(int roomNumber, const std::shared_ptr<TCharacter>& patient)
{
    // Every slot of that room number is updated, not just the first.
    bool matched = false;
    for (const auto& slot : mSlots) {
        if (slot->mRoomNumber != roomNumber)
            continue;
        matched = true;
        if (patient)
            FillSlot(*slot, patient);
        else
            Vela::SetClipTintRecursive(slot->mClip, Vela::Color(210, 210, 210, 166));
    }
    if (mSlots.empty())
        return;
    const std::string& first = mSlots.front()->mPatientId;
    // A combo needs a non-empty first id that every slot shares. Ids "A", "A", "A" make a combo;
    // "A", "", "A" do not.
    const bool combo = !first.empty() && std::all_of(mSlots.begin(), mSlots.end(), [&first](const auto& slot) {
        return slot->mPatientId == first;
    });
    mNormalBackground->Show(!combo);
    mActiveBackground->Show(combo);
    // The callback fires only for a healing (a patient was given) in a room of this department
    // while the combo holds. A loss can still leave the active background showing, but fires no
    // callback.
    if (matched && combo && mOnCombo && patient)
        mOnCombo(mSelf.lock());
}

bool TInfirmaryDepartment::ContainsRoom(int roomNumber) const
{
    return std::any_of(mSlots.begin(), mSlots.end(),
                       [roomNumber](const auto& slot) { return slot->mRoomNumber == roomNumber; });
}

bool TInfirmaryDepartment::IsComboActive() const
{
    // The combo state is read back from the active background's visibility; no separate flag is
    // kept.
    return mActiveBackground && mActiveBackground->IsVisible();
}

int TInfirmaryDepartment::GetPoints() const
{
    return mRecord ? mRecord->mPoints : 0;
}

// Fires each of the two combo particles found under the department clip, by full path; without a
// screen, nothing fires.
void TInfirmaryDepartment::PlayComboParticles()
{
    const auto game = mGame.lock();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (!screen)
        return;
    for (const char* path : {"Particle.Combo", "Particle.Combo2"})
        if (const ClipPtr particle = mClip->FindChild(path))
            screen->FireParticle(particle->GetFullPath());
}
