// The logic face of a running game. Actors, rooms, menus and the application
// reach the game through this interface without knowing whether it is the
// ward simulation or the clinic shop; the screen that runs the game owns it
// and the application keeps it weakly as the current game.
//
// An implementation that has no use for an operation makes it do nothing and
// answers empty pointers; only IsLevelGame has a default.
#pragma once

#include <memory>

class TConfig;
class TElevator;
class TGameBase;
class TPlayerCharacter;
class TTutorial;

namespace Vela {
class TCommandManager;
}

class IGame {
public:
    virtual ~IGame() = default;

    virtual std::shared_ptr<TGameBase> GetOwnerScreen() = 0;
    virtual std::shared_ptr<TConfig> GetConfig() = 0;
    virtual std::shared_ptr<TPlayerCharacter> GetPlayer() = 0;
    // Empty when the screen has no tutorial.
    virtual std::shared_ptr<TTutorial> GetTutorial() = 0;
    // The game's own timed commands, updated with the game.
    virtual std::shared_ptr<Vela::TCommandManager> GetCommandManager() = 0;
    virtual std::shared_ptr<TElevator> GetElevator(int index) = 0;
    // Keeps the object under the key, replacing an earlier one.
    virtual void SetHandler(int key, std::shared_ptr<void> object) = 0;
    virtual void ReleaseObject(std::shared_ptr<void> object) = 0;
    virtual void ShowInGameMenu() = 0;
    virtual void RestartLevel() = 0;
    // False for games that are not a level (the in-game menu then offers no retry).
    virtual bool IsLevelGame() { return true; }
    virtual void AddPoints(int points) = 0;
    virtual void AddHearts(int hearts) = 0;
    virtual void RequestUpgradeShop() = 0;
    virtual void RequestShiftEnd() = 0;
};
