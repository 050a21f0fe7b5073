// Conversions between UTF-8 narrow strings, wide strings (one wchar_t per code
// point) and ISO 8859-2 bytes. None of them throws or reads past its input.
//
// Decoding UTF-8 (Utf8ToWide, Utf8ToLower) goes by the lead byte alone, as the
// program's data has always been read: a byte below 0x80 is one character;
// 110xxxxx takes one following byte, 1110xxxx two, 11110xxx three, whatever
// those bytes are; a byte that cannot lead a sequence (10xxxxxx, 11111xxx)
// stands for itself, and so does a lead byte whose sequence is cut short by the
// end of the text (the bytes after it are then read one by one).
//
// Encoding (WideToUtf8, Utf8ToLower) always gives valid UTF-8: a surrogate or a
// value above U+10FFFF, which no decoded text holds, becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Vela {

std::wstring Utf8ToWide(std::string_view utf8);
std::wstring Utf8ToWide(const char* bytes, std::size_t length);
// A null pointer gives an empty string.
std::wstring CStrToWide(const char* text);

std::string WideToUtf8(std::wstring_view wide);
std::string WideToUtf8(const wchar_t* units, std::size_t length);

// Lower-cases character by character with the C library's towlower.
std::string Utf8ToLower(std::string_view utf8);
std::string Utf8ToLower(const char* bytes, std::size_t length);

// Every byte mapped through the ISO 8859-2 table.
std::string Latin2ToUtf8(std::string_view bytes);
std::string Latin2ToUtf8(const char* bytes, std::size_t length);
std::wstring Latin2ToWide(std::string_view bytes);
std::wstring Latin2ToWide(const char* bytes, std::size_t length);

// Appends the UTF-8 form of one code point (U+FFFD for one that has none).
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace Vela
