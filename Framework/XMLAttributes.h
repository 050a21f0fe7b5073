// The attributes of one start tag: name -> value pairs in a flat array that
// keeps its capacity when cleared, so an element record reused from tag to
// tag stops allocating once it has seen its largest tag. Names compare by
// their bytes or ignoring ASCII letter case. Tags have few attributes, so
// look-ups scan the array; iteration presents them ordered by name (the array
// is sorted when first iterated after a change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Vela {

// Orders zero-terminated names by their bytes, or ignoring ASCII letter case.
class CStringLess {
public:
    explicit CStringLess(bool caseInsensitive = true) : mCaseInsensitive(caseInsensitive) {}
    bool operator()(const char* a, const char* b) const;
    // Most names differ in their first byte: that test is inline.
    bool Equal(const char* a, const char* b) const
    {
        return Fold(*a) == Fold(*b) && (*a == '\0' || EqualAfterFirst(a + 1, b + 1));
    }

    // The byte as the comparison sees it.
    unsigned char Fold(char c) const
    {
        const auto byte = static_cast<unsigned char>(c);
        return mCaseInsensitive && byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
    }

private:
    bool EqualAfterFirst(const char* a, const char* b) const;

    bool mCaseInsensitive;
};

class XMLAttributes {
public:
    using Entry = std::pair<const char*, const char*>;
    using const_iterator = std::vector<Entry>::const_iterator;

    explicit XMLAttributes(CStringLess less) : mLess(less) {}

    // False, and the stored value kept, when the name is already present.
    bool Insert(const char* name, const char* value);
    // Inserts the attribute or replaces its value.
    void Assign(const char* name, const char* value);
    // The value, or null when the name is absent.
    const char* Find(const char* name) const;
    void Clear()
    {
        mEntries.clear();
        mSorted = true;
        mFirstBytes = 0;
    }

    std::size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    const_iterator begin() const;
    const_iterator end() const { return mEntries.end(); }

private:
    Entry* Lookup(const char* name) const;
    static uint64_t FirstByteBit(unsigned char folded) { return uint64_t(1) << (folded & 63); }

    CStringLess mLess;
    // Sorting on iteration changes only the order, never the contents.
    mutable std::vector<Entry> mEntries;
    mutable bool mSorted = true;
    // One bit per first byte of the stored names (modulo 64): a name whose
    // bit is clear is not stored, which spares most searches.
    uint64_t mFirstBytes = 0;
};

} // namespace Vela
