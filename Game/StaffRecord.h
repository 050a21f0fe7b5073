// The character record a ward character is made with. A level without it has
// no such character: the record gives the speed and upgrades, and the world
// runs on without the character rather than with one that cannot move right.
#pragma once

#include <memory>
#include <string>

class IGame;
struct TCharacterConfig;

namespace Vela {
class Clip;
}

// The game configuration's character record of that key; empty, with the
// reason logged, when the game, its configuration or the record is missing.
std::shared_ptr<TCharacterConfig> FindStaffRecord(const std::shared_ptr<IGame>& game, const std::string& key,
                                                  const std::shared_ptr<Vela::Clip>& clip);
