// Flow layouts of scene buttons: groups placed along one axis, closing up
// when a group's buttons are hidden, layout clips moved instead of buttons,
// and layout descriptions that are read, kept or ignored.
#include "Scene/Scene.h"
#include "Support/ButtonTestSupport.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

using Positions = std::vector<float>;

// Buttons A to D at x 10, 20, 30, 40 and y 5.
const std::string kButtons = "<struct name='AButton' x='10' y='5'/><struct name='BButton' x='20' y='5'/>"
                             "<struct name='CButton' x='30' y='5'/><struct name='DButton' x='40' y='5'/>";

// Loads kButtons plus one layout description, then reads world positions; Hide changes visibility
// and runs one update between checks.
class ButtonLayoutTest : public ::testing::Test {
protected:
    void Load(const std::string& layout, const std::string& rootClips = "")
    {
        // The root clips come first, and the layout struct follows the four buttons.
        mHarness.Load(rootClips, kButtons + layout);
    }

    Positions Ys(std::initializer_list<const char*> names) const { return Coordinates(names, false); }
    Positions Xs(std::initializer_list<const char*> names) const { return Coordinates(names, true); }

    void Hide(const char* name, bool hidden)
    {
        // Visibility is set on the parent of the button's clip, and the 0.016 s update lets the
        // layout react before positions are read again.
        mHarness.Button(name)->GetClip()->GetParent()->Show(!hidden);
        mHarness.controller->Update(0.016f);
    }

    TestSupport::ButtonHarness mHarness;

private:
    // Each named button's world x or y, in the order given.
    Positions Coordinates(std::initializer_list<const char*> names, bool x) const
    {
        Positions out;
        for (const char* name : names) {
            const VelaVector2 p = mHarness.WorldPositionOf(name);
            out.push_back(x ? p.x : p.y);
        }
        return out;
    }
};

TEST_F(ButtonLayoutTest, GroupsTakeConsecutivePlacesAndCloseUpWhenHidden)
{
    Load("<struct name='MenuLayout' type='vertical_flow' y='100' offset='50' "
         "items='item=AButton;item=BButton;item=CButton'/>");
    // Groups step by 50 from y 100. DButton is in no group and keeps its own y of 5.
    EXPECT_EQ(Ys({"AButton", "BButton", "CButton", "DButton"}), (Positions{100, 150, 200, 5}));
    EXPECT_EQ(Xs({"AButton", "BButton", "CButton"}), (Positions{10, 20, 30})) << "the cross coordinate stays";
    // Hiding BButton gives up its place, so CButton moves from 200 to 150.
    Hide("BButton", true);
    EXPECT_EQ(Ys({"AButton", "CButton"}), (Positions{100, 150}));
    Hide("BButton", false);
    EXPECT_EQ(Ys({"AButton", "BButton", "CButton"}), (Positions{100, 150, 200}));
}

TEST_F(ButtonLayoutTest, GroupsShareOneRowAndStepWhenAnyMemberIsShown)
{
    // Cases in order: a comma puts buttons in one group on one row; a hidden member keeps the
    // group's place while another member is shown; offset 0 stacks every group at 100; an unknown
    // name takes no place; a button listed twice ends at its last group (A at 150); align and
    // valign entries take no place; a grid type, a missing type or an entry with no key leaves
    // every button at 5.
    struct Case {
        const char* layout;
        const char* hidden;
        Positions ys; // A, B, C, D
    } const cases[] = {
        {"type='vertical_flow' y='100' offset='50' items='item=AButton, BButton;item=CButton'", "", {100, 100, 150, 5}},
        {"type='vertical_flow' y='100' offset='50' items='item=AButton,BButton;item=CButton'", "AButton",
         {100, 100, 150, 5}},
        {"type='vertical_flow' y='100' offset='0' items='item=AButton;item=BButton;item=CButton'", "",
         {100, 100, 100, 5}},
        {"type='vertical_flow' y='100' offset='50' items='item=NoButton;item=AButton;item=BButton'", "",
         {100, 150, 5, 5}},
        {"type='vertical_flow' y='100' offset='50' items='item=AButton;item=BButton,AButton'", "",
         {150, 150, 5, 5}},
        {"type='vertical_flow' y='100' offset='50' items='align=left;item=AButton;valign=top;item=BButton'", "",
         {100, 150, 5, 5}},
        {"type='grid' y='100' offset='50' items='item=AButton'", "", {5, 5, 5, 5}},
        {"y='100' offset='50' items='item=AButton'", "", {5, 5, 5, 5}},
        {"type='vertical_flow' y='100' items='item=AButton;=broken'", "", {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        Load(std::string("<struct name='MenuLayout' ") + c.layout + "/>");
        // An empty name means nothing is hidden.
        if (*c.hidden != '\0')
            Hide(c.hidden, true);
        EXPECT_EQ(Ys({"AButton", "BButton", "CButton", "DButton"}), c.ys) << c.layout << " hidden " << c.hidden;
    }
}

TEST_F(ButtonLayoutTest, HorizontalFlowsPlaceAlongX)
{
    Load("<struct name='BarLayout' type='horizontal_flow' x='300' y='999' offset='-25' "
         "items='item=CButton;item=AButton'/>");
    // Each group sits 25 left of the one before: C 300, A 275; BButton is not listed and keeps 20.
    EXPECT_EQ(Xs({"CButton", "AButton", "BButton"}), (Positions{300, 275, 20}));
    // The y='999' attribute moves nothing here: the cross coordinate stays 5.
    EXPECT_EQ(Ys({"CButton", "AButton"}), (Positions{5, 5}));
}

TEST_F(ButtonLayoutTest, LayoutClipsMoveInsteadOfTheButton)
{
    // AButton's layout attribute names the clip 'row', so the layout moves that clip and leaves
    // the button's own clip alone.
    mHarness.Load("<clip name='row' transx='0' transy='40'><clip name='host'/></clip>",
                  "<struct name='AButton' clip='row.host' layout='row' y='7'/>"
                  "<struct name='ListLayout' type='vertical_flow' y='300' items='item=AButton'/>");
    const auto scene = mHarness.controller->GetScene();
    // The layout's y of 300 replaces the row clip's transy of 40.
    EXPECT_EQ(scene->GetClip("_root.row")->GetWorldPosition().y, 300.0f);
    EXPECT_EQ(mHarness.Button("AButton")->GetClip()->GetPosition().y, 7.0f);
    // 300 from the row plus the clip's local 7.
    EXPECT_EQ(mHarness.WorldPositionOf("AButton").y, 307.0f);
}

TEST_F(ButtonLayoutTest, OnlyNamesEndingWithLayoutAreReadWithWhatTheyKeep)
{
    // A name that is only 'Layout' is not read, so SideLayout is the single layout.
    Load("<struct name='Layout' type='vertical_flow' items='item=AButton'/>"
         "<struct name='SideLayout' type='horizontal_flow' align='right' valign='bottom' placement='position' "
         "width='80' height='30' items='item=AButton;align=left;placement=position_and_size;item=BButton'/>");
    const auto& layouts = mHarness.controller->GetLayouts();
    ASSERT_EQ(layouts.size(), 1u);
    const ButtonLayout& layout = layouts[0];
    EXPECT_EQ(layout.type, ButtonLayout::kHorizontalFlow);
    EXPECT_EQ(layout.alignment, ButtonLayout::kAlignRight | ButtonLayout::kAlignBottom);
    EXPECT_EQ(layout.placement, ButtonLayout::kPosition);
    EXPECT_EQ(layout.width, 80.0f);
    EXPECT_EQ(layout.height, 30.0f);
    ASSERT_EQ(layout.groups.size(), 2u);
    // The first group starts from the layout's own alignment and placement.
    EXPECT_EQ(layout.groups[0].alignment, ButtonLayout::kAlignRight | ButtonLayout::kAlignBottom);
    EXPECT_EQ(layout.groups[0].placement, ButtonLayout::kPosition);
    // align=left replaces only the horizontal part, and the placement entry applies to the items
    // after it.
    EXPECT_EQ(layout.groups[1].alignment, ButtonLayout::kAlignLeft | ButtonLayout::kAlignBottom);
    EXPECT_EQ(layout.groups[1].placement, ButtonLayout::kPositionAndSize);
}

} // namespace
