// Stand-ins for the tests of the ward's world objects: a level scene built
// from XML text, a game screen that shows it and records the particle clips
// it is asked to fire, and the smallest running game that hands out that
// screen, a configuration and elevators by index.
#pragma once

#include "Engine/TGameBase.h"
#include "Scene/Scene.h"
#include "tests/Support/FakeGame.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// "<scene><library>" + library + "</library><root>" + root + "</root><variables>" + variables + "</variables></scene>"
inline std::shared_ptr<Vela::Scene> WorldScene(const std::string& root, const std::string& variables = "",
                                               const std::string& library = "")
{
    auto scene = Vela::Scene::Create();
    const std::string text = "<scene><library>" + library + "</library><root>" + root + "</root><variables>" +
                             variables + "</variables></scene>";
    scene->LoadFromMemory(std::vector<std::uint8_t>(text.begin(), text.end()), "level.xml");
    return scene;
}

// The item at the index; empty outside the list.
template <typename Item>
std::shared_ptr<Item> ItemAtOrNull(const std::vector<std::shared_ptr<Item>>& items, int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<std::size_t>(index)];
}

class WorldScreen : public TGameBase {
public:
    static std::shared_ptr<WorldScreen> Make(const std::shared_ptr<Vela::Scene>& scene)
    {
        auto screen = std::make_shared<WorldScreen>();
        screen->Init(screen, nullptr, std::string(), {});
        screen->mScene = scene;
        return screen;
    }
    void FireParticle(const std::string& name) override { fired.push_back(name); }

    std::vector<std::string> fired;
};

class WorldGame : public FakeGame {
public:
    static std::shared_ptr<WorldGame> Make(const std::shared_ptr<Vela::Scene>& scene)
    {
        auto game = std::make_shared<WorldGame>();
        game->screen = WorldScreen::Make(scene);
        game->ownerScreen = game->screen;
        return game;
    }
    std::shared_ptr<TConfig> GetConfig() override { return config; }
    std::shared_ptr<TElevator> GetElevator(int index) override { return ItemAtOrNull(elevators, index); }

    std::shared_ptr<WorldScreen> screen;
    std::shared_ptr<TConfig> config;
    std::vector<std::shared_ptr<TElevator>> elevators;
};

} // namespace TestSupport
