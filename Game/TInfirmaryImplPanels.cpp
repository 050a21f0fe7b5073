// The three panels between shifts: the briefing before a stage, the summary
// at its end (which also writes the shift into the player's profile) and the
// continue action that may offer expert mode and then moves to the next stage.
//
// Both panels are dialogs of the menu manager filled by clip path. A dialog is
// filled once it is attached to the widget manager (its layout is read then);
// until then the filling waits in the dialog's attach callback. Missing clips
// and buttons are skipped one by one.
#include "Game/TInfirmaryImpl.h"

#include "App/IMainLoop.h"
#include "App/System.h"
#include "Base/Log.h"
#include "Engine/Config/TLevelConfig.h"
#include "Engine/Menus/TMenuTryExpertModeDialog.h"
#include "Engine/PointCounts.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TCutscenePlayer.h"
#include "Engine/TGameBase.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryNurse.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Music/MusicInterface.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

namespace {

// The career: levels 0 to 4 of ten stages each, stage numbers 0 to 49.
constexpr int kPanelsStagesPerLevel = 10;
constexpr int kPanelsLastLevel = 4;
constexpr int kPanelsLastCareerStage = kPanelsStagesPerLevel * (kPanelsLastLevel + 1) - 1;
// The stage record every endless shift plays.
constexpr int kPanelsEndlessStage = 10;
// Hearts that open the clinic before the player has visited it once.
constexpr int kPanelsFirstClinicHearts = 10;
// Expert shifts in a row, each at 1.2 (6 / 5) times the expert score, before expert mode is offered.
constexpr int kPanelsExpertShiftsBeforeOffer = 4;
constexpr long long kPanelsStreakNumerator = 6;
constexpr long long kPanelsStreakDenominator = 5;
// A won shift's summary praises the shift in the stage's own words while at
// most this many patients walked out; past it, a line that says so.
constexpr int kPanelsFewPatientsLost = 2;
constexpr char kPanelsWonWithPatientsLost[] = "SUMMARY_WON_PATIENTS_LOST";

using PanelPtr = std::shared_ptr<TMenuBase>;
using WeakWorld = std::weak_ptr<TInfirmaryImpl>;
using PanelFiller = void (*)(TInfirmaryImpl&, const WeakWorld&, const PanelPtr&);

// What the panels show and record of the shift that is ending or about to start.
struct PanelsShift {
    std::shared_ptr<TApplication> application;
    std::shared_ptr<TLevelConfig> record;
    int level = 0;
    int stage = 0;
    bool endless = false;
    int goal = 0;
    int expert = 0;
    int points = 0;
    bool won = false;
    bool expertReached = false;
    bool nextStageExists = false;
};

PanelsShift PanelsReadShift(TInfirmaryImpl& world)
{
    PanelsShift shift;
    const auto owner = world.GetOwnerScreen();
    shift.application = owner ? owner->GetApplication() : nullptr;
    if (shift.application) {
        shift.level = shift.application->GetCurrentLevel();
        shift.stage = shift.application->GetCurrentStage();
        shift.endless = shift.application->IsEndlessMode();
    }
    shift.record = world.mConfig ? world.mConfig->GetCurrentStageConfig() : nullptr;
    if (shift.record) {
        shift.goal = static_cast<int>(shift.record->GetGoalPoints(shift.application));
        shift.expert = static_cast<int>(shift.record->GetExpertPoints(shift.application));
    } else {
        LOG_ERROR("Stage %d of level %d has no record: the shift cannot be judged", shift.stage, shift.level);
    }
    shift.points = world.GetTotalPoints();
    // Without its record a career shift is not won: nothing unlocks on a guess.
    const bool judged = !shift.endless && shift.record;
    shift.won = judged && shift.points >= shift.goal;
    shift.expertReached = judged && shift.points >= shift.expert;
    shift.nextStageExists =
        !shift.endless && shift.level * kPanelsStagesPerLevel + shift.stage < kPanelsLastCareerStage;
    return shift;
}

std::shared_ptr<TGameProfile> PanelsProfileOf(const std::shared_ptr<TApplication>& application)
{
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    return profiles ? profiles->GetCurrentProfile() : nullptr;
}

// The manager whose stack holds the level screen: the application's.
std::shared_ptr<TMenuManager> PanelsMenuManager(TInfirmaryImpl& world)
{
    const auto owner = world.GetOwnerScreen();
    if (!owner)
        return nullptr;
    if (auto manager = owner->GetMenuManager())
        return manager;
    const auto application = owner->GetApplication();
    return application ? application->GetMenuManager() : nullptr;
}

// A game without that screen (no factory registered for it) cannot be sent
// there: the hearts then wait in the profile and the game goes on.
bool PanelsCanOpen(const std::shared_ptr<TMenuManager>& manager, int id)
{
    const TMenuInfo* row = manager ? manager->FindMenuById(id) : nullptr;
    if (row && row->mFactory)
        return true;
    LOG_INFO("Screen %d cannot be opened in this game; the game goes on without it", id);
    return false;
}

// The panels' title: "COMMON_LEVEL" followed by the stage's number as the
// player counts it. An endless shift is named as the main menu and the level
// map name it ("Endless shift: Ward 3"): a shift number would be taken for
// the career's shift of that number.
std::wstring PanelsStageText(const PanelsShift& shift)
{
    std::wstring endless;
    std::wstring ward;
    if (shift.endless && shift.application && shift.application->TryGetString("MENU_NEW_ENDLESS", endless) &&
        shift.application->TryGetString("LEVEL_NAME_" + std::to_string(shift.level + 1), ward))
        return endless + L": " + ward;
    std::wstring prefix;
    if (!shift.application || !shift.application->TryGetString("COMMON_LEVEL", prefix))
        prefix.clear();
    const int shown = shift.endless ? shift.level + 1 : shift.level * kPanelsStagesPerLevel + shift.stage + 1;
    return prefix + std::to_wstring(shown);
}

void PanelsShow(const Vela::Clip::ClipPtr& root, const char* path, bool visible)
{
    if (const auto clip = root->FindChild(path))
        clip->Show(visible);
}

void PanelsSetNumber(const Vela::Clip::ClipPtr& root, const char* path, int value)
{
    Vela::SetChildTextWithShadowsUtf8(root, path, std::to_string(value));
}

void PanelsBindButton(const TMenuBase& panel, const char* name, std::function<void()> handler)
{
    const auto button = panel.FindButton(std::string(name));
    if (button && button->GetWidget())
        button->GetWidget()->SetClickHandler(std::move(handler));
}

bool PanelsOnStack(const TMenuManager& manager, const PanelPtr& panel)
{
    const auto& stack = manager.GetStack();
    return std::any_of(stack.begin(), stack.end(),
                       [&panel](const TMenuManager::TStackEntry& entry) { return entry.mMenu == panel; });
}

// Opens the dialog over the level screen (nothing new when it is already the
// top dialog) and has the filler fill it: at once when it is attached, else
// from its attach callback. A dialog that cannot be opened, or is closed
// before it is shown (its layout could not be read), is "filled" as an empty
// panel, so that what the filler must do besides showing still happens.
void PanelsOpen(TInfirmaryImpl& world, const WeakWorld& self, int id, PanelFiller filler)
{
    const auto manager = PanelsMenuManager(world);
    if (!manager) {
        LOG_ERROR("No menu manager: the ward's panel %d is not shown", id);
        filler(world, self, nullptr);
        return;
    }
    manager->ShowDialog(id);
    const auto& stack = manager->GetStack();
    if (stack.empty() || stack.back().mId != id || !stack.back().mMenu) {
        LOG_ERROR("The ward's panel %d could not be opened", id);
        filler(world, self, nullptr);
        return;
    }
    const PanelPtr panel = stack.back().mMenu;
    if (panel->WasAddedToManager()) {
        filler(world, self, panel);
        return;
    }
    const std::weak_ptr<TMenuBase> weakPanel = panel;
    const std::weak_ptr<TMenuManager> weakManager = manager;
    panel->SetAttachCallback([self, weakPanel, weakManager, filler] {
        const auto attached = self.lock();
        if (!attached)
            return;
        const auto shown = weakPanel.lock();
        const auto menus = weakManager.lock();
        filler(*attached, self, shown && menus && PanelsOnStack(*menus, shown) ? shown : nullptr);
    });
}

void PanelsFillBriefing(TInfirmaryImpl& world, const WeakWorld&, const PanelPtr& panel)
{
    if (!panel)
        return;
    const auto& scene = panel->GetScene();
    const auto root = scene ? scene->GetRoot() : nullptr;
    if (!root)
        return;
    const PanelsShift shift = PanelsReadShift(world);
    Vela::SetChildTextWithShadowsW(root, "Panel.LevelStageText", PanelsStageText(shift));
    if (shift.record)
        Vela::SetChildTextWithShadows(root, "Panel.BriefingText", shift.record->mBriefingText);
    if (!shift.endless) {
        char path[64];
        std::snprintf(path, sizeof(path), "_root.Panel.BriefingImages.Level%02dStage%02d", shift.level, shift.stage);
        if (const auto image = scene->GetImage(path))
            image->SetDrawEnabled(true);
    }
    PanelsSetNumber(root, "Panel.GoalPanel.Goal.Value", shift.goal);
    PanelsSetNumber(root, "Panel.GoalPanel.ExpertGoal.Value", shift.expert);
    PanelsShow(root, "Panel.GoalPanel", !shift.endless);
}

// Stage completion, the unlocked next stage or level, the expert mark and the expert streak.
void PanelsRecordProgress(TInfirmaryImpl& world, TGameProfile& profile, const PanelsShift& shift)
{
    profile.SetStageComplete(shift.level, shift.stage, true);
    if (shift.nextStageExists) {
        if (shift.stage < kPanelsStagesPerLevel - 1) {
            if (profile.GetStage(shift.level) == shift.stage)
                profile.SetStage(shift.level, std::max(profile.GetStage(shift.level), shift.stage + 1));
        } else if (shift.stage == kPanelsStagesPerLevel - 1) {
            profile.SetLevel(std::max(profile.GetLevel(), shift.level + 1));
        }
    }
    if (shift.expertReached)
        profile.SetStageExpert(shift.level, shift.stage, true);
    const bool streak = shift.expertReached && static_cast<long long>(shift.expert) * kPanelsStreakNumerator <=
                                                   static_cast<long long>(shift.points) * kPanelsStreakDenominator;
    if (!streak) {
        profile.SetExpertInRow(0);
        return;
    }
    const int inRow = profile.GetExpertInRow() + 1;
    world.mExpertOfferPending = inRow >= kPanelsExpertShiftsBeforeOffer && !profile.IsExpertInRowAsked();
    profile.SetExpertInRow(inRow);
}

// Through the profile list's save, which writes the store's file safely
// (a temporary file renamed over the old one).
void PanelsSaveProfile(const std::shared_ptr<TApplication>& application)
{
    if (const auto profiles = application ? application->GetGameProfileManager() : nullptr)
        profiles->Save();
}

// The shift's result goes into the profile, and the profile to its file,
// once per world, however often the summary is filled: a second fill must not
// count the points, the hearts or the expert streak again.
void PanelsRecordShift(TInfirmaryImpl& world, const PanelsShift& shift, const std::shared_ptr<Vela::Scene>& panelScene)
{
    world.mShiftRecorded = true;
    world.mShiftWon = shift.won;
    if (const auto music = Vela::System::GetMusic())
        music->StopSet(false);
    if (shift.expertReached && panelScene)
        world.PlayVictoryEffect(panelScene);
    const auto profile = PanelsProfileOf(shift.application);
    if (shift.won || shift.endless) {
        const int nursePoints = world.mNurse ? world.mNurse->GetPoints() : 0;
        if (profile) {
            profile->SetCurrentLevelPoints(TGameProfile::AddCounts(profile->GetCurrentLevelPoints(), nursePoints));
            profile->SetSpecialPointCount(
                TGameProfile::AddCounts(profile->GetSpecialPointCount(), world.mHeartsEarned));
        }
        // The points move from the nurse's counter to the banked ones: the shift total stays.
        world.mBankedPoints = AddPointCounts(world.mBankedPoints, nursePoints);
        if (world.mNurse)
            world.mNurse->AddPoints(-nursePoints);
    }
    if (shift.won && profile)
        PanelsRecordProgress(world, *profile, shift);
    world.mRecordedHearts = world.mHeartsEarned;
    world.mHeartsEarned = 0;
    // A player may close the game on the summary, or the program may be
    // stopped there: the shift's result reaches the file now, not only when
    // the level screen goes after Continue. A failed career shift changed
    // nothing in the profile.
    if (profile && (shift.won || shift.endless))
        PanelsSaveProfile(shift.application);
}

// The line under the result: the stage's win or lose text, or for a shift won
// while many patients walked out, a line that does not praise it for them.
std::string PanelsSummaryLine(const TInfirmaryImpl& world, const PanelsShift& shift)
{
    if (!shift.won)
        return shift.record->mLoseText;
    return world.mMovedPatients > kPanelsFewPatientsLost ? kPanelsWonWithPatientsLost : shift.record->mWinText;
}

// Without a panel only the shift's result is recorded: a summary that cannot
// be shown must not cost the player the shift.
void PanelsFillSummary(TInfirmaryImpl& world, const WeakWorld& self, const PanelPtr& panel)
{
    const auto scene = panel ? panel->GetScene() : nullptr;
    const PanelsShift shift = PanelsReadShift(world);
    const auto levelScene = world.GetScene();
    if (scene && levelScene)
        scene->SetParticleManager(levelScene->GetParticleManager());
    if (!world.mShiftRecorded)
        PanelsRecordShift(world, shift, scene);
    if (const auto root = scene ? scene->GetRoot() : nullptr) {
        Vela::SetChildTextWithShadowsW(root, "Panel.LevelStageText", PanelsStageText(shift));
        PanelsShow(root, "Panel.WinImage", shift.won);
        PanelsShow(root, "Panel.WinButtons", shift.won);
        PanelsShow(root, "Panel.FailImage", !shift.won);
        PanelsShow(root, "Panel.FailButtons", !shift.won);
        if (shift.record)
            Vela::SetChildTextWithShadows(root, "Panel.GoalReachedText", PanelsSummaryLine(world, shift));
        PanelsShow(root, "Panel.GoalReachedText", !shift.expertReached);
        PanelsShow(root, "Panel.ExpertReachedText", shift.expertReached);
        PanelsSetNumber(root, "Panel.Stats.PatientsHealed.Value", world.mHealedPatients);
        PanelsSetNumber(root, "Panel.Stats.PatientsMoved.Value", world.mMovedPatients);
        PanelsSetNumber(root, "Panel.Stats.SpecialPointsCollected.Value", world.mRecordedHearts);
        PanelsSetNumber(root, "Panel.Stats.BestCombo.Value", world.mLongestDeliveryChain);
        PanelsSetNumber(root, "Panel.Stats.Score.Value", world.GetTotalPoints());
        PanelsSetNumber(root, "Panel.Stats.Goal.Value", shift.goal);
        PanelsSetNumber(root, "Panel.Stats.ExpertGoal.Value", shift.expert);
        PanelsShow(root, "Panel.Stats.Goal", !shift.endless);
        PanelsShow(root, "Panel.Stats.ExpertGoal", !shift.endless);
    }
    if (!panel)
        return;
    const auto next = [self] {
        if (const auto pressed = self.lock())
            pressed->OfferExpertMode();
    };
    // A second press (or the other retry button) while the screen changes is ignored.
    const auto retry = [self] {
        const auto pressed = self.lock();
        if (!pressed || pressed->mShiftLeft)
            return;
        pressed->mShiftLeft = true;
        pressed->RestartLevel();
    };
    PanelsBindButton(*panel, "ContinueButton", next);
    PanelsBindButton(*panel, "Continue2Button", next);
    PanelsBindButton(*panel, "RetryButton", retry);
    PanelsBindButton(*panel, "Retry2Button", retry);
}

void PanelsAnnounceNextScreen(TApplication& application, int nextScreen)
{
    application.SetNextScreenId(nextScreen);
    // The top screen is hidden and shown again, so the widget under the
    // resting pointer is found anew before the screens change.
    if (const auto loop = Vela::System::GetMainLoop())
        loop->RefreshTopScreen();
}

// Opens the expert-mode offer over the summary, which stays below it: the
// level screen stays covered until the answer has moved the game on, so the
// shift-end state never sees a free screen in between. False when it cannot
// be opened.
bool PanelsOfferExpertMode(TInfirmaryImpl& world, const WeakWorld& self)
{
    const auto manager = PanelsMenuManager(world);
    if (!manager)
        return false;
    manager->ShowDialog(kMenuIdTryExpertModeDialog);
    const auto& stack = manager->GetStack();
    if (stack.empty() || stack.back().mId != kMenuIdTryExpertModeDialog) {
        LOG_ERROR("The expert-mode offer could not be opened; the game goes on without it");
        return false;
    }
    if (const auto offer = std::dynamic_pointer_cast<TMenuTryExpertModeDialog>(stack.back().mMenu)) {
        offer->SetCallback([self] {
            if (const auto answered = self.lock())
                answered->OfferExpertMode();
        });
    } else {
        // Its answer cannot reach the world; the summary below it still offers Continue.
        LOG_ERROR("The expert-mode offer is not the offer dialog; its answer is not heard");
    }
    return true;
}

} // namespace

void TInfirmaryImpl::ShowBriefingPanel()
{
    const WeakWorld self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    PanelsOpen(*this, self, kMenuIdBriefing, &PanelsFillBriefing);
}

void TInfirmaryImpl::ShowEndOfShiftPanel()
{
    const WeakWorld self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    PanelsOpen(*this, self, kMenuIdSummary, &PanelsFillSummary);
}

void TInfirmaryImpl::OfferExpertMode()
{
    // The game has already moved on (a second press, or the offer answered after that).
    if (mShiftLeft)
        return;
    const auto owner = GetOwnerScreen();
    const auto application = owner ? owner->GetApplication() : nullptr;
    if (!application) {
        LOG_ERROR("No application: the summary cannot lead on");
        return;
    }
    if (const auto scene = GetScene(); scene && scene->GetParticleManager())
        scene->GetParticleManager()->KillAll();
    const WeakWorld self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    if (!application->IsExpertMode() && mExpertOfferPending) {
        mExpertOfferPending = false;
        if (PanelsOfferExpertMode(*this, self))
            return;
    }
    mShiftLeft = true;
    const auto manager = PanelsMenuManager(*this);
    // A lost career shift unlocked nothing and earns neither the stage's
    // closing story nor a visit to the clinic: the level map opens again,
    // with the stage still open there to be played anew.
    if (!application->IsEndlessMode() && !mShiftWon) {
        PanelsAnnounceNextScreen(*application, kMenuIdSelectLevel);
        if (LeaveLevelScreen(manager))
            manager->ChangeMenu(TMenuManager::kIdNext);
        return;
    }

    const int level = application->GetCurrentLevel();
    const int stage = application->GetCurrentStage();
    int newLevel = level;
    int newStage = kPanelsEndlessStage;
    bool careerDone = false;
    const auto profile = PanelsProfileOf(application);
    bool chooseWard = false;
    if (application->IsEndlessMode()) {
        // The next endless shift is the next ward's, on the endless record
        // again, when the level map shows that ward open; else the level map
        // opens, to choose among the open wards.
        newLevel = level + 1;
        careerDone = newLevel > kPanelsLastLevel;
        newLevel = std::min(newLevel, kPanelsLastLevel);
        if (!careerDone && newLevel > (profile ? profile->GetLevel() : 0)) {
            newLevel = level;
            chooseWard = true;
        }
    } else {
        int next = level * kPanelsStagesPerLevel + stage + 1;
        careerDone = next > kPanelsLastCareerStage;
        next = std::min(next, kPanelsLastCareerStage);
        newLevel = next / kPanelsStagesPerLevel;
        newStage = next % kPanelsStagesPerLevel;
    }

    int nextScreen = chooseWard ? kMenuIdSelectLevel : kInfirmaryGameScreenId;
    if (profile) {
        const int limit =
            profile->IsSpecialStageVisited() ? profile->GetSpecialStageMinimumPoints() : kPanelsFirstClinicHearts;
        if (profile->GetSpecialPointCount() >= limit && PanelsCanOpen(manager, kClinicGameScreenId))
            nextScreen = kClinicGameScreenId;
    }
    if (careerDone) {
        if (nextScreen != kClinicGameScreenId)
            nextScreen = kMenuIdMain;
        application->SetInSession(false);
    }
    PanelsAnnounceNextScreen(*application, nextScreen);

    // The closing cutscene of the stage just played, asked before the stage changes.
    const std::string cutscene = application->GetPostCutscenePath();
    application->SetCurrentLevel(newLevel);
    application->SetCurrentStage(newStage);
    if (!LeaveLevelScreen(manager))
        return;
    if (cutscene.empty()) {
        manager->ChangeMenu(TMenuManager::kIdNext);
        return;
    }
    manager->ChangeMenu(kMenuIdCutscene);
    const auto player = std::dynamic_pointer_cast<TCutscenePlayer>(manager->GetTopMenu());
    if (!player) {
        LOG_ERROR("The cutscene screen cannot play '%s'; going on to the next screen", cutscene.c_str());
        manager->ChangeMenu(TMenuManager::kIdNext);
        return;
    }
    player->SetCutscene(cutscene, TCutscenePlayer::kModeClosing);
}

bool TInfirmaryImpl::LeaveLevelScreen(const std::shared_ptr<TMenuManager>& manager) const
{
    if (!manager) {
        LOG_ERROR("No menu manager: the next screen cannot be opened");
        return false;
    }
    // The level screen is a persistent entry: going back to the screen below
    // it first lets this shift go instead of stacking the next one on it.
    const int below = FindScreenBelowOwner(*manager);
    if (below != TMenuManager::kIdNone)
        manager->ChangeMenu(below);
    return true;
}
