// Word wrapping by character widths.
#include "Base/Text/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vela;

namespace {

// Every character is 1 wide, except 'W' (5) and the line feed (0).
float TestWidth(wchar_t c)
{
    if (c == L'W')
        return 5.0f;
    return c == L'\n' ? 0.0f : 1.0f;
}

struct TestFont {
    int CharWidth(wchar_t c) const { return static_cast<int>(TestWidth(c)); }
};

} // namespace

TEST(TextWrapTest, Lines)
{
    struct Case {
        std::wstring text;
        float width;
        std::vector<std::wstring> expected;
    };
    const std::vector<Case> cases = {
        {L"", 10, {}},
        {L"short", 10, {L"short"}},
        {L"one two three", 8, {L"one two", L"three"}},
        // The space that reaches the width ends the line and is dropped.
        {L"abcd efgh", 5, {L"abcd", L"efgh"}},
        // A word that overflows a line without a space breaks before the overflowing character.
        {L"abcdefghij", 4, {L"abc", L"def", L"ghi", L"j"}},
        // A line feed always ends the line; a final one adds no empty line.
        {L"a\nb\n", 10, {L"a", L"b"}},
        {L"a\n\nb", 10, {L"a", L"", L"b"}},
        // Trailing spaces of the last line are kept.
        {L"ab  ", 10, {L"ab  "}},
        // The words after a cut at the last space are measured again.
        {L"aa bb cc dd", 6, {L"aa bb", L"cc dd"}},
        // A character as wide as the whole width gets a line of its own.
        {L"aWb", 5, {L"a", L"W", L"b"}},
        {L"WW", 1, {L"W", L"W"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> lines = {L"stale"};
        WrapText(lines, TestWidth, c.text, c.width);
        EXPECT_EQ(lines, c.expected) << c.text.size() << " chars, width " << c.width;
    }
}

TEST(TextWrapTest, WrappingAlwaysEnds)
{
    std::vector<std::wstring> lines;
    for (float width : {0.0f, -3.0f}) {
        WrapText(lines, TestWidth, L"ab c", width);
        EXPECT_EQ(lines, (std::vector<std::wstring>{L"a", L"b", L"", L"c"}));
    }
}

TEST(TextWrapTest, TakesAnyFontOrNone)
{
    std::vector<std::wstring> lines = {L"stale"};
    const TestFont font;
    WrapText(lines, &font, L"one two three", 8);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"one two", L"three"}));
    const TestFont* none = nullptr;
    WrapText(lines, none, L"text", 8);
    EXPECT_TRUE(lines.empty());
    lines = {L"stale"};
    WrapText(lines, CharWidthFunction(), L"text", 8);
    EXPECT_TRUE(lines.empty());
}
