// The attributes of one start tag: name -> value pairs in a flat array that
// keeps its capacity when cleared, so an element record reused from tag to
// tag stops allocating once it has seen its largest tag. Names compare by
// their bytes or ignoring ASCII letter case. Tags have few attributes, so
// look-ups scan the array; iteration presents them ordered by name (the array
// is sorted when first iterated after a change). Each stored name carries a
// key made of its length and its first and last bytes, so that names such as
// "transx" and "transy" are told apart without comparing them.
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
    // The same for a name whose length (as strlen counts it) the caller knows;
    // the parser's way, in line.
    bool Insert(const char* name, std::size_t length, const char* value)
    {
        if (Lookup(name, length))
            return false;
        mFirstBytes |= FirstByteBit(mLess.Fold(*name));
        mOrderChecked = false;
        mEntries.emplace_back(name, value);
        mKeys.push_back(KeyOf(name, length));
        return true;
    }
    // Inserts the attribute or replaces its value.
    void Assign(const char* name, const char* value);
    // The value, or null when the name is absent.
    const char* Find(const char* name) const;
    void Clear()
    {
        mEntries.clear();
        mKeys.clear();
        mOrderChecked = true;
        mFirstBytes = 0;
    }

    std::size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    const_iterator begin() const;
    const_iterator end() const { return mEntries.end(); }

private:
    Entry* Lookup(const char* name, std::size_t length) const
    {
        if ((mFirstBytes & FirstByteBit(mLess.Fold(*name))) == 0)
            return nullptr;
        const uint32_t key = KeyOf(name, length);
        for (std::size_t i = 0; i < mEntries.size(); ++i) {
            if (mKeys[i] == key && mLess.Equal(mEntries[i].first, name))
                return &mEntries[i];
        }
        return nullptr;
    }
    static uint64_t FirstByteBit(unsigned char folded) { return uint64_t(1) << (folded & 63); }
    uint32_t KeyOf(const char* name, std::size_t length) const
    {
        if (length == 0)
            return 0;
        const auto clamped = static_cast<uint32_t>(length < 0xFFFF ? length : 0xFFFF);
        return mLess.Fold(name[0]) | uint32_t(mLess.Fold(name[length - 1])) << 8 | clamped << 16;
    }

    CStringLess mLess;
    // Sorting on iteration changes only the order, never the contents.
    mutable std::vector<Entry> mEntries;
    // The key of each entry's name, in the order of the entries.
    mutable std::vector<uint32_t> mKeys;
    // The order has been checked (and the entries sorted) since the last insertion.
    mutable bool mOrderChecked = true;
    // One bit per first byte of the stored names (modulo 64): a name whose
    // bit is clear is not stored, which spares most searches.
    uint64_t mFirstBytes = 0;
};

} // namespace Vela
