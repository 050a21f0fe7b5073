// The fixed table of the ward's item and request types: id, kind and name.
// Kind 2 marks a thing the nurse carries (flag bit 1 of its items), kind 1
// laundry (bit 0), kind 0 a request not served by handing over an item. The
// table order is not the id order: every access goes through the look-ups.
#pragma once

#include <string>

struct TInfirmaryItemType {
    int mId;
    int mKind;
    const char* mName;
};

// The first row of that id, or null.
const TInfirmaryItemType* FindItemTypeById(int id);
// The id of the first row whose name equals the text exactly; false (id
// untouched) when none does.
bool FindItemTypeByName(int& id, const std::string& name);
