/*
 * Loads the upgrade fields and stops if they fail, then reads LiftSpeed and DoorSpeed with
 * defaults of 280 and 200.
 */
#include "Common/TElevatorConfig.h"

#include "Framework/Scene/Variable.h"

bool TElevatorConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TUpgradeConfig::Load(section))
        return false;
    section->GetFloat("LiftSpeed", mLiftSpeed, 280.0f);
    section->GetFloat("DoorSpeed", mDoorSpeed, 200.0f);
    return true;
}
