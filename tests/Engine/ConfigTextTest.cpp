// Readers shared by the level-file records: stage mask texts, whole-text
// numbers and "number, name(number)" pair lists.
#include "Engine/Config/ConfigText.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ConfigTextTest, GroupMasks)
{
    const std::string longMask = std::string(8, 'x') + "1" + std::string(31, '0');
    struct Case {
        std::string text;
        bool ok;
        int mask;
    } cases[] = {
        {"101", true, 0b101},
        {"11-00", true, 0b1100},
        {" 1 0 ", true, 0b10},
        {"0", true, 0},
        {"1", true, 1},
        {"abc", false, -1},
        {"1x1", false, -1},
        {"", false, -1},
        {"- -", false, -1},
        // Only the last 32 digits are looked at: what stands before them is never read.
        {longMask, true, INT_MIN},
        {std::string(33, '1'), true, -1},
        {"1" + std::string(10, '0'), true, 1 << 10},
    };
    for (const Case& c : cases) {
        int mask = 12345;
        EXPECT_EQ(ParseGroupMask(c.text, mask, -1), c.ok) << c.text;
        EXPECT_EQ(mask, c.mask) << c.text;
    }
}

namespace {

template <class T>
struct NumberCase {
    const char* text;
    bool ok;
    T value;
};

// The value stays untouched (0) when the text is refused.
template <class T, std::size_t N>
void ExpectReads(const NumberCase<T> (&cases)[N], bool (*read)(const std::string&, T&))
{
    for (const auto& c : cases) {
        T value = 0;
        EXPECT_EQ(read(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace

TEST(ConfigTextTest, WholeIntegers)
{
    const NumberCase<int> cases[] = {{"100", true, 100},   {"-1", true, -1},         {"+7", true, 7},           {"2147483647", true, INT_MAX},
                 {"-2147483648", true, INT_MIN},                 {"2147483648", false, 0},  {"99999999999999999999", false, 0},
                 {" 100", false, 0},   {"100 ", false, 0},       {"1a", false, 0},          {"", false, 0},
                 {"-", false, 0},      {"0x10", false, 0},       {"1.5", false, 0}};
    ExpectReads(cases, ReadWholeInt);
}

TEST(ConfigTextTest, WholeFloats)
{
    const NumberCase<float> cases[] = {{"1.5", true, 1.5f}, {"-2", true, -2.0f},  {"+0.25", true, 0.25f}, {"1e2", true, 100.0f},
                 {"30.5", true, 30.5f}, {"", false, 0.0f},  {"abc", false, 0.0f},   {"1.5x", false, 0.0f},
                 {" 1", false, 0.0f}, {"+-1", false, 0.0f}, {"1e39", false, 0.0f},  {"inf", false, 0.0f},
                 {"nan", false, 0.0f}, {"0x10", false, 0.0f}};
    ExpectReads(cases, ReadWholeFloat);
}

TEST(ConfigTextTest, PairLists)
{
    std::vector<TConfigListPair> pairs;
    ASSERT_TRUE(SplitConfigPairs(" 5 , PatientA(1),\n30.5,PatientB , 0,Tea ( 0.5 )", pairs));
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].mNumber, "5");
    EXPECT_EQ(pairs[0].mName, "PatientA");
    EXPECT_TRUE(pairs[0].mHasParenthesis);
    EXPECT_EQ(pairs[0].mParenthesised, "1");
    EXPECT_EQ(pairs[1].mNumber, "30.5");
    EXPECT_EQ(pairs[1].mName, "PatientB");
    EXPECT_FALSE(pairs[1].mHasParenthesis);
    EXPECT_EQ(pairs[2].mName, "Tea");
    EXPECT_EQ(pairs[2].mParenthesised, "0.5");

    ASSERT_TRUE(SplitConfigPairs("1,A(2", pairs));
    EXPECT_TRUE(pairs[0].mUnclosed);
    ASSERT_TRUE(SplitConfigPairs("1,A(", pairs));
    EXPECT_TRUE(pairs[0].mUnclosed);

    // Empty lists and odd piece counts (a trailing comma adds an empty piece) are refused.
    for (const char* bad : {"", "5,PatientA,12", "5,PatientA,", "5"}) {
        EXPECT_FALSE(SplitConfigPairs(bad, pairs)) << bad;
        EXPECT_TRUE(pairs.empty()) << bad;
    }
    EXPECT_TRUE(SplitConfigPairs("5,PatientA,12,", pairs));
    EXPECT_EQ(pairs[1].mName, "");
}
