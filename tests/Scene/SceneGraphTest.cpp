// The navigation graph: nodes and links read from a scene file, link costs,
// node look-up by id, and the cheapest path for a group mask on a table of
// small graphs.
#include "Scene/Graph.h"
#include "Scene/Scene.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

// Wraps the node markup in a scene holding one graph named g and loads it from memory. It reports
// the load error on failure and returns the first graph, or null.
std::shared_ptr<TGraph> ReadGraph(const std::string& nodes)
{
    auto scene = Scene::Create();
    const std::string text = "<scene><root><graph name='g'>" + nodes + "</graph></root></scene>";
    EXPECT_TRUE(scene->LoadFromMemory(std::vector<std::uint8_t>(text.begin(), text.end()), "graph.xml"))
        << scene->GetLastError();
    return scene->GetGraphs().empty() ? nullptr : scene->GetGraphs().front();
}

// Joins the node names of the found path with single spaces, so no path gives an empty string.
std::string PathText(const TGraph& graph, const std::string& from, const std::string& to, std::uint32_t mask)
{
    std::string text;
    for (const auto& node : graph.GetPath(graph.FindNode(from), graph.FindNode(to), mask))
        text += (text.empty() ? "" : " ") + node->mName;
    return text;
}

struct PathCase {
    const char* name;
    const char* nodes;
    const char* from;
    const char* to;
    std::uint32_t mask;
    const char* path;
};

class SceneGraphPathTest : public ::testing::TestWithParam<PathCase> {
};

TEST_P(SceneGraphPathTest, FindsTheCheapestPath)
{
    const PathCase& c = GetParam();
    const auto graph = ReadGraph(c.nodes);
    ASSERT_TRUE(graph);
    EXPECT_EQ(PathText(*graph, c.from, c.to, c.mask), c.path);
}

// A line A-B-C with both directions, and a detour D above B.
const char* const kLine = "<node name='A' transx='0'><neighbour name='B' weight='1'/></node>"
                          "<node name='B' transx='10'><neighbour name='A' weight='1'/><neighbour name='C' weight='1'/></node>"
                          "<node name='C' transx='20'><neighbour name='B' weight='1'/></node>";

// Link cost is weight times distance. CheaperDetour: the direct link costs 10 x 10 = 100, while
// the detour through D costs 1 x 7.07 twice, about 14.1. A link without a weight costs 0, so the
// far-away B is free. With mask 1, B (group 2) blocks the A B C route (cost 20), leaving A D C at
// 5 x 10 + 1 x 10 = 60. A link in group 2 to B in group 1 is refused even though A B D would cost
// 2 against 4. With equal costs of 2, X wins over Y.
INSTANTIATE_TEST_SUITE_P(
    Graphs, SceneGraphPathTest,
    ::testing::Values(
        PathCase{"Straight", kLine, "A", "C", ~0u, "A B C"},
        PathCase{"Backwards", kLine, "C", "A", ~0u, "C B A"},
        PathCase{"StartIsGoal", kLine, "B", "B", ~0u, ""},
        PathCase{"MaskZero", kLine, "A", "C", 0u, ""},
        PathCase{"OneWayLink", "<node name='A'><neighbour name='B' weight='1'/></node><node name='B' transx='5'/>", "B",
                 "A", ~0u, ""},
        PathCase{"CheaperDetour",
                 "<node name='A'><neighbour name='B' weight='10'/><neighbour name='D' weight='1'/></node>"
                 "<node name='B' transx='10'/>"
                 "<node name='D' transx='5' transy='5'><neighbour name='B' weight='1'/></node>",
                 "A", "B", ~0u, "A D B"},
        PathCase{"WeightlessLinksAreFree",
                 "<node name='A'><neighbour name='B'/><neighbour name='C' weight='1'/></node>"
                 "<node name='B' transx='1000'><neighbour name='C'/></node><node name='C' transx='1'/>",
                 "A", "C", ~0u, "A B C"},
        PathCase{"GoalOutsideTheMask",
                 "<node name='A' group='01'><neighbour name='B' weight='1'/></node><node name='B' group='10'/>",
                 "A", "B", ~0u, ""},
        PathCase{"NodeOutsideTheMaskBlocks",
                 "<node name='A' group='11'><neighbour name='B' weight='1'/><neighbour name='D' weight='5'/></node>"
                 "<node name='B' group='10' transx='10'><neighbour name='C' weight='1'/></node>"
                 "<node name='D' group='01' transy='10'><neighbour name='C' weight='1'/></node>"
                 "<node name='C' group='11' transx='10' transy='10'/>",
                 "A", "C", 0b01u, "A D C"},
        PathCase{"LinkGroupOutsideTheTarget",
                 "<node name='A'><neighbour name='B' weight='1' group='10'/><neighbour name='C' weight='3'/></node>"
                 "<node name='B' group='01' transx='1'><neighbour name='D' weight='1'/></node>"
                 "<node name='C' transy='1'><neighbour name='D' weight='1'/></node><node name='D' transx='1' transy='1'/>",
                 "A", "D", ~0u, "A C D"},
        PathCase{"EqualCostsKeepTheFirstInFileOrder",
                 "<node name='S'><neighbour name='X' weight='1'/><neighbour name='Y' weight='1'/></node>"
                 "<node name='X' transx='1'><neighbour name='G' weight='1'/></node>"
                 "<node name='Y' transy='1'><neighbour name='G' weight='1'/></node>"
                 "<node name='G' transx='1' transy='1'/>",
                 "S", "G", ~0u, "S X G"},
        PathCase{"LinkToAMissingNode", "<node name='A'><neighbour name='Ghost' weight='1'/></node><node name='B'/>", "A",
                 "B", ~0u, ""},
        PathCase{"UnknownNode", kLine, "A", "Nowhere", ~0u, ""}),
    [](const ::testing::TestParamInfo<PathCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(SceneGraphTest, ReadingNodesAndLinks)
{
    // Group digits are read as binary, so "10" is 2. The second A, the nameless node, the link
    // without a name, the empty-named link and the link nested in another element are all left
    // out.
    const auto graph = ReadGraph("<node name='A' id='Room' transx='3' transy='4' group='10'>"
                                 "<neighbour name='B' weight='2' group='1'/><neighbour weight='1'/>"
                                 "<neighbour name=''/><other><neighbour name='Deep'/></other></node>"
                                 "<node name='A' id='Dup'><neighbour name='X'/></node>"
                                 "<node id='Nameless'/><node name='B' id='Room'/>");
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->GetName(), "g");
    ASSERT_EQ(graph->GetNodes().size(), 2u);
    const auto a = graph->FindNode("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->mId, "Room");
    EXPECT_EQ(a->mGroup, 2u);
    ASSERT_EQ(a->mNeighbours.size(), 1u);
    EXPECT_EQ(a->mNeighbours[0]->mGroup, 1u);
    // Weight 2 over the distance 5 from (3, 4) to (0, 0).
    EXPECT_FLOAT_EQ(a->mNeighbours[0]->mCost, 10.0f);
    EXPECT_EQ(graph->GetNodesById("Room", ~0u).size(), 2u);
    // A is in group 2, so the single match for mask 1 is B.
    EXPECT_EQ(graph->GetNodesById("Room", 1u).size(), 1u);
    EXPECT_TRUE(graph->GetNodesById("Room", 0u).empty());
    // "Dup" was on the dropped second A.
    EXPECT_TRUE(graph->GetNodesById("Dup", ~0u).empty());
}

TEST(SceneGraphTest, AddNodeRefusesEmptyAndTakenNames)
{
    TGraph graph;
    // AddNode refuses a null node, an empty name and a name already present, including the same
    // node added again.
    EXPECT_FALSE(graph.AddNode(nullptr));
    EXPECT_FALSE(graph.AddNode(std::make_shared<TGraphNode>()));
    auto node = std::make_shared<TGraphNode>();
    node->mName = "n";
    EXPECT_TRUE(graph.AddNode(node));
    EXPECT_FALSE(graph.AddNode(node));
    EXPECT_EQ(graph.GetNodes().size(), 1u);
}

// What a graph's data lacked is kept, so that a game can refuse a ward its
// characters could not walk: dropped nodes and links that lead nowhere; the
// graph itself still works without them.
TEST(SceneGraphTest, DroppedNodesAndLinksToNoNodeAreNotedAsDefects)
{
    const auto sound = ReadGraph("<node name='A'><neighbour name='B' weight='1'/></node><node name='B'/>");
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->GetDefects().empty());

    const auto damaged = ReadGraph("<node name='A' transx='1'><neighbour name='B' weight='1'/>"
                                   "<neighbour name='Gone' weight='1'/><neighbour name='' weight='1'/></node>"
                                   "<node name='B'/><node name='A' id='Again'/><node id='Nameless'/>");
    ASSERT_TRUE(damaged);
    // The defects follow file order. The empty-named link is dropped without a note. The link to
    // Gone stays among A's neighbours, which is why A keeps two.
    EXPECT_EQ(damaged->GetDefects(),
              (std::vector<std::string>{"a second node named \"A\" is dropped",
                                        "a node without a name (id \"Nameless\") is dropped",
                                        "node \"A\" links to \"Gone\", which is no node"}));
    // A link without a name is read as no link at all.
    EXPECT_EQ(damaged->FindNode("A")->mNeighbours.size(), 2u);
    EXPECT_EQ(damaged->GetNodes().size(), 2u);
    EXPECT_EQ(PathText(*damaged, "A", "B", ~0u), "A B");
}

TEST(SceneGraphTest, NegativeWeightsEndTheSearch)
{
    // The -100 link from C back to B makes the B C B loop ever cheaper. The test asks only that
    // the search ends with a path no longer than the node count.
    const auto graph = ReadGraph("<node name='A'><neighbour name='B' weight='1'/></node>"
                                 "<node name='B' transx='1'><neighbour name='C' weight='1'/></node>"
                                 "<node name='C' transx='2'><neighbour name='B' weight='-100'/><neighbour name='D' weight='1'/></node>"
                                 "<node name='D' transx='3'/>");
    ASSERT_TRUE(graph);
    const auto path = graph->GetPath(graph->FindNode("A"), graph->FindNode("D"), ~0u);
    EXPECT_LE(path.size(), graph->GetNodes().size());
}

} // namespace
