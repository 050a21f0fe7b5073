/*
 * Keeps nodes in insertion order together with a map by name. AddNode gives each node its index in
 * that list, and ComputeEdgeCosts then turns link weights into costs and resolves link targets.
 * FindPath runs a shortest-path search with a binary heap over the nodes and links whose group
 * bits fit the search, keeping its arrays per thread. Problems in the data are kept as text in
 * mDefects and never stop the graph from working.
 */
#include "Scene/Graph.h"

#include <algorithm>
#include <cmath>

namespace Vela {

bool TGraph::AddNode(const NodePtr& node)
{
    if (!node)
        return false;
    if (node->mName.empty()) {
        // The node's id is quoted so a nameless node can still be found in the data.
        mDefects.push_back("a node without a name (id \"" + node->mId + "\") is dropped");
        return false;
    }
    // The first node of a name is kept and later ones are rejected.
    if (mNodesByName.count(node->mName)) {
        mDefects.push_back("a second node named \"" + node->mName + "\" is dropped");
        return false;
    }
    // The path search relies on mNodes[mIndex] being this node.
    node->mIndex = static_cast<int>(mNodes.size());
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
        for (const auto& neighbour : node->mNeighbours) {
            const NodePtr target = FindNode(neighbour->mName);
            if (!target) {
                mDefects.push_back("node \"" + node->mName + "\" links to \"" + neighbour->mName +
                                   "\", which is no node");
                continue;
            }
            const float dx = target->mX - node->mX;
            const float dy = target->mY - node->mY;
            // The weight is multiplied in place. A weight of 2 between (0,0) and (3,4) gives a
            // cost of 10. A link that is not resolved keeps its raw weight and has no target.
            neighbour->mCost *= std::sqrt(dx * dx + dy * dy);
            neighbour->mTarget = target;
        }
}

TGraph::NodePtr TGraph::TargetOf(const TGraphNeighbour& link) const
{
    // A target that was never resolved or has expired falls back to a lookup by name.
    if (NodePtr target = link.mTarget.lock())
        return target;
    return FindNode(link.mName);
}

void TGraph::FindNodes(NodeList& out, const std::string& id, std::uint32_t mask) const
{
    // A mask of 0 matches no node.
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

namespace {

// The working state of one search, indexed by node index.
struct PathScratch {
    struct Open {
        float distance;
        int node;
        // The smallest distance first; equal distances in node order.
        bool operator>(const Open& other) const
        {
            // Breaking ties by index makes the order of equal-distance pops deterministic.
            return distance != other.distance ? distance > other.distance : node > other.node;
        }
    };
    std::vector<float> distance;
    std::vector<int> previous;
    std::vector<unsigned char> closed;
    std::vector<Open> heap;
    std::vector<int> reversed;

    void Reset(std::size_t nodes)
    {
        // The large value marks a node that has not been reached yet.
        distance.assign(nodes, 1e20f);
        previous.assign(nodes, -1);
        closed.assign(nodes, 0);
        heap.clear();
        reversed.clear();
    }
};

} // namespace

void TGraph::FindPath(NodeList& out, const NodePtr& start, const NodePtr& goal, std::uint32_t mask) const
{
    if (!start || !goal || start == goal)
        return;
    // Only bits shared by start, goal and mask count; with none, no path is searched.
    const std::uint32_t allowed = start->mGroup & goal->mGroup & mask;
    if (allowed == 0)
        return;
    // Rejects nodes that were never added here or belong to another graph, whose indices would
    // address the wrong arrays.
    const auto belongs = [this](const NodePtr& node) {
        return node->mIndex >= 0 && static_cast<std::size_t>(node->mIndex) < mNodes.size() &&
               mNodes[static_cast<std::size_t>(node->mIndex)] == node;
    };
    if (!belongs(start) || !belongs(goal))
        return;
    // Reset resizes the reused arrays to this graph's node count before each search.
    thread_local PathScratch scratch;
    scratch.Reset(mNodes.size());
    const auto greater = [](const PathScratch::Open& a, const PathScratch::Open& b) { return a > b; };
    // A node takes part when it shares a bit with the allowed groups; start and goal always do.
    const auto open = [&](int index) {
        const TGraphNode& node = *mNodes[static_cast<std::size_t>(index)];
        return (node.mGroup & allowed) != 0 || index == start->mIndex || index == goal->mIndex;
    };
    scratch.distance[static_cast<std::size_t>(start->mIndex)] = 0.0f;
    scratch.heap.push_back({0.0f, start->mIndex});
    bool found = false;
    while (!scratch.heap.empty()) {
        std::pop_heap(scratch.heap.begin(), scratch.heap.end(), greater);
        const PathScratch::Open current = scratch.heap.back();
        scratch.heap.pop_back();
        const auto at = static_cast<std::size_t>(current.node);
        // Entries whose distance has since been improved stay in the heap and are skipped here
        // instead of being removed.
        if (scratch.closed[at] || current.distance != scratch.distance[at])
            continue;
        // The goal is final once popped, so the search stops without settling the rest.
        if (current.node == goal->mIndex) {
            found = true;
            break;
        }
        scratch.closed[at] = 1;
        for (const auto& link : mNodes[at]->mNeighbours) {
            const NodePtr target = TargetOf(*link);
            // A link counts only when its own bits, its target's bits and the allowed bits share
            // at least one bit.
            if (!target || (target->mGroup & link->mGroup & allowed) == 0 || !belongs(target) ||
                !open(target->mIndex))
                continue;
            const auto to = static_cast<std::size_t>(target->mIndex);
            const float candidate = link->mCost + current.distance;
            // An equal cost never replaces a distance, so the first predecessor found is kept.
            if (scratch.closed[to] || scratch.distance[to] <= candidate)
                continue;
            scratch.distance[to] = candidate;
            scratch.previous[to] = current.node;
            scratch.heap.push_back({candidate, target->mIndex});
            std::push_heap(scratch.heap.begin(), scratch.heap.end(), greater);
        }
    }
    if (!found)
        return;
    // Predecessors lead from the goal back towards the start; -1 marks a node without one and ends
    // the walk.
    for (int walk = goal->mIndex; walk >= 0; walk = scratch.previous[static_cast<std::size_t>(walk)]) {
        scratch.reversed.push_back(walk);
        if (walk == start->mIndex)
            break;
        // A predecessor chain always ends at the start; the bound guards against a cycle.
        if (scratch.reversed.size() > mNodes.size())
            return;
    }
    // A chain that stopped short of the start yields no path.
    if (scratch.reversed.back() != start->mIndex)
        return;
    // The chain is reversed to run from start to goal and appended after anything already in out.
    for (auto it = scratch.reversed.rbegin(); it != scratch.reversed.rend(); ++it)
        out.push_back(mNodes[static_cast<std::size_t>(*it)]);
}

TGraph::NodeList TGraph::GetPath(const NodePtr& start, const NodePtr& goal, std::uint32_t mask) const
{
    NodeList out;
    FindPath(out, start, goal, mask);
    return out;
}

} // namespace Vela
