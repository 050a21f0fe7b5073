/*
 * Loads a "Department..." section after the base fields: "Points" within 0 and kMostPointCount,
 * and "Rooms" as a comma-separated list of room numbers kept in file order.
 */
#include "Game/TInfirmaryDepartmentConfig.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Engine/Config/ConfigText.h"
#include "Engine/PointCounts.h"
#include "Scene/Variable.h"

bool TInfirmaryDepartmentConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TBaseConfig::Load(section))
        return false;
    mPoints = ReadSectionIntWithin(*section, "Points", 0, 0, kMostPointCount, mName);
    std::string rooms;
    section->GetString("Rooms", rooms, "");
    std::vector<std::string> items;
    // An empty "Rooms" gives no items, and the department is left out.
    if (!rooms.empty())
        Vela::SplitString(rooms, items, ",", true);
    if (items.empty()) {
        LOG_WARNING("Department \"%s\" names no rooms; left out", mName.c_str());
        return false;
    }
    mRoomNumbers.clear();
    for (const std::string& item : items) {
        int number = 0;
        // A single entry that is not a number rejects the whole section.
        if (!ReadWholeInt(item, number)) {
            LOG_WARNING("Department \"%s\": room \"%s\" is not a number; left out", mName.c_str(), item.c_str());
            return false;
        }
        mRoomNumbers.push_back(number);
    }
    return true;
}
