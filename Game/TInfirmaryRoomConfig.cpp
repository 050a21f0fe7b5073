/*
 * Reads a room section: the group mask, the required clip name, the size, the pair index and the
 * pose type, and then lets the base record read the rest. A missing Clip or an unknown Type
 * rejects the room.
 */
#include "Game/TInfirmaryRoomConfig.h"

#include "Base/Log.h"
#include "Engine/Config/ConfigText.h"
#include "Scene/Variable.h"

const char* const TInfirmaryRoomConfig::kTypeNames[9] = {
    "Front",           "FrontLeft",          "FrontRight",        "SkewLeft",           "SkewRight",
    "SkewLeftPairLeft", "SkewLeftPairRight", "SkewRightPairLeft", "SkewRightPairRight"};

bool TInfirmaryRoomConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!section)
        return false;
    std::string group;
    section->GetString("Group", group, "");
    ParseGroupMask(group, mGroupMask, -1);
    std::string name;
    section->GetString("name", name, "");
    if (!section->GetString("Clip", mClip, "")) {
        LOG_WARNING("Room \"%s\" has no \"Clip\"; left out", name.c_str());
        return false;
    }
    mWidth = ReadSectionInt(*section, "Width", 0, name);
    mHeight = ReadSectionInt(*section, "Height", 0, name);
    mPair = ReadSectionInt(*section, "Pair", -1, name);
    std::string type;
    section->GetString("Type", type, "");
    // An empty Type means pose 0. Anything else starts at -1 and must match a name exactly, so
    // "SkewRight" gives 4.
    mType = type.empty() ? 0 : -1;
    for (int i = 0; i < 9 && mType < 0; ++i)
        if (type == kTypeNames[i])
            mType = i;
    if (mType < 0) {
        LOG_WARNING("Room \"%s\": unknown \"Type\" \"%s\"; left out", name.c_str(), type.c_str());
        // Reset to 0 so the rejected record still holds a valid index.
        mType = 0;
        return false;
    }
    return TRoomConfig::Load(section);
}
