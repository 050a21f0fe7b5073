/*
 * Runs the level map. Level buttons open up to the career level the current game profile has
 * reached, and stage buttons open up to the stage reached within the checked level. A stage the
 * profile marks as expert shows its expert variant instead. RefreshMap rebuilds the whole map on
 * the first init and each time the screen is enabled again. Each pick goes through OnButtonSelect,
 * which checks the level, refreshes its stages, picks the default stage and plays the path
 * animation towards the new level. Picking the same level twice in a row, picking a stage or
 * pressing Play hands the choice to the game screen through Start.
 */
#include "Engine/Menus/TMenuSelectLevel.h"

#include "Base/Log.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/CareerProgress.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Scene/Clip.h"
#include "Scene/TimeAnimation.h"
#include "Widgets/TButton.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Two-digit, zero-padded name, e.g. level 3 gives "Level03Button"; NumberAfterPrefix reads these
// same two digits back.
std::string LevelButtonName(int level)
{
    char name[32];
    std::snprintf(name, sizeof name, "Level%02dButton", level);
    return name;
}

// Stage 2 gives "Stage02Button", or "Stage02ExpertButton" for the expert variant.
std::string StageButtonName(int stage, bool expert)
{
    char name[32];
    std::snprintf(name, sizeof name, expert ? "Stage%02dExpertButton" : "Stage%02dButton", stage);
    return name;
}

// "Level" or "Stage" buttons carry their number in the two characters after
// the prefix; -1 for any other name or a number outside [0, count).
int NumberAfterPrefix(const std::string& name, const char* prefix, int count)
{
    // Compares the name's first five characters with the prefix, which fits the five-letter
    // "Level" and "Stage" both callers pass. A name shorter than seven characters has no room for
    // the two digits.
    if (name.compare(0, 5, prefix) != 0 || name.size() < 7)
        return -1;
    const char digits[3] = {name[5], name[6], '\0'};
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    // Both characters must be digits that strtol consumes, e.g. "Level07Button" gives 7 and
    // "PlayButton" gives -1.
    if (end != digits + 2 || number < 0 || number >= count)
        return -1;
    return static_cast<int>(number);
}

// Index 2 looks up the child "PIVOT_path_2.path_2" and returns its content as a time animation, or
// null when the child or that content type is missing.
std::shared_ptr<Vela::TTimeAnimation> PathTimeline(const Vela::Clip::ClipPtr& animation, int index)
{
    const std::string number = std::to_string(index);
    const auto path = animation->FindChild("PIVOT_path_" + number + ".path_" + number);
    return path ? std::dynamic_pointer_cast<Vela::TTimeAnimation>(path->GetContent()) : nullptr;
}

} // namespace

std::shared_ptr<TMenuBase> TMenuSelectLevel::Create(const std::shared_ptr<TApplication>& application,
                                                    const std::string& layout)
{
    return CreateMenuOf<TMenuSelectLevel>(application, layout);
}

void TMenuSelectLevel::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                            const std::string& layout, RecreateFunction recreate)
{
    TMenuBase::Init(self, application, layout, std::move(recreate));
    // With no level remembered, the first pick of any level only selects it and doesn't start it.
    mLastSelectedLevel = -1;
}

void TMenuSelectLevel::OnInit()
{
    TMenuBase::OnInit();
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    context->SelectMusicSet("Menu");
    // The next screen is always the game screen, so a change to TMenuManager::kIdNext from this
    // screen starts a level.
    context->SetNextScreenId(context->GetGameScreenId());
    RefreshMap();
}

void TMenuSelectLevel::AddedToManager(Vela::WidgetManager* manager)
{
    TMenuBase::AddedToManager(manager);
    // Sets the next screen again on each addition, since other screens may have changed it while
    // this one was away.
    if (const auto context = TMenuContext::For(*this))
        context->SetNextScreenId(context->GetGameScreenId());
}

void TMenuSelectLevel::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Only a change back to enabled, after the screen is in a manager, rebuilds the map. That
    // forgets the last picked level so a stale double pick cannot start a game.
    if (disabled || !WasAddedToManager())
        return;
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    context->SelectMusicSet("Menu");
    mLastSelectedLevel = -1;
    RefreshMap();
}

void TMenuSelectLevel::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    TMenuBase::CollectResourceGroups(groups, atlasGroups);
    AddMainMenuGroups(groups, atlasGroups);
}

void TMenuSelectLevel::OnButtonClick(const ButtonPtr& button)
{
    const std::string& name = button->GetName();
    if (name == "PlayButton") {
        const auto context = TMenuContext::For(*this);
        if (!context)
            return;
        // In endless mode, Play always starts the endless stage rather than the selected one.
        if (context->IsEndlessMode())
            context->SetCurrentStage(kEndlessStage);
        Start(*context);
    } else if (name == "BackButton") {
        if (const auto manager = GetMenuManager())
            manager->ChangeMenu(kMenuIdMain);
    }
}

void TMenuSelectLevel::OnKeyDown(int key)
{
    if (!IsEnabledEscape(*this, key))
        return;
    if (const auto manager = GetMenuManager())
        manager->ChangeMenu(kMenuIdMain);
}

void TMenuSelectLevel::OnButtonSelect(const ButtonPtr& button)
{
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    const std::string& name = button->GetName();
    const int level = NumberAfterPrefix(name, "Level", kLevelCount);
    const int stage = NumberAfterPrefix(name, "Stage", kStageCount);
    // Only an enabled button can be picked with the pointer; a pick that
    // reaches the map otherwise must not open a level the player has not
    // unlocked, so it is undone.
    const int currentLevel = std::clamp(context->GetCurrentLevel(), 0, kLevelCount - 1);
    // Names that aren't level or stage buttons parse to -1 and pass this test unless the reached
    // level or stage is below -1.
    if (level > UnlockedLevel(*context) || stage > UnlockedStage(*context, currentLevel)) {
        LOG_WARNING("the level map ignores the pick of the locked '%s'", name.c_str());
        if (button->IsChecked())
            button->Uncheck();
        return;
    }
    ResetStageButtons();
    const bool endless = context->IsEndlessMode();
    if (level >= 0) {
        // Read before the level changes, so the path animation can run from the old level to the
        // new one.
        const int previous = context->GetCurrentLevel();
        context->SetCurrentLevel(level);
        // Unchecks every other enabled level button so at most one stays checked.
        // RefreshStageButtons reads the checked button, so the check on the next lines must come
        // first.
        for (int k = 0; k < kLevelCount; ++k) {
            const auto other = FindButton(LevelButtonName(k));
            if (other && other != button && other->IsEnabled())
                other->Uncheck();
        }
        if (!button->IsChecked())
            button->Check();
        if (!endless) {
            RefreshStageButtons();
            SelectDefaultStage();
        }
        PlayPathAnimation(previous);
        // Needs two picks to start. Picking level 2 after level 1 only selects it and stores 2,
        // and picking level 2 again starts it.
        if (mLastSelectedLevel != level) {
            mLastSelectedLevel = level;
            return;
        }
        if (endless)
            context->SetCurrentStage(kEndlessStage);
        Start(*context);
        return;
    }
    if (stage < 0)
        return;
    // A stage pick starts at once, with the level already current.
    context->SetCurrentStage(stage);
    RefreshStageButtons();
    button->Check();
    Start(*context);
}

void TMenuSelectLevel::RefreshMap()
{
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    const bool endless = context->IsEndlessMode();
    // All expert variants are hidden and all normal stage buttons are disabled, and hidden too in
    // endless mode. RefreshStageButtons then shows and enables what the checked level allows.
    for (int s = 0; s < kStageCount; ++s) {
        if (const auto expert = FindButton(StageButtonName(s, true)))
            expert->SetVisible(false);
        if (const auto normal = FindButton(StageButtonName(s, false))) {
            if (endless)
                normal->SetVisible(false);
            normal->SetEnabled(false);
        }
    }
    const auto arrows = FindLayoutClip(*this, "Arrows");
    // Both the enabled and the disabled version of each arrow are hidden first. The level loop
    // then shows one of the two per level gap.
    for (int j = 0; arrows && j < kLevelCount - 1; ++j) {
        ShowArrow(j, true, false);
        ShowArrow(j, false, false);
    }
    const int unlocked = UnlockedLevel(*context);
    const auto badges = FindLayoutClip(*this, "ExpertLevel");
    int highest = 0;
    for (int k = 0; k < kLevelCount; ++k) {
        const auto button = FindButton(LevelButtonName(k));
        if (!button)
            continue;
        char badgeName[8];
        std::snprintf(badgeName, sizeof badgeName, "%02d", k);
        // The badge of level 3 is the child "03". It shows only outside endless mode and only when
        // every stage of the level is expert.
        if (const auto badge = badges ? badges->FindChild(badgeName) : nullptr)
            badge->Show(IsLevelExpert(k) && !endless);
        button->SetEnabled(k <= unlocked);
        if (k <= unlocked)
            highest = k;
        button->Uncheck();
        // Arrow k-1 leads to level k and uses its enabled version when k-1 < unlocked. With 2
        // levels reached, arrows 0 and 1 are enabled and the rest are disabled.
        if (k >= 1 && arrows)
            ShowArrow(k - 1, k - 1 < unlocked, true);
    }
    // Ends on the highest open level, checked and current. The path animation then runs from level
    // 0 up to it and does nothing when that level is 0.
    if (const auto button = FindButton(LevelButtonName(highest)))
        button->Check();
    context->SetCurrentLevel(highest);
    RefreshStageButtons();
    SelectDefaultStage();
    PlayPathAnimation(0);
}

bool TMenuSelectLevel::IsLevelExpert(int level)
{
    const auto context = TMenuContext::For(*this);
    if (!context)
        return false;
    for (int s = 0; s < kStageCount; ++s) {
        // A single non-expert stage is enough to make the level non-expert. Without a context, or
        // without a profile, the result is false.
        if (!IsStageExpert(*context, level, s))
            return false;
    }
    return true;
}

void TMenuSelectLevel::ResetStageButtons()
{
    const auto context = TMenuContext::For(*this);
    // Without a context this counts as career mode, so the normal stage buttons are shown.
    const bool endless = context && context->IsEndlessMode();
    for (int s = 0; s < kStageCount; ++s) {
        if (const auto expert = FindButton(StageButtonName(s, true)))
            expert->SetVisible(false);
        if (const auto normal = FindButton(StageButtonName(s, false))) {
            if (!endless)
                normal->SetVisible(true);
            normal->SetEnabled(false);
        }
    }
}

void TMenuSelectLevel::RefreshStageButtons()
{
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    const bool endless = context->IsEndlessMode();
    int level = -1;
    for (int k = 0; k < kLevelCount; ++k) {
        // Scans every level button, so the highest checked index wins. When none is checked, the
        // clamped current level is used.
        const auto button = FindButton(LevelButtonName(k));
        if (button && button->IsChecked())
            level = k;
    }
    if (level < 0)
        level = std::clamp(context->GetCurrentLevel(), 0, kLevelCount - 1);
    const int unlocked = UnlockedStage(*context, level);
    for (int s = 0; s < kStageCount; ++s) {
        ButtonPtr button = FindButton(StageButtonName(s, false));
        if (button && !endless)
            button->SetVisible(true);
        // An expert stage swaps in its expert button. The text and enabled state below then go to
        // that button, and the normal one stays hidden.
        if (!endless && IsStageExpert(*context, level, s)) {
            if (button)
                button->SetVisible(false);
            button = FindButton(StageButtonName(s, true));
            if (button)
                button->SetVisible(true);
        }
        if (!button)
            continue;
        // Numbers run across levels, so stage s of level L reads L*kStageCount+s+1; stage 0 of
        // level 0 reads 1.
        button->SetLiteralText(std::to_wstring(level * kStageCount + s + 1));
        button->SetEnabled(s <= unlocked);
        // Only open stages lose their check, so a locked stage keeps the check state it had.
        if (s <= unlocked)
            button->Uncheck();
    }
}

void TMenuSelectLevel::SelectDefaultStage()
{
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    const int level = std::clamp(context->GetCurrentLevel(), 0, kLevelCount - 1);
    const int unlocked = UnlockedStage(*context, level);
    int best = 0;
    for (int s = 0; s < kStageCount; ++s) {
        const auto button = FindButton(StageButtonName(s, false));
        if (button)
            button->SetEnabled(s <= unlocked);
        // best becomes the highest enabled normal stage. It stays 0 when none is enabled, so stage
        // 0 is then checked and made current.
        if (button && button->IsEnabled() && s > best)
            best = s;
    }
    // Checks the expert variant when the chosen stage is expert, matching the button
    // RefreshStageButtons made visible.
    const auto chosen = FindButton(StageButtonName(best, IsStageExpert(*context, level, best)));
    if (chosen)
        chosen->Check();
    context->SetCurrentStage(best);
}

void TMenuSelectLevel::PlayPathAnimation(int previousLevel)
{
    const auto animation = FindLayoutClip(*this, "PIVOT_Animation.Animation");
    const auto context = TMenuContext::For(*this);
    if (!animation || !context)
        return;
    const int current = context->GetCurrentLevel();
    // Moving back rewinds and stops every path after the new level. Moving forward plays only the
    // paths with an index above the old level and up to the new one.
    if (previousLevel == current)
        return;
    if (current < previousLevel) {
        for (int i = current + 1; i < kLevelCount; ++i) {
            if (const auto timeline = PathTimeline(animation, i)) {
                timeline->GotoFrame(0);
                timeline->Stop();
            }
        }
        return;
    }
    // The paths between the two levels start together at "play", or join a
    // path animation that is already running at its frame.
    bool resume = false;
    int frame = 0;
    for (int i = 0; i < kLevelCount; ++i) {
        const auto timeline = PathTimeline(animation, i);
        if (!timeline)
            continue;
        if (timeline->IsPlaying() && timeline->GetFrame() != 0) {
            resume = true;
            // Takes over the frame of a path found running before this index. From level 0 it
            // takes frame 1 instead.
            frame = previousLevel == 0 ? 1 : timeline->GetFrame();
        }
        if (i == previousLevel + 1) {
            if (resume) {
                timeline->GotoFrame(frame);
            } else {
                timeline->GotoNamedFrame("play");
                // A negative lookup result is clamped to 0. From level 1 to 3 with nothing
                // running, path 2 jumps to its "play" frame F and path 3 then starts at F, so both
                // run in step.
                frame = std::max(0, timeline->GetNamedFrame("play", 0));
            }
            timeline->Play();
        } else if (i > previousLevel && i <= current) {
            timeline->GotoFrame(frame);
            timeline->Play();
        }
    }
}

int TMenuSelectLevel::UnlockedLevel(TMenuContext& context) const
{
    const auto profile = CurrentGameProfile(&context);
    // Without a profile only level 0 is open.
    return profile ? CareerLevelReached(*profile) : 0;
}

int TMenuSelectLevel::UnlockedStage(TMenuContext& context, int level) const
{
    const auto profile = CurrentGameProfile(&context);
    // Without a profile only stage 0 is open.
    return profile ? CareerStageReached(*profile, level) : 0;
}

bool TMenuSelectLevel::IsStageExpert(TMenuContext& context, int level, int stage) const
{
    const auto profile = CurrentGameProfile(&context);
    return profile && profile->IsStageExpert(level, stage);
}

void TMenuSelectLevel::Start(TMenuContext& context)
{
    const int gameScreen = context.GetGameScreenId();
    const auto manager = GetMenuManager();
    // A negative game screen id or a missing manager leaves the map shown and only logs an error.
    if (gameScreen < 0 || !manager) {
        LOG_ERROR("the level map has no level screen to start level %d, stage %d", context.GetCurrentLevel(),
                  context.GetCurrentStage());
        return;
    }
    context.SetNextScreenId(gameScreen);
    // Cleared on each start so the level's cutscene isn't treated as already seen.
    context.SetCutsceneShown(false);
    manager->ChangeMenu(TMenuManager::kIdNext);
}

void TMenuSelectLevel::ShowArrow(int index, bool enabled, bool shown)
{
    char path[64];
    std::snprintf(path, sizeof path, enabled ? "Arrows.Enabled.arrow_%d_enabled" : "Arrows.Disabled.arrow_%d_disabled",
                  index);
    const auto arrow = FindLayoutClip(*this, path);
    if (arrow)
        arrow->Show(shown);
}
