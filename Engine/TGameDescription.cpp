/*
 * Keeps the registry of game descriptions and the selected one, and expands a description's string
 * tables into the files to load. Registration appends pointers, lookups scan in registration
 * order, and selection stores the found pointer, which every later GetCurrentGameDescription
 * returns.
 */
#include "Engine/TGameDescription.h"

#include <algorithm>

namespace {

// Function-local statics: registration runs from other units' static
// initialisers, before any namespace-scope object here would be constructed.
std::vector<TGameDescription*>& Registry()
{
    static std::vector<TGameDescription*> registry;
    return registry;
}

TGameDescription*& Current()
{
    static TGameDescription* current = nullptr;
    return current;
}

} // namespace

std::vector<TStringTableFile> GetStringTableFiles(const TGameDescription& description, const std::string& language)
{
    std::string folder = description.mLocalizationFolder;
    // The folder gets '/' separators and a trailing one: "data\loc" becomes "data/loc/". An empty
    // folder stays empty, so its files are bare names.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::vector<TStringTableFile> files;
    for (const TStringTableEntry& table : description.mStringTables) {
        const bool report = (table.mFlags & TStringTableEntry::kOptional) == 0;
        // Companions need both a language and the kLocalized flag. Example: table "Text" with
        // flags 6 (kLocalized and kAlsoAtRoot) and language "de" gives data/loc/Text.xml,
        // data/loc/Text_de.xml, Text.xml, Text_de.xml, in that order.
        const bool localized = !language.empty() && (table.mFlags & TStringTableEntry::kLocalized) != 0;
        const std::string companion = table.mName + "_" + language + ".xml";
        const std::string base = table.mName + ".xml";
        files.push_back({folder + base, report, table.mName});
        if (localized)
            files.push_back({folder + companion, report, table.mName});
        if ((table.mFlags & TStringTableEntry::kAlsoAtRoot) == 0)
            continue;
        files.push_back({base, report, table.mName});
        if (localized)
            files.push_back({companion, report, table.mName});
    }
    return files;
}

void AddStringTable(TGameDescription& description, const std::string& name, int flags)
{
    description.mStringTables.push_back(TStringTableEntry{name, flags});
}

void AddGameScreen(TGameDescription& description, int id, const std::string& name, const std::string& layout,
                   int flags, TMenuFactory factory)
{
    description.mScreens.push_back(TGameScreenInfo{id, name, layout, flags, std::move(factory)});
}

void RegisterGameDescription(TGameDescription* description)
{
    // A null description is dropped without any report.
    if (description)
        Registry().push_back(description);
}

const std::vector<TGameDescription*>& GetGameDescriptionList()
{
    return Registry();
}

TGameDescription* FindGameDescription(const std::string& name)
{
    for (TGameDescription* description : Registry()) {
        if (description->mName == name)
            return description;
    }
    return nullptr;
}

TGameDescription* SelectGameDescription(const std::string& name)
{
    // An unknown name sets the selection to null, even when another description was selected
    // before.
    Current() = FindGameDescription(name);
    return Current();
}

TGameDescription* GetCurrentGameDescription()
{
    return Current();
}
