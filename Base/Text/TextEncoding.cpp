/*
 * Converts text between UTF-8, wide strings and ISO 8859-2 bytes. Every UTF-8 decode goes through
 * DecodeByLeadByte, which hands one code point at a time to a callback that builds the output.
 * Every UTF-8 encode goes through AppendUtf8, which turns any value that has no UTF-8 form into
 * U+FFFD. ISO 8859-2 bytes are mapped through Latin2CodePoint one byte at a time. The conversions
 * share no state.
 */
#include "Base/Text/TextEncoding.h"

#include <utf8.h>

#include <cwctype>
#include <iterator>

namespace Vela {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// ISO 8859-2 from 0xA0 up; bytes below are their own code points.
constexpr char16_t kLatin2High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Bytes from 0xA0 to 0xFF give indexes 0 to 95, which exactly covers the 96 entries of the table.
char32_t Latin2CodePoint(unsigned char byte) { return byte < 0xA0 ? byte : kLatin2High[byte - 0xA0]; }

// Surrogates D800 to DFFF and values above U+10FFFF have no UTF-8 form.
bool IsEncodable(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Calls emit(code point) for every character of the text, decoded by lead byte.
template <typename Emit>
void DecodeByLeadByte(const char* bytes, std::size_t length, Emit emit)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = p[i];
        std::size_t following = 0;
        // A byte below 0xC0 or from 0xF8 up keeps following at 0, so it is emitted as its own
        // value.
        char32_t cp = lead;
        if (lead >= 0xC0 && lead < 0xE0) {
            following = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            following = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            following = 3;
            cp = lead & 0x07;
        }
        // A lead byte with too few bytes left is cut short. For "A\xC3" (length 2) at i=1,
        // following=1 and length-i=1, so 0xC3 is emitted alone. When following is 0 this test
        // never holds, because i < length.
        if (following >= length - i) {
            emit(char32_t(lead));
            ++i;
            continue;
        }
        for (std::size_t k = 1; k <= following; ++k)
            cp = (cp << 6) | (p[i + k] & 0x3F);
        emit(cp);
        i += following + 1;
    }
}

} // namespace

void AppendUtf8(std::string& out, char32_t codePoint)
{
    // The check means utf8::append is only given a code point it accepts.
    utf8::append(IsEncodable(codePoint) ? codePoint : kReplacement, std::back_inserter(out));
}

std::wstring Utf8ToWide(const char* bytes, std::size_t length)
{
    std::wstring out;
    // Each emitted character uses at least one input byte, so length is an upper bound on the
    // result's size.
    out.reserve(length);
    DecodeByLeadByte(bytes, length, [&out](char32_t cp) { out.push_back(static_cast<wchar_t>(cp)); });
    return out;
}

std::wstring Utf8ToWide(std::string_view utf8) { return Utf8ToWide(utf8.data(), utf8.size()); }

std::wstring CStrToWide(const char* text) { return text ? Utf8ToWide(std::string_view(text)) : std::wstring(); }

std::string WideToUtf8(const wchar_t* units, std::size_t length)
{
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        AppendUtf8(out, static_cast<char32_t>(units[i]));
    return out;
}

std::string WideToUtf8(std::wstring_view wide) { return WideToUtf8(wide.data(), wide.size()); }

std::string Utf8ToLower(const char* bytes, std::size_t length)
{
    std::string out;
    out.reserve(length);
    DecodeByLeadByte(bytes, length, [&out](char32_t cp) {
        // A value that cannot be encoded skips towlower and passes through unchanged; AppendUtf8
        // then writes U+FFFD for it.
        const char32_t lower = IsEncodable(cp) ? static_cast<char32_t>(std::towlower(static_cast<wint_t>(cp))) : cp;
        AppendUtf8(out, lower);
    });
    return out;
}

std::string Utf8ToLower(std::string_view utf8) { return Utf8ToLower(utf8.data(), utf8.size()); }

std::string Latin2ToUtf8(const char* bytes, std::size_t length)
{
    std::string out;
    // This is only a first guess, since bytes from 0x80 up take two UTF-8 bytes.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        AppendUtf8(out, Latin2CodePoint(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::string Latin2ToUtf8(std::string_view bytes) { return Latin2ToUtf8(bytes.data(), bytes.size()); }

std::wstring Latin2ToWide(const char* bytes, std::size_t length)
{
    std::wstring out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(static_cast<wchar_t>(Latin2CodePoint(static_cast<unsigned char>(bytes[i]))));
    return out;
}

std::wstring Latin2ToWide(std::string_view bytes) { return Latin2ToWide(bytes.data(), bytes.size()); }

} // namespace Vela
