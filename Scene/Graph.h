// A navigation graph: named points with positions and group bits, joined by
// weighted one-way links that carry group bits too. One graph serves several
// layouts of a ward: a search mask (the scene's layer mask) selects the
// points and links that exist in the current layout. A link's cost is its
// weight times the straight distance between its two points, so a link
// without weight is free.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

struct TGraphNeighbour {
    std::string mName;
    // The weight as read; weight x distance once the graph is complete.
    float mCost = 0.0f;
    std::uint32_t mGroup = 0xFFFFFFFFu;
    // The node of that name, resolved when the costs are computed.
    std::weak_ptr<struct TGraphNode> mTarget;
};

struct TGraphNode {
    std::string mName;
    std::string mId;
    float mX = 0.0f;
    float mY = 0.0f;
    std::uint32_t mGroup = 0xFFFFFFFFu;
    std::vector<std::shared_ptr<TGraphNeighbour>> mNeighbours;
    // The node's place in its graph's node list, set when it is added; the
    // path search keeps its working state in arrays indexed by it.
    int mIndex = -1;
};

class TGraph {
public:
    using NodePtr = std::shared_ptr<TGraphNode>;
    using NodeList = std::vector<NodePtr>;

    TGraph() = default;

    // False for a missing node, an empty name or a name already used; a node
    // given but not added is noted among the defects.
    bool AddNode(const NodePtr& node);
    NodePtr FindNode(const std::string& name) const;
    const NodeList& GetNodes() const { return mNodes; }
    // Weights become costs; run once after the nodes are complete. A link to
    // a name that no node has is noted among the defects.
    void ComputeEdgeCosts();
    // What the graph's data lacked, one text each: nodes that were dropped and
    // links that lead nowhere. The graph works without them; a game whose
    // characters must be able to walk it may refuse a graph that has any.
    const std::vector<std::string>& GetDefects() const { return mDefects; }
    // Nodes of that id sharing a bit with the mask, in node order.
    void FindNodes(NodeList& out, const std::string& id, std::uint32_t mask) const;
    NodeList GetNodesById(const std::string& id, std::uint32_t mask) const;
    // Appends the cheapest path from start to goal (both included); nothing
    // when there is none, or when start is goal. Among paths of equal cost the
    // search settles nodes in node order. Its working arrays are kept per
    // thread and reused, so a search allocates nothing once they have grown
    // to the graph's size.
    void FindPath(NodeList& out, const NodePtr& start, const NodePtr& goal, std::uint32_t mask) const;
    NodeList GetPath(const NodePtr& start, const NodePtr& goal, std::uint32_t mask) const;

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

private:
    // The link's node: resolved once, else looked up by name.
    NodePtr TargetOf(const TGraphNeighbour& link) const;

    std::string mName;
    NodeList mNodes;
    std::map<std::string, NodePtr> mNodesByName;
    std::vector<std::string> mDefects;
};

} // namespace Vela
