/*
 * Builds the list of menu screens: the engine's fixed set, each made by the plain menu class,
 * followed by the selected game's own screens, with a warning for each id or name that appears
 * again. Rows keep their registration order, so engine rows come before any game row with the same
 * id or name.
 */
#include "Common/TMenuRegistry.h"

#include "Common/TGameDescription.h"
#include "Common/TMenuBase.h"
#include "Framework/Log.h"

#include <set>

void RegisterMenu(TMenuRegistry& registry, int id, const std::string& name, const std::string& layout, int flags,
                  TMenuFactory factory)
{
    TMenuInfo row;
    row.mId = id;
    row.mName = name;
    row.mLayout = layout;
    // Each flag bit becomes its own bool; bits other than these three are ignored.
    row.mCutsceneFirst = (flags & kMenuFlagCutsceneFirst) != 0;
    row.mPersistent = (flags & kMenuFlagPersistent) != 0;
    row.mHidesBelow = (flags & kMenuFlagHidesBelow) != 0;
    row.mFactory = std::move(factory);
    registry.push_back(std::move(row));
}

void RegisterEngineMenus(TMenuRegistry& registry)
{
    struct Row {
        int id;
        const char* name;
        const char* layout;
        int flags;
    };
    // The plain menu class stands in for each screen until its own class is
    // registered; it still loads the layout and follows its buttons' next and
    // dialog values.
    static const Row kRows[] = {
        {kMenuIdMain, "ID_MAIN", "properties/menu/MenuMain.xml", 0},
        {kMenuIdChooseProfile, "ID_CHOOSE_PROFILE", "properties/menu/MenuChooseProfile.xml", kMenuFlagHidesBelow},
        {kMenuIdSettingsDialog, "ID_SETTINGS_DIALOG", "properties/menu/MenuSettingsDialog.xml", 0},
        {kMenuIdExitDialog, "ID_EXIT_DIALOG", "properties/menu/MenuExitDialog.xml", 0},
        {kMenuIdInGame, "ID_IN_GAME", "properties/menu/MenuInGame.xml", 0},
        {kMenuIdBriefing, "ID_BREIFING", "properties/menu/MenuBriefing.xml", 0},
        {kMenuIdSummary, "ID_SUMMARY", "properties/menu/MenuSummary.xml", 0},
        {kMenuIdSelectLevel, "ID_SELECT_LEVEL", "properties/menu/MenuSelectLevel.xml", 0},
        {kMenuIdCredits, "ID_CREDITS", "properties/menu/MenuCredits.xml", kMenuFlagHidesBelow},
        {kMenuIdCreateProfile, "ID_CREATE_PROFILE", "properties/menu/MenuCreateProfileDialog.xml", 0},
        {kMenuIdConfirmDialog, "ID_CONFIRM_DIALOG", "properties/menu/MenuConfirmDialog.xml", 0},
        {kMenuIdConfirmResetProfileDialog, "ID_CONFIRM_RESET_PROFILE_DIALOG",
         "properties/menu/MenuConfirmResetProfileDialog.xml", 0},
        {kMenuIdUpgradeDialog, "ID_UPGRADE_DIALOG", "properties/menu/MenuUpgradeDialog.xml", 0},
        {kMenuIdIntro, "ID_INTRO", "properties/menu/MenuIntro.xml", 0},
        {kMenuIdLoading, "ID_LOADING", "properties/menu/MenuLoading.xml", kMenuFlagHidesBelow},
        {kMenuIdSkipTutorialDialog, "ID_SKIP_TUTORIAL_DIALOG", "properties/menu/MenuSkipTutorialDialog.xml",
         kMenuFlagPersistent},
        {kMenuIdChooseDifficultyDialog, "ID_CHOOSE_DIFFICULTY_DIALOG",
         "properties/menu/MenuChooseDifficultyDialog.xml", kMenuFlagPersistent},
        {kMenuIdTryExpertModeDialog, "ID_TRY_EXPERT_MODE_DIALOG", "properties/menu/MenuTryExpertModeDialog.xml",
         kMenuFlagPersistent},
        {kMenuIdReportProfileCorruptionDialog, "ID_REPORT_PROFILE_CORRUPTION_DIALOG",
         "properties/menu/MenuReportProfileCorruptionDialog.xml", kMenuFlagPersistent},
        {kMenuIdCutscene, "ID_CUTSCENE", "", kMenuFlagPersistent},
        {kMenuIdWantSequelDialog, "ID_WANT_SEQUEL_DIALOG", "properties/menu/MenuSequelDialog.xml",
         kMenuFlagPersistent},
        {kMenuIdSignIn, "ID_SIGN_IN", "properties/menu/MenuSignIn.xml", 0},
    };
    // The static table is built once, and its rows are copied into the registry in table order.
    for (const Row& row : kRows)
        RegisterMenu(registry, row.id, row.name, row.layout, row.flags, &TMenuBase::Create);
}

namespace {

void WarnAboutDuplicateMenus(const TMenuRegistry& registry)
{
    // The sets hold the ids and names seen so far; a false second from insert marks a repeat, so
    // each extra copy logs one warning.
    std::set<int> ids;
    std::set<std::string> names;
    for (const TMenuInfo& row : registry) {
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
    // With no description the game list stays empty, and the result holds only the engine rows,
    // still checked for duplicates.
    if (!description) {
        LOG_WARNING("The menu registry holds only the engine's menus: no game description is selected");
        return BuildMenuRegistry(screens);
    }
    // Each game screen goes through the same RegisterMenu, so its flag bits are decoded the same
    // way as the engine's.
    for (const TGameScreenInfo& screen : description->mScreens)
        RegisterMenu(screens, screen.mId, screen.mName, screen.mLayout, screen.mFlags, screen.mFactory);
    return BuildMenuRegistry(screens);
}

TMenuRegistry BuildMenuRegistry(const TMenuRegistry& gameScreens)
{
    TMenuRegistry registry;
    RegisterEngineMenus(registry);
    // Game rows go after the engine rows, so a game screen that reuses an engine id or name comes
    // second in the list and is the one the warning reports.
    registry.insert(registry.end(), gameScreens.begin(), gameScreens.end());
    WarnAboutDuplicateMenus(registry);
    return registry;
}
