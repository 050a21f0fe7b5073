/*
 * Follows the running game to its owner screen and then to that screen's scene, answering null at
 * the first missing link. It also picks a scene's first graph.
 */
#include "World/GameScene.h"

#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Scene/Scene.h"

std::shared_ptr<Vela::Scene> GetGameScene(const std::shared_ptr<IGame>& game)
{
    if (!game)
        return nullptr;
    const std::shared_ptr<TGameBase> screen = game->GetOwnerScreen();
    return screen ? screen->GetScene() : nullptr;
}

std::shared_ptr<Vela::TGraph> GetFirstGraph(const std::shared_ptr<Vela::Scene>& scene)
{
    // An empty graph list answers null rather than reading front().
    if (!scene || scene->GetGraphs().empty())
        return nullptr;
    return scene->GetGraphs().front();
}
