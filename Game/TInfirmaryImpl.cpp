/*
 * Builds, resets and tears down one shift's world and answers the small IGame and IInfirmaryWard
 * queries. Create attaches the owning screen and a weak self, then builds the level; a failed
 * build ends the half-built world and answers empty. Every screen lookup goes through the weak
 * owner and answers empty once the screen is gone. EndLevel runs once per world, from a failed
 * build or the destructor: it removes the spot buttons from the screen, cuts the characters'
 * callbacks, clears the command manager's calls and finally resets the level state.
 */
#include "Game/TInfirmaryImpl.h"

#include "Base/Log.h"
#include "Base/Text/ParameterList.h"
#include "Engine/Config/TLevelConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/PointCounts.h"
#include "Engine/TApplication.h"
#include "Engine/TGameBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Game/TInfirmaryAirConditioner.h"
#include "Game/TInfirmaryAmbulance.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryHelicopter.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryPointEffect.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "Game/TInfirmaryVisitor.h"
#include "Scene/CommandManager.h"
#include "Widgets/TButton.h"
#include "World/TElevator.h"
#include "World/TPatience.h"
#include "World/TReception.h"
#include "World/TRequest.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

// Every character a shift holds, so that none is forgotten when it ends.
template <class List, class Visit>
void ForEachWorldCharacter(const List& characters, const Visit& visit)
{
    // Null entries are skipped, so a list with gaps is still walked safely.
    for (const auto& character : characters)
        if (character)
            visit(*character);
}

template <class Item>
std::shared_ptr<Item> WorldItemAt(const std::vector<std::shared_ptr<Item>>& items, int index)
{
    // An index outside the list answers empty; with three elevators, both -1 and 3 give no
    // elevator.
    if (index < 0 || index >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<std::size_t>(index)];
}

} // namespace

std::shared_ptr<TInfirmaryImpl> TInfirmaryImpl::Create(const std::shared_ptr<TGameBase>& owner)
{
    auto world = std::make_shared<TInfirmaryImpl>();
    try {
        // The owner is set before the build because GetScene, GetApplication and the other screen
        // lookups answer empty without it.
        world->AttachOwner(owner);
        world->AttachSelf(world);
        world->InitLevel();
    } catch (const std::exception& error) {
        LOG_ERROR("The level could not be built: %s", error.what());
        // A level that was never played leaves the player's upgrades as they were.
        if (world->mConfig)
            world->mConfig->KeepProfileUntouched();
        // The half-built world goes now, while its screen still exists.
        world->EndLevel();
        // The world is freed when `world` leaves scope; its destructor's EndLevel then returns at
        // once, since mEnded is already set.
        return nullptr;
    }
    return world;
}

// A new world starts in kNone with every container empty.
TInfirmaryImpl::TInfirmaryImpl() { ResetLevelState(); }

// mEnded makes this a no-op when the level has already ended.
TInfirmaryImpl::~TInfirmaryImpl() { EndLevel(); }

void TInfirmaryImpl::AttachOwner(const std::shared_ptr<TGameBase>& owner) { mOwner = owner; }

void TInfirmaryImpl::AttachSelf(const std::shared_ptr<TInfirmaryImpl>& self) { mSelf = self; }

void TInfirmaryImpl::ResetLevelState()
{
    // mEnded is not touched here, so a world that has ended stays ended.
    mState = EInfirmaryState::kNone;
    mConfig.reset();
    mTimeLeft = 0.0f;
    mElapsedTime = 0.0f;
    mHeartsEarned = 0;
    mLongestDeliveryChain = 0;
    mCommandManager.reset();
    mSpotButtons.clear();
    mActionQueue.clear();
    mRooms.clear();
    mElevators.clear();
    mParamedics.clear();
    mPatients.clear();
    mVisitors.clear();
    mIntruders.clear();
    mPets.clear();
    mReceptionDesks.clear();
    mHelicopter.reset();
    mAmbulance.reset();
    mTutorial.reset();
    mAirConditioner.reset();
    mDoctors.clear();
    mDepartments.clear();
    mNurse.reset();
    mParamedicJobs.clear();
    mDoctorJobs.clear();
}

void TInfirmaryImpl::DropCharacterCallbacks()
{
    const auto drop = [](TCharacter& character) { character.DropCallbacks(); };
    if (mNurse)
        mNurse->DropCallbacks();
    ForEachWorldCharacter(mParamedics, drop);
    ForEachWorldCharacter(mPatients, drop);
    ForEachWorldCharacter(mVisitors, drop);
    ForEachWorldCharacter(mDoctors, drop);
    ForEachWorldCharacter(mIntruders, drop);
    ForEachWorldCharacter(mPets, drop);
    if (mGrabbedPatient)
        mGrabbedPatient->DropCallbacks();
    if (mCaughtRoamingPatient)
        mCaughtRoamingPatient->DropCallbacks();
}

void TInfirmaryImpl::EndLevel()
{
    // Both the failure path of Create and the destructor call this; only the first call does the
    // work.
    if (mEnded)
        return;
    mEnded = true;
    ReportWorldEvent("LEVEL", "");
    SetState(EInfirmaryState::kNone);
    // Buttons are taken off the screen only while it still exists; otherwise they are just dropped
    // below.
    if (const auto owner = mOwner.lock()) {
        for (const auto& [name, button] : mSpotButtons)
            owner->RemoveButton(button);
        for (const auto& button : mExtraSpotButtons)
            owner->RemoveButton(button);
    }
    mSpotButtons.clear();
    mExtraSpotButtons.clear();
    mActionQueue.clear();
    // Characters keep continuations that hold themselves (and through them the
    // ward); they are cut here, or the shift's actors would never be freed.
    DropCharacterCallbacks();
    // Calls queued through Post capture the world by raw pointer; clearing them here keeps them
    // from running once the world has ended.
    if (mCommandManager)
        mCommandManager->RemoveAll();
    mConfig.reset();
    mPointEffects.clear();
    mRequests.clear();
    mHiddenButtons.clear();
    mSchedule.clear();
    mClickedIntruder.reset();
    mCaughtRoamingPatient.reset();
    mGrabbedPatient.reset();
    mSavedParent.reset();
    mSurgeryRoom.reset();
    mHealthMeter.reset();
    // Runs last, after the members it does not reset have been cleared above.
    ResetLevelState();
}

int TInfirmaryImpl::GetTotalPoints() const
{
    // The nurse's unbanked points plus those already banked; without a nurse only the banked
    // points count.
    return AddPointCounts(mNurse ? mNurse->GetPoints() : 0, mBankedPoints);
}

std::shared_ptr<TInfirmaryRoom> TInfirmaryImpl::FindRoomByNumber(int number) const
{
    const auto found = mRooms.find(number);
    // An unknown room number answers empty.
    return found == mRooms.end() ? nullptr : found->second;
}

void TInfirmaryImpl::NotifyAirConditionerState(bool working)
{
    for (const auto& paramedic : mParamedics)
        if (paramedic)
            paramedic->SetAirConditionerState(working);
    if (mNurse)
        mNurse->SetAirConditionerState(working);
}

void TInfirmaryImpl::OnDepartmentCombo(const std::shared_ptr<TInfirmaryDepartment>& department)
{
    if (department)
        department->PlayComboParticles();
}

void TInfirmaryImpl::RestartLevel()
{
    const auto application = GetApplication();
    if (!application) {
        LOG_WARNING("A level restart was asked for without an application; ignored");
        return;
    }
    // The new level screen builds a new world; its cutscene was already seen.
    application->SetCutsceneShown(true);
    application->SetNextScreenId(kInfirmaryGameScreenId);
    const auto menus = GetMenus();
    if (!menus)
        return;
    // A change to a level screen keeps the level screens already on the
    // stack; going back to the screen below this one first lets this shift go.
    const int below = FindScreenBelowOwner(*menus);
    // Two changes: first back to the screen below, which lets this shift's screen go, then on to
    // the next screen, the new level screen set above.
    if (below != TMenuManager::kIdNone)
        menus->ChangeMenu(below);
    menus->ChangeMenu(TMenuManager::kIdNext);
}

int TInfirmaryImpl::FindScreenBelowOwner(const TMenuManager& menus) const
{
    const auto owner = mOwner.lock();
    const auto& stack = menus.GetStack();
    // Finds the owner's last occurrence in the stack; if the screen is gone or not on the stack,
    // nothing is searched and kIdNone is returned.
    const auto entry = std::find_if(stack.rbegin(), stack.rend(), [&owner](const TMenuManager::TStackEntry& item) {
        return owner && item.mMenu == owner;
    });
    // Walks towards the stack's start from the owner for the first plain screen. With [A,
    // persistent clinic, level, dialog] the dialog and the level are passed, the clinic is skipped
    // as persistent, and A's id is returned.
    for (auto below = entry == stack.rend() ? stack.rend() : std::next(entry); below != stack.rend(); ++below) {
        const TMenuInfo* row = menus.FindMenuById(below->mId);
        if (!below->mIsDialog && row && !row->mPersistent)
            return below->mId;
    }
    return TMenuManager::kIdNone;
}

std::shared_ptr<Vela::Scene> TInfirmaryImpl::GetScene() const
{
    const auto owner = mOwner.lock();
    return owner ? owner->GetScene() : nullptr;
}

std::shared_ptr<TApplication> TInfirmaryImpl::GetApplication() const
{
    const auto owner = mOwner.lock();
    return owner ? owner->GetApplication() : nullptr;
}

std::shared_ptr<TMenuManager> TInfirmaryImpl::GetMenus() const
{
    const auto owner = mOwner.lock();
    if (!owner)
        return nullptr;
    // The screen's own menu manager is preferred; the application's serves when the screen has
    // none.
    if (auto menus = owner->GetMenuManager())
        return menus;
    const auto application = owner->GetApplication();
    return application ? application->GetMenuManager() : nullptr;
}

bool TInfirmaryImpl::IsEndless() const
{
    const auto application = GetApplication();
    return application && application->IsEndlessMode();
}

bool TInfirmaryImpl::IsScreenDisabled() const
{
    const auto owner = mOwner.lock();
    return owner && owner->IsDisabled();
}

void TInfirmaryImpl::ReportWorldEvent(const std::string& name, const std::string& parameters)
{
    Vela::ReportEvent(name, parameters);
    // The sink is optional; the event is always reported to the engine first.
    if (mEventSink)
        mEventSink(name, parameters);
}

void TInfirmaryImpl::PlayWorldSound(const std::string& soundId)
{
    if (const auto owner = mOwner.lock())
        owner->PlaySound(soundId);
}

std::shared_ptr<TGameBase> TInfirmaryImpl::GetOwnerScreen() { return mOwner.lock(); }

std::shared_ptr<TConfig> TInfirmaryImpl::GetConfig() { return mConfig; }

std::shared_ptr<TPlayerCharacter> TInfirmaryImpl::GetPlayer() { return mNurse; }

std::shared_ptr<TTutorial> TInfirmaryImpl::GetTutorial() { return mTutorial; }

std::shared_ptr<Vela::TCommandManager> TInfirmaryImpl::GetCommandManager() { return mCommandManager; }

// The index comes from level data (a shaft node's id): an unknown shaft is no elevator.
std::shared_ptr<TElevator> TInfirmaryImpl::GetElevator(int index) { return WorldItemAt(mElevators, index); }

// The ward keeps its requests in its own register (RegisterRequest); nothing else is kept by key.
void TInfirmaryImpl::SetHandler(int, std::shared_ptr<void>) {}

// Nothing is kept by key, so there is nothing to release.
void TInfirmaryImpl::ReleaseObject(std::shared_ptr<void>) {}

void TInfirmaryImpl::ShowInGameMenu()
{
    const auto menus = GetMenus();
    if (!menus)
        return;
    const int active = menus->GetActiveMenuId();
    // The in-game menu opens only in play with the level screen on top, or in the upgrade shop
    // with the upgrade dialog or level screen on top; in any other state, such as the start of a
    // level or the shift end, the request is ignored.
    const bool playing = mState == EInfirmaryState::kPlay && active == kInfirmaryGameScreenId;
    const bool shopping = mState == EInfirmaryState::kUpgradeShop &&
                          (active == kMenuIdUpgradeDialog || active == kInfirmaryGameScreenId);
    if (playing || shopping)
        menus->ShowDialog(kMenuIdInGame);
}

void TInfirmaryImpl::AddPoints(int points)
{
    // Without a nurse the points are dropped.
    if (mNurse)
        mNurse->AddPoints(points);
}

// Hearts given through IGame are ignored here.
void TInfirmaryImpl::AddHearts(int) {}

void TInfirmaryImpl::RequestUpgradeShop()
{
    // The state change is posted, so it happens at a later update rather than inside the caller's
    // call.
    Post([this] { SetState(EInfirmaryState::kUpgradeShop); });
}

void TInfirmaryImpl::RequestShiftEnd()
{
    Post([this] { SetState(EInfirmaryState::kShiftEnd); });
}

std::vector<std::shared_ptr<TInfirmaryRoom>> TInfirmaryImpl::CollectRoomItems(int definitionNumber)
{
    std::vector<std::shared_ptr<TInfirmaryRoom>> found;
    // -1 matches every room; the result comes in room-number order because the map is sorted by
    // number.
    for (const auto& [number, room] : mRooms)
        if (room && (definitionNumber == -1 || room->GetDefinitionNumber() == definitionNumber))
            found.push_back(room);
    return found;
}

bool TInfirmaryImpl::HasRoom(int number) const { return mRooms.count(number) != 0; }

std::shared_ptr<IInfirmaryPetRoom> TInfirmaryImpl::FindPetRoom(int number) const { return FindRoomByNumber(number); }

std::shared_ptr<TRoomBase> TInfirmaryImpl::GetSurgeryRoom() const { return mSurgeryRoom; }

std::shared_ptr<TInfirmaryDoctor> TInfirmaryImpl::GetDoctor(int index) const { return WorldItemAt(mDoctors, index); }

void TInfirmaryImpl::RegisterRequest(const std::string& name, const std::shared_ptr<TRequest>& request)
{
    // Null requests are ignored; requests under one name gather in the order registered,
    // duplicates included.
    if (request)
        mRequests[name].push_back(request);
}

float TInfirmaryImpl::GetPatienceModifier()
{
    const auto stage = mConfig ? mConfig->GetCurrentStageConfig() : nullptr;
    // Without a configuration or a current stage the modifier is 0.
    return stage ? stage->GetPatienceModifier(GetApplication()) : 0.0f;
}
