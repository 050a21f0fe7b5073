#include "Base/Xml/PropertiesParser.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"

namespace Vela {

namespace {

std::string NameOf(const XMLElement& element)
{
    return element.mName ? element.mName : "";
}

} // namespace

PropertiesParser::PropertiesParser(AddStringFunction addString) : mAddString(std::move(addString)) {}

bool PropertiesParser::Load(const std::string& fileName)
{
    mParser = std::make_unique<XMLParser>();
    return Read(mParser->OpenFile(fileName, UTFReader::EncodingUtf8, false, kPakMaxStringTable));
}

bool PropertiesParser::LoadBuffer(std::vector<uint8_t> bytes, const std::string& name)
{
    mParser = std::make_unique<XMLParser>();
    return Read(mParser->OpenBuffer(std::move(bytes), UTFReader::EncodingUtf8, false, name));
}

bool PropertiesParser::Read(bool opened)
{
    mErrorText.clear();
    mHasError = false;
    if (opened) {
        mParser->SetIgnoreAttributes(true);
        ReadTopLevel();
    }
    // The XML parser has logged why the grammar broke or the file did not open.
    if (mParser->HasFailed())
        Fail("");
    mParser.reset();
    if (mHasError)
        LOG_WARNING("%s", mErrorText.c_str());
    return !mHasError;
}

bool PropertiesParser::Fail(const std::string& message)
{
    if (mHasError)
        return false;
    mHasError = true;
    mErrorText = "PropertiesParser::" + message;
    const int line = mParser->GetCurrentLineNum();
    if (line > 0)
        mErrorText += StrFormat(" on Line %d", line);
    const std::string fileName = mParser->GetFileName();
    if (!fileName.empty())
        mErrorText += StrFormat(" in File '%s'", fileName.c_str());
    return false;
}

void PropertiesParser::ReadTopLevel()
{
    bool rootRead = false;
    const auto onStart = [this, &rootRead](const XMLElement& element) {
        rootRead = true;
        if (element.NameIs("Dataroot"))
            return ReadRowList();
        if (element.NameIs("Workbook"))
            return ReadWorkbook();
        return Fail("Invalid Section '" + NameOf(element) + "'");
    };
    // End elements at the top level are passed over; the reading ends with the input.
    while (ReadChildren(onStart)) {
    }
    // An empty file, or one of only a declaration, comments and blanks, holds
    // no table: read as one, every text of the game would show as its key.
    if (!rootRead && !mHasError && !mParser->HasFailed())
        Fail("No root element: the file holds no Workbook or Dataroot element");
}

// Reads the children of the current element up to the end element that
// closes it (true); false at the end of input or after an error.
bool PropertiesParser::ReadChildren(const StartHandler& onStart, const TextHandler& onText)
{
    XMLElement element;
    while (mParser->NextElement(element)) {
        switch (element.mKind) {
        case XMLElement::KindEnd:
            return true;
        case XMLElement::KindText:
            if (!onText(element))
                return false;
            break;
        default:
            if (!onStart(element))
                return false;
            break;
        }
    }
    return false;
}

bool PropertiesParser::ReadChildren(const StartHandler& onStart)
{
    return ReadChildren(onStart, [this](const XMLElement& element) {
        return Fail("Element Not Expected '" + NameOf(element) + "'");
    });
}

bool PropertiesParser::SkipToEndOf(const char* name)
{
    return mParser->SkipToEndOf(name);
}

bool PropertiesParser::ReadWorkbook()
{
    return ReadChildren([this](const XMLElement& element) {
        return element.NameIs("Worksheet") ? ReadWorksheet() : SkipToEndOf(element.mName);
    });
}

bool PropertiesParser::ReadWorksheet()
{
    return ReadChildren([this](const XMLElement& element) {
        return element.NameIs("Table") ? ReadTable() : SkipToEndOf(element.mName);
    });
}

bool PropertiesParser::ReadTable()
{
    return ReadChildren([this](const XMLElement& element) {
        if (!element.NameIs("Row"))
            return SkipToEndOf(element.mName);
        std::wstring key, text;
        if (!ReadSpreadsheetRow(key, text))
            return false;
        if (!key.empty())
            AddRow(key, text);
        return true;
    });
}

// The first cell is the key and the second the text, counted as the cells
// appear; later cells are skipped.
bool PropertiesParser::ReadSpreadsheetRow(std::wstring& key, std::wstring& text)
{
    key.clear();
    text.clear();
    int cells = 0;
    return ReadChildren([&](const XMLElement& element) {
        if (!element.NameIs("Cell"))
            return SkipToEndOf(element.mName);
        ++cells;
        if (cells == 1)
            return ReadCell(key);
        if (cells == 2)
            return ReadCell(text);
        return SkipToEndOf(element.mName);
    });
}

bool PropertiesParser::ReadCell(std::wstring& text)
{
    return ReadChildren([&](const XMLElement& element) {
        return element.NameIs("Data") ? ReadElementText(text) : SkipToEndOf(element.mName);
    });
}

bool PropertiesParser::ReadRowList()
{
    return ReadChildren([this](const XMLElement& element) {
        if (!element.NameIs("Row"))
            return Fail("Invalid Section '" + NameOf(element) + "'");
        std::wstring key, text;
        if (!ReadIdStringRow(key, text))
            return false;
        AddRow(key, text);
        return true;
    });
}

bool PropertiesParser::ReadIdStringRow(std::wstring& key, std::wstring& text)
{
    key.clear();
    text.clear();
    return ReadChildren(
        [&](const XMLElement& element) {
            if (element.NameIs("Id"))
                return ReadElementText(key);
            if (element.NameIs("String"))
                return ReadElementText(text);
            return Fail("Invalid Section '" + NameOf(element) + "'");
        },
        [this](const XMLElement& element) { return Fail("Unexpected Element: '" + NameOf(element) + "'"); });
}

// The character data of an element that holds no elements; the last run wins.
bool PropertiesParser::ReadElementText(std::wstring& text)
{
    text.clear();
    return ReadChildren([this](const XMLElement& element) { return Fail("Unexpected Section: '" + NameOf(element) + "'"); },
                        [&](const XMLElement& element) {
                            text = element.mText;
                            return true;
                        });
}

void PropertiesParser::AddRow(const std::wstring& key, const std::wstring& text)
{
    if (mAddString)
        mAddString(WideToUtf8(key), text);
}

} // namespace Vela
