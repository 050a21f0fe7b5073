// One item of the XML pull parser's stream: a start tag with its attributes,
// an end tag, or a run of character data. The record is reused from call to
// call; names and attribute values point into the parser's buffer and live as
// long as that parser, while the text belongs to the record.
#pragma once

#include "Base/Xml/XMLAttributes.h"

#include <cstdint>
#include <string>

namespace Vela {

class XMLElement {
public:
    enum : uint32_t { KindNone = 0, KindStart = 1, KindEnd = 2, KindText = 3 };

    // Attribute names compare without regard to case.
    XMLElement();
    // Attribute names compare case-sensitively when the flag is false.
    explicit XMLElement(bool caseInsensitiveAttributes);

    void Reset();
    bool NameIs(const char* text) const;
    bool GetAttribute(const char* name, std::string& value) const;
    bool GetAttributeCStr(const char* name, const char*& value) const;
    // The caller keeps both strings alive while the element uses them.
    void SetAttribute(const char* name, const char* value);
    const XMLAttributes& GetAttributes() const { return mAttributes; }
    void GetText(std::wstring& text) const { text = mText; }

    uint32_t mKind = KindNone;
    const char* mName = nullptr;
    std::wstring mText;
    XMLAttributes mAttributes;
};

} // namespace Vela
