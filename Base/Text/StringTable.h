// The application's table of localised texts: upper-case keys (UTF-8) to
// wide texts, filled from string-table files. A key added again takes the new
// text, so the table read last wins. Each entry remembers whether its text has
// been resolved (variables expanded) by a first look-up; that look-up belongs
// to the application.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace Vela {

class StringTable {
public:
    struct Entry {
        bool mResolved = false;
        std::wstring mText;
    };

    // Inserts the key, or replaces its text and marks it unresolved again.
    void AddString(const std::string& key, const std::wstring& text);
    // Null when no table defines the key.
    Entry* FindEntry(const std::string& key);
    const Entry* FindEntry(const std::string& key) const;
    std::size_t GetCount() const { return mStrings.size(); }
    void Clear() { mStrings.clear(); }

    // Adds every row of one string-table file, in file order. On failure the
    // rows read before the error stay, and the error text (also logged) is
    // stored in errorText when given. A file without one row that has a key
    // fails too.
    bool LoadProperties(const std::string& path, std::string* errorText = nullptr);

private:
    std::map<std::string, Entry> mStrings;
};

} // namespace Vela
