// The progress of a time-management game on top of TProfile: level and stage
// reached, points per level, special points, progress, expert mode, tutorial
// answers, difficulty choice and the flags of the level map and the expert offer.
//
// Stored keys (L = level, S = stage, both 0-based; "Level_%02d" is FormatLevelKey):
//   "Level", "Level<L>Stage", "Level<L>Stage<S>Complete"   (no separator, no padding)
//   "Level_%02d.PointCount", "Level_%02d.Endless.PointCount"
//   "SpecialPointCount", "Endless.SpecialPointCount", "Progress", "ExpertMode"
//   "Tutorial.Id.<id>.Skip|Asked", "Tutorial.All.Skip|Asked", "DifficultySelected"
//   "Level_%02d.Stage<S>.Expert", "RateMyAppStage", "SpecialStageMinimumPoints",
//   "SpecialStageVisited", "ExpertInRowAsked", "ExpertInRow"
// The endless forms are used while the application is in endless mode.
#pragma once

#include "Engine/PointCounts.h"
#include "Engine/Profiles/TProfile.h"

#include <string>

class TGameProfile : public TProfile {
public:
    static constexpr const char* kLevelKey = "Level";
    static constexpr const char* kProgressKey = "Progress";
    // Points and hearts are counts within [-kMaxCount, kMaxCount]: a stored
    // count beyond it (a damaged or edited profile) is taken as the bound, and
    // sums saturate there, so a count never wraps.
    static constexpr int kMaxCount = kMostPointCount;

    // count + added, held within the bounds of a count.
    static int AddCounts(int count, int added);

    void StartSession() override;
    void EndSession() override;
    void InitNew() override;
    void OnDelete() override;
    void OnLoaded() override;
    void OnSave() override;

    virtual void SetLevel(int level);
    virtual int GetLevel() const;
    virtual void SetStage(int level, int stage);
    virtual int GetStage(int level) const;
    virtual void SetCurrentLevelPoints(int points);
    virtual int GetCurrentLevelPoints() const;
    virtual void SetLevelPoints(int points, int level);
    virtual int GetLevelPoints(int level) const;
    virtual void SetSpecialPointCount(int points);
    virtual int GetSpecialPointCount() const;
    virtual void SetProgress(float progress);
    virtual float GetProgress() const;
    virtual void SetExpertModeFlag(bool expert);
    virtual bool GetExpertModeFlag() const;
    virtual bool IsTutorialSkipped(const std::string& id) const;
    virtual void SetTutorialFlags(const std::string& id, bool skip, bool asked);
    virtual bool IsTutorialAsked(const std::string& id) const;
    virtual bool IsAllTutorialsSkipped() const;
    virtual void SetAllTutorialFlags(bool skip, bool asked);
    virtual bool IsAllTutorialsAsked() const;
    virtual bool IsDifficultySelected() const;
    virtual void SetDifficultySelected(bool selected);

    void SetStageExpert(int level, int stage, bool expert);
    bool IsStageExpert(int level, int stage) const;
    void SetStageComplete(int level, int stage, bool complete);
    void SetRateMyAppStage(int stage);
    void SetSpecialStageMinimumPoints(int points);
    int GetSpecialStageMinimumPoints() const;
    void SetSpecialStageVisited(bool visited);
    bool IsSpecialStageVisited() const;
    void SetExpertInRowAsked(bool asked);
    bool IsExpertInRowAsked() const;
    void SetExpertInRow(int count);
    int GetExpertInRow() const;

    // The stored key names, for the profile list's summaries and for tests.
    static std::string StageKey(int level);
    static std::string LevelPointsKey(int level, bool endless);
    static std::string SpecialPointsKey(bool endless);

    // Whether the profile holds anything its player earned (a stage won or
    // reached, points, hearts, an upgrade or a clinic grade bought, a trace of
    // a shift played): any stored value beyond a new profile's bookkeeping and
    // choices (name, kind, times, difficulty, expert mode, tips answers, the
    // store's volume and cursor settings) that is neither empty nor a number of
    // 0 or less. A value it does not know counts, so that no career is taken
    // for an empty profile. Reads the store's current player profile.
    bool HoldsProgress() const;

private:
    bool IsEndless() const;
    int ReadCount(const std::string& key) const;
    int GetApplicationLevel() const;
    // Tells the application's trophy hub, when there is one.
    void NotifySessionStarted() const;
    void NotifyProgressSaved() const;
};
