// Writes small zip archives for tests: entries stored as they are or
// compressed with deflate, names exactly as given (any letter case).
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

class ZipWriter {
public:
    void Add(const std::string& name, const std::string& content, bool compress = false);
    // A symbolic link to `target`, as a Unix zip tool stores one.
    void AddLink(const std::string& name, const std::string& target);
    // Writes the archive; false when the file could not be written.
    bool Save(const std::string& path) const;

private:
    struct Entry {
        std::string mName;
        std::string mStored;
        unsigned long mCrc = 0;
        std::size_t mSize = 0;
        bool mCompressed = false;
        bool mLink = false;
    };
    std::vector<Entry> mEntries;
};

} // namespace TestSupport
