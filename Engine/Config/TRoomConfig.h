// A room of the level. Its number comes from the digits of the section key
// ("Room7" is room 7); a key without digits is a room without number (-1).
#pragma once

#include "Engine/Config/TUpgradeConfig.h"

struct TRoomConfig : TUpgradeConfig {
    bool Load(const std::shared_ptr<Vela::Variable>& section) override;

    int mRoomNumber = -1;
};
