// A count and its noun agree in number, whatever the count.
#include "Base/Text/CountedNoun.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(CountedNounTest, TheNounAgreesWithItsCount)
{
    // Zero, teen and twenty-something counts, negatives and LLONG_MIN, whose magnitude cannot be
    // negated in long long; only 1 and -1 take the singular.
    const struct {
        long long count;
        const char* expected;
    } cases[] = {
        {0, "0 patients"},   {1, "1 patient"},   {2, "2 patients"},     {11, "11 patients"},
        {21, "21 patients"}, {-1, "-1 patient"}, {-3, "-3 patients"}, {LLONG_MIN, "-9223372036854775808 patients"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vela::CountedNoun(c.count, "patient", "patients"), c.expected) << c.count;
    EXPECT_EQ(Vela::CountedNoun(1, "slot clip", "slot clips"), "1 slot clip");
    EXPECT_EQ(Vela::CountedNoun(4, "child", "children"), "4 children");
}

} // namespace
