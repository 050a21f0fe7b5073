// The ward's direct manipulation with the left mouse button: a waiting
// patient is dragged into a free room, a click on it queues first aid, a
// press and release on an intruder or a roaming patient sends the nurse
// after it, and a press on an action marker toggles that action. The waiting
// patient under the mouse is highlighted; only a highlighted one can be
// grabbed.
//
// A release always ends a drag: a move of more than 2 pixels is a drop
// (into a free room, else back to where the drag began), anything shorter is
// a click on the patient. A patient is never left stuck to the cursor with
// the button up.
#include "Game/TInfirmaryImpl.h"

#include "Engine/TApplication.h"
#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRoom.h"
#include "Scene/Clip.h"
#include "Widgets/Widget.h"
#include "Widgets/WidgetManager.h"
#include "World/TReceptionSlot.h"

#include <utility>

namespace {

// A drag farther than this is a move: rooms open and a release drops the patient.
constexpr float kMouseDragMoveDistance = 2.0f;

bool IsMouseWaitingPatient(const TInfirmaryPatient& patient)
{
    return patient.GetPatientState() == EPatientState::Reception && !patient.GetRoom();
}

bool IsMouseFreeRoom(const TInfirmaryRoom& room) { return !room.GetOccupant() && !room.GetPatient(); }

// Moves the clip under another parent where it keeps its place on the screen.
void ReparentDraggedClip(const Vela::Clip::ClipPtr& clip, const Vela::Clip::ClipPtr& parent)
{
    const Vela::VelaVector2 at = clip->GetWorldPosition();
    if (const auto old = clip->GetParent())
        old->RemoveChild(clip);
    parent->AddChild(clip);
    clip->SetWorldPosition(at.x, at.y);
}

} // namespace

template <typename Character>
bool TInfirmaryImpl::QueueActionAtReleased(std::shared_ptr<Character>& pressed, const std::string& prefix, int x,
                                           int y, NodePtr (Character::*target)() const)
{
    const auto character = pressed;
    if (!character)
        return false;
    const NodePtr node = ((*character).*target)();
    const bool queue = character->HitTest(x, y) && node;
    // The queued action is bound to the member, so it is cleared only after the queueing.
    if (queue)
        AddActionAtCharacter(prefix, "", character, node);
    pressed = nullptr;
    return queue;
}

void TInfirmaryImpl::SetWidgetManagerPressFlag(bool held) const
{
    const auto owner = mOwner.lock();
    const auto application = owner ? owner->GetApplication() : nullptr;
    if (const auto manager = application ? application->GetWidgetManager() : nullptr)
        manager->SetButtonHeld(held);
}

void TInfirmaryImpl::OnMouseDown(int x, int y, int button)
{
    if (button != Vela::Widget::kButtonLeft)
        return;
    if (ToggleActionAtMouse())
        return;
    if (!mClickedIntruder)
        for (const auto& intruder : mIntruders)
            if (intruder && !intruder->IsWalking() && intruder->HitTest(x, y) && intruder->GetTarget()) {
                mClickedIntruder = intruder;
                intruder->MarkClicked();
                return;
            }
    if (!mCaughtRoamingPatient)
        for (const auto& patient : mPatients)
            if (patient && !patient->IsWalking() && patient->HitTest(x, y) && patient->GetRoamTarget()) {
                mCaughtRoamingPatient = patient;
                patient->MarkCaught();
                return;
            }
    if (mGrabbedPatient)
        return;
    for (const auto& patient : mPatients) {
        if (!patient || !patient->HitTest(x, y) || !IsMouseWaitingPatient(*patient) || !patient->IsHighlighted())
            continue;
        patient->SetHeld(true);
        const auto clip = patient->GetClip();
        if (mDraggedPatientClip && clip) {
            mSavedParent = clip->GetParent();
            if (mSavedParent)
                ReparentDraggedClip(clip, mDraggedPatientClip);
        }
        mGrabbedPatient = patient;
        mDragStart = clip ? clip->GetWorldPosition() : Vela::VelaVector2{0.0f, 0.0f};
        mDragOffset = mDragStart - Vela::VelaVector2{static_cast<float>(x), static_cast<float>(y)};
        SetWidgetManagerPressFlag(true);
        return;
    }
}

void TInfirmaryImpl::OnMouseMove(int x, int y)
{
    if (const auto patient = mGrabbedPatient) {
        const Vela::VelaVector2 to = Vela::VelaVector2{static_cast<float>(x), static_cast<float>(y)} + mDragOffset;
        patient->PlaceAt(to.x, to.y);
        const auto clip = patient->GetClip();
        const float moved = clip ? (clip->GetWorldPosition() - mDragStart).Length() : 0.0f;
        if (patient->GetPatientState() == EPatientState::Reception && moved > kMouseDragMoveDistance)
            SetFreeRoomDoors(true);
        if (patient->GetPatientState() == EPatientState::Moved) {
            RestoreDraggedClip();
            patient->SetHeld(false);
            patient->PlaceAt(mDragStart.x, mDragStart.y);
            mGrabbedPatient = nullptr;
        }
    }
    if (!mGrabbedPatient)
        UpdateHoverHighlight(x, y);
}

void TInfirmaryImpl::OnMouseUp(int x, int y, int button)
{
    if (button != Vela::Widget::kButtonLeft)
        return;
    SetWidgetManagerPressFlag(false);

    if (QueueActionAtReleased(mClickedIntruder, "Intruder", x, y, &TInfirmaryIntruder::GetTarget) ||
        QueueActionAtReleased(mCaughtRoamingPatient, "Adhd", x, y, &TInfirmaryPatient::GetRoamTarget))
        return;

    if (const auto patient = mGrabbedPatient) {
        const auto clip = patient->GetClip();
        const float moved = clip ? (clip->GetWorldPosition() - mDragStart).Length() : 0.0f;
        const bool waiting = patient->GetPatientState() == EPatientState::Reception;
        if (waiting && moved > kMouseDragMoveDistance) {
            if (const auto room = FindDropRoom(x, y)) {
                RestoreDraggedClip();
                room->SetPatient(patient);
                patient->AssignRoom(room);
                for (const auto& department : mDepartments)
                    if (department)
                        department->UpdateCombo(room->GetNumber(), patient);
                patient->MoveToWaitPoint();
                patient->SetHeld(false);
                mGrabbedPatient = nullptr;
                if (IsTutorialStepShown()) {
                    mTutorial->Finish();
                    mTutorial->Advance(nullptr);
                }
            }
        } else if (waiting) {
            const auto slot = patient->GetReceptionSlot();
            if (slot && slot->mSlotNode)
                AddActionAtCharacter("Patient", "Nurse", patient, slot->mSlotNode);
        }
    }
    // Whatever the release was, a patient still held goes back to its place.
    if (mGrabbedPatient)
        ReturnGrabbedPatient();
    SetFreeRoomDoors(false);
    UpdateHoverHighlight(x, y);
}

std::shared_ptr<TInfirmaryRoom> TInfirmaryImpl::FindDropRoom(int x, int y) const
{
    const bool tutorial = IsTutorialStepShown();
    const std::string wanted = tutorial ? mTutorial->GetCurrentAction() : std::string();
    const auto accepts = [&](const std::shared_ptr<TInfirmaryRoom>& room) {
        if (!room || !IsMouseFreeRoom(*room))
            return false;
        if (!tutorial)
            return true;
        // The step names the room by its definition node's name or, as a spot
        // is named, by the node's id ("PatientToRoom01Def").
        const auto definition = room->GetDefinition();
        return definition && ("PatientTo" + definition->mName == wanted ||
                              (!definition->mId.empty() && "PatientTo" + definition->mId == wanted));
    };
    // The room's own area first; a double room's wider area only when no room's own area is hit.
    for (const auto& entry : mRooms)
        if (accepts(entry.second) && entry.second->HitTest(x, y))
            return entry.second;
    for (const auto& entry : mRooms)
        if (accepts(entry.second) && entry.second->HitTestFull(x, y))
            return entry.second;
    return nullptr;
}

void TInfirmaryImpl::RestoreDraggedClip()
{
    const auto saved = std::exchange(mSavedParent, nullptr);
    const auto clip = mGrabbedPatient ? mGrabbedPatient->GetClip() : nullptr;
    if (saved && mDraggedPatientClip && clip)
        ReparentDraggedClip(clip, saved);
}

void TInfirmaryImpl::ReturnGrabbedPatient()
{
    const auto patient = mGrabbedPatient;
    if (!patient)
        return;
    RestoreDraggedClip();
    patient->SetHeld(false);
    if (const auto clip = patient->GetClip())
        clip->SetWorldPosition(mDragStart.x, mDragStart.y);
    mGrabbedPatient = nullptr;
}

void TInfirmaryImpl::SetFreeRoomDoors(bool open)
{
    for (const auto& entry : mRooms) {
        const auto& room = entry.second;
        if (!room || !IsMouseFreeRoom(*room))
            continue;
        if (open)
            room->OpenDoors(nullptr);
        else
            room->CloseDoors(nullptr);
    }
}

void TInfirmaryImpl::UpdateHoverHighlight(int x, int y)
{
    std::shared_ptr<TInfirmaryPatient> candidate;
    float lowest = 0.0f;
    for (const auto& patient : mPatients) {
        if (!patient || !patient->HitTest(x, y) || patient->IsWalking() || !IsMouseWaitingPatient(*patient))
            continue;
        const auto clip = patient->GetClip();
        const float y0 = clip ? clip->GetWorldPosition().y : 0.0f;
        if (!candidate || y0 > lowest) {
            candidate = patient;
            lowest = y0;
        }
    }
    for (const auto& patient : mPatients)
        if (patient)
            patient->SetHighlighted(patient == candidate);
}
