/*
 * Looks up item types in a fixed table of 19 rows, by id or by exact name, with a linear scan that
 * returns the first match.
 */
#include "Game/TInfirmaryItemType.h"

#include <array>

namespace {

// Rows are {id, kind, name}; ids 14 and 15 come after 18, so the position of a row is not its id.
constexpr std::array<TInfirmaryItemType, 19> kItemTypes = {{
    {0, 2, "Medicine"},  {1, 2, "Syringe"},     {2, 2, "Clothes"}, {3, 1, "Laundry"},   {4, 2, "Chart"},
    {5, 0, "Surgery"},   {6, 0, "Visitor"},     {7, 0, "Reception"}, {8, 1, "LaundryOut"}, {9, 2, "Flowers"},
    {10, 2, "Pills"},    {11, 2, "FirstAidKit"}, {12, 2, "Bucket"}, {13, 0, "ADHD"},     {16, 2, "IceCream"},
    {17, 0, "Pet"},      {18, 0, "Heart"},      {14, 0, "Heal"},   {15, 0, "Scream"},
}};

} // namespace

const TInfirmaryItemType* FindItemTypeById(int id)
{
    for (const TInfirmaryItemType& type : kItemTypes)
        if (type.mId == id)
            return &type;
    return nullptr;
}

// On a miss, `id` keeps whatever value the caller passed in.
bool FindItemTypeByName(int& id, const std::string& name)
{
    for (const TInfirmaryItemType& type : kItemTypes)
        if (name == type.mName) {
            id = type.mId;
            return true;
        }
    return false;
}
