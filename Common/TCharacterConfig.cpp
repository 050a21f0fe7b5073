/*
 * Loads the upgrade fields, stopping if they fail, then Speed with a default of 1.
 */
#include "Common/TCharacterConfig.h"

#include "Framework/Scene/Variable.h"

bool TCharacterConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TUpgradeConfig::Load(section))
        return false;
    section->GetFloat("Speed", mSpeed, 1.0f);
    return true;
}
