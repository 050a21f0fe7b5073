// Feeds arbitrary bytes to the XML pull parser and to the string-table reader
// on top of it. The first byte picks the encoding, whether it is forced,
// whether attributes are ignored and which reader runs; the rest is the file.
#include "Base/Xml/PropertiesParser.h"
#include "Base/Xml/XMLParser.h"
#include "FuzzLargeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void ParseElements(std::vector<uint8_t> bytes, uint8_t options)
{
    Vela::XMLParser parser;
    parser.OpenBuffer(std::move(bytes), options % 6, (options & 0x08) != 0, "fuzz.xml");
    parser.SetIgnoreAttributes((options & 0x10) != 0);
    Vela::XMLElement element;
    std::size_t items = 0;
    while (parser.NextElement(element)) {
        // Every name and value handed out must be a terminated string in the buffer.
        if (element.mName)
            items += std::strlen(element.mName);
        for (const auto& [name, value] : element.GetAttributes())
            items += std::strlen(name) + std::strlen(value);
        std::string value;
        element.GetAttribute("id", value);
        if (element.mKind == Vela::XMLElement::KindStart && (options & 0x40) && element.NameIs("skip"))
            parser.SkipElement(element);
        if (parser.GetCurrentLineNum() < 1)
            __builtin_trap();
        ++items;
    }
    if (parser.HasFailed() && parser.GetErrorText().empty())
        __builtin_trap();
}

void ReadStringTable(std::vector<uint8_t> bytes)
{
    std::size_t rows = 0;
    Vela::PropertiesParser parser([&rows](const std::string&, const std::wstring&) { ++rows; });
    if (!parser.LoadBuffer(std::move(bytes), "fuzz.xml") && parser.GetErrorText().rfind("PropertiesParser::", 0) != 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (FuzzLargeFile::IsLargeFileInput(data, size)) {
        const bool tooLarge = FuzzLargeFile::WriteLargeFile(data, size, Vela::kPakMaxStringTable, "table.xml");
        Vela::PropertiesParser parser([](const std::string&, const std::wstring&) {});
        if (parser.Load("table.xml") && tooLarge)
            __builtin_trap();
        return 0;
    }
    const uint8_t options = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (options & 0x80)
        ReadStringTable(std::move(bytes));
    else
        ParseElements(std::move(bytes), options);
    return 0;
}
