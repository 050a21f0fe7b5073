/*
 * Out-of-line parts of the attribute set and its name comparison: ordering and equality that fold
 * ASCII capitals when case is ignored, string forms of insert, assign and find that take the
 * length with strlen, and the sort done on the first iteration after a change.
 */
#include "Base/Xml/XMLAttributes.h"

#include <algorithm>
#include <cstring>

namespace Vela {

bool CStringLess::operator()(const char* a, const char* b) const
{
    if (!mCaseInsensitive)
        return std::strcmp(a, b) < 0;
    // Walks while a is not finished and the folded bytes agree. The first differing folded bytes
    // decide, and a terminator orders before any other byte.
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

bool XMLAttributes::Insert(const char* name, const char* value) { return Insert(name, std::strlen(name), value); }

void XMLAttributes::Assign(const char* name, const char* value)
{
    const std::size_t length = std::strlen(name);
    if (Entry* entry = Lookup(name, length))
        entry->second = value;
    else
        Insert(name, value);
}

const char* XMLAttributes::Find(const char* name) const
{
    const Entry* entry = Lookup(name, std::strlen(name));
    return entry ? entry->second : nullptr;
}

XMLAttributes::const_iterator XMLAttributes::begin() const
{
    if (mOrderChecked)
        return mEntries.begin();
    mOrderChecked = true;
    const auto byName = [this](const Entry& a, const Entry& b) { return mLess(a.first, b.first); };
    if (std::is_sorted(mEntries.begin(), mEntries.end(), byName))
        return mEntries.begin();
    // mKeys runs parallel to mEntries, so after the sort each key is recomputed for the entry now
    // at its index.
    std::sort(mEntries.begin(), mEntries.end(), byName);
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        mKeys[i] = KeyOf(mEntries[i].first, std::strlen(mEntries[i].first));
    return mEntries.begin();
}

} // namespace Vela
