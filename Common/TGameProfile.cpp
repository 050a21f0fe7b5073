/*
 * Keeps a player's game progress as named keys of a profile: level and stage, points, tutorial
 * answers, difficulty, expert-mode counters and special-stage state. Each getter returns a fixed
 * default when its key is missing. Point keys depend on the application's current level and on
 * endless mode, so one setter writes different keys as those change. Starting a session tells the
 * trophy hub after the base profile has started. Ending a session or saving tells it before the
 * base code runs.
 */
#include "Common/TGameProfile.h"

#include "Common/TApplication.h"
#include "Common/TTrophyManager.h"

#include <cstdio>

namespace {

const char kExpertModeKey[] = "ExpertMode";
const char kAllTutorialsKey[] = "Tutorial.All";
const char kDifficultySelectedKey[] = "DifficultySelected";
const char kRateMyAppStageKey[] = "RateMyAppStage";
const char kSpecialStageMinimumPointsKey[] = "SpecialStageMinimumPoints";
const char kSpecialStageVisitedKey[] = "SpecialStageVisited";
const char kExpertInRowAskedKey[] = "ExpertInRowAsked";
const char kExpertInRowKey[] = "ExpertInRow";

// "Level_%02d": the padded level form of the stored keys.
std::string LevelKey(int level)
{
    // 32 bytes hold "Level_" and the digits of any int; levels below 10 get a leading zero, so 3
    // gives "Level_03".
    char key[32];
    std::snprintf(key, sizeof key, "Level_%02d", level);
    return key;
}

std::string TutorialKey(const std::string& id)
{
    return "Tutorial.Id." + id;
}

// Both tutorial answers are written in the same order: skip first, then asked.
void WriteTutorialFlags(TProfile& profile, const std::string& base, bool skip, bool asked)
{
    profile.SetBool(base + ".Skip", skip);
    profile.SetBool(base + ".Asked", asked);
}

} // namespace

std::string TGameProfile::StageKey(int level)
{
    // Uses the unpadded number, unlike the padded LevelKey form used for points and expert flags:
    // kLevelKey, then "2", then "Stage" for level 2.
    return kLevelKey + std::to_string(level) + "Stage";
}

std::string TGameProfile::LevelPointsKey(int level, bool endless)
{
    // Level 4 in endless mode gives "Level_04.Endless.PointCount"; career mode leaves out
    // ".Endless".
    return LevelKey(level) + (endless ? ".Endless" : "") + ".PointCount";
}

std::string TGameProfile::SpecialPointsKey(bool endless)
{
    // Endless and career special points are kept apart: "Endless.SpecialPointCount" versus
    // "SpecialPointCount".
    return std::string(endless ? "Endless." : "") + "SpecialPointCount";
}

void TGameProfile::StartSession()
{
    // The base session starts first, so the trophy hub hears of a session that is already under
    // way.
    TProfile::StartSession();
    NotifySessionStarted();
}

void TGameProfile::EndSession()
{
    // The trophy hub hears of the save while the base session still runs; the base EndSession
    // follows.
    NotifyProgressSaved();
    TProfile::EndSession();
}

void TGameProfile::InitNew()
{
    TProfile::InitNew();
    // The zero points are written only under the keys of the current level and mode, because both
    // setters pick their key from the application.
    SetCurrentLevelPoints(0);
    SetSpecialPointCount(0);
    SetProgress(0.0f);
}

void TGameProfile::OnDelete()
{
    TProfile::OnDelete();
}

void TGameProfile::OnLoaded()
{
    TProfile::OnLoaded();
}

void TGameProfile::OnSave()
{
    NotifyProgressSaved();
    TProfile::OnSave();
}

void TGameProfile::SetLevel(int level)
{
    SetInt(kLevelKey, level);
}

int TGameProfile::GetLevel() const
{
    return GetInt(kLevelKey, 0);
}

void TGameProfile::SetStage(int level, int stage)
{
    SetInt(StageKey(level), stage);
}

int TGameProfile::GetStage(int level) const
{
    return GetInt(StageKey(level), 0);
}

// Writes under the key of the application's current level and mode, so the value read back changes
// when either of them changes.
void TGameProfile::SetCurrentLevelPoints(int points)
{
    SetLevelPoints(points, GetApplicationLevel());
}

int TGameProfile::GetCurrentLevelPoints() const
{
    return GetLevelPoints(GetApplicationLevel());
}

void TGameProfile::SetLevelPoints(int points, int level)
{
    SetInt(LevelPointsKey(level, IsEndless()), points);
}

int TGameProfile::GetLevelPoints(int level) const
{
    return GetInt(LevelPointsKey(level, IsEndless()), 0);
}

void TGameProfile::SetSpecialPointCount(int points)
{
    SetInt(SpecialPointsKey(IsEndless()), points);
}

int TGameProfile::GetSpecialPointCount() const
{
    return GetInt(SpecialPointsKey(IsEndless()), 0);
}

void TGameProfile::SetProgress(float progress)
{
    SetFloat(kProgressKey, progress);
}

float TGameProfile::GetProgress() const
{
    return GetFloat(kProgressKey, 0.0f);
}

void TGameProfile::SetExpertModeFlag(bool expert)
{
    SetInt(kExpertModeKey, expert ? 1 : 0);
}

bool TGameProfile::GetExpertModeFlag() const
{
    return GetBool(kExpertModeKey, false);
}

bool TGameProfile::IsTutorialSkipped(const std::string& id) const
{
    return GetBool(TutorialKey(id) + ".Skip", false);
}

void TGameProfile::SetTutorialFlags(const std::string& id, bool skip, bool asked)
{
    // The pair sits under "Tutorial.Id.<id>.Skip" and "Tutorial.Id.<id>.Asked"; the all-tutorials
    // pair uses "Tutorial.All" as its base instead.
    WriteTutorialFlags(*this, TutorialKey(id), skip, asked);
}

bool TGameProfile::IsTutorialAsked(const std::string& id) const
{
    return GetBool(TutorialKey(id) + ".Asked", false);
}

bool TGameProfile::IsAllTutorialsSkipped() const
{
    return GetBool(std::string(kAllTutorialsKey) + ".Skip", false);
}

void TGameProfile::SetAllTutorialFlags(bool skip, bool asked)
{
    WriteTutorialFlags(*this, kAllTutorialsKey, skip, asked);
}

bool TGameProfile::IsAllTutorialsAsked() const
{
    return GetBool(std::string(kAllTutorialsKey) + ".Asked", false);
}

bool TGameProfile::IsDifficultySelected() const
{
    return GetBool(kDifficultySelectedKey, false);
}

void TGameProfile::SetDifficultySelected(bool selected)
{
    SetBool(kDifficultySelectedKey, selected);
}

void TGameProfile::SetStageExpert(int level, int stage, bool expert)
{
    // For level 1, stage 3, the key is "Level_01.Stage3.Expert".
    SetBool(LevelKey(level) + ".Stage" + std::to_string(stage) + ".Expert", expert);
}

bool TGameProfile::IsStageExpert(int level, int stage) const
{
    return GetBool(LevelKey(level) + ".Stage" + std::to_string(stage) + ".Expert", false);
}

void TGameProfile::SetStageComplete(int level, int stage, bool complete)
{
    // For level 2, stage 5, the key is kLevelKey followed by "2Stage5Complete".
    SetBool(StageKey(level) + std::to_string(stage) + "Complete", complete);
}

void TGameProfile::SetRateMyAppStage(int stage)
{
    SetInt(kRateMyAppStageKey, stage);
}

void TGameProfile::SetSpecialStageMinimumPoints(int points)
{
    SetInt(kSpecialStageMinimumPointsKey, points);
}

int TGameProfile::GetSpecialStageMinimumPoints() const
{
    return GetInt(kSpecialStageMinimumPointsKey, 0);
}

void TGameProfile::SetSpecialStageVisited(bool visited)
{
    SetBool(kSpecialStageVisitedKey, visited);
}

bool TGameProfile::IsSpecialStageVisited() const
{
    return GetBool(kSpecialStageVisitedKey, false);
}

void TGameProfile::SetExpertInRowAsked(bool asked)
{
    SetBool(kExpertInRowAskedKey, asked);
}

bool TGameProfile::IsExpertInRowAsked() const
{
    return GetBool(kExpertInRowAskedKey, false);
}

void TGameProfile::SetExpertInRow(int count)
{
    SetInt(kExpertInRowKey, count);
}

int TGameProfile::GetExpertInRow() const
{
    return GetInt(kExpertInRowKey, 0);
}

// --- What the profile needs of the application ------------------------------
// Without an application (a profile read outside a running game) the career
// keys of level 0 are used and no trophy hub is told.

bool TGameProfile::IsEndless() const
{
    const auto application = GetApplication();
    return application && application->IsEndlessMode();
}

int TGameProfile::GetApplicationLevel() const
{
    const auto application = GetApplication();
    return application ? application->GetCurrentLevel() : 0;
}

void TGameProfile::NotifySessionStarted() const
{
    const auto application = GetApplication();
    // The trophy hub is told only when both the application and its trophy manager exist;
    // otherwise the call does nothing.
    const auto trophies = application ? application->GetTrophyManager() : nullptr;
    if (trophies)
        trophies->NotifySessionStarted();
}

void TGameProfile::NotifyProgressSaved() const
{
    const auto application = GetApplication();
    const auto trophies = application ? application->GetTrophyManager() : nullptr;
    if (trophies)
        trophies->NotifyProgressSaved();
}
