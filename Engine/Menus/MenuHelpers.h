// Small pieces every menu screen shares: the factory that every class's
// Create forwards to, closing the top entry, the Escape switch test and the
// current player's game profile.
#pragma once

#include "Engine/TMenuBase.h"
#include "Scene/Clip.h"

#include <memory>
#include <string>

class TGameProfile;
class TMenuContext;
struct TUpgradeConfig;

namespace Vela {
class TButton;
}

// Constructs the menu, runs its Init with a re-create function bound to the
// same layout, and answers it; nothing is loaded until the first attachment.
template <class TMenu>
std::shared_ptr<TMenuBase> CreateMenuOf(const std::shared_ptr<TApplication>& application, const std::string& layout)
{
    auto menu = std::make_shared<TMenu>();
    menu->Init(menu, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return CreateMenuOf<TMenu>(app, layout);
    });
    return menu;
}

// Closes the top entry of the menu stack (the special id "back").
void CloseTopMenu(const TMenuBase& menu);
// Opens a dialog over the current screen and answers the new top menu.
std::shared_ptr<TMenuBase> OpenDialog(const TMenuBase& menu, int id);
// True for Escape (27) while the menu manager lets menus react to it.
bool IsEnabledEscape(const TMenuBase& menu, int key);
// The clip at the dotted path below the scene's root; empty when absent.
Vela::Clip::ClipPtr FindLayoutClip(const TMenuBase& menu, const std::string& path);
// The resource groups of the main menu and the level map, which share their
// pictures, added to both lists in loading order.
void AddMainMenuGroups(Vela::Widget::NameList& groups, Vela::Widget::NameList& atlasGroups);
// The current player's game profile; empty without a context or a profile.
std::shared_ptr<TGameProfile> CurrentGameProfile(TMenuContext* context);

// The upgrade buttons of the shop and the clinic: the button's caption
// followed by " (i/n)", i the levels bought and n the levels, set as its text
// key. A key the string table lacks shows as written, so the counted caption
// needs no key of its own. A button without a caption stays without one.
void AppendUpgradeCount(Vela::TButton& button, const TUpgradeConfig& upgrade);
