/*
 * Builds the ordered menu table the menu manager looks screens up in. The engine's own menus come
 * first, and the game description's screens are appended after them in the order they are listed.
 * A single pass over the finished table then logs every id or name that an earlier row already
 * used. Both builders end in the overload that takes rows, so that check runs once per build.
 */
#include "Engine/TMenuRegistry.h"

#include "Engine/TGameDescription.h"
#include "Engine/Menus/TMenuScreens.h"
#include "Base/Log.h"

#include <set>

void RegisterMenu(TMenuRegistry& registry, int id, const std::string& name, const std::string& layout, int flags,
                  TMenuFactory factory)
{
    TMenuInfo row;
    row.mId = id;
    row.mName = name;
    row.mLayout = layout;
    // Each flag bit is tested on its own; flags = kMenuFlagCutsceneFirst | kMenuFlagHidesBelow
    // gives true, false, true.
    row.mCutsceneFirst = (flags & kMenuFlagCutsceneFirst) != 0;
    row.mPersistent = (flags & kMenuFlagPersistent) != 0;
    row.mHidesBelow = (flags & kMenuFlagHidesBelow) != 0;
    row.mFactory = std::move(factory);
    registry.push_back(std::move(row));
}

namespace {

void WarnAboutDuplicateMenus(const TMenuRegistry& registry)
{
    std::set<int> ids;
    std::set<std::string> names;
    for (const TMenuInfo& row : registry) {
        // insert reports false for a value already present, so the warning names each repeat,
        // while the earlier row keeps winning lookups.
        if (!ids.insert(row.mId).second)
            LOG_WARNING("menu id %d is registered twice; lookups find the first row", row.mId);
        if (!names.insert(row.mName).second)
            LOG_WARNING("menu name '%s' is registered twice; lookups find the first row", row.mName.c_str());
    }
}

} // namespace

TMenuRegistry BuildMenuRegistry(const TGameDescription* description)
{
    TMenuRegistry screens;
    if (!description) {
        LOG_WARNING("The menu registry holds only the engine's menus: no game description is selected");
        // An empty list still goes through the row overload, so the engine's menus are registered
        // and checked as usual.
        return BuildMenuRegistry(screens);
    }
    for (const TGameScreenInfo& screen : description->mScreens)
        RegisterMenu(screens, screen.mId, screen.mName, screen.mLayout, screen.mFlags, screen.mFactory);
    return BuildMenuRegistry(screens);
}

TMenuRegistry BuildMenuRegistry(const TMenuRegistry& gameScreens)
{
    TMenuRegistry registry;
    RegisterMenuScreens(registry);
    // Game rows follow the engine rows, so an engine menu with the same id or name is the one
    // lookups find.
    registry.insert(registry.end(), gameScreens.begin(), gameScreens.end());
    WarnAboutDuplicateMenus(registry);
    return registry;
}
