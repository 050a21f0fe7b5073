/*
 * Runs the ward's state machine: SetState runs the leave handler of the upgrade shop or clinic,
 * records the new state and runs its enter handler, and Update advances posted commands before
 * dispatching to the current state's update. The start level, shift end and upgrade shop enter
 * handlers set a countdown and open a dialog. WaitForDialog then holds their updates until the
 * countdown has run out and the screen is enabled again. A shift end asked for during the shop or
 * clinic is deferred, and UpdateWaitResume replays it once play resumes.
 */
#include "Game/TInfirmaryImpl.h"

#include "Base/Log.h"
#include "Base/Text/CountedNoun.h"
#include "Engine/Config/TLevelConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/GameplayLog.h"
#include "Engine/PointCounts.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TGameBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryNurse.h"
#include "Scene/ClipHelpers.h"
#include "Scene/CommandManager.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "World/CharacterAnimation.h"

namespace {

// Updates the dialog states only count down after they are entered, so that
// the dialog they posted has opened (and disabled the screen) before they look.
constexpr int kStateCountdown = 5;
// Delay handed to Post before each spot particle system is unpaused.
constexpr float kSpotParticleDelay = 0.5f;
const std::string kSpotParticleSuffix = "SpotParticle";

// The name ends in the suffix, and that is its only occurrence.
bool IsSpotParticleName(const std::string& name)
{
    // find gives the first occurrence, so "DeskSpotParticle" passes (4 + 12 == 16), but a name
    // holding the suffix twice fails because its first match does not end the name.
    const auto first = name.find(kSpotParticleSuffix);
    return first != std::string::npos && first + kSpotParticleSuffix.size() == name.size();
}

Vela::Clip::ClipPtr RootChild(const std::shared_ptr<Vela::Scene>& scene, const std::string& name)
{
    const auto& root = scene ? scene->GetRoot() : nullptr;
    return root ? root->FindChild(name) : nullptr;
}

} // namespace

void TInfirmaryImpl::SetState(EInfirmaryState::TYPE state)
{
    if (state == EInfirmaryState::kShiftEnd) {
        // The summary comes once per shift, and never over an open upgrade or
        // clinic dialog: there it waits until the break is over.
        if (mShiftEndEntered)
            return;
        // UpdateWaitResume reads this flag after the dialog closes and enters the shift end then.
        if (mState == EInfirmaryState::kUpgradeShop || mState == EInfirmaryState::kClinic) {
            mShiftEndDeferred = true;
            return;
        }
    }
    // Captured before mState changes, so OnEnterPlay can tell a return from pause apart from other
    // entries.
    const int left = mState;
    if (left == EInfirmaryState::kUpgradeShop)
        OnLeaveUpgradeShop();
    else if (left == EInfirmaryState::kClinic)
        OnLeaveClinic();
    mState = state;
    // States with no case here, such as kPaused, are only recorded.
    switch (state) {
    case EInfirmaryState::kStartLevel: OnEnterStartLevel(); break;
    case EInfirmaryState::kPlay: OnEnterPlay(left); break;
    case EInfirmaryState::kShiftEnd: OnEnterShiftEnd(); break;
    case EInfirmaryState::kUpgradeShop: OnEnterUpgradeShop(); break;
    case EInfirmaryState::kClinic: OnEnterClinic(); break;
    default: break;
    }
}

void TInfirmaryImpl::Update(float seconds)
{
    // Commands run first, so a dialog posted with no delay opens in this update, before the state
    // updates below test the screen.
    if (mCommandManager)
        mCommandManager->Update(seconds);
    // Read afresh before each test: a move to a later state runs its handler in this update.
    if (mState == EInfirmaryState::kStartLevel)
        UpdateStartLevel(seconds);
    if (mState == EInfirmaryState::kPlay)
        UpdatePlay(seconds);
    if (mState == EInfirmaryState::kPaused)
        UpdatePaused(seconds);
    if (mState == EInfirmaryState::kShiftEnd)
        UpdateShiftEnd(seconds);
    if (mState == EInfirmaryState::kUpgradeShop || mState == EInfirmaryState::kClinic)
        UpdateWaitResume(seconds);
}

// With mCountdown at 5, six calls return false as it falls to -1, and only then is the screen's
// disabled flag consulted each update.
bool TInfirmaryImpl::WaitForDialog()
{
    if (mCountdown >= 0) {
        --mCountdown;
        UpdateHud();
        return false;
    }
    if (IsScreenDisabled()) {
        UpdateHud();
        return false;
    }
    return true;
}

void TInfirmaryImpl::Post(Handler call, float delay)
{
    if (!mCommandManager) {
        LOG_WARNING("The ward has no command manager; a posted call is dropped");
        return;
    }
    mCommandManager->AddCommand(std::move(call), 0.0f, delay);
}

// The briefing is posted instead of shown here, and the countdown gives it time to open before
// UpdateStartLevel looks.
void TInfirmaryImpl::OnEnterStartLevel()
{
    mCountdown = kStateCountdown;
    const auto application = GetApplication();
    GameplayLog(" START Level: %d, Stage: %d", application ? application->GetCurrentLevel() : 0,
                application ? application->GetCurrentStage() : 0);
    Post([this] { ShowBriefingPanel(); });
}

void TInfirmaryImpl::UpdateStartLevel(float)
{
    if (!WaitForDialog())
        return;
    // The shop opens first only when CanBuyUpgrade finds a next upgrade the nurse's points plus
    // the profile's level points can pay for.
    SetState(CanBuyUpgrade() ? EInfirmaryState::kUpgradeShop : EInfirmaryState::kPlay);
}

void TInfirmaryImpl::OnEnterPlay(int stateLeft)
{
    // Returning from pause skips the tutorial advance and setup; mPlaySetUpDone keeps the spot
    // particles to one start per ward, and endless wards never start them.
    if (stateLeft != EInfirmaryState::kPaused) {
        if (mTutorial)
            mTutorial->Advance({});
        if (!IsEndless() && !mPlaySetUpDone) {
            StartSpotParticles();
            mPlaySetUpDone = true;
        }
    }
    UpdateHud();
}

void TInfirmaryImpl::StartSpotParticles()
{
    const auto scene = GetScene();
    const auto& root = scene ? scene->GetRoot() : nullptr;
    if (!root)
        return;
    // Only direct children of the root are searched, not deeper clips.
    for (const auto& child : root->GetChildren()) {
        if (!child || !IsSpotParticleName(child->GetName()))
            continue;
        const auto controller = std::dynamic_pointer_cast<Vela::TParticleControler>(child->GetContent());
        if (!controller || !controller->GetSystem())
            continue;
        // Held weakly, so a system destroyed before the delay ends is simply skipped.
        const std::weak_ptr<KPE::kpeParticleSystem> system = controller->GetSystem();
        Post(
            [system] {
                if (const auto running = system.lock())
                    running->SetPaused(false);
            },
            kSpotParticleDelay);
    }
}

void TInfirmaryImpl::UpdatePaused(float)
{
    if (IsScreenDisabled())
        return;
    // Entered with kPaused as the left state, so OnEnterPlay does only the HUD update.
    SetState(EInfirmaryState::kPlay);
    ReportWorldEvent("PAUSE", "enable=0");
}

void TInfirmaryImpl::OnEnterShiftEnd()
{
    // Set first, so any later SetState(kShiftEnd) returns at once.
    mShiftEndEntered = true;
    const auto application = GetApplication();
    const int points = GetTotalPoints();
    const auto stage = mConfig ? mConfig->GetCurrentStageConfig() : nullptr;
    // The goal is truncated to int, and a missing stage gives 0, so any non-negative total plays
    // the success sound.
    const int goal = stage ? static_cast<int>(stage->GetGoalPoints(application)) : 0;
    PlayWorldSound(points < goal ? "SOUND_H_SHIFT_END_FAIL" : "SOUND_H_SHIFT_END");
    mCountdown = kStateCountdown;
    GameplayLog(" \tPatients lost: %d, Points earned: %d, Hearts earned: %d", mMovedPatients, points, mHeartsEarned);
    GameplayLog(" END STAGE Level: %d, Stage: %d", application ? application->GetCurrentLevel() : 0,
                application ? application->GetCurrentStage() : 0);
    Post([this] { ShowEndOfShiftPanel(); });
    const auto scene = GetScene();
    if (scene && scene->GetRoot())
        Vela::PauseClipImagesRecursive(scene->GetRoot());
}

void TInfirmaryImpl::UpdateShiftEnd(float)
{
    if (!WaitForDialog())
        return;
    // The summary was closed without leaving the ward: back to the main menu.
    if (const auto menus = GetMenus())
        menus->ChangeMenu(kMenuIdMain);
}

void TInfirmaryImpl::OnEnterUpgradeShop()
{
    mCountdown = kStateCountdown;
    mHiddenButtons.clear();
    const auto owner = mOwner.lock();
    // Only buttons visible now are hidden and remembered, so leaving restores exactly these.
    for (const char* name : {"RetryButton", "PauseButton"}) {
        const auto button = owner ? owner->FindButton(name) : nullptr;
        if (!button || !button->IsVisible())
            continue;
        button->SetVisible(false);
        mHiddenButtons.push_back(button);
    }
    if (const auto hud = RootChild(GetScene(), "HUD"))
        hud->Show(false);
    if (mNurse) {
        mNurse->ResetMovement();
        mNurse->PlaceAtNode(FindSceneObjectImpl("ChartDef"));
        mNurse->SetStateAndDirection(kStateIdle, kDirectionRight, kStateNone);
        mNurse->Update(0.0f);
    }
    // Each action is marked canceled before popping; the loop is bounded by the starting count and
    // stops early when the queue empties.
    for (auto& action : mActionQueue)
        action.mCanceled = true;
    for (auto pending = mActionQueue.size(); pending > 0 && !mActionQueue.empty(); --pending)
        PopActionQueue({});
    // Banked before the dialog opens, so the shop's budget already holds the shift's points.
    BankNursePoints();
    if (const auto menus = GetMenus())
        menus->ShowDialog(kMenuIdUpgradeDialog);
}

// Moves the nurse's points into mBankedPoints and the profile's level points: nurse 120 and banked
// 300 become nurse 0 and banked 420, with the profile gaining 120, so CanBuyUpgrade's sum counts
// them once.
void TInfirmaryImpl::BankNursePoints()
{
    const int points = mNurse ? mNurse->GetPoints() : 0;
    mBankedPoints = AddPointCounts(mBankedPoints, points);
    if (mNurse)
        mNurse->AddPoints(-points);
    const auto application = GetApplication();
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr;
    if (!profile) {
        // The shift total keeps them; only the upgrade budget goes without.
        LOG_INFO("No current profile: the upgrade budget goes without the shift's %s",
                 Vela::CountedNoun(points, "point", "points").c_str());
        return;
    }
    profile->SetCurrentLevelPoints(TGameProfile::AddCounts(profile->GetCurrentLevelPoints(), points));
}

void TInfirmaryImpl::OnLeaveUpgradeShop()
{
    // Apply is called for each upgrade in the map, whatever its state.
    if (mConfig)
        for (const auto& [name, upgrade] : mConfig->GetUpgradeMap())
            if (upgrade)
                upgrade->Apply(GetScene());
    for (const auto& button : mHiddenButtons)
        if (button)
            button->SetVisible(true);
    mHiddenButtons.clear();
    if (const auto hud = RootChild(GetScene(), "HUD"))
        hud->Show(true);
}

void TInfirmaryImpl::OnEnterClinic()
{
    if (const auto menus = GetMenus())
        menus->ShowDialog(kClinicGameScreenId);
}

// Leaving the clinic applies upgrades and restores the buttons and HUD exactly as leaving the shop
// does.
void TInfirmaryImpl::OnLeaveClinic() { OnLeaveUpgradeShop(); }

void TInfirmaryImpl::UpdateWaitResume(float)
{
    if (!WaitForDialog())
        return;
    // Play is entered first so mState is no longer the shop or clinic; otherwise the kShiftEnd
    // below would be deferred again.
    SetState(EInfirmaryState::kPlay);
    if (!mShiftEndDeferred)
        return;
    mShiftEndDeferred = false;
    SetState(EInfirmaryState::kShiftEnd);
}
