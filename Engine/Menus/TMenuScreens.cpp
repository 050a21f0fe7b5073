/*
 * Fills the engine's menu registry with one row per screen: its id, its registry name, its layout
 * file, its flags and the factory that builds it. The rows sit in a local table and one loop
 * registers them in table order, so adding a screen means adding a row here and including its
 * header. Some ids share a factory and differ only by layout: the briefing and the summary both
 * build a TMenuSummaryDialog, and the plain and reset-profile confirmations both build a
 * TMenuConfirmDialog.
 */
#include "Engine/Menus/TMenuScreens.h"

#include "Engine/Menus/TMenuChooseDifficultyDialog.h"
#include "Engine/Menus/TMenuChooseProfile.h"
#include "Engine/Menus/TMenuConfirmDialog.h"
#include "Engine/Menus/TMenuCreateProfileDialog.h"
#include "Engine/Menus/TMenuCredits.h"
#include "Engine/Menus/TMenuCutscene.h"
#include "Engine/Menus/TMenuExitDialog.h"
#include "Engine/Menus/TMenuInGame.h"
#include "Engine/Menus/TMenuIntro.h"
#include "Engine/Menus/TMenuLoading.h"
#include "Engine/Menus/TMenuMain.h"
#include "Engine/Menus/TMenuReportProfileCorruptionDialog.h"
#include "Engine/Menus/TMenuSelectLevel.h"
#include "Engine/Menus/TMenuSettingsDialog.h"
#include "Engine/Menus/TMenuSignInDialog.h"
#include "Engine/Menus/TMenuSkipTutorialDialog.h"
#include "Engine/Menus/TMenuSummaryDialog.h"
#include "Engine/Menus/TMenuTryExpertModeDialog.h"
#include "Engine/Menus/TMenuUpgradeDialog.h"
#include "Engine/Menus/TMenuWantSequelDialog.h"

void RegisterMenuScreens(TMenuRegistry& registry)
{
    // One registry entry. Its fields match the arguments RegisterMenu takes after the registry, in
    // the same order, and the factory is the static Create of a screen class.
    struct Row {
        int id;
        const char* name;
        const char* layout;
        int flags;
        TMenuFactory factory;
    };
    // Each id appears in exactly one row. A row's flags are either 0 or a single kMenuFlag
    // constant. The name and layout strings are passed on unchanged, so renaming a layout file
    // means editing its row.
    const Row rows[] = {
        {kMenuIdMain, "ID_MAIN", "properties/menu/MenuMain.xml", 0, &TMenuMain::Create},
        {kMenuIdChooseProfile, "ID_CHOOSE_PROFILE", "properties/menu/MenuChooseProfile.xml", kMenuFlagHidesBelow,
         &TMenuChooseProfile::Create},
        {kMenuIdSettingsDialog, "ID_SETTINGS_DIALOG", "properties/menu/MenuSettingsDialog.xml", 0,
         &TMenuSettingsDialog::Create},
        {kMenuIdExitDialog, "ID_EXIT_DIALOG", "properties/menu/MenuExitDialog.xml", 0, &TMenuExitDialog::Create},
        {kMenuIdInGame, "ID_IN_GAME", "properties/menu/MenuInGame.xml", 0, &TMenuInGame::Create},
        {kMenuIdBriefing, "ID_BREIFING", "properties/menu/MenuBriefing.xml", 0, &TMenuSummaryDialog::Create},
        {kMenuIdSummary, "ID_SUMMARY", "properties/menu/MenuSummary.xml", 0, &TMenuSummaryDialog::Create},
        {kMenuIdSelectLevel, "ID_SELECT_LEVEL", "properties/menu/MenuSelectLevel.xml", 0,
         &TMenuSelectLevel::Create},
        {kMenuIdCredits, "ID_CREDITS", "properties/menu/MenuCredits.xml", kMenuFlagHidesBelow,
         &TMenuCredits::Create},
        {kMenuIdCreateProfile, "ID_CREATE_PROFILE", "properties/menu/MenuCreateProfileDialog.xml", 0,
         &TMenuCreateProfileDialog::Create},
        {kMenuIdConfirmDialog, "ID_CONFIRM_DIALOG", "properties/menu/MenuConfirmDialog.xml", 0,
         &TMenuConfirmDialog::Create},
        {kMenuIdConfirmResetProfileDialog, "ID_CONFIRM_RESET_PROFILE_DIALOG",
         "properties/menu/MenuConfirmResetProfileDialog.xml", 0, &TMenuConfirmDialog::Create},
        {kMenuIdUpgradeDialog, "ID_UPGRADE_DIALOG", "properties/menu/MenuUpgradeDialog.xml", 0,
         &TMenuUpgradeDialog::Create},
        {kMenuIdIntro, "ID_INTRO", "properties/menu/MenuIntro.xml", 0, &TMenuIntro::Create},
        {kMenuIdLoading, "ID_LOADING", "properties/menu/MenuLoading.xml", kMenuFlagHidesBelow, &TMenuLoading::Create},
        {kMenuIdSkipTutorialDialog, "ID_SKIP_TUTORIAL_DIALOG", "properties/menu/MenuSkipTutorialDialog.xml",
         kMenuFlagPersistent, &TMenuSkipTutorialDialog::Create},
        {kMenuIdChooseDifficultyDialog, "ID_CHOOSE_DIFFICULTY_DIALOG",
         "properties/menu/MenuChooseDifficultyDialog.xml", kMenuFlagPersistent, &TMenuChooseDifficultyDialog::Create},
        {kMenuIdTryExpertModeDialog, "ID_TRY_EXPERT_MODE_DIALOG", "properties/menu/MenuTryExpertModeDialog.xml",
         kMenuFlagPersistent, &TMenuTryExpertModeDialog::Create},
        {kMenuIdReportProfileCorruptionDialog, "ID_REPORT_PROFILE_CORRUPTION_DIALOG",
         "properties/menu/MenuReportProfileCorruptionDialog.xml", kMenuFlagPersistent,
         &TMenuReportProfileCorruptionDialog::Create},
        {kMenuIdCutscene, "ID_CUTSCENE", "", kMenuFlagPersistent, &TMenuCutscene::Create},
        {kMenuIdWantSequelDialog, "ID_WANT_SEQUEL_DIALOG", "properties/menu/MenuSequelDialog.xml",
         kMenuFlagPersistent, &TMenuWantSequelDialog::Create},
        {kMenuIdSignIn, "ID_SIGN_IN", "properties/menu/MenuSignIn.xml", 0, &TMenuSignInDialog::Create},
    };
    // Registers row by row, in table order, with each row's fields given in declaration order.
    for (const Row& row : rows)
        RegisterMenu(registry, row.id, row.name, row.layout, row.flags, row.factory);
}
