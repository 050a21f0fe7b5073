// A running game for tests of what reaches the game through its interface:
// an owner screen and a command manager the test controls; every other
// request does nothing.
#pragma once

#include "Engine/IGame.h"
#include "Scene/CommandManager.h"

#include <memory>

namespace TestSupport {

class FakeGame : public IGame {
public:
    std::shared_ptr<TGameBase> GetOwnerScreen() override { return ownerScreen; }
    std::shared_ptr<TConfig> GetConfig() override { return nullptr; }
    std::shared_ptr<TPlayerCharacter> GetPlayer() override { return nullptr; }
    std::shared_ptr<TTutorial> GetTutorial() override { return nullptr; }
    std::shared_ptr<Vela::TCommandManager> GetCommandManager() override { return commands; }
    std::shared_ptr<TElevator> GetElevator(int) override { return nullptr; }
    void SetHandler(int, std::shared_ptr<void>) override {}
    void ReleaseObject(std::shared_ptr<void>) override {}
    void ShowInGameMenu() override {}
    void RestartLevel() override {}
    void AddPoints(int) override {}
    void AddHearts(int) override {}
    void RequestUpgradeShop() override {}
    void RequestShiftEnd() override {}

    std::shared_ptr<TGameBase> ownerScreen;
    std::shared_ptr<Vela::TCommandManager> commands = std::make_shared<Vela::TCommandManager>();
};

} // namespace TestSupport
