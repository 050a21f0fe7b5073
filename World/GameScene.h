// The level scene as the world objects reach it: through the running game's
// screen. Every look-up answers empty when a link of the chain is missing.
#pragma once

#include <memory>

class IGame;

namespace Vela {
class Scene;
class TGraph;
}

std::shared_ptr<Vela::Scene> GetGameScene(const std::shared_ptr<IGame>& game);
// The first navigation graph of the scene: the one the ward walks on.
std::shared_ptr<Vela::TGraph> GetFirstGraph(const std::shared_ptr<Vela::Scene>& scene);
