// Parameter lists: tokens, grammar, error texts and over-long input.
#include "Base/Text/ParameterList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vela;

namespace {

struct ParseCase {
    std::string text;
    bool ok;
    ParameterPairList pairs;
    std::string error;
};

} // namespace

TEST(ParameterListTest, Parses)
{
    // The table mixes accepted shapes with rejected ones. Accepted shapes include empty or
    // blank-only input, empty values, repeated names, and '=' or blanks inside a bare value. For
    // example, "a.b=1" fails because "a.b" is read as a value token, which cannot start a pair.
    // "a;b=1" and "a b=1" both name an unexpected symbol.
    const std::vector<ParseCase> cases = {
        {"action=play;mode=normal;id=3", true, {{"action", "play"}, {"mode", "normal"}, {"id", "3"}}, ""},
        {"a = b ;", true, {{"a", "b "}}, ""},                     // trailing blank kept
        {"a=", true, {{"a", ""}}, ""},
        {"a=;b=2;", true, {{"a", ""}, {"b", "2"}}, ""},
        {"", true, {}, ""},
        {" \t\n ", true, {}, ""},
        {"k=v=w x", true, {{"k", "v=w x"}}, ""},                 // '=' and blanks inside a value
        {"list=1,2,3", true, {{"list", "1,2,3"}}, ""},
        {"a=\"x\" y;", true, {{"a", "x"}}, ""},                  // tokens after a pair are ignored
        {"a=1;a=2", true, {{"a", "1"}, {"a", "2"}}, ""},           // repeated names kept in order
        {"_n1=\"q;x\"", true, {{"_n1", "q;x"}}, ""},
        {"name=abc", true, {{"name", "abc"}}, ""},
        {"id=x1;text=\"\"", true, {{"id", "x1"}, {"text", ""}}, ""},
        {"a;b=1", false, {}, "Syntax error: unexpected symbol."},
        {"=1", false, {}, ""},
        {"a=1;;b=2", false, {}, ""},
        {"a.b=1", false, {}, ""},                                // one value token, not a name
        {"1a=2", false, {}, ""},
        {"a b=1", false, {}, "Syntax error: unexpected symbol."},
    };
    for (const ParseCase& c : cases) {
        // The stale pair and "untouched" check two things. The parser must clear the list on every
        // call, success or failure. It must write the error only on failure, so a successful parse
        // leaves "untouched" in place.
        ParameterPairList pairs = {{"stale", "stale"}};
        std::string error = "untouched";
        EXPECT_EQ(ParseParameterList(pairs, c.text, &error), c.ok) << c.text;
        EXPECT_EQ(pairs, c.pairs) << c.text;
        EXPECT_EQ(error, c.ok ? "untouched" : c.error) << c.text;
    }
}

TEST(ParameterListTest, QuotedStrings)
{
    struct Case {
        std::string quoted; // the characters between the quotes
        std::string value;
    };
    const std::vector<Case> cases = {
        {"x\\\"y", "x\"y"},
        {"\\'", "'"},
        {"\\\\x", "\\x"},
        {"\\n\\r\\t", "\n\r\t"},
        // The character after an escaped backslash counts as escaped too.
        {"\\\\n", "\n"},
        {"a\\qb", "a\\qb"},          // other escapes keep the backslash
        {"semi;colon=eq", "semi;colon=eq"},
        {"  padded  ", "  padded  "},
    };
    for (const Case& c : cases) {
        ParameterPairList pairs;
        // Each case is wrapped as v="..." so that it goes through the full grammar. The call
        // passes no error output, so success must not depend on having one.
        ASSERT_TRUE(ParseParameterList(pairs, "v=\"" + c.quoted + "\"")) << c.quoted;
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0].second, c.value) << c.quoted;
    }
}

TEST(ParameterListTest, UnclosedStringNamesTheTextAndTheString)
{
    ParameterPairList pairs;
    std::string error;
    // The message quotes the whole input, then the unclosed string's contents after its opening
    // quote. The list stays empty even though "a=1" before it was well formed, so a failure keeps
    // no partial pairs.
    EXPECT_FALSE(ParseParameterList(pairs, "a=1;b=\"open end", &error));
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(error, "Failed to parse parameters \"a=1;b=\"open end\". Vela::String \"open end\" is not closed.");

    // A quote after an escaped backslash is itself escaped: the string stays open.
    EXPECT_FALSE(ParseParameterList(pairs, "a=\"x\\\\\"", &error));
    EXPECT_NE(error.find("is not closed"), std::string::npos);

    // Without an error output the failure is still reported.
    EXPECT_FALSE(ParseParameterList(pairs, "a=\"x"));
}

TEST(ParameterListTest, LongListsParseAndOverLongOnesGiveAClearError)
{
    // Each entry is 25 bytes plus the digits of i. The loop stops once the text is within 32 bytes
    // of kMaxParameterListBytes, so the input stays under the limit. With the 65536 limit named
    // below, that is roughly 2200 entries, hence the check for more than 2000.
    std::string text;
    for (int i = 0; text.size() < kMaxParameterListBytes - 32; ++i)
        text += "key" + std::to_string(i) + "=" + std::string(20, 'v') + ";";
    ParameterPairList pairs;
    std::string error;
    ASSERT_TRUE(ParseParameterList(pairs, text, &error)) << error;
    EXPECT_GT(pairs.size(), 2000u);
    EXPECT_EQ(pairs.back().second, std::string(20, 'v'));

    // An unclosed string in a long text: both quoted parts are shortened so the
    // whole message survives formatting.
    const std::string unclosed = "a=\"" + std::string(10000, 'x');
    EXPECT_FALSE(ParseParameterList(pairs, unclosed, &error));
    EXPECT_LT(error.size(), 2047u);
    EXPECT_NE(error.find("(10003 bytes)"), std::string::npos) << error;
    EXPECT_NE(error.find("(10000 bytes)\" is not closed."), std::string::npos) << error;

    // With the "a=" prefix the text is 65539 bytes, three past the limit. The stale pair must be
    // cleared, and the error must state the limit while staying short.
    const std::string overLong(kMaxParameterListBytes + 1, 'a');
    pairs = {{"stale", "stale"}};
    EXPECT_FALSE(ParseParameterList(pairs, "a=" + overLong, &error));
    EXPECT_TRUE(pairs.empty());
    EXPECT_NE(error.find("longer than 65536 bytes"), std::string::npos) << error;
    EXPECT_LT(error.size(), 2047u);
}

TEST(ParameterListTest, Tokens)
{
    std::vector<ParameterToken> tokens;
    std::string error;
    // Blanks around '=' and ';' produce no tokens, and punctuation tokens carry empty text. A
    // quoted string's text excludes its quotes. "a.b" after '=' comes out as a value token, not an
    // identifier.
    ASSERT_TRUE(TokenizeParameters("id = \"q\" ; n=a.b", error, tokens));
    const std::vector<std::pair<int, std::string>> expected = {
        {ParameterIdentifier, "id"}, {ParameterEquals, ""},     {ParameterQuotedString, "q"},
        {ParameterSemicolon, ""},    {ParameterIdentifier, "n"}, {ParameterEquals, ""},
        {ParameterValue, "a.b"},
    };
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].text, expected[i].second) << i;
    }
}

TEST(ParameterListTest, ReportEventAcceptsAnything)
{
    // ReportEvent returns nothing to check. The test passes if well-formed, empty, unclosed and
    // twice-over-long texts all return without crashing or throwing.
    ReportEvent("MENU", "id=ID_MAIN;action=enter");
    ReportEvent("LEVEL", "");
    ReportEvent("BAD", "a=\"open");
    ReportEvent("HUGE", std::string(kMaxParameterListBytes * 2, 'x'));
}
