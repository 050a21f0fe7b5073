// The registered description of a game, and the registry the program entry
// selects from.
//
// Each game fills one static description and registers it from a static
// initialiser, so the registry is complete before main runs. The program entry
// then selects one by the name in "game.ini"; from then on every part of the
// engine reads it through GetCurrentGameDescription. The registry does not own
// the descriptions, and the selection never changes during a run.
#pragma once

#include "Engine/TMenuInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplication;
class TGameProfile;

// One string table to load: the file name without folder and extension.
struct TStringTableEntry {
    // A table that fails to parse is not reported as an error.
    static constexpr int kOptional = 1;
    // A language companion (name + "_" + code + ".xml") is loaded after the base table.
    static constexpr int kLocalized = 2;
    // The table is also looked for at the root of the file layer.
    static constexpr int kAlsoAtRoot = 4;

    std::string mName;
    int mFlags = 0;
};

// A game's own screen or dialog, appended to the menu registry after the
// engine's menus. The flags are one word of the registry's bits
// (kMenuFlagCutsceneFirst, kMenuFlagPersistent, kMenuFlagHidesBelow).
struct TGameScreenInfo {
    int mId = 0;
    std::string mName;
    std::string mLayout;
    int mFlags = 0;
    TMenuFactory mFactory;
};

struct TGameDescription {
    using ProfileFactory = std::function<std::shared_ptr<TGameProfile>(const std::shared_ptr<TApplication>&, const std::wstring&)>;

    std::string mName;
    std::string mTitle;
    std::string mPublisher;
    std::string mDataFolder;
    std::string mVersion;
    // Section number of the player-profile store (0: names carry no prefix).
    int mProfileSection = 0;
    std::string mLocalizationFolder;
    std::vector<TStringTableEntry> mStringTables;
    std::vector<TGameScreenInfo> mScreens;
    int mGameScreenId = 0;
    int mMaxProfileNameLength = 0;
    ProfileFactory mProfileFactory;
    bool mEscapeKeyEnabled = false;
    bool mConfirmExit = false;
    // Window icon file, used when the program carries no icon of its own.
    std::string mIconPath;
};

// One file that may hold a string table of a description.
struct TStringTableFile {
    std::string mPath;
    // A parse failure is reported (the table is not optional).
    bool mReportFailure = false;
    // The table's name ("Text"), shared by all of its candidate files.
    std::string mTable;
};

// Every candidate file of the description's string tables in loading order,
// for a language code (empty: no language companions). The localisation
// folder may use "\" separators and may lack the final one.
std::vector<TStringTableFile> GetStringTableFiles(const TGameDescription& description, const std::string& language);

void AddStringTable(TGameDescription& description, const std::string& name, int flags);
void AddGameScreen(TGameDescription& description, int id, const std::string& name, const std::string& layout,
                   int flags, TMenuFactory factory);

// Registration order is kept; duplicates are allowed (lookups take the first).
void RegisterGameDescription(TGameDescription* description);
const std::vector<TGameDescription*>& GetGameDescriptionList();
// Exact, case-sensitive match of the whole name; null when none matches.
TGameDescription* FindGameDescription(const std::string& name);
// The found description (or null) becomes the current one.
TGameDescription* SelectGameDescription(const std::string& name);
TGameDescription* GetCurrentGameDescription();
