#include "Base/Text/StringTable.h"

#include "Base/Log.h"
#include "Base/Xml/PropertiesParser.h"

namespace Vela {

void StringTable::AddString(const std::string& key, const std::wstring& text)
{
    Entry& entry = mStrings[key];
    entry.mResolved = false;
    entry.mText = text;
}

StringTable::Entry* StringTable::FindEntry(const std::string& key)
{
    const auto it = mStrings.find(key);
    return it == mStrings.end() ? nullptr : &it->second;
}

const StringTable::Entry* StringTable::FindEntry(const std::string& key) const
{
    const auto it = mStrings.find(key);
    return it == mStrings.end() ? nullptr : &it->second;
}

bool StringTable::LoadProperties(const std::string& path, std::string* errorText)
{
    std::size_t keyedRows = 0;
    PropertiesParser parser([this, &keyedRows](const std::string& key, const std::wstring& text) {
        AddString(key, text);
        if (!key.empty())
            ++keyedRows;
    });
    const bool loaded = parser.Load(path);
    std::string error = parser.GetErrorText();
    // A table that reads well but gives no text a key could ask for (no rows,
    // or rows without ids) would leave every text showing as its key: it
    // counts as unread, like an empty file.
    if (loaded && keyedRows == 0) {
        error = "StringTable: '" + path + "' holds no row with a key";
        LOG_WARNING("%s", error.c_str());
    }
    if (errorText)
        *errorText = error;
    return loaded && keyedRows > 0;
}

} // namespace Vela
