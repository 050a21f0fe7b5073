/*
 * Draws the ward's random waits and node picks from Vela::Rand15.
 */
#include "Game/WardRandom.h"

#include "Base/Math/Random.h"

float WardRandomSeconds(float span, float least)
{
    // Because the divisor is 32766, the top draw 32767 gives slightly more than span above least.
    return static_cast<float>(Vela::Rand15()) / 32766.0f * span + least;
}

std::shared_ptr<Vela::TGraphNode> PickRandomNode(const std::vector<std::shared_ptr<Vela::TGraphNode>>& nodes)
{
    if (nodes.empty())
        return nullptr;
    return nodes[static_cast<std::size_t>(Vela::Rand15()) % nodes.size()];
}
