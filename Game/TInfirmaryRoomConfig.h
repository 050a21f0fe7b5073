// A patient room of the ward ("Room..." sections): the stages it exists in
// (a bit mask, all bits without "Group"), its partner in a double room, its
// pose type, the name of its clip and the size of its click area.
#pragma once

#include "Engine/Config/TRoomConfig.h"

#include <string>

struct TInfirmaryRoomConfig : TRoomConfig {
    // The pose types, matched exactly; index = type.
    static const char* const kTypeNames[9];

    bool Load(const std::shared_ptr<Vela::Variable>& section) override;

    int mGroupMask = -1;
    int mPair = -1;
    int mType = 0;
    std::string mClip;
    int mWidth = 0;
    int mHeight = 0;
};
