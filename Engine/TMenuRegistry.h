// The menu registry: the ordered list of every screen and dialog the menu
// manager can open. Lookups take the first row that matches; ids and names are
// meant to be unique, and building the registry warns when they are not.
#pragma once

#include "Engine/TMenuInfo.h"

struct TGameDescription;

#include <string>
#include <vector>

using TMenuRegistry = std::vector<TMenuInfo>;

// Appends a row, splitting the flag word into its three booleans.
void RegisterMenu(TMenuRegistry& registry, int id, const std::string& name, const std::string& layout, int flags,
                  TMenuFactory factory);

// The engine's menus followed by the description's screens in their order;
// duplicate ids and names are logged. Without a description (logged) only
// the engine's menus.
TMenuRegistry BuildMenuRegistry(const TGameDescription* description);
// The engine's menus followed by the given rows.
TMenuRegistry BuildMenuRegistry(const TMenuRegistry& gameScreens);
