// One row of the menu registry: how a screen or dialog is found (id, name),
// which layout file it loads, three behaviour flags and the factory that
// makes it. The engine's own menus use the ids below; a game's screens use
// ids from kGameMenuIdBase upward, and a level screen's name ends in "_GAME".
#pragma once

#include <functional>
#include <memory>
#include <string>

class TApplication;
class TMenuBase;

// Makes a menu of one class from the application and a layout path.
using TMenuFactory = std::function<std::shared_ptr<TMenuBase>(const std::shared_ptr<TApplication>&, const std::string&)>;

// Flag bits of a registration.
constexpr int kMenuFlagCutsceneFirst = 1; // the stage cutscene plays before this game screen
constexpr int kMenuFlagPersistent = 2;    // never returned to on the stack, never cut at the cut point
constexpr int kMenuFlagHidesBelow = 4;    // hides every menu below it while it is open

// Ids of the engine's menus.
enum TMenuId {
    kMenuIdMain = 0,
    kMenuIdChooseProfile = 1,
    kMenuIdSettingsDialog = 2,
    kMenuIdExitDialog = 3,
    kMenuIdInGame = 4,
    kMenuIdBriefing = 5,
    kMenuIdSummary = 6,
    kMenuIdSelectLevel = 7,
    kMenuIdCredits = 8,
    kMenuIdCreateProfile = 9,
    kMenuIdCutscene = 11,
    kMenuIdConfirmDialog = 12,
    kMenuIdUpgradeDialog = 13,
    kMenuIdIntro = 14,
    kMenuIdLoading = 15,
    kMenuIdSkipTutorialDialog = 16,
    kMenuIdChooseDifficultyDialog = 17,
    kMenuIdTryExpertModeDialog = 18,
    kMenuIdReportProfileCorruptionDialog = 19,
    kMenuIdConfirmResetProfileDialog = 20,
    kMenuIdWantSequelDialog = 21,
    kMenuIdSignIn = 22,
};

constexpr int kGameMenuIdBase = 65536;

struct TMenuInfo {
    int mId = -1;
    std::string mName;
    std::string mLayout; // empty: the menu builds itself
    bool mCutsceneFirst = false;
    bool mPersistent = false;
    bool mHidesBelow = false;
    TMenuFactory mFactory;
};
