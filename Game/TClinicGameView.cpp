// What the clinic shows of its upgrades: one button per record that may be
// offered, whose look tells whether its next step can be paid; bought items
// in their stored grade; items not bought as faint previews, in full colour
// while their button is under the pointer; and the tooltip beside the
// hovered button.
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TApplication.h"
#include "Engine/TTutorial.h"
#include "Game/TClinicGame.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonController.h"
#include "Widgets/TButtonEx.h"

#include <algorithm>

namespace {

constexpr int kClinicTooltipMargin = 5;
constexpr std::uint8_t kPreviewAlpha = 80;

// A stored grade for display: grade 1 when none (or a forgotten one) is stored.
int DisplayedGrade(const std::shared_ptr<TGameProfile>& profile, const std::string& itemPath)
{
    const int grade = profile ? profile->GetInt(TClinicGame::GradeKey(itemPath), 1) : 1;
    return grade >= 1 ? grade : 1;
}

// The button loses its hover picture: under the pointer it keeps its resting look.
void ClearOverImage(Vela::TButton& button)
{
    button.mHasOverImage = false;
    if (button.GetWidget())
        button.GetWidget()->SetOverImage(button.IsChecked() ? button.mCheckImage : button.mNormalImage);
}

// Takes the button off the controller and the scene; the clip the
// controller made to hold it goes with it.
void TakeAwayUpgradeButton(Vela::TButtonController& controller, const std::shared_ptr<Vela::TButton>& button)
{
    const auto clip = button->GetClip();
    const auto host = clip ? clip->GetParent() : nullptr;
    controller.RemoveButton(button);
    const auto parent = host ? host->GetParent() : nullptr;
    if (parent && host->GetChildCount() == 0)
        parent->RemoveChild(host);
}

} // namespace

void TClinicGame::RemoveUpgradeButtons()
{
    if (mButtonController)
        for (const auto& button : mUpgradeButtons)
            TakeAwayUpgradeButton(*mButtonController, button);
    mUpgradeButtons.clear();
}

void TClinicGame::RebuildUpgradeButtons()
{
    RemoveUpgradeButtons();
    RefreshUpgrades();
}

void TClinicGame::RefreshUpgrades()
{
    if (!mConfig || !mButtonController)
        return;
    const auto profile = CurrentProfile();
    const auto game = GetGameInterface();
    int cheapest = kNoUpgradePrice;
    for (const auto& [name, record] : mConfig->GetUpgradeMap()) {
        record->Apply(game);
        if (!record->IsAvailable(game) || !record->mSection)
            continue;
        const auto button = mButtonController->CreateButton(name, -1, -1, *record->mSection);
        if (!button)
            continue;
        AppendUpgradeCount(*button, *record);
        int grade = 1;
        int grades = -1;
        const auto next = record->GetNextUpgrade();
        if (next)
            cheapest = std::min(cheapest, next->mPrice);
        if (const auto current = record->GetCurrentUpgrade(); current && profile) {
            int price = 0;
            for (const std::string& path : current->GetClipSet()->mPaths) {
                grade = DisplayedGrade(profile, path);
                grades = GradeCountOf(path);
                price = GetUpgradeCost(path + "_" + std::to_string(std::min(grade + 1, grades)));
            }
            if (grade < grades && price > mHeartCount) {
                // A higher grade the player cannot pay yet.
                ClearOverImage(*button);
                button->Check();
            }
        }
        if (grade == grades) {
            // The highest grade is bought: nothing more to sell.
            if (!button->IsCheckBox()) {
                TakeAwayUpgradeButton(*mButtonController, button);
                continue;
            }
            button->SetEnabled(false);
        } else if (button->IsCheckBox() && next) {
            if (next->mPrice > mHeartCount) {
                ClearOverImage(*button);
                button->Check();
            } else {
                button->Uncheck();
            }
        } else if (next && next->mPrice > mHeartCount) {
            // A plain button that cannot be paid looks disabled and still reacts.
            button->mCheckImage = button->GetDisabledImage();
            ClearOverImage(*button);
            button->Check();
        }
        mUpgradeButtons.push_back(button);
    }
    if (!profile)
        return;
    profile->SetSpecialStageMinimumPoints(cheapest < 0 ? kNoUpgradePrice : cheapest);
    profile->SetSpecialStageVisited(true);
}

void TClinicGame::ShowBoughtItems()
{
    if (!mConfig)
        return;
    const auto profile = CurrentProfile();
    const auto scene = RunningScene();
    const auto root = scene ? scene->GetRoot() : nullptr;
    if (!root)
        return;
    for (const auto& [name, record] : mConfig->GetUpgradeMap()) {
        const auto current = record->GetCurrentUpgrade();
        if (!current)
            continue;
        for (const std::string& path : current->GetClipSet()->mPaths) {
            if (const auto item = root->FindChild(path))
                item->Show(true);
            if (const auto gradeClip = root->FindChild(GradeClipPath(path, DisplayedGrade(profile, path))))
                Vela::SetClipAndImageVisible(gradeClip, true);
        }
    }
}

void TClinicGame::HideTooltips()
{
    const auto root = mScene ? mScene->GetRoot() : nullptr;
    if (!root)
        return;
    for (const char* tooltip : {"UpgradeEnabled", "UpgradeDisabled"})
        if (const auto clip = root->FindChild(tooltip))
            clip->Show(false);
}

void TClinicGame::OnCoveredBy(const std::shared_ptr<Vela::Widget>& above)
{
    TGameBase::OnCoveredBy(above);
    // Covered, the clinic is no longer updated, and a tooltip left shown
    // would stay drawn under a dialog for a button nobody hovers.
    HideTooltips();
}

void TClinicGame::UpdateUpgradeView()
{
    HideTooltips();
    if (!mScene || !mScene->GetRoot() || !mConfig)
        return;
    const auto profile = CurrentProfile();
    const auto scene = RunningScene();
    const auto sceneRoot = scene ? scene->GetRoot() : nullptr;
    const bool tutorialBusy = mTutorial && mTutorial->IsStepActive();
    for (const auto& button : mUpgradeButtons) {
        const auto record = FindUpgrade(button->GetName());
        if (!record)
            continue;
        const auto current = record->GetCurrentUpgrade();
        const auto next = record->GetNextUpgrade();
        const bool hovered = !tutorialBusy && button->GetWidget() && button->GetWidget()->IsMouseOver();
        if (!current && next) {
            next->Apply(scene);
            for (const std::string& path : next->GetClipSet()->mPaths) {
                const auto item = sceneRoot ? sceneRoot->FindChild(path) : nullptr;
                if (!item)
                    continue;
                item->Show(true);
                if (const auto gradeClip = sceneRoot->FindChild(GradeClipPath(path, DisplayedGrade(profile, path))))
                    Vela::SetClipAndImageVisible(gradeClip, true);
                Vela::SetClipTintRecursive(item, Vela::Color(255, 255, 255, hovered ? 255 : kPreviewAlpha));
            }
        } else if (current && next) {
            (hovered ? current : next)->Remove(scene);
            (hovered ? next : current)->Apply(scene);
        }
        if (hovered)
            ShowTooltip(*record, button);
    }
}

void TClinicGame::ShowTooltip(const TUpgradeConfig& record, const ButtonPtr& button)
{
    const auto tooltip = mScene->GetRoot()->FindChild("UpgradeEnabled");
    const auto widget = button->GetWidget();
    if (!tooltip || !widget)
        return;
    std::string title = "!!!NO TITLE!!!";
    std::string hint = "!!!NO HINT!!!";
    if (record.mSection) {
        record.mSection->GetString("title", title, "!!!NO TITLE!!!");
        record.mSection->GetString("hint", hint, "!!!NO HINT!!!");
    }
    Vela::SetClipTextWithShadows(tooltip->FindChild("Title"), title);
    Vela::SetClipTextWithShadows(tooltip->FindChild("Hint"), hint);
    const auto background = tooltip->GetChildAt(0);
    const auto image = Vela::GetImageRenderable(background);
    if (!image)
        return;
    const int w = static_cast<int>(static_cast<float>(image->GetWidth()) * background->GetScale().x);
    const int h = static_cast<int>(static_cast<float>(image->GetHeight()) * background->GetScale().y);
    const Vela::WidgetPoint at = widget->GetAbsolutePos();
    const auto application = GetApplication();
    const int maxX = (application ? application->GetWidth() : 1024) - kClinicTooltipMargin;
    const int maxY = (application ? application->GetHeight() : 768) - kClinicTooltipMargin;
    // Centred over the button (below it where there is no room above), and
    // moved in from the screen's sides where it would reach the margin.
    const int x = std::clamp(at.x + (widget->GetWidth() - w) / 2, kClinicTooltipMargin, std::max(kClinicTooltipMargin, maxX - w));
    const int above = at.y - h - kClinicTooltipMargin;
    const int y = above >= kClinicTooltipMargin || at.y + widget->GetHeight() + kClinicTooltipMargin + h >= maxY
                      ? above
                      : at.y + widget->GetHeight() + kClinicTooltipMargin;
    if (const auto parent = tooltip->GetParent()) {
        parent->RemoveChild(tooltip);
        parent->AddChild(tooltip);
    }
    tooltip->SetWorldPosition(static_cast<float>(x), static_cast<float>(y));
    tooltip->Show(true);
}
