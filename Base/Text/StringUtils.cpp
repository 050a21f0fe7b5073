/*
 * Implements the shared text helpers. StrFormat formats into a fixed stack buffer and trims the
 * cut at a UTF-8 boundary. The trim and split helpers are templates shared by the narrow and wide
 * entry points, each passing its own blank set. The number conversions scan the text by hand
 * (decimal and hexadecimal int, a prefix match for bool), with std::from_chars doing the float
 * digits. The XML and URL escapes and the display-text unescape each rebuild or edit the text in
 * one pass.
 */
#include "Base/Text/StringUtils.h"

#include <utf8.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <iterator>

namespace Vela {

const char kBlanks[] = " \t\r\n";
const wchar_t kBlanksW[] = L" \t\r\n";

std::string StrFormatV(const char* format, va_list args)
{
    // One extra byte for the terminating NUL that vsnprintf always writes, so up to 2047 bytes of
    // output survive.
    char buffer[kStrFormatMaxBytes + 1];
    // The va_list is consumed here; a caller that needs it again must va_copy first.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (written < 0)
        return std::string();
    // written is the full length the output would have had, so a value above 2047 means vsnprintf
    // stopped at 2047 bytes.
    if (static_cast<std::size_t>(written) <= kStrFormatMaxBytes)
        return std::string(buffer, static_cast<std::size_t>(written));
    // Cut off: do not end in the middle of a UTF-8 character.
    std::size_t end = kStrFormatMaxBytes;
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(buffer[start]) & 0xC0) == 0x80)
        --start;
    const unsigned char lead = static_cast<unsigned char>(buffer[start]);
    // A sequence's length comes from its lead byte. If a 3-byte character begins at byte 2045, it
    // needs bytes up to 2048, which is past the 2047 end, so the result is cut to 2045 bytes.
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (start + needed > end)
        end = start;
    return std::string(buffer, end);
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = StrFormatV(format, args);
    va_end(args);
    return result;
}

namespace {

template <typename Char>
std::basic_string<Char> TrimLeftT(const std::basic_string<Char>& text, const Char* set)
{
    // npos means every character is in the set, which yields the empty string.
    const auto first = text.find_first_not_of(set);
    return first == std::basic_string<Char>::npos ? std::basic_string<Char>() : text.substr(first);
}

template <typename Char>
std::basic_string<Char> TrimRightT(const std::basic_string<Char>& text, const Char* set)
{
    const auto last = text.find_last_not_of(set);
    return last == std::basic_string<Char>::npos ? std::basic_string<Char>() : text.substr(0, last + 1);
}

template <typename Char>
bool SplitFirstT(std::basic_string<Char>& text, std::basic_string<Char>& field, const Char* delimiters,
                 bool trimBlanks, const Char* blanks)
{
    const auto pos = text.find_first_of(delimiters);
    const bool found = pos != std::basic_string<Char>::npos;
    if (found) {
        field = text.substr(0, pos);
        text.erase(0, pos + 1);
    } else {
        // Without a delimiter the whole text moves into field by swap, without a copy, and text is
        // left empty.
        field.swap(text);
        text.clear();
    }
    if (trimBlanks) {
        // The field is trimmed on both sides; the rest keeps its inner blanks for later splits.
        field = TrimLeftT(TrimRightT(field, blanks), blanks);
        text = TrimLeftT(TrimRightT(text, blanks), blanks);
    }
    return found;
}

template <typename Char>
void SplitStringT(const std::basic_string<Char>& input, std::vector<std::basic_string<Char>>& out,
                  const Char* delimiters, bool trimBlanks, const Char* blanks)
{
    using String = std::basic_string<Char>;
    // With trimBlanks the outer blanks go first, so " a,b " gives a and b, never an empty first or
    // last field from the padding.
    const String text = trimBlanks ? TrimLeftT(TrimRightT(input, blanks), blanks) : input;
    out.clear();
    if (text.empty())
        return;
    // One pass over the text with a moving start: cutting each field off the
    // front of the text would copy the rest for every field, which made long
    // lists (a stage of 100,000 arrivals) take minutes.
    std::size_t start = 0;
    while (start < text.size()) {
        // With trimBlanks on "a, b," the first find gives "a", start skips the blank to 'b', the
        // next gives "b", and start lands at the end of the text.
        const std::size_t end = text.find_first_of(delimiters, start);
        if (end == String::npos)
            break;
        const String field = text.substr(start, end - start);
        out.push_back(trimBlanks ? TrimLeftT(TrimRightT(field, blanks), blanks) : field);
        start = end + 1;
        // The rest starts at its first non-blank, as SplitFirst leaves it: a
        // blank delimiter after a blank gives no empty field.
        if (trimBlanks)
            start = std::min(text.find_first_not_of(blanks, start), text.size());
    }
    // The text after the last delimiter is always pushed, so "a, b," ends with an empty field; min
    // keeps substr within range.
    out.push_back(text.substr(std::min(start, text.size())));
}

// -1 marks a character that is not a hexadecimal digit; the hex branch of StringToInt fails on it.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Case-insensitive comparison of the first `length` characters, stopping where
// both texts end (the word's end counts as a NUL), like strnicmp.
bool PrefixMatchesWord(const char* text, std::size_t length, const char* word)
{
    for (std::size_t i = 0; i < length; ++i) {
        const char w = *word;
        // Comparing before testing for the word's end makes "true1" fail against "true": at index
        // 4, '1' differs from the word's NUL.
        if (AsciiToLower(text[i]) != AsciiToLower(w))
            return false;
        if (w == '\0')
            return true;
        ++word;
    }
    return true;
}

} // namespace

std::string TrimLeft(const std::string& text, const char* set) { return TrimLeftT(text, set); }
std::string TrimRight(const std::string& text, const char* set) { return TrimRightT(text, set); }
std::string Trim(const std::string& text, const char* set) { return TrimLeftT(TrimRightT(text, set), set); }
std::wstring TrimLeftW(const std::wstring& text, const wchar_t* set) { return TrimLeftT(text, set); }
std::wstring TrimRightW(const std::wstring& text, const wchar_t* set) { return TrimRightT(text, set); }
std::wstring TrimW(const std::wstring& text, const wchar_t* set) { return TrimLeftT(TrimRightT(text, set), set); }

bool SplitFirst(std::string& text, std::string& field, const char* delimiters, bool trimBlanks)
{
    return SplitFirstT(text, field, delimiters, trimBlanks, kBlanks);
}

bool SplitFirstW(std::wstring& text, std::wstring& field, const wchar_t* delimiters, bool trimBlanks)
{
    return SplitFirstT(text, field, delimiters, trimBlanks, kBlanksW);
}

void SplitString(const std::string& text, std::vector<std::string>& out, const char* delimiters, bool trimBlanks)
{
    SplitStringT(text, out, delimiters, trimBlanks, kBlanks);
}

void SplitStringW(const std::wstring& text, std::vector<std::wstring>& out, const wchar_t* delimiters,
                  bool trimBlanks)
{
    SplitStringT(text, out, delimiters, trimBlanks, kBlanksW);
}

bool StringToBool(const char* text, std::size_t length, bool& out)
{
    static const struct {
        const char* word;
        bool value;
    } kWords[] = {{"true", true}, {"1", true}, {"false", false}, {"0", false}};
    for (const auto& w : kWords) {
        if (PrefixMatchesWord(text, length, w.word)) {
            out = w.value;
            return true;
        }
    }
    return false;
}

bool StringToInt(const char* text, std::size_t length, int& out)
{
    // "0x" alone (length 2) takes the decimal path and reads as 0, stopping at the 'x'.
    if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // No overflow check: extra digits wrap around, as they always have.
        std::uint32_t value = 0;
        for (std::size_t i = 2; i < length; ++i) {
            const int digit = HexDigitValue(text[i]);
            if (digit < 0)
                return false;
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        out = static_cast<int>(value);
        return true;
    }
    std::size_t i = 0;
    while (i < length && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The negative limit is one larger: "-2147483648" passes, "2147483648" fails. The value is
    // checked after each digit, so a long run of digits cannot overflow the long long.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    // Digits stop at the first other character, so "12ab" reads as 12, and a text with only a sign
    // reads as 0.
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            return false;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

bool StringToFloat(const char* text, std::size_t length, float& out)
{
    const char* p = text;
    const char* end = text + length;
    // An embedded NUL ends the text, as it would for atof.
    for (const char* q = text; q != end; ++q)
        if (*q == '\0') {
            end = q;
            break;
        }
    while (p != end && IsCSpace(*p))
        ++p;
    bool negative = false;
    // The sign is taken here because std::from_chars accepts neither a leading '+' nor a sign with
    // the value it parses.
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::chars_format format = std::chars_format::general;
    // std::from_chars in hex format expects the digits without "0x", so the prefix is skipped;
    // "0x1.8p1" gives 3.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p[2] != '+' && p[2] != '-') {
        format = std::chars_format::hex;
        p += 2;
    }
    float value = 0.0f;
    // A second sign, as in "--1", or nothing left after the sign reads as 0.
    if (p == end || *p == '+' || *p == '-') {
        out = 0.0f;
        return true;
    }
    const std::from_chars_result result = std::from_chars(p, end, value, format);
    if (result.ec == std::errc::result_out_of_range)
        return false;
    // Text with no digits, like "abc", reads as 0 as atof would; trailing characters after a
    // number are ignored because from_chars stops before them.
    if (result.ec != std::errc())
        value = 0.0f;
    out = negative ? -value : value;
    return true;
}

bool StringLess::operator()(const std::string& a, const std::string& b) const
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (mCaseInsensitive) {
            x = static_cast<unsigned char>(AsciiToLower(static_cast<char>(x)));
            y = static_cast<unsigned char>(AsciiToLower(static_cast<char>(y)));
        }
        // Bytes compare as unsigned, so UTF-8 bytes at 0x80 and above sort after ASCII.
        if (x != y)
            return x < y;
    }
    // Equal up to the shorter length: the shorter string comes first, so "ab" sorts before "abc".
    return a.size() < b.size();
}

std::string XmlEscape(const char* bytes, std::size_t length)
{
    std::string valid;
    valid.reserve(length);
    // After this pass the text is valid UTF-8, which the unchecked decoder below relies on.
    utf8::replace_invalid(bytes, bytes + length, std::back_inserter(valid), static_cast<std::uint32_t>('?'));
    std::string out;
    out.reserve(valid.size());
    for (auto it = valid.begin(); it != valid.end();) {
        const std::uint32_t cp = utf8::unchecked::next(it);
        // Code points 32 to 127 pass through; anything else becomes a numeric entity, so "é" gives
        // "&#233;" and a tab "&#9;".
        if (cp < 32 || cp > 127) {
            out += "&#" + std::to_string(cp) + ";";
            continue;
        }
        switch (cp) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&#39;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += static_cast<char>(cp); break;
        }
    }
    return out;
}

std::string XmlEscape(std::string_view text) { return XmlEscape(text.data(), text.size()); }

std::string UrlEncode(const char* bytes, std::size_t length)
{
    static constexpr std::string_view kReserved = "$&+,/:;=?@ <>\"'#%{}|\\^~[]`";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Bytes are encoded one at a time, so a two-byte UTF-8 character becomes two escapes, and
        // a space becomes "%20".
        if (c >= 32 && c <= 127 && kReserved.find(static_cast<char>(c)) == std::string_view::npos) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        // The high nibble comes first: byte 0xC3 gives "%C3".
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

std::string UrlEncode(std::string_view text) { return UrlEncode(text.data(), text.size()); }

void UnescapeText(std::wstring& text)
{
    // After a removal the character that moved into the current position is
    // only the previous one for the next step, so "\\\\n" gives "\\n".
    for (std::size_t i = 1; i < text.size(); ++i) {
        const wchar_t previous = text[i - 1];
        const wchar_t current = text[i];
        if (previous == L'\\' && current == L'\\') {
            // For "\\n" the first backslash is erased, and the next step compares the surviving
            // backslash with the 'n'.
            text.erase(i - 1, 1);
        } else if (previous == L'\\' && (current == L'n' || current == L'N')) {
            text.erase(i - 1, 1);
            // After the erase, index i-1 holds the letter, which is overwritten in place: "a\nb"
            // (backslash, n) becomes "a", line feed, "b".
            text[i - 1] = L'\n';
        } else if (previous == L' ' && current == L' ') {
            text.erase(i - 1, 1);
        }
    }
}

} // namespace Vela
