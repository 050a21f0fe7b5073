/*
 * Wraps a StringTable whose entries are expanded lazily. On an entry's first Lookup, ExpandEntry
 * either swaps in the platform's text for that key or replaces the entry's references. Keys
 * missing from the table fall back to the platform strings, then to the key itself.
 */
#include "App/AppStrings.h"

#include "App/IMainLoop.h"
#include "App/System.h"
#include "Base/Log.h"
#include "Base/Text/TextEncoding.h"
#include "Base/Text/VariableExpansion.h"

namespace Vela {

void AppStrings::ExpandEntry(const std::string& key, StringTable::Entry& entry)
{
    // Marked before expanding, so each entry is expanded at most once, including when the platform
    // supplies its text.
    entry.mResolved = true;
    auto loop = System::GetMainLoop();
    if (loop && loop->LookupPlatformString(key, entry.mText))
        return;
    // References are replaced by the referenced entries' texts as they stand, once.
    entry.mText = ExpandVariablesW(entry.mText, [this](const std::string& name, std::wstring& text) {
        const StringTable::Entry* found = mStrings.FindEntry(name);
        if (!found)
            return false;
        text = found->mText;
        return true;
    });
}

bool AppStrings::Lookup(const std::string& key, std::wstring& text)
{
    if (key.empty())
        return false;
    if (StringTable::Entry* entry = mStrings.FindEntry(key)) {
        if (!entry->mResolved)
            ExpandEntry(key, *entry);
        text = entry->mText;
        return true;
    }
    auto loop = System::GetMainLoop();
    if (loop && loop->LookupPlatformString(key, text))
        return true;
    // The key converted to wide text, so a missing string shows its key.
    text = Utf8ToWide(key);
    return false;
}

void AppStrings::Add(const std::string& key, const std::wstring& text)
{
    mStrings.AddString(key, text);
}

bool AppStrings::LoadProperties(const std::string& path, bool reportFailure)
{
    std::string error;
    if (mStrings.LoadProperties(path, &error))
        return true;
    if (!reportFailure) {
        LOG_INFO("optional string table \"%s\" not read: %s", path.c_str(), error.c_str());
        // An optional file that cannot be read is not a failure for the caller.
        return true;
    }
    LOG_ERROR("VelaAppBase::LoadProperties \"%s\": %s", path.c_str(), error.c_str());
    return false;
}

} // namespace Vela
