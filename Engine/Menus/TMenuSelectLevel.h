// The level map: the player picks the level and the stage of the career
// before a shift. Levels and stages unlock with the current profile's
// progress; a stage finished in expert mode shows its expert button, a level
// whose ten stages all were shows its badge. Picking a stage, picking the same
// level twice in a row or the play button starts the shift; back returns to
// the main menu.
//
// The selection lives in the application (current level and stage), so it
// survives the map; the map itself only remembers the level picked last, and
// forgets it whenever it is shown again.
#pragma once

#include "Engine/Profiles/CareerProgress.h"
#include "Engine/TMenuBase.h"

class TMenuContext;

class TMenuSelectLevel : public TMenuBase {
public:
    static constexpr int kLevelCount = kCareerLevels;
    static constexpr int kStageCount = kCareerStagesPerLevel;
    // The stage the endless mode plays on every level.
    static constexpr int kEndlessStage = 10;

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void SetDisabled(bool disabled) override;
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnButtonSelect(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    // Rebuilds every button, arrow and badge from the profile and opens on
    // the highest unlocked level and its highest unlocked stage.
    virtual void RefreshMap();
    // All ten stages of the level were finished in expert mode.
    virtual bool IsLevelExpert(int level);
    // Expert stage buttons hidden; normal ones shown (not in endless mode) and disabled.
    virtual void ResetStageButtons();
    // The stage buttons of the selected level: numbers, expert variants, unlocked state.
    virtual void RefreshStageButtons();
    // Checks the highest unlocked stage of the current level and makes it the current stage.
    virtual void SelectDefaultStage();
    // Plays the paths from the previous level up to the current one, or
    // rewinds those beyond the current one when the selection went back.
    virtual void PlayPathAnimation(int previousLevel);

    // -1 until a level button is picked after the map was (re)shown.
    int GetLastSelectedLevel() const { return mLastSelectedLevel; }

private:
    // The profile's progress, kept inside the career's range: a damaged
    // profile can neither lock level 0 nor unlock levels that do not exist.
    int UnlockedLevel(TMenuContext& context) const;
    int UnlockedStage(TMenuContext& context, int level) const;
    bool IsStageExpert(TMenuContext& context, int level, int stage) const;
    // Opens the level screen for the current level and stage.
    void Start(TMenuContext& context);
    // Shows or hides the enabled or the disabled look of arrow `index`.
    void ShowArrow(int index, bool enabled, bool shown);

    int mLastSelectedLevel = -1;
};
