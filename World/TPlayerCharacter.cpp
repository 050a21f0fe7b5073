/*
 * Initialises the player through the base character, then clears points only when that succeeds.
 */
#include "World/TPlayerCharacter.h"

bool TPlayerCharacter::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                            const ClipPtr& clip, const std::shared_ptr<TCharacterConfig>& config)
{
    if (!TCharacter::Init(self, game, clip, config))
        return false;
    mPoints = 0;
    return true;
}
