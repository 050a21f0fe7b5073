#include "Engine/Config/TRoomConfig.h"

#include "Base/Log.h"
#include "Engine/Config/ConfigText.h"

bool TRoomConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TUpgradeConfig::Load(section))
        return false;
    const std::size_t firstDigit = mName.find_first_of("0123456789");
    if (firstDigit == std::string::npos) {
        mRoomNumber = -1;
        return true;
    }
    // The digits are read from a window two characters shorter than the
    // prefix before them: two for "Room", so "Room123" is room 12. A
    // one-character prefix reads the rest of the key, a two-character one
    // nothing at all.
    const std::size_t window = firstDigit == 1 ? std::string::npos : firstDigit - 2;
    if (firstDigit == 0 || window == 0 || !ReadWholeInt(mName.substr(firstDigit, window), mRoomNumber)) {
        LOG_WARNING("Room \"%s\": no room number can be read from its name", mName.c_str());
        mRoomNumber = -1;
        return false;
    }
    return true;
}
