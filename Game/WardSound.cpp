/*
 * Plays a sound id on the game's owner screen; a null game, or a game without a screen, plays
 * nothing.
 */
#include "Game/WardSound.h"

#include "Engine/IGame.h"
#include "Engine/TGameBase.h"

void PlayWardSound(const std::shared_ptr<IGame>& game, const std::string& soundId)
{
    if (const auto screen = game ? game->GetOwnerScreen() : nullptr)
        screen->PlaySound(soundId);
}
