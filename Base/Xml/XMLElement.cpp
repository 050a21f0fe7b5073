/*
 * Builds the reusable element record and answers name and attribute queries on it. The attribute
 * set uses the case rule chosen at construction.
 */
#include "Base/Xml/XMLElement.h"

#include <cstring>

namespace Vela {

XMLElement::XMLElement() : XMLElement(true) {}

XMLElement::XMLElement(bool caseInsensitiveAttributes) : mAttributes(CStringLess(caseInsensitiveAttributes)) {}

void XMLElement::Reset()
{
    // Clearing the attributes keeps the array's capacity, so reusing the record does not allocate
    // again.
    mKind = KindNone;
    mName = nullptr;
    mText.clear();
    mAttributes.Clear();
}

bool XMLElement::NameIs(const char* text) const
{
    // Element names compare byte for byte, whatever rule the attributes use. A null on either side
    // never matches.
    return mName && text && std::strcmp(mName, text) == 0;
}

bool XMLElement::GetAttribute(const char* name, std::string& value) const
{
    const char* found;
    if (!GetAttributeCStr(name, found))
        return false;
    // The value is copied, so the string outlives the parser's buffer.
    value = found;
    return true;
}

bool XMLElement::GetAttributeCStr(const char* name, const char*& value) const
{
    if (!name)
        return false;
    const char* found = mAttributes.Find(name);
    if (!found)
        return false;
    value = found;
    return true;
}

void XMLElement::SetAttribute(const char* name, const char* value)
{
    mAttributes.Assign(name, value);
}

} // namespace Vela
