/*
 * Looks up a ward character's record in the running game's configuration and logs an error naming
 * the key and clip when the game, its configuration or the record is absent. Callers receive an
 * empty pointer in that case.
 */
#include "Game/StaffRecord.h"

#include "Base/Log.h"
#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TConfig.h"
#include "Engine/IGame.h"
#include "Scene/Clip.h"

std::shared_ptr<TCharacterConfig> FindStaffRecord(const std::shared_ptr<IGame>& game, const std::string& key,
                                                  const std::shared_ptr<Vela::Clip>& clip)
{
    const auto config = game ? game->GetConfig() : nullptr;
    auto record = config ? config->FindCharacterConfig(key) : nullptr;
    // The log shows an empty clip name when no clip is given.
    if (!record)
        LOG_ERROR("the level has no \"%s\" character record; \"%s\" is left out", key.c_str(),
                  clip ? clip->GetName().c_str() : "");
    return record;
}
