/*
 * Stores attribute name and value pointers in insertion order, compared with CStringLess, which
 * ignores case when set to. Lookups scan the entries in a line after a first-character check.
 * begin sorts the entries by name only when an insertion broke the order.
 */
#include "Framework/XMLAttributes.h"

#include <algorithm>
#include <cstring>

namespace Vela {

bool CStringLess::operator()(const char* a, const char* b) const
{
    if (!mCaseInsensitive)
        return std::strcmp(a, b) < 0;
    while (*a && Fold(*a) == Fold(*b)) {
        ++a;
        ++b;
    }
    return Fold(*a) < Fold(*b);
}

bool CStringLess::EqualAfterFirst(const char* a, const char* b) const
{
    if (!mCaseInsensitive)
        return std::strcmp(a, b) == 0;
    while (*a && Fold(*a) == Fold(*b)) {
        ++a;
        ++b;
    }
    return Fold(*a) == Fold(*b);
}

XMLAttributes::Entry* XMLAttributes::Lookup(const char* name) const
{
    // When Insert never set the bit for this folded first character, the scan of the entries is
    // skipped.
    if ((mFirstBytes & FirstByteBit(mLess.Fold(*name))) == 0)
        return nullptr;
    for (Entry& entry : mEntries) {
        if (mLess.Equal(entry.first, name))
            return &entry;
    }
    return nullptr;
}

bool XMLAttributes::Insert(const char* name, const char* value)
{
    // A duplicate name is refused and the first value kept; Assign is the way to replace a value.
    if (Lookup(name))
        return false;
    mFirstBytes |= FirstByteBit(mLess.Fold(*name));
    // mSorted stays true only while each new name compares greater than the last stored one.
    mSorted = mSorted && (mEntries.empty() || mLess(mEntries.back().first, name));
    mEntries.emplace_back(name, value);
    return true;
}

void XMLAttributes::Assign(const char* name, const char* value)
{
    if (Entry* entry = Lookup(name))
        entry->second = value;
    else
        Insert(name, value);
}

const char* XMLAttributes::Find(const char* name) const
{
    const Entry* entry = Lookup(name);
    return entry ? entry->second : nullptr;
}

XMLAttributes::const_iterator XMLAttributes::begin() const
{
    if (!mSorted) {
        std::sort(mEntries.begin(), mEntries.end(),
                  [this](const Entry& a, const Entry& b) { return mLess(a.first, b.first); });
        mSorted = true;
    }
    return mEntries.begin();
}

} // namespace Vela
