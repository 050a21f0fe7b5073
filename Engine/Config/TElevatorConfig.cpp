/*
 * Reads an elevator's lift and door speeds, 280 and 200 when absent, once its upgrade part has
 * loaded.
 */
#include "Engine/Config/TElevatorConfig.h"

#include "Engine/Config/ConfigText.h"
#include "Scene/Variable.h"

bool TElevatorConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TUpgradeConfig::Load(section))
        return false;
    mLiftSpeed = ReadSectionFloat(*section, "LiftSpeed", 280.0f, mName);
    mDoorSpeed = ReadSectionFloat(*section, "DoorSpeed", 200.0f, mName);
    return true;
}
