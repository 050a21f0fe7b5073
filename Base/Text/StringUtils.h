// Free text helpers used by every layer: formatting, trimming and splitting,
// text to values, escaping for XML/HTML and URLs, and the escapes of display
// texts. Narrow strings hold UTF-8. None of them throws on ordinary input.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vela {

// printf-style formatting through a 2048-byte buffer: a result holds at most
// 2047 bytes. A longer result is cut there, back to the start of the UTF-8
// character that would straddle the limit.
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StrFormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
constexpr std::size_t kStrFormatMaxBytes = 2047;

// Space, tab, carriage return and line feed.
extern const char kBlanks[];
extern const wchar_t kBlanksW[];

std::string TrimLeft(const std::string& text, const char* set = kBlanks);
std::string TrimRight(const std::string& text, const char* set = kBlanks);
std::string Trim(const std::string& text, const char* set = kBlanks);
std::wstring TrimLeftW(const std::wstring& text, const wchar_t* set = kBlanksW);
std::wstring TrimRightW(const std::wstring& text, const wchar_t* set = kBlanksW);
std::wstring TrimW(const std::wstring& text, const wchar_t* set = kBlanksW);

// Cuts the first field off `text`: the characters before the first delimiter
// go to `field`, and `text` loses them and the delimiter (with trimBlanks both
// are trimmed of blanks). Without a delimiter the whole text is the field and
// `text` becomes empty; the result tells whether a delimiter was found.
bool SplitFirst(std::string& text, std::string& field, const char* delimiters, bool trimBlanks = true);
bool SplitFirstW(std::wstring& text, std::wstring& field, const wchar_t* delimiters, bool trimBlanks = true);

// Fields between delimiter characters, empty ones included: "a,b," gives a, b
// and an empty last field; the empty text gives no field at all.
void SplitString(const std::string& text, std::vector<std::string>& out, const char* delimiters,
                 bool trimBlanks = true);
void SplitStringW(const std::wstring& text, std::vector<std::wstring>& out, const wchar_t* delimiters,
                  bool trimBlanks = true);

// Text to values: true and the value on success; the output is untouched on
// failure. Nothing is logged.
// Any case-insensitive prefix of "true", "1", "false", "0" (the empty text too).
bool StringToBool(const char* text, std::size_t length, bool& out);
// "0x" followed by hexadecimal digits, or decimal as atoi reads it (a text
// without digits is 0); a decimal value outside the int range fails.
bool StringToInt(const char* text, std::size_t length, int& out);
// As atof reads it, in the C locale; fails only when the value is out of the
// float range (overflow, or underflow of a non-zero value).
bool StringToFloat(const char* text, std::size_t length, float& out);
inline bool StringToBool(const std::string& text, bool& out) { return StringToBool(text.data(), text.size(), out); }
inline bool StringToInt(const std::string& text, int& out) { return StringToInt(text.data(), text.size(), out); }
inline bool StringToFloat(const std::string& text, float& out) { return StringToFloat(text.data(), text.size(), out); }

// Ordering for maps keyed by narrow strings; case-insensitive (ASCII letters)
// unless constructed with false, then by unsigned byte order.
struct StringLess {
    bool mCaseInsensitive;
    explicit StringLess(bool caseInsensitive = true) : mCaseInsensitive(caseInsensitive) {}
    bool operator()(const std::string& a, const std::string& b) const;
};

// White space of the C locale: space, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Lower-cases A-Z only, like the C library's tolower in the C locale.
inline char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline wchar_t AsciiToLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// For XML and HTML output: invalid UTF-8 becomes '?'; printable ASCII stays
// (the five markup characters as entities); everything else is "&#N;".
std::string XmlEscape(std::string_view text);
std::string XmlEscape(const char* bytes, std::size_t length);

// Printable ASCII outside the reserved set stays; every other byte is "%XX".
std::string UrlEncode(std::string_view text);
std::string UrlEncode(const char* bytes, std::size_t length);

// Resolves the escapes of display texts in place: backslash n (or N) becomes a
// line feed, two backslashes one, two spaces one.
void UnescapeText(std::wstring& text);

} // namespace Vela
