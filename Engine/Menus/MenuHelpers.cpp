/*
 * Helpers that menu screens share. Each reaches the menu stack, the scene or the profiles through
 * the menu or context it is given, and logs or answers empty when that link is missing.
 */
#include "Engine/Menus/MenuHelpers.h"

#include "Base/Log.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"

void CloseTopMenu(const TMenuBase& menu)
{
    auto manager = menu.GetMenuManager();
    if (!manager) {
        LOG_ERROR("menu '%s' is on no menu stack and cannot close", menu.GetName().c_str());
        return;
    }
    manager->ShowDialog(TMenuManager::kIdBack);
}

std::shared_ptr<TMenuBase> OpenDialog(const TMenuBase& menu, int id)
{
    auto manager = menu.GetMenuManager();
    if (!manager) {
        LOG_ERROR("menu '%s' is on no menu stack and cannot open dialog %d", menu.GetName().c_str(), id);
        return nullptr;
    }
    manager->ShowDialog(id);
    // Answers whatever is on top after ShowDialog, which is the new dialog when it opened.
    return manager->GetTopMenu();
}

bool IsEnabledEscape(const TMenuBase& menu, int key)
{
    const auto manager = menu.GetMenuManager();
    // The manager is asked only for Escape; a menu that is on no stack never takes the key.
    return key == 27 && manager && manager->IsEscapeKeyEnabled();
}

Vela::Clip::ClipPtr FindLayoutClip(const TMenuBase& menu, const std::string& path)
{
    const auto& scene = menu.GetScene();
    if (!scene || !scene->GetRoot())
        return nullptr;
    return scene->GetRoot()->FindChild(path);
}

void AddMainMenuGroups(Vela::Widget::NameList& groups, Vela::Widget::NameList& atlasGroups)
{
    static const char* const kGroups[] = {"Menu", "MainMenuBackground", "MainMenuLocalized", "MenuSelectLevel",
                                          "MenuSelectLevelHQ", "MenuSelectLevelLocalized", "MenuSimpleButtons"};
    for (const char* group : kGroups) {
        groups.push_back(group);
        atlasGroups.push_back(group);
    }
}

std::shared_ptr<TGameProfile> CurrentGameProfile(TMenuContext* context)
{
    if (!context)
        return nullptr;
    const auto profiles = context->GetProfileManager();
    return profiles ? profiles->GetCurrentProfile() : nullptr;
}

void AppendUpgradeCount(Vela::TButton& button, const TUpgradeConfig& upgrade)
{
    const std::wstring caption = button.GetText();
    if (caption.empty())
        return;
    // Example: with caption "Speed", level 0 bought and 3 levels, the result is "Speed (1/3)".
    // With nothing bought, GetCurrentIndex is -1 and the result is "Speed (0/3)". The wide caption
    // is converted to UTF-8 for the narrow key.
    button.SetTextKey(Vela::WideToUtf8(caption) + " (" + std::to_string(upgrade.GetCurrentIndex() + 1) + "/" +
                      std::to_string(upgrade.mLevels.size()) + ")");
}
