// Sounds of the ward's actors play through the game's level screen; a game
// without a screen (being torn down) plays nothing.
#pragma once

#include <memory>
#include <string>

class IGame;

void PlayWardSound(const std::shared_ptr<IGame>& game, const std::string& soundId);
