// The application's string table: texts by key, from the string-table files
// and from the code. A text may refer to other keys ("$(KEY)"); the references
// are replaced by those entries' texts once, on the first look-up. A key the
// platform defines takes the platform's text.
#pragma once

#include "Base/Text/StringTable.h"

#include <string>

namespace Vela {

class AppStrings {
public:
    // The key's text; false (and the key itself as text) when no table and
    // no platform string has it, or the key is empty (text untouched then).
    bool Lookup(const std::string& key, std::wstring& text);
    void Add(const std::string& key, const std::wstring& text);
    // A file that cannot be read is an error (logged, false) when
    // reportFailure, else only noted in the log.
    bool LoadProperties(const std::string& path, bool reportFailure);

private:
    void ExpandEntry(const std::string& key, StringTable::Entry& entry);

    StringTable mStrings;
};

} // namespace Vela
