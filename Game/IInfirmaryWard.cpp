/*
 * Finds the ward behind a game by a dynamic cast; the result is empty when the game is empty or is
 * not a ward.
 */
#include "Game/IInfirmaryWard.h"

#include "Engine/IGame.h"

std::shared_ptr<IInfirmaryWard> IInfirmaryWard::Of(const std::shared_ptr<IGame>& game)
{
    return std::dynamic_pointer_cast<IInfirmaryWard>(game);
}
