// Formatting, trimming, splitting, text to values, escaping and unescaping.
#include "Base/Files/ByteOrder.h"
#include "Base/Text/StringUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using namespace Vela;

TEST(StrFormatTest, Formats)
{
    EXPECT_EQ(StrFormat("%s=%d;%.2f", "id", 3, 1.5), "id=3;1.50");
    EXPECT_EQ(StrFormat("%s", ""), "");
}

// StrFormat keeps at most 2047 bytes and never cuts a UTF-8 character in two.
TEST(StrFormatTest, LongResultsStopAt2047BytesOnACharacterBoundary)
{
    const std::string ascii(5000, 'x');
    EXPECT_EQ(StrFormat("%s", ascii.c_str()), std::string(2047, 'x'));
    EXPECT_EQ(StrFormat("%s", std::string(2047, 'y').c_str()).size(), 2047u);

    // 2046 ASCII bytes then a two-byte character straddling the limit.
    const std::string straddling = std::string(2046, 'a') + "\xC3\xA9" + "tail";
    // 2046 bytes plus the two-byte é make 2048, one over the limit, so the whole é is dropped.
    EXPECT_EQ(StrFormat("%s", straddling.c_str()), std::string(2046, 'a'));
    // 2045 ASCII bytes then a two-byte character that fits exactly.
    const std::string fitting = std::string(2045, 'a') + "\xC3\xA9" + "tail";
    // 2045 plus 2 is exactly 2047, so é fits.
    EXPECT_EQ(StrFormat("%s", fitting.c_str()), std::string(2045, 'a') + "\xC3\xA9");
    // Four-byte characters all the way.
    std::string emoji;
    for (int i = 0; i < 600; ++i)
        emoji += "\xF0\x9F\x98\x80";
    // 2047 / 4 leaves 511 whole four-byte characters, which is 2044 bytes.
    EXPECT_EQ(StrFormat("%s", emoji.c_str()), emoji.substr(0, 2044));
}

TEST(TrimTest, RemovesSetCharacters)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    EXPECT_EQ(Trim(" \t\r\n"), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("xxaxx", "x"), "a");
    EXPECT_EQ(TrimW(L"  w  "), L"w");
    EXPECT_EQ(TrimLeftW(L"--w--", L"-"), L"w--");
    EXPECT_EQ(TrimRightW(L"--w--", L"-"), L"--w");
    EXPECT_EQ(TrimW(L"\n"), L"");
}

TEST(SplitStringTest, Fields)
{
    struct Case {
        std::string text;
        bool trim;
        std::vector<std::string> expected;
    };
    // With trimming, text that is empty or only blanks gives no field at all. The output is
    // cleared first, so "stale" never survives.
    const std::vector<Case> cases = {
        {"a,b", true, {"a", "b"}},
        {"a,,b", true, {"a", "", "b"}},
        {"a,b,", true, {"a", "b", ""}},
        {",a", true, {"", "a"}},
        {"  a , b ;c  ", true, {"a", "b", "c"}},
        {"  a , b ", false, {"  a ", " b "}},
        {"", true, {}},
        {"   ", true, {}},
        {"   ", false, {"   "}},
        {"single", true, {"single"}},
    };
    for (const Case& c : cases) {
        // Seeding out with "stale" checks that SplitString replaces the vector's contents rather
        // than appending.
        std::vector<std::string> out = {"stale"};
        SplitString(c.text, out, ",;", c.trim);
        EXPECT_EQ(out, c.expected) << '"' << c.text << '"';
    }
    // Blanks as delimiters: with trimming a run of them is one cut, as the
    // rest of the text is trimmed after each field; without, each one cuts.
    std::vector<std::string> blanks;
    SplitString(" a  b\t c ", blanks, " \t", true);
    EXPECT_EQ(blanks, (std::vector<std::string>{"a", "b", "c"}));
    SplitString("a  b", blanks, " ", false);
    EXPECT_EQ(blanks, (std::vector<std::string>{"a", "", "b"}));
    // A long list comes out whole and in order.
    std::string list;
    for (int i = 0; i < 10000; ++i)
        list += (i ? ", " : "") + std::to_string(i);
    // With ", " between numbers, trimming strips the blank that follows each comma.
    SplitString(list, blanks, ",", true);
    ASSERT_EQ(blanks.size(), 10000u);
    EXPECT_EQ(blanks[0], "0");
    EXPECT_EQ(blanks[9999], "9999");
    std::vector<std::wstring> wide;
    SplitStringW(L"a, b,", wide, L",", true);
    EXPECT_EQ(wide, (std::vector<std::wstring>{L"a", L"b", L""}));
}

TEST(SplitStringTest, SplitFirst)
{
    std::string text = " a , b , c ";
    std::string field;
    // SplitFirst cuts the first field off the text and trims both the field and the rest when
    // asked.
    EXPECT_TRUE(SplitFirst(text, field, ",", true));
    EXPECT_EQ(field, "a");
    EXPECT_EQ(text, "b , c");
    std::wstring wtext = L"x|y";
    std::wstring wfield;
    EXPECT_TRUE(SplitFirstW(wtext, wfield, L"|", false));
    EXPECT_EQ(wfield, L"x");
    EXPECT_EQ(wtext, L"y");
    // With no delimiter left it returns false, hands the whole rest over as the field and empties
    // the text.
    EXPECT_FALSE(SplitFirstW(wtext, wfield, L"|", false));
    EXPECT_EQ(wfield, L"y");
    EXPECT_EQ(wtext, L"");
}

TEST(StringToValueTest, Bool)
{
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // Empty text counts as true. Case-blind prefixes of true and false such as "t" and "fa" are
    // accepted, but any other text, extra letters or "10", is refused.
    const Case cases[] = {
        {"", true, true},      {"t", true, true},      {"T", true, true},    {"TRUE", true, true},
        {"1", true, true},     {"F", true, false},     {"fa", true, false},  {"false", true, false},
        {"0", true, false},    {"2", false, false},    {"yes", false, false}, {"truex", false, false},
        {"10", false, false},
    };
    for (const Case& c : cases) {
        bool out = !c.value;
        EXPECT_EQ(StringToBool(c.text, std::char_traits<char>::length(c.text), out), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(out, c.value) << c.text;
        else
            EXPECT_EQ(out, !c.value) << c.text << " (untouched)";
    }
    // Only the given length counts.
    bool out = false;
    // Only "tr" is read, so the garbage after it does not matter.
    EXPECT_TRUE(StringToBool("tr-garbage", 2, out));
    EXPECT_TRUE(out);
}

TEST(StringToValueTest, Int)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // A 0x prefix reads hex, and a bad hex digit fails, while decimal stops at the first
    // non-digit. Text with no digits gives 0 and succeeds. Decimal out of int range fails, but hex
    // keeps only the last 32 bits: 0x123456789 gives 0x23456789, and 0xFFFFFFFF gives -1.
    const Case cases[] = {
        {"0x1F", true, 31},       {"0X1f", true, 31},        {"0x1G", false, 0},
        {"0x", true, 0},          {"12abc", true, 12},       {"abc", true, 0},
        {"99999999999", false, 0}, {"  -42", true, -42},     {"+7", true, 7},
        {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN}, {"2147483648", false, 0},
        {"0xFFFFFFFF", true, -1}, {"0x123456789", true, 0x23456789}, {"", true, 0},
    };
    for (const Case& c : cases) {
        int out = 12345;
        EXPECT_EQ(StringToInt(c.text, std::char_traits<char>::length(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 12345) << c.text;
    }
    int out = 0;
    // The string overload reads only "0x10" from the substring, which is 16.
    EXPECT_TRUE(StringToInt(std::string("0x10zz").substr(0, 4), out));
    EXPECT_EQ(out, 16);
    EXPECT_TRUE(StringToInt("123", 2, out));
    EXPECT_EQ(out, 12);
}

TEST(StringToValueTest, Float)
{
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // Leading blanks, trailing text and hex forms are accepted, and no number gives 0. Overflow
    // fails, and so does a nonzero value too small for a float, while "0e-50" is an exact zero and
    // passes.
    const Case cases[] = {
        {"1.5", true, 1.5f},  {"  -2.25xyz", true, -2.25f}, {"+3e2", true, 300.0f}, {"abc", true, 0.0f},
        {"", true, 0.0f},     {".5", true, 0.5f},           {"0x1p4", true, 16.0f},  {"-0x10", true, -16.0f},
        {"1e39", false, 0},   {"-1e39", false, 0},          {"1e-50", false, 0},     {"0e-50", true, 0.0f},
        {"+-1", true, 0.0f},
    };
    for (const Case& c : cases) {
        float out = 99.0f;
        EXPECT_EQ(StringToFloat(c.text, std::char_traits<char>::length(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 99.0f) << c.text;
    }
    float out = 0;
    EXPECT_TRUE(StringToFloat(std::string("2.5"), out));
    EXPECT_EQ(out, 2.5f);
}

TEST(StringLessTest, OrdersMapsWithOrWithoutCase)
{
    std::map<std::string, int, StringLess> folded;
    // The default StringLess folds case, so "Apple" and "apple" share one key and the later write
    // of 2 wins.
    folded["Apple"] = 1;
    folded["apple"] = 2;
    folded["banana"] = 3;
    EXPECT_EQ(folded.size(), 2u);
    EXPECT_EQ(folded["APPLE"], 2);

    const StringLess exact(false);
    // Without folding, bytes compare as unsigned: 'B' (0x42) sorts before 'a' (0x61), and the lead
    // byte 0xC3 sorts after 'a'.
    EXPECT_TRUE(exact("B", "a"));
    EXPECT_FALSE(exact("a", "B"));
    EXPECT_TRUE(exact("a", "\xC3\xA9")); // unsigned byte order
    // A prefix sorts before the longer string.
    EXPECT_TRUE(exact("ab", "abc"));
    const StringLess folding;
    EXPECT_TRUE(folding("a", "B"));
    EXPECT_FALSE(folding("B", "a"));
    EXPECT_FALSE(folding("x", "X"));
}

TEST(ByteOrderTest, Swaps)
{
    // The byte-swap results below hold on a little-endian host, and the test asserts that it runs
    // on one.
    EXPECT_TRUE(IsLittleEndian());
    std::uint16_t a = 0x1234;
    SwapBytes16(a);
    EXPECT_EQ(a, 0x3412);
    std::uint32_t b = 0x12345678u;
    SwapBytes32(b);
    EXPECT_EQ(b, 0x78563412u);
    std::uint64_t c = 0x0102030405060708ull;
    SwapBytes64(c);
    EXPECT_EQ(c, 0x0807060504030201ull);
}

TEST(XmlEscapeTest, Escapes)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The five markup characters become entities. Non-ASCII UTF-8 becomes a decimal character
    // reference, and tab, newline and NUL become numeric references while spaces stay. A bad or
    // cut-short sequence becomes one '?'.
    const std::vector<Case> cases = {
        {"plain text 123", "plain text 123"},
        {"<a href=\"x\">'&'</a>", "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
        {"\xC3\xA9", "&#233;"},
        {"\t\n", "&#9;&#10;"},
        {"\xF0\x9F\x98\x80", "&#128512;"},
        {"a\xFF" "b", "a?b"},          // invalid byte
        {"a\xC3", "a?"},               // cut short at the end
        {"\xE2\x82" "x", "?x"},        // incomplete sequence
        {std::string("a\0b", 3), "a&#0;b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlEscape(c.text), c.expected) << c.text;
    // The length counts input bytes, so 2 escapes only "<t".
    EXPECT_EQ(XmlEscape("<tag>", 2), "&lt;t");
}

TEST(UrlEncodeTest, Encodes)
{
    EXPECT_EQ(UrlEncode(" "), "%20");
    EXPECT_EQ(UrlEncode("/"), "%2F");
    EXPECT_EQ(UrlEncode("\xE9"), "%E9");
    // Letters, digits and -_.!*() pass unchanged, and other bytes become % and two uppercase hex
    // digits.
    EXPECT_EQ(UrlEncode("AZaz09-_.!*()"), "AZaz09-_.!*()");
    EXPECT_EQ(UrlEncode("$&+,/:;=?@ <>\"'#%{}|\\^~[]`"),
              "%24%26%2B%2C%2F%3A%3B%3D%3F%40%20%3C%3E%22%27%23%25%7B%7D%7C%5C%5E%7E%5B%5D%60");
    // Control bytes below 0x20 are encoded, but 0x7F is passed through as it is.
    EXPECT_EQ(UrlEncode("\n\x1F\x7F"), "%0A%1F\x7F");
    EXPECT_EQ(UrlEncode("a b", 2), "a%20");
}

TEST(UnescapeTextTest, Cases)
{
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    // Backslash plus n or N becomes a newline, and a double backslash becomes one. Any other
    // backslash, or a trailing one, stays. Each pair of spaces becomes one: four spaces give two,
    // and three give one plus the leftover, also two.
    const std::vector<Case> cases = {
        {L"line\\nnext", L"line\nnext"},
        {L"A\\NB", L"A\nB"},
        {L"back\\\\slash", L"back\\slash"},
        {L"\\\\n", L"\\n"},
        {L"\\n\\n", L"\n\n"},
        {L"a  b", L"a b"},
        {L"a   b", L"a  b"},
        {L"a    b", L"a  b"},
        {L"\\x", L"\\x"},
        {L"end\\", L"end\\"},
        {L"", L""},
    };
    // Each case is copied because UnescapeText changes its argument in place.
    for (Case c : cases) {
        UnescapeText(c.text);
        EXPECT_EQ(c.text, c.expected);
    }
}
