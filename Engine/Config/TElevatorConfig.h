// One elevator shaft of the level: lift and door speeds, both scaled by the
// bought upgrade level. The elevator reads them every update.
#pragma once

#include "Engine/Config/TUpgradeConfig.h"

struct TElevatorConfig : TUpgradeConfig {
    bool Load(const std::shared_ptr<Vela::Variable>& section) override;
    float GetLiftSpeed() const { return mLiftSpeed * GetUpgradeFactor(); }
    float GetDoorSpeed() const { return mDoorSpeed * GetUpgradeFactor(); }

    float mLiftSpeed = 280.0f;
    float mDoorSpeed = 200.0f;
};
