/*
 * Runs the upgrade shop dialog. When it joins the widget manager or is enabled again, it rebuilds
 * one button per available upgrade in the current game's configuration and marks each button as
 * fully bought or too expensive. Outside tap mode, each frame it previews the hovered upgrade's
 * next level in the game scene and places a hint popup next to the button. Clicks go through
 * HandleButton, which resets all upgrades, shows a hint first in tap mode, or buys through
 * BuyUpgrade. Every purchase and every reset stores the levels in the profile and rebuilds the
 * list. OnInit takes the profile and the tutorial: before it runs, points read as 0 and purchases
 * are refused.
 */
#include "Engine/Menus/TMenuUpgradeDialog.h"

#include "Base/Log.h"
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/GameplayLog.h"
#include "Engine/IGame.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/PointCounts.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Engine/TUpgrade.h"
#include "Renderer/Image.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonController.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/WidgetManager.h"

#include <algorithm>

namespace {

// Only this key code makes OnKeyDown open the in-game dialog.
constexpr int kShopEscapeKey = 27;
// Room kept between a popup and the button or the screen's edge.
constexpr int kHintMargin = 5;
// Alpha out of 255 for a first level that is previewed while its button is not hovered.
constexpr int kGhostAlpha = 160;
// ShowUpgradeHint hides every one of these before it shows at most one of them.
const char* const kHintTemplates[] = {"UpgradeEnabled", "UpgradeDisabled", "UpgradeTapEnabled", "UpgradeTapDisabled"};
// These are raised above the new upgrade buttons at the end of each refresh, so the buttons just
// created do not cover them.
const char* const kFrontButtons[] = {"BuyButton", "Cancel00Button", "Cancel01Button"};

// Tints each clip the level lists, looked up by path from the scene root. A missing scene, level,
// clip set or clip is skipped without notice. Alpha 255 makes the clips fully opaque again.
void TintClipSet(const std::shared_ptr<Vela::Scene>& scene, const std::shared_ptr<TUpgrade>& level, int alpha)
{
    if (!scene || !scene->GetRoot() || !level || !level->GetClipSet())
        return;
    for (const auto& path : level->GetClipSet()->mPaths) {
        if (const auto clip = scene->GetRoot()->FindChild(path))
            Vela::SetClipTintRecursive(clip, Vela::Color(255, 255, 255, alpha));
    }
}

// Only GetString's return value decides the answer; the text it reads is thrown away.
bool HasField(const Vela::Variable& variable, const std::string& name)
{
    std::string unused;
    return variable.GetString(name, unused, std::string());
}

// Appends and never replaces, so callers check HasField first to avoid a second field of the same
// name. A record with no field list gets a new one.
void SetField(Vela::Variable& variable, const std::string& name, const std::string& value)
{
    if (!variable.mFields)
        variable.mFields = std::make_shared<Vela::Variable::FieldList>();
    variable.mFields->push_back({name, value});
}

// The clip that holds a button's "Button" clip leaves its parent.
void RemoveButtonHost(const TMenuBase::ButtonPtr& button)
{
    // Any null link in the chain from button to holder means nothing is removed.
    const auto clip = button ? button->GetClip() : nullptr;
    const auto host = clip ? clip->GetParent() : nullptr;
    const auto holder = host ? host->GetParent() : nullptr;
    if (holder)
        holder->RemoveChild(host);
}

} // namespace

std::shared_ptr<TMenuBase> TMenuUpgradeDialog::Create(const std::shared_ptr<TApplication>& application,
                                                      const std::string& layout)
{
    return CreateMenuOf<TMenuUpgradeDialog>(application, layout);
}

// Only drops the references. Unlike ClearUpgradeList, it does not detach the buttons' host clips
// or remove the buttons.
TMenuUpgradeDialog::~TMenuUpgradeDialog()
{
    mHintUpgrade.reset();
    mHintButton.reset();
    mTutorial.reset();
    mProfile.reset();
    mUpgradeButtons.clear();
}

std::shared_ptr<IGame> TMenuUpgradeDialog::GetCurrentGame() const
{
    const auto context = TMenuContext::For(*this);
    // Null without a menu context, and most callers below then do nothing.
    return context ? context->GetCurrentGame() : nullptr;
}

std::shared_ptr<Vela::Scene> TMenuUpgradeDialog::GetGameScene() const
{
    const auto game = GetCurrentGame();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    return screen ? screen->GetScene() : nullptr;
}

std::shared_ptr<TUpgradeConfig> TMenuUpgradeDialog::FindUpgrade(const std::string& name) const
{
    // Upgrade buttons carry their record's name, so a button's name is the key. Other buttons such
    // as BackButton find nothing.
    const auto game = GetCurrentGame();
    const auto config = game ? game->GetConfig() : nullptr;
    if (!config)
        return nullptr;
    const auto& upgrades = config->GetUpgradeMap();
    const auto found = upgrades.find(name);
    return found == upgrades.end() ? nullptr : found->second;
}

int TMenuUpgradeDialog::GetPoints() const
{
    return mProfile ? mProfile->GetCurrentLevelPoints() : 0;
}

bool TMenuUpgradeDialog::TutorialStepShown(std::string& action) const
{
    // A step that is active but hidden counts as not shown, so it neither limits clicks nor
    // narrows hints.
    if (!mTutorial || !mTutorial->IsStepActive() || mTutorial->IsCurrentStepHidden())
        return false;
    action = mTutorial->GetCurrentAction();
    return true;
}

void TMenuUpgradeDialog::UpdateBackButton()
{
    // Back stays hidden while any tutorial step is active, even a hidden one.
    if (const auto back = FindButton("BackButton"))
        back->SetVisible(!mTutorial || !mTutorial->IsStepActive());
}

void TMenuUpgradeDialog::OnInit()
{
    TMenuBase::OnInit();
    const auto context = TMenuContext::For(*this);
    mProfile = CurrentGameProfile(context.get());
    if (const auto clip = FindLayoutClip(*this, "Tutorial")) {
        const auto self = std::dynamic_pointer_cast<TMenuBase>(GetSelfPointer());
        mTutorial = TTutorial::Create(GetCurrentGame(), std::string(), self, clip);
    }
    if (mTutorial) {
        const bool endless = context && context->IsEndlessMode();
        const bool enabled = mProfile ? mProfile->GetBool(kTutorialEnableKey, true) : true;
        // Skip comes before Advance, so a disabled tutorial or an endless game still passes
        // through the same Advance call.
        if (!enabled || endless)
            mTutorial->Skip();
        // The tutorial runs on the first break of a career game only.
        if (!endless && mProfile)
            mProfile->SetBool(kTutorialEnableKey, false);
        mTutorial->Advance({});
    }
    UpdateBackButton();
    // Read only once, so a change of input mode while the dialog exists goes unnoticed.
    mTapMode = Vela::ButtonWidget::IsTouchMode();
    mTapHintShown = false;
    // The dialog starts with every hint popup hidden and no button remembered for a hint.
    ShowUpgradeHint(false, nullptr, nullptr);
}

void TMenuUpgradeDialog::AddedToManager(Vela::WidgetManager* manager)
{
    TMenuBase::AddedToManager(manager);
    // Clearing first means adding the dialog again never doubles the buttons.
    ClearUpgradeList();
    if (const auto game = GetCurrentGame())
        RefreshUpgradeList(game);
}

void TMenuUpgradeDialog::RemovedFromManager(Vela::WidgetManager* manager)
{
    ClearUpgradeList();
    TMenuBase::RemovedFromManager(manager);
}

void TMenuUpgradeDialog::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // The list is rebuilt only when the dialog is enabled and its layout scene is loaded;
    // disabling keeps the current buttons.
    if (disabled || !mScene || !mScene->GetRoot())
        return;
    ClearUpgradeList();
    if (const auto game = GetCurrentGame())
        RefreshUpgradeList(game);
}

void TMenuUpgradeDialog::ClearUpgradeList()
{
    // Both the host clip and the button go, so RefreshUpgradeList can create them again under the
    // same names.
    for (const auto& button : mUpgradeButtons) {
        RemoveButtonHost(button);
        RemoveButton(button);
    }
    mUpgradeButtons.clear();
}

void TMenuUpgradeDialog::RebuildUpgradeList()
{
    ClearUpgradeList();
    // Use this after any change to the levels or points; RefreshUpgradeList alone does not clear
    // the old buttons.
    RefreshUpgradeList(GetCurrentGame());
}

void TMenuUpgradeDialog::RefreshUpgradeList(const std::shared_ptr<IGame>& game)
{
    const auto config = game ? game->GetConfig() : nullptr;
    if (!config)
        return;
    const auto holder = FindLayoutClip(*this, "Buttons");
    // Removes the host clips left by an earlier refresh. Without a holder, each button uses the
    // clip its record names.
    if (holder)
        Vela::RemoveAllChildClips(holder);
    // This is the vertical step between rows. atoi gives 0 for text that is not a number, which
    // stacks every row at y 0. With a spacing of 40, the third button placed gets its host at y
    // 80.
    int spacing = 0;
    if (mScene) {
        const auto& variables = mScene->GetVariableMap();
        const auto found = variables.find("ButtonSpacing");
        if (found != variables.end() && found->second)
            spacing = std::atoi(found->second->mValue.c_str());
    }
    // Points are read once and used for the whole list.
    const int points = GetPoints();
    int row = 0;
    for (const auto& [name, upgrade] : config->GetUpgradeMap()) {
        if (!upgrade)
            continue;
        upgrade->Apply(game);
        if (!upgrade->IsAvailable(game) || !upgrade->mSection)
            continue;
        std::shared_ptr<Vela::Variable> definition = upgrade->mSection;
        if (holder) {
            // A copy: the level file's own record is never changed.
            definition = upgrade->mSection->Clone();
            // A record that names its own clip keeps that clip. Otherwise a host clip named after
            // the upgrade is created, and its full path is written as the record's clip.
            if (!HasField(*definition, "clip")) {
                auto host = Vela::Clip::Create(name, mScene);
                host->SetPosition(0.0f, static_cast<float>(row * spacing));
                holder->AddChild(host);
                SetField(*definition, "clip", holder->GetFullPath() + "." + name);
            }
        }
        const auto button = CreateButton(name, -1, -1, *definition);
        if (!button)
            continue;
        // Rows count every button created, including fully bought ones removed just below, so each
        // removed button leaves an empty slot.
        ++row;
        AppendUpgradeCount(*button, *upgrade);
        const auto next = upgrade->GetNextUpgrade();
        // When every level is bought, a plain button disappears and a checkbox stays, but
        // disabled.
        if (!next) {
            if (!button->IsCheckBox()) {
                RemoveButtonHost(button);
                RemoveButton(button);
                continue;
            }
            button->SetEnabled(false);
        } else {
            // Only a price strictly above the points is too expensive. With 250 points, a price of
            // 300 is too expensive and a price of 250 is not.
            const bool unaffordable = next->mPrice > points;
            if (button->IsCheckBox()) {
                if (unaffordable) {
                    button->GetWidget()->SetOverImage(std::string());
                    button->Check();
                } else {
                    button->Uncheck();
                }
            } else if (unaffordable) {
                // A plain button looks too expensive by being checked, with its disabled image as
                // the checked look. BuyUpgrade still checks the price for it, because it rejects
                // checked checkboxes only.
                button->mCheckImage = button->GetDisabledImage();
                button->GetWidget()->SetOverImage(std::string());
                button->Check();
            }
        }
        mUpgradeButtons.push_back(button);
    }
    // Brings every level of every upgrade back to full opacity, which undoes the ghost tints left
    // by earlier previews.
    const auto gameScene = GetGameScene();
    for (const auto& [name, upgrade] : config->GetUpgradeMap()) {
        if (!upgrade)
            continue;
        for (const auto& level : upgrade->mLevels)
            TintClipSet(gameScene, level, 255);
    }
    if (const auto count = FindLayoutClip(*this, "PointCount"))
        Vela::SetClipTextWithShadowsUtf8(count, std::to_string(points));
    if (Vela::WidgetManager* manager = GetManager()) {
        for (const char* name : kFrontButtons) {
            const auto button = FindButton(name);
            if (button && button->GetWidget())
                manager->BringToFront(button->GetWidget().get());
        }
    }
}

void TMenuUpgradeDialog::UpdateF(float dt)
{
    TMenuBase::UpdateF(dt);
    UpdateBackButton();
    const auto game = GetCurrentGame();
    // The ward keeps moving under the dialog, which covers and disables its screen.
    if (const auto screen = game ? game->GetOwnerScreen() : nullptr)
        screen->UpdateF(dt);
    // In tap mode, previews come only from taps, so hover is not tracked here.
    if (mTapMode)
        return;
    // Hints are hidden every frame and shown again for a hovered button, so the hint follows the
    // pointer.
    ShowUpgradeHint(false, nullptr, nullptr);
    const ButtonList buttons = mUpgradeButtons;
    for (const auto& button : buttons) {
        const auto upgrade = button ? FindUpgrade(button->GetName()) : nullptr;
        if (!upgrade)
            continue;
        const auto& widget = button->GetWidget();
        PreviewUpgrade(button, upgrade, widget && widget->IsEntered());
    }
}

void TMenuUpgradeDialog::PreviewUpgrade(const ButtonPtr& button, const std::shared_ptr<TUpgradeConfig>& upgrade,
                                        bool highlighted)
{
    if (!button || !upgrade)
        return;
    const auto current = upgrade->GetCurrentUpgrade();
    const auto next = upgrade->GetNextUpgrade();
    std::string action;
    // During a tutorial step only the button the step names is explained.
    if (TutorialStepShown(action) && action != button->GetName())
        highlighted = false;
    const auto scene = GetGameScene();
    // When nothing is bought yet, the next level is applied: solid when highlighted, as a ghost at
    // alpha 160 otherwise.
    if (!current && next) {
        next->Apply(scene);
        TintClipSet(scene, next, highlighted ? 255 : kGhostAlpha);
    } else if (current && next) {
        (highlighted ? current : next)->Remove(scene);
        (highlighted ? next : current)->Apply(scene);
    }
    // A fully bought upgrade or a button that is not highlighted gets no hint.
    if (!next || !highlighted)
        return;
    ShowUpgradeHint(true, button, next);
    // These are set after ShowUpgradeHint because that call clears both fields. The tap-mode
    // BuyButton reads mHintButton.
    mHintButton = button;
    mHintUpgrade = upgrade;
}

void TMenuUpgradeDialog::ShowUpgradeHint(bool show, const ButtonPtr& button, const std::shared_ptr<TUpgrade>& level)
{
    for (const char* name : kHintTemplates) {
        if (const auto clip = FindLayoutClip(*this, name))
            clip->Show(false);
    }
    mHintButton.reset();
    mHintUpgrade.reset();
    if (!show || !button || !level)
        return;
    // A level that is too expensive picks the Disabled variant of the mouse or tap popup.
    const bool unaffordable = level->mPrice > GetPoints();
    const char* name = unaffordable ? (mTapMode ? "UpgradeTapDisabled" : "UpgradeDisabled")
                                    : (mTapMode ? "UpgradeTapEnabled" : "UpgradeEnabled");
    const auto popup = FindLayoutClip(*this, name);
    if (!popup)
        return;
    Vela::SetChildTextWithShadows(popup, "Title", level->mTitle);
    Vela::SetChildTextWithShadows(popup, "Hint", level->mHint);
    // What buying takes, as the purchase pays it: a price below 0 shows as free (0).
    Vela::SetChildTextWithShadowsUtf8(popup, "Cost.Value", std::to_string(TUpgrade::Payment(level->mPrice)));
    const auto picture = Vela::GetImageRenderable(popup->GetChildAt(0));
    const auto& widget = button->GetWidget();
    if (!picture || !picture->GetImage() || !widget)
        return;
    // The popup goes to the right of and below the button plus the margin if it fits, and
    // otherwise flush to the left or above. Example: button at x 600 with width 100, popup width
    // 200, game width 800. Then 600+105+200 = 905 is not below 795, so the popup goes to x 400.
    const int w = picture->GetWidth();
    const int h = picture->GetHeight();
    const Vela::WidgetPoint at = widget->GetAbsolutePos();
    int x = at.x;
    int y = at.y;
    const int dx = widget->GetWidth() + kHintMargin;
    const int dy = widget->GetHeight() + kHintMargin;
    const auto context = TMenuContext::For(*this);
    // Without a context the popup stays hidden, because every popup was hidden above.
    if (!context)
        return;
    x = x + dx + w < context->GetGameWidth() - kHintMargin ? x + dx : x - w;
    y = y + dy + h < context->GetGameHeight() - kHintMargin ? y + dy : y - h;
    if (const auto parent = popup->GetParent())
        parent->BringChildToFront(popup);
    // Clamping at 0 starts a popup that has too little room to the left or above at the screen's
    // edge.
    popup->SetWorldPosition(static_cast<float>(std::max(x, 0)), static_cast<float>(std::max(y, 0)));
    popup->Show(true);
    // Sets up the second tap: HandleButton then takes BuyButton or a cancel button as the answer.
    if (mTapMode)
        mTapHintShown = true;
}

void TMenuUpgradeDialog::OnButtonClick(const ButtonPtr& button)
{
    HandleButton(button);
}

void TMenuUpgradeDialog::OnButtonSelect(const ButtonPtr& button)
{
    // The dialog owns the checked look of its upgrade buttons: a click never changes it.
    button->ToggleChecked();
    OnButtonClick(button);
}

void TMenuUpgradeDialog::OnKeyDown(int key)
{
    // Only this key acts, and only when IsEnabledEscape allows it.
    if (key != kShopEscapeKey || !IsEnabledEscape(*this, key))
        return;
    if (const auto manager = GetMenuManager())
        manager->ShowDialog(kMenuIdInGame);
}

void TMenuUpgradeDialog::HandleButton(const ButtonPtr& button)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    std::string action;
    // While a step is shown, only the button it names acts; any other button is ignored
    // completely.
    if (TutorialStepShown(action) && action != name)
        return;
    // Resets every upgrade's level and removes all of its levels from the game scene, then stores
    // the result and rebuilds the list.
    if (name == "ResetButton") {
        const auto game = GetCurrentGame();
        const auto config = game ? game->GetConfig() : nullptr;
        const auto scene = GetGameScene();
        if (config) {
            for (const auto& [key, upgrade] : config->GetUpgradeMap()) {
                if (!upgrade)
                    continue;
                upgrade->ResetCurrentIndex();
                for (const auto& level : upgrade->mLevels)
                    level->Remove(scene);
            }
        }
        StoreUpgradeLevels();
        RebuildUpgradeList();
    } else if (name != "BackButton") {
        // Tap mode takes two taps. The first tap on an upgrade previews it and shows its hint.
        // While that hint is shown, only BuyButton and the cancel buttons act, and taps on
        // upgrades are ignored.
        if (!mTapMode) {
            BuyUpgrade(button);
        } else if (!mTapHintShown) {
            ShowUpgradeHint(false, nullptr, nullptr);
            if (const auto upgrade = FindUpgrade(name))
                PreviewUpgrade(button, upgrade, true);
        } else if (name == "BuyButton") {
            // Copied here because ShowUpgradeHint clears mHintButton.
            const ButtonPtr chosen = mHintButton;
            mTapHintShown = false;
            ShowUpgradeHint(false, nullptr, nullptr);
            BuyUpgrade(chosen);
        } else if (name == "Cancel00Button" || name == "Cancel01Button") {
            mTapHintShown = false;
            RebuildUpgradeList();
            ShowUpgradeHint(false, nullptr, nullptr);
        }
    }
    // Checked again after the action, so the step moves on only when its own button was pressed
    // and that step is still the one shown.
    if (TutorialStepShown(action) && action == name)
        mTutorial->NextStep({});
}

void TMenuUpgradeDialog::BuyUpgrade(const ButtonPtr& button)
{
    if (!button)
        return;
    // A checked checkbox or a disabled button only redraws the list.
    if ((button->IsCheckBox() && button->IsChecked()) || !button->IsEnabled()) {
        RebuildUpgradeList();
        return;
    }
    const auto upgrade = FindUpgrade(button->GetName());
    if (!upgrade)
        return;
    const auto next = upgrade->GetNextUpgrade();
    // The price decides, not the button's look: a button whose pictures do not
    // show it as unaffordable must not spend points the player lacks.
    if (!next || !mProfile || next->mPrice > GetPoints()) {
        LOG_INFO("Upgrade '%s' not bought: %s", button->GetName().c_str(),
                 !next ? "every level is bought" : !mProfile ? "no player profile" : "not enough points");
        RebuildUpgradeList();
        return;
    }
    const auto game = GetCurrentGame();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    const auto scene = GetGameScene();
    // The bought level replaces the current one: the old level is removed, then the index rises by
    // one.
    if (const auto current = upgrade->GetCurrentUpgrade())
        current->Remove(scene);
    upgrade->SetCurrentIndex(upgrade->GetCurrentIndex() + 1);
    if (const auto level = upgrade->GetCurrentUpgrade()) {
        // With 500 points and a price of 300, 200 is stored. The result of AddPointCounts stays
        // within the count bounds, and Payment is the same figure the hint shows.
        mProfile->SetCurrentLevelPoints(AddPointCounts(GetPoints(), -TUpgrade::Payment(level->mPrice)));
        if (screen)
            screen->PlaySound("SOUND_H_BUY_UPGRADE");
        // Full opacity undoes any ghost tint from the preview.
        TintClipSet(scene, level, 255);
        level->Apply(scene);
        const auto clip = button->GetClip();
        if (screen && clip)
            screen->SpawnParticle(mScene, "PARTICLE_H_BUY_UPGRADE", clip->GetWorldPosition());
        GameplayLog(" \tUPGRADE: %s", level->mTitle.c_str());
        StoreUpgradeLevels();
    }
    // The list is rebuilt even when the index moved past the last level.
    RebuildUpgradeList();
}

void TMenuUpgradeDialog::StoreUpgradeLevels() const
{
    const auto game = GetCurrentGame();
    const auto config = game ? game->GetConfig() : nullptr;
    // An endless game never keeps its upgrades; a career game keeps them
    // under the level's keys, which the configuration also writes when it goes.
    if (!config || !mProfile || config->IsEndless() || config->GetName().empty())
        return;
    // Stores one int per upgrade under the key the configuration builds, then the profile manager
    // saves all profiles.
    for (const auto& [key, upgrade] : config->GetUpgradeMap()) {
        if (upgrade)
            mProfile->SetInt(config->GetProfileKey(key, *upgrade), upgrade->GetCurrentIndex());
    }
    const auto context = TMenuContext::For(*this);
    if (const auto profiles = context ? context->GetProfileManager() : nullptr)
        profiles->Save();
}
