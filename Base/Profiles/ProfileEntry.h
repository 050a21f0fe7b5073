// One stored player profile as the store lists it: its name and its slot (0 to 9).
#pragma once

#include <string>

namespace Vela {

struct ProfileEntry {
    std::wstring mName;
    int mSlot = 0;
};

} // namespace Vela
