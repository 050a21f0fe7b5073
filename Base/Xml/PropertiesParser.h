// Reads one string-table file: XML that maps upper-case keys to localised
// texts, in either of two layouts.
//
// Spreadsheet layout: Workbook / Worksheet / Table / Row / Cell / Data; the
// first cell of a row is the key, the second the text; rows with an empty key
// are left out. Row-list layout: Dataroot / Row with Id (key) and String
// (text) in any order; every row counts. Attributes are not read. Other
// elements of the spreadsheet layout are skipped whole; anything unexpected
// stops the reading with an error, and rows read before it stay added.
#pragma once

#include "Base/Xml/XMLParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class PropertiesParser {
public:
    // Receives every accepted row in file order: the key as UTF-8, the text wide.
    using AddStringFunction = std::function<void(const std::string& key, const std::wstring& text)>;

    explicit PropertiesParser(AddStringFunction addString);
    virtual ~PropertiesParser() = default;

    // Reads the file through the file layer (UTF-8; a byte-order mark is
    // skipped). True when no error was recorded.
    bool Load(const std::string& fileName);
    // Same over bytes in memory; the name is used in messages only.
    bool LoadBuffer(std::vector<uint8_t> bytes, const std::string& name);
    // "PropertiesParser::" + what went wrong + " on Line N" + " in File 'name'".
    std::string GetErrorText() const { return mErrorText; }

private:
    using StartHandler = std::function<bool(const XMLElement&)>;
    using TextHandler = std::function<bool(const XMLElement&)>;

    bool Read(bool opened);
    void ReadTopLevel();
    bool ReadChildren(const StartHandler& onStart, const TextHandler& onText);
    bool ReadChildren(const StartHandler& onStart);
    bool ReadWorkbook();
    bool ReadWorksheet();
    bool ReadTable();
    bool ReadSpreadsheetRow(std::wstring& key, std::wstring& text);
    bool ReadCell(std::wstring& text);
    bool ReadRowList();
    bool ReadIdStringRow(std::wstring& key, std::wstring& text);
    bool ReadElementText(std::wstring& text);
    bool SkipToEndOf(const char* name);
    bool Fail(const std::string& message);
    void AddRow(const std::wstring& key, const std::wstring& text);

    AddStringFunction mAddString;
    std::unique_ptr<XMLParser> mParser;
    std::string mErrorText;
    bool mHasError = false;
};

} // namespace Vela
