// Random choices of the ward's characters, drawn from the seeded 15-bit
// generator (r from 0 to 32767): waits of least + r / 32766 × span seconds,
// and the node at r mod n of a list, where an empty list gives no node
// instead of a division by zero.
#pragma once

#include <memory>
#include <vector>

namespace Vela {
struct TGraphNode;
}

float WardRandomSeconds(float span, float least);
std::shared_ptr<Vela::TGraphNode> PickRandomNode(const std::vector<std::shared_ptr<Vela::TGraphNode>>& nodes);
