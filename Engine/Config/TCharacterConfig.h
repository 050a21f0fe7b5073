// A walking character of the level: its speed, scaled by the bought upgrade level.
#pragma once

#include "Engine/Config/TUpgradeConfig.h"

struct TCharacterConfig : TUpgradeConfig {
    bool Load(const std::shared_ptr<Vela::Variable>& section) override;
    float GetSpeed() const { return mSpeed * GetUpgradeFactor(); }

    float mSpeed = 1.0f;
};
