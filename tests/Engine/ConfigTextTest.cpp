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

// A record's int field may be written "0x" and hexadecimal digits, a 32-bit
// pattern as colours are; a value beyond 32 bits is refused, not wrapped.
TEST(ConfigTextTest, ConfigIntegers)
{
    const NumberCase<int> cases[] = {{"0x1F", true, 31},         {"0XfF", true, 255},
                                     {"0x80000000", true, INT_MIN}, {"0xFF000000", true, -0x1000000},
                                     {"0xFFFFFFFF", true, -1},
                                     {"0x00000000FF", true, 255},   {"0x100000000", false, 0},
                                     {"0x123456789", false, 0},     {"0x1G", false, 0},
                                     {"0x-1", false, 0},            {"0x", false, 0},
                                     {"42", true, 42},             {" 42", false, 0}};
    ExpectReads(cases, ReadConfigInt);
}

// Prices read as the C library reads a number, with what it leaves unread
// told apart, and hexadecimal ones refused beyond an int as decimal ones are.
TEST(ConfigTextTest, PriceTexts)
{
    using R = TPriceText;
    const struct {
        const char* text;
        R read;
        int value; // what is read; 0 (untouched) when no number
    } cases[] = {
        {"250", R::kNumber, 250},
        {" 250", R::kNumber, 250},
        {"\t250 \n", R::kNumber, 250},
        {"+7", R::kNumber, 7},
        {"-600", R::kNumber, -600},
        {"2147483647", R::kNumber, INT_MAX},
        {"-2147483648", R::kNumber, INT_MIN},
        {"0x96", R::kNumber, 150},
        {" 0X7fffffff ", R::kNumber, INT_MAX},
        {"12abc", R::kTextAfter, 12},
        {"1e3", R::kTextAfter, 1},
        {"250.7", R::kTextAfter, 250},
        {"70 points", R::kTextAfter, 70},
        {"0x", R::kTextAfter, 0},
        {"-0x10", R::kTextAfter, 0},
        {"2147483648", R::kNoNumber, 0},
        {"-2147483649", R::kNoNumber, 0},
        {"99999999999abc", R::kNoNumber, 0},
        {"0x80000000", R::kNoNumber, 0},
        {"0xFFFFFFFF", R::kNoNumber, 0},
        {"0x100000000", R::kNoNumber, 0},
        {"0x100000096", R::kNoNumber, 0},
        {"0x1G", R::kNoNumber, 0},
        {"abc", R::kNoNumber, 0},
        {"", R::kNoNumber, 0},
        {"  ", R::kNoNumber, 0},
        {"-", R::kNoNumber, 0},
        {"+-1", R::kNoNumber, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(ReadPriceText(c.text, value), c.read) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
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
