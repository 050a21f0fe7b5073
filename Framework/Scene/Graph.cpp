/*
 * Keeps graph nodes in insertion order plus a name index, and finds paths between them.
 * ComputeEdgeCosts turns each link's stored cost into a weight times the distance between the two
 * node positions, and caches the link's target as a weak pointer. FindPath runs a shortest-path
 * search limited to nodes and links whose group bits overlap those of the start, goal and mask.
 * The search reads the link costs as they stand, so ComputeEdgeCosts must run after all nodes are
 * added and before paths are asked for.
 */
#include "Framework/Scene/Graph.h"

#include <cmath>
#include <unordered_map>

namespace Vela {

bool TGraph::AddNode(const NodePtr& node)
{
    // Null nodes, unnamed nodes and repeated names are refused, so the first node added under a
    // name keeps it.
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
                // Each call multiplies again. For example, a stored cost of 2 between (0,0) and
                // (3,4) becomes 2 × 5 = 10.
                neighbour->mCost *= std::sqrt(dx * dx + dy * dy);
                neighbour->mTarget = target;
            }
}

TGraph::NodePtr TGraph::TargetOf(const TGraphNeighbour& link) const
{
    // Falls back to a name lookup when no target was cached or the cached node has gone.
    if (NodePtr target = link.mTarget.lock())
        return target;
    return FindNode(link.mName);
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
    // Results are appended to out and never cleared. Nothing is added when there is no path or
    // start equals goal.
    if (!start || !goal || start == goal)
        return;
    // Only group bits that start, goal and mask all share are followed. For example, start 0b0110,
    // goal 0b0011 and an all-ones mask give 0b0010.
    const std::uint32_t allowed = start->mGroup & goal->mGroup & mask;
    if (allowed == 0)
        return;
    constexpr float kUnreached = 1e20f;
    struct Entry {
        const TGraphNode* node;
        float distance;
        int previous;
    };
    // The open set in node order (start and goal always in it), as positions in `entries`.
    std::vector<Entry> entries;
    std::unordered_map<const TGraphNode*, int> slots;
    for (const NodePtr& node : mNodes)
        if ((node->mGroup & allowed) != 0 || node == start || node == goal) {
            slots[node.get()] = static_cast<int>(entries.size());
            entries.push_back({node.get(), node == start ? 0.0f : kUnreached, -1});
        }
    // A start or goal that is not in this graph's node list yields no path.
    if (!slots.count(start.get()) || !slots.count(goal.get()))
        return;
    const int goalSlot = slots[goal.get()];
    std::vector<int> open(entries.size());
    for (std::size_t i = 0; i < open.size(); ++i)
        open[i] = static_cast<int>(i);

    // Ends when the goal is picked (it never leaves the open set otherwise) or nothing more is reachable.
    for (;;) {
        std::size_t pick = open.size();
        float best = kUnreached;
        // Strict less-than against kUnreached means unreached entries are never picked, so the
        // search stops once the reachable entries are used up.
        for (std::size_t i = 0; i < open.size(); ++i)
            if (entries[open[i]].distance < best) {
                best = entries[open[i]].distance;
                pick = i;
            }
        if (pick == open.size())
            return;
        const int current = open[pick];
        if (current == goalSlot)
            break;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
        for (const auto& link : entries[current].node->mNeighbours) {
            const NodePtr target = TargetOf(*link);
            // A link is followed only when both the link's own group and the target's group share
            // a bit with allowed.
            if (!target || (target->mGroup & link->mGroup & allowed) == 0)
                continue;
            auto slot = slots.find(target.get());
            if (slot == slots.end())
                continue;
            Entry& entry = entries[slot->second];
            // best is the current entry's settled distance.
            const float candidate = link->mCost + best;
            if (entry.distance > candidate) {
                entry.distance = candidate;
                entry.previous = current;
            }
        }
    }

    std::vector<int> reversed;
    for (int walk = goalSlot; walk >= 0; walk = entries[walk].previous) {
        reversed.push_back(walk);
        if (entries[walk].node == start.get())
            break;
        // A predecessor chain always ends at the start; the bound guards against a cycle.
        if (reversed.size() > entries.size())
            return;
    }
    if (entries[reversed.back()].node != start.get())
        return;
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        out.push_back(FindNode(entries[*it].node->mName));
}

TGraph::NodeList TGraph::GetPath(const NodePtr& start, const NodePtr& goal, std::uint32_t mask) const
{
    NodeList out;
    FindPath(out, start, goal, mask);
    return out;
}

} // namespace Vela
