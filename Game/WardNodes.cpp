/*
 * Finds graph nodes and clips in the level scene, and reads floor names and two-digit numbers out
 * of node names. Every look-up returns empty when the scene, its root or its first graph is
 * missing.
 */
#include "Game/WardNodes.h"

#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/GameScene.h"

#include <algorithm>
#include <cctype>

std::shared_ptr<Vela::TGraphNode> FindWardNode(const std::shared_ptr<IGame>& game, const std::string& id)
{
    const auto scene = GetGameScene(game);
    const auto graph = GetFirstGraph(scene);
    if (!graph)
        return nullptr;
    // Only nodes matching the scene's current layer mask count, and the first one in the graph's
    // order is returned.
    const auto nodes = graph->GetNodesById(id, scene->GetLayerMask());
    return nodes.empty() ? nullptr : nodes.front();
}

std::vector<std::shared_ptr<Vela::TGraphNode>> FindAllWardNodes(const std::shared_ptr<IGame>& game,
                                                                const std::string& id)
{
    const auto graph = GetFirstGraph(GetGameScene(game));
    if (!graph)
        return {};
    // The all-ones mask admits nodes of every group.
    return graph->GetNodesById(id, 0xFFFFFFFFu);
}

std::shared_ptr<Vela::Clip> FindWardClip(const std::shared_ptr<IGame>& game, const std::string& path)
{
    const auto scene = GetGameScene(game);
    if (!scene || !scene->GetRoot())
        return nullptr;
    return scene->GetRoot()->FindChild(path);
}

// A name shorter than seven characters is returned whole.
std::string WardNodeFloor(const Vela::TGraphNode& node) { return node.mName.substr(0, 7); }

std::vector<std::shared_ptr<Vela::TGraphNode>> WardNodesOnFloor(std::vector<std::shared_ptr<Vela::TGraphNode>> nodes,
                                                                const std::string& floor)
{
    // compare on a name shorter than the floor compares the whole name, which differs, so that
    // node is dropped; an empty floor matches every name.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [&floor](const auto& node) { return node->mName.compare(0, floor.size(), floor) != 0; }),
                nodes.end());
    return nodes;
}

int ReadTwoDigits(const std::string& name, std::size_t first)
{
    // Example: for "Bed07", first 3 reads '0' and '7' and gives 7, while first 4 needs 6
    // characters against 5 and gives -1.
    if (name.size() < first + 2)
        return -1;
    const unsigned char tens = static_cast<unsigned char>(name[first]);
    const unsigned char ones = static_cast<unsigned char>(name[first + 1]);
    if (!std::isdigit(tens) || !std::isdigit(ones))
        return -1;
    return (tens - '0') * 10 + (ones - '0');
}
