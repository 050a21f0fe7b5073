/*
 * Reads a character's base speed, 1 when absent, after its upgrade part has loaded.
 */
#include "Engine/Config/TCharacterConfig.h"

#include "Engine/Config/ConfigText.h"
#include "Scene/Variable.h"

bool TCharacterConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TUpgradeConfig::Load(section))
        return false;
    mSpeed = ReadSectionFloat(*section, "Speed", 1.0f, mName);
    return true;
}
