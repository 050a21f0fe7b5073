#include "Base/Text/StringTable.h"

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
    PropertiesParser parser([this](const std::string& key, const std::wstring& text) { AddString(key, text); });
    const bool loaded = parser.Load(path);
    if (errorText)
        *errorText = parser.GetErrorText();
    return loaded;
}

} // namespace Vela
