// The item-type table and its two look-ups.
#include "Game/TInfirmaryItemType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ItemType, LookUpById)
{
    struct Case {
        int id;
        const char* name;
        int kind;
    };
    // Ids 0 to 18 resolve to a name and kind. Id 19 and id -1 resolve to none, and a null name in
    // the table stands for that.
    const Case cases[] = {{0, "Medicine", 2}, {3, "Laundry", 1}, {8, "LaundryOut", 1}, {14, "Heal", 0},
                          {16, "IceCream", 2}, {18, "Heart", 0}, {19, nullptr, 0}, {-1, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TInfirmaryItemType* type = FindItemTypeById(c.id);
        // Asserting presence both ways stops a case before a missing type is dereferenced, and it
        // also catches a type found where none is expected.
        ASSERT_EQ(type != nullptr, c.name != nullptr);
        if (!type)
            continue;
        EXPECT_STREQ(type->mName, c.name);
        EXPECT_EQ(type->mKind, c.kind);
    }
}

TEST(ItemType, LookUpByExactName)
{
    struct Case {
        const char* name;
        bool found;
        int id;
    };
    // Matching is exact: a different case, a trailing space or an empty name finds nothing.
    const Case cases[] = {{"LaundryOut", true, 8}, {"Scream", true, 15}, {"medicine", false, -5},
                          {"Medicine ", false, -5}, {"", false, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id starts at -5, so the not-found cases also check that FindItemTypeByName leaves it
        // untouched on failure.
        int id = -5;
        EXPECT_EQ(FindItemTypeByName(id, c.name), c.found);
        EXPECT_EQ(id, c.id);
    }
}

} // namespace
