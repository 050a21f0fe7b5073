#include "Framework/Scene/Graph.h"

#include <cmath>
#include <unordered_map>

namespace Vela {

bool TGraph::AddNode(const NodePtr& node)
{
    if (!node || node->mName.empty() || mNodesByName.count(node->mName))
        return false;
    mNodes.push_back(node);
    mNodesByName[node->mName] = node;
    return true;
}

TGraph::NodePtr TGraph::FindNode(const std::string& name) const
{
    auto it = mNodesByName.find(name);
    return it == mNodesByName.end() ? nullptr : it->second;
}

void TGraph::ComputeEdgeCosts()
{
    for (const NodePtr& node : mNodes)
        for (const auto& neighbour : node->mNeighbours)
            if (const NodePtr target = FindNode(neighbour->mName)) {
                const float dx = target->mX - node->mX;
                const float dy = target->mY - node->mY;
                neighbour->mCost *= std::sqrt(dx * dx + dy * dy);
            }
}

void TGraph::FindNodes(NodeList& out, const std::string& id, std::uint32_t mask) const
{
    for (const NodePtr& node : mNodes)
        if (node->mId == id && (node->mGroup & mask) != 0)
            out.push_back(node);
}

TGraph::NodeList TGraph::GetNodesById(const std::string& id, std::uint32_t mask) const
{
    NodeList out;
    FindNodes(out, id, mask);
    return out;
}

void TGraph::FindPath(NodeList& out, const NodePtr& start, const NodePtr& goal, std::uint32_t mask) const
{
    if (!start || !goal || start == goal)
        return;
    const std::uint32_t allowed = start->mGroup & goal->mGroup & mask;
    if (allowed == 0)
        return;
    constexpr float kUnreached = 1e20f;
    struct Entry {
        float distance = kUnreached;
        NodePtr previous;
    };
    std::unordered_map<const TGraphNode*, Entry> entries;
    NodeList open;
    for (const NodePtr& node : mNodes)
        if ((node->mGroup & allowed) != 0 || node == start || node == goal) {
            open.push_back(node);
            entries[node.get()] = Entry();
        }
    entries[start.get()].distance = 0.0f;

    // Ends when the goal is picked (it never leaves the open set otherwise) or nothing more is reachable.
    for (;;) {
        std::size_t pick = open.size();
        float best = kUnreached;
        for (std::size_t i = 0; i < open.size(); ++i) {
            const float distance = entries[open[i].get()].distance;
            if (distance < best) {
                best = distance;
                pick = i;
            }
        }
        if (pick == open.size())
            return;
        const NodePtr current = open[pick];
        if (current == goal)
            break;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
        for (const auto& link : current->mNeighbours) {
            const NodePtr target = FindNode(link->mName);
            if (!target || (target->mGroup & link->mGroup & allowed) == 0)
                continue;
            auto entry = entries.find(target.get());
            if (entry == entries.end())
                continue;
            const float candidate = link->mCost + best;
            if (entry->second.distance > candidate) {
                entry->second.distance = candidate;
                entry->second.previous = current;
            }
        }
    }

    NodeList reversed;
    for (NodePtr walk = goal; walk; walk = entries[walk.get()].previous) {
        reversed.push_back(walk);
        if (walk == start)
            break;
        // A predecessor chain always ends at the start; the bound guards against a cycle.
        if (reversed.size() > mNodes.size())
            return;
    }
    if (reversed.back() != start)
        return;
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
}

TGraph::NodeList TGraph::GetPath(const NodePtr& start, const NodePtr& goal, std::uint32_t mask) const
{
    NodeList out;
    FindPath(out, start, goal, mask);
    return out;
}

} // namespace Vela
