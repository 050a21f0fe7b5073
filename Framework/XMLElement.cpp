/*
 * Implements the name ordering used for attribute names and the element record that one parsed tag
 * is read into: its kind, name, text and attributes, emptied by Reset so that the record can be
 * reused for the next tag. Attribute look-ups and stores go through a container ordered by
 * CStringLess, which the default constructor makes case-insensitive. GetAttribute is built on
 * GetAttributeCStr, and both leave the caller's value untouched when the name is absent.
 */
#include "Framework/XMLElement.h"

#include "Framework/StringUtils.h"

#include <cstring>

namespace Vela {

bool CStringLess::operator()(const char* a, const char* b) const
{
    // With case folding off, the order is plain strcmp, so "B" sorts before "a".
    if (!mCaseInsensitive)
        return std::strcmp(a, b) < 0;
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    const auto lower = [](const unsigned char* c) { return static_cast<unsigned char>(AsciiToLower(static_cast<char>(*c))); };
    // The loop stops at the end of a or at the first byte that differs after lowering. For "ab"
    // against "AbC", it stops with x on the terminator and y on 'C', and 0 < 'c' makes "ab" the
    // lesser; "Alpha" against "alpha" is less in neither direction.
    while (*x && lower(x) == lower(y)) {
        ++x;
        ++y;
    }
    return lower(x) < lower(y);
}

XMLElement::XMLElement() : XMLElement(true) {}

XMLElement::XMLElement(bool caseInsensitiveAttributes) : mAttributes(CStringLess(caseInsensitiveAttributes)) {}

void XMLElement::Reset()
{
    mKind = KindNone;
    mName = nullptr;
    mText.clear();
    mAttributes.clear();
}

// The name comparison is always case-sensitive, and a missing name on either side never matches.
bool XMLElement::NameIs(const char* text) const
{
    return mName && text && std::strcmp(mName, text) == 0;
}

bool XMLElement::GetAttribute(const char* name, std::string& value) const
{
    const char* found;
    if (!GetAttributeCStr(name, found))
        return false;
    value = found;
    return true;
}

bool XMLElement::GetAttributeCStr(const char* name, const char*& value) const
{
    if (!name)
        return false;
    const auto it = mAttributes.find(name);
    if (it == mAttributes.end())
        return false;
    value = it->second;
    return true;
}

// Indexing inserts the name or overwrites the value already stored under an equal name.
void XMLElement::SetAttribute(const char* name, const char* value)
{
    mAttributes[name] = value;
}

} // namespace Vela
