// Throws arbitrary bytes at the text helpers that read outside data (string
// tables, layouts, paths in data files) and checks what they promise: no crash,
// valid UTF-8 out of every encoder, bounded formatting, wrapping that ends.
#include "Base/Files/Paths.h"
#include "Base/Text/ParameterList.h"
#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"
#include "Base/Text/TextWrap.h"
#include "Base/Text/VariableExpansion.h"

#include <utf8.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Aborting makes libFuzzer record a failed promise as a crash and keep the input.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Vela;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::wstring wide = Utf8ToWide(text);
    // A wide character comes from at least one byte, so the wide text is never longer than the
    // byte string.
    Require(wide.size() <= text.size());
    const std::string encoded = WideToUtf8(wide);
    Require(utf8::is_valid(encoded.begin(), encoded.end()));
    // Valid UTF-8 must come back from the round trip unchanged.
    if (utf8::is_valid(text.begin(), text.end()))
        Require(encoded == text);
    const std::string lower = Utf8ToLower(text);
    Require(utf8::is_valid(lower.begin(), lower.end()));
    const std::string latin = Latin2ToUtf8(text);
    Require(utf8::is_valid(latin.begin(), latin.end()));

    // Both encoders must give printable ASCII only, whatever bytes come in.
    for (char c : XmlEscape(text))
        Require(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128);
    for (char c : UrlEncode(text))
        Require(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128);
    Require(StrFormat("%s|%s", text.c_str(), text.c_str()).size() <= kStrFormatMaxBytes);

    ParameterPairList pairs;
    std::string error;
    // On success every key is non-empty; on failure the list is left empty.
    if (ParseParameterList(pairs, text, &error)) {
        for (const ParameterPair& pair : pairs)
            Require(!pair.first.empty());
    } else {
        Require(pairs.empty());
    }
    // Each key becomes "<key>" and counts as found only when its length is even. The result must
    // stay within three times the input plus two.
    Require(ExpandVariables(text, [](const std::string& key, std::wstring& out) {
                out = Utf8ToWide("<" + key + ">");
                return key.size() % 2 == 0;
            }).size() <= text.size() * 3 + 2);

    std::wstring unescaped = wide;
    UnescapeText(unescaped);
    // Unescaping never lengthens the text.
    Require(unescaped.size() <= wide.size());

    std::vector<std::wstring> lines;
    // The first byte gives widths from -2 to 13, so zero and negative widths occur: byte 0x21
    // gives 33 % 16 - 2 = -1. Empty input uses 4.
    const float width = size > 0 ? static_cast<float>(data[0] % 16) - 2.0f : 4.0f;
    // Characters are 0 to 6 units wide, so some have zero width.
    WrapText(lines, [](wchar_t c) { return static_cast<float>(c % 7); }, wide, width);
    std::size_t kept = 0;
    for (const std::wstring& line : lines)
        kept += line.size();
    // The wrapped lines may hold fewer characters than the text, never more.
    Require(kept <= wide.size());

    // Splits the bytes in two halves for the two-path helpers: 5 bytes give a first part of 2 and
    // a second of 3.
    const std::size_t half = size / 2;
    const std::string first = text.substr(0, half);
    const std::string second = text.substr(half);
    CombinePath(first, second);
    GetRelativePath(Utf8ToWide(first), Utf8ToWide(second));
    std::string normalized = text;
    NormalizePath(normalized);
    PathsEqual(first, second);
    GetFileName(text, true);
    RemoveExtension(text);

    // Only crashes count for the parsers below; their results are not checked.
    bool b = false;
    int i = 0;
    float f = 0.0f;
    StringToBool(text.data(), text.size(), b);
    StringToInt(text.data(), text.size(), i);
    StringToFloat(text.data(), text.size(), f);
    return 0;
}
