// Look-ups of the level scene that the ward's actors and rooms share: the
// first navigation graph's nodes by id, and clips under the scene root.
#pragma once

#include <memory>
#include <string>
#include <vector>

class IGame;

namespace Vela {
class Clip;
struct TGraphNode;
} // namespace Vela

// The first node of that id in the ward's graph among the nodes of the
// current layout (the scene's layer mask); empty when there is none.
std::shared_ptr<Vela::TGraphNode> FindWardNode(const std::shared_ptr<IGame>& game, const std::string& id);
// Every node of that id, whatever its group bits.
std::vector<std::shared_ptr<Vela::TGraphNode>> FindAllWardNodes(const std::shared_ptr<IGame>& game,
                                                                const std::string& id);
// The clip at that dotted path below the level scene's root; empty when absent.
std::shared_ptr<Vela::Clip> FindWardClip(const std::shared_ptr<IGame>& game, const std::string& path);
// The floor a node stands on: the first seven characters of its name ("Floor00").
std::string WardNodeFloor(const Vela::TGraphNode& node);
// The ground floor, where the desk stands.
inline constexpr const char* kWardGroundFloor = "Floor00";
// The nodes whose names begin with the floor, in their order; all of them for an empty floor.
std::vector<std::shared_ptr<Vela::TGraphNode>> WardNodesOnFloor(std::vector<std::shared_ptr<Vela::TGraphNode>> nodes,
                                                                const std::string& floor);
// The two digits at `first` and `first + 1` of the name; -1 when they are not digits.
int ReadTwoDigits(const std::string& name, std::size_t first);
