/*
 * Fills the game's one static description record with its names, folders, string tables, screens
 * and profile factory, and registers it with the engine from a namespace-scope initialiser that
 * runs before main. Each call to FillGameDescription resets the record before filling it, so every
 * call yields the same contents at the same address.
 */
#include "Game/TInfirmaryGameDescription.h"

#include "Engine/TGameDescription.h"
#include "Game/TClinicGame.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryProfile.h"
#include "Game/TMenuBuyItemDialog.h"

TGameDescription* FillGameDescription()
{
    static TGameDescription description;
    // Assigning a fresh record first drops the tables and screens added by an earlier call, so the
    // Add calls below never register them twice.
    description = TGameDescription{};
    description.mName = "Infirmary Scurry";
    description.mTitle = "Infirmary Scurry";
    description.mPublisher = "Tarnwell";
    description.mDataFolder = "data/infirmary";
    description.mVersion = "0.1.5";
    description.mProfileSection = 1;
    description.mLocalizationFolder = "properties/localized/";
    AddStringTable(description, "Text", TStringTableEntry::kAlsoAtRoot);
    AddStringTable(description, "TextPlatformSpecific", TStringTableEntry::kOptional | TStringTableEntry::kAlsoAtRoot);
    AddStringTable(description, "Url",
                   TStringTableEntry::kOptional | TStringTableEntry::kLocalized | TStringTableEntry::kAlsoAtRoot);
    // The level and clinic screens build their scenes from level files, so they have no layout.
    AddGameScreen(description, kInfirmaryGameScreenId, "ID_INFIRMARY_GAME", "",
                  kMenuFlagCutsceneFirst | kMenuFlagPersistent, &TInfirmaryGame::Create);
    AddGameScreen(description, kClinicGameScreenId, "ID_CLINIC_GAME", "", kMenuFlagPersistent, &TClinicGame::Create);
    AddGameScreen(description, kBuyItemDialogId, "ID_BUY_ITEM_DIALOG", "properties/menu/MenuBuyItemDialog.xml", 0,
                  &TMenuBuyItemDialog::Create);
    // The level screen is named the game screen, the same id registered above with the
    // cutscene-first flag.
    description.mGameScreenId = kInfirmaryGameScreenId;
    description.mMaxProfileNameLength = 11;
    description.mProfileFactory = &TInfirmaryProfile::Create;
    description.mEscapeKeyEnabled = false;
    description.mConfirmExit = false;
    // Below the root of the game's archives, where the data folder's files are mounted.
    description.mIconPath = "Icon/Icon.ico";
    return &description;
}

bool RegisterInfirmaryGameDescription()
{
    RegisterGameDescription(FillGameDescription());
    return true;
}

// Registration happens during this unit's static initialisation; the variable only records that
// the call returned.
const bool gInfirmaryGameRegistered = RegisterInfirmaryGameDescription();
