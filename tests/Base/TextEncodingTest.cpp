// UTF-8, wide and ISO 8859-2 conversions, including damaged input.
#include "Base/Text/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vela;

TEST(TextEncodingTest, RoundTripsEveryKindOfCharacter)
{
    const std::wstring wide = {L'A', 0xE9, 0x0141, 0x20AC, 0xFFFD, 0x1F600, 0x10FFFF};
    const std::string utf8 = WideToUtf8(wide);
    EXPECT_EQ(utf8, "A\xC3\xA9\xC5\x81\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    EXPECT_EQ(Utf8ToWide(utf8), wide);
    EXPECT_EQ(CStrToWide(utf8.c_str()), wide);
    EXPECT_EQ(Utf8ToWide(utf8.data(), 3), (std::wstring{L'A', 0xE9}));
    EXPECT_EQ(WideToUtf8(wide.data(), 2), "A\xC3\xA9");
    EXPECT_EQ(CStrToWide(nullptr), L"");
}

TEST(TextEncodingTest, DecodesByLeadByteAlone)
{
    struct Case {
        std::string input;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        // Stray continuation bytes and 11111xxx stand for themselves.
        {"\x80", {0x80}},
        {"a\xBF" "b", {L'a', 0xBF, L'b'}},
        {"\xF8\xFF", {0xF8, 0xFF}},
        // Continuation bytes are not checked: the lead byte decides the length.
        {"\xC3" "A", {0xC1}},
        // Sequences cut short by the end: the lead byte stands for itself and
        // the rest is read byte by byte, never past the end.
        {"x\xC3", {L'x', 0xC3}},
        {"\xE2\x82", {0xE2, 0x82}},
        {"\xF0\x9F\x98", {0xF0, 0x9F, 0x98}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.input), c.expected) << c.input;
}

TEST(TextEncodingTest, EncodingAlwaysGivesValidUtf8)
{
    struct Case {
        wchar_t unit;
        std::string expected;
    };
    const Case cases[] = {
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {static_cast<wchar_t>(0x110000), "\xEF\xBF\xBD"},
        {static_cast<wchar_t>(-1), "\xEF\xBF\xBD"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideToUtf8(std::wstring(1, c.unit)), c.expected) << std::hex << c.unit;
}

TEST(TextEncodingTest, LowerCasesWithoutThrowingOnSurrogates)
{
    EXPECT_EQ(Utf8ToLower("HeLLo \xC3\xA9"), "hello \xC3\xA9");
    // An encoded surrogate (ED A0 80) decodes to U+D800, which has no UTF-8 form.
    EXPECT_EQ(Utf8ToLower("A\xED\xA0\x80" "B"), "a\xEF\xBF\xBD" "b");
    // A decoded value above U+10FFFF likewise.
    EXPECT_EQ(Utf8ToLower("\xF7\xBF\xBF\xBF"), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToLower("Z\xC3", 2), "z\xC3\x83");
}

TEST(TextEncodingTest, Latin2)
{
    // 0xA3 is L with stroke, 0xB9 s with caron, 0xFF the dot above.
    const std::string bytes = "a\xA3\xB9\xFF\x7F";
    EXPECT_EQ(Latin2ToWide(bytes), (std::wstring{L'a', 0x0141, 0x0161, 0x02D9, 0x7F}));
    EXPECT_EQ(Latin2ToUtf8(bytes), "a\xC5\x81\xC5\xA1\xCB\x99\x7F");
    EXPECT_EQ(Latin2ToUtf8(bytes.data(), 2), "a\xC5\x81");
    EXPECT_EQ(Latin2ToWide("\xA0\x9F", 2), (std::wstring{0xA0, 0x9F}));
    // Every byte maps to one character, NUL included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::wstring wide = Latin2ToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(Utf8ToWide(Latin2ToUtf8(all)), wide);
}
