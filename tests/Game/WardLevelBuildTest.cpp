// Building a ward from a small level scene: the nurse on her start node, the
// staff by clip name, the rooms of the stage's layers with their twins, the
// desks, the spot buttons (one entry per spot), the schedule in "Customers"
// order, the level event, and the levels that are refused because a shift
// cannot run on them.
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Music/MusicInterface.h"
#include "Scene/Scene.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/WardLevelSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A node and its one-way links to the named nodes.
std::string LevelBuildNode(const std::string& name, const std::string& id, int x, int y,
                           const std::vector<std::string>& links = {})
{
    // The links are one-way: each name in links gets a neighbour element with weight 1 inside this
    // node, and no link is added back.
    std::string node = "<node name=\"" + name + "\" id=\"" + id + "\" transx=\"" + std::to_string(x) +
                       "\" transy=\"" + std::to_string(y) + "\">";
    for (const auto& link : links)
        node += "<neighbour name=\"" + link + "\" weight=\"1\"/>";
    return node + "</node>";
}

// Paramedic02 comes before Paramedic01 so the test can show that paramedics are kept in child
// order, not name order. The test expects Doctor01 as the only doctor and no visitors from
// Patient01.
const std::string kLevelBuildCharacters =
    "<clip name=\"Characters\"><clip name=\"Nurse\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/></clip>"
    "<clip name=\"Paramedic02\"><clip name=\"AnimIdle\"/></clip><clip name=\"Doctor01\"><clip name=\"AnimIdle\"/>"
    "</clip><clip name=\"Paramedic01\"><clip name=\"AnimIdle\"/></clip><clip name=\"Patient01\"><clip "
    "name=\"AnimIdle\"/></clip></clip>";

// Removing SurgeryRoom is one of the refused cases. EndOfShift and HUD.Health are the clips the
// first test expects to be hidden.
const std::string kLevelBuildPlaces =
    "<clip name=\"Room01\" transx=\"100\" transy=\"200\"/><clip name=\"Room02\" transx=\"300\" transy=\"200\"/>"
    "<clip name=\"SurgeryRoom\"/><clip name=\"EndOfShift\"/><clip name=\"HUD\"><clip name=\"Health\"/></clip>";

// The Chart node's id ChartDef is the nurse's start node. The two Reception nodes give the two
// desks, and Floor00Base links to both rooms and both desks.
const std::string kLevelBuildGraph =
    "<graph name=\"Walk\">" + LevelBuildNode("Chart", "ChartDef", 10, 20) +
    LevelBuildNode("Floor00Room01Def", "Room01Def", 100, 300, {"Floor00Exit"}) +
    LevelBuildNode("Floor00Room02Def", "Room02Def", 300, 300, {"Floor00Exit"}) +
    LevelBuildNode("Floor00Base", "Paramedic", 200, 350, {"Floor00Room01Def", "Floor00Room02Def", "Desk0", "Desk1"}) +
    LevelBuildNode("Floor00Exit", "Entrance", 400, 400) + LevelBuildNode("Pharmacy", "PharmacyDef", 50, 20) +
    LevelBuildNode("Desk0", "Reception00Slot01", 0, 400, {"Floor00Exit"}) +
    LevelBuildNode("Desk1", "Reception01Slot01", 0, 450, {"Floor00Exit"}) +
    "</graph>";

// Customers is a list of time, name pairs kept in written order. PatientA(1) sets that entry's
// arrival index to 1, and PatientA(2) is refused. ROOM2GROUP is a placeholder that the fixture
// fills in.
const std::string kLevelBuildSections =
    "<struct name=\"CharacterNurseCfg\" Speed=\"100\"/><struct name=\"CharacterParamedicCfg\" Speed=\"100\"/>"
    "<struct name=\"CharacterDoctorCfg\" Speed=\"100\"/>"
    "<struct name=\"Level00Cfg\" Time=\"120\" Customers=\"5, PatientB, 0, PatientA(1), 12, PatientB\"/>"
    "<struct name=\"Level03Cfg\" Customers=\"0, PatientA\"/><struct name=\"Level10Cfg\" Customers=\"0, PatientA\"/>"
    "<struct name=\"PatientACfg\" ID=\"A\" Template=\"TemplateA\" Requests=\"0,Chart\" Gender=\"Female\"/>"
    "<struct name=\"PatientBCfg\" ID=\"B\" Template=\"TemplateB\" Requests=\"0,Pills\" Gender=\"Male\"/>"
    "<struct name=\"Room01Cfg\" Clip=\"Room01\" Width=\"80\" Height=\"60\" Pair=\"2\"/>"
    "<struct name=\"Room02Cfg\" Clip=\"Room02\" Width=\"80\" Height=\"60\" Pair=\"1\" Group=\"ROOM2GROUP\"/>"
    "<struct name=\"ChartDef\" x=\"0\" y=\"0\" width=\"30\" height=\"30\"/>"
    "<struct name=\"Room01BedDef\" x=\"100\" y=\"200\" width=\"30\" height=\"30\"/>"
    "<struct name=\"PharmacyDef\" x=\"40\" y=\"0\" width=\"30\" height=\"30\" group=\"100\"/>";

// Only the first match is replaced. A piece that is not found leaves the text unchanged, which
// quietly builds the normal level.
std::string ReplacedText(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct LevelBuildFixture {
    // The level text with one piece replaced, on a scene whose layer mask is `mask`.
    explicit LevelBuildFixture(std::uint32_t mask = 1, const std::string& from = "", const std::string& to = "",
                               int level = 0, int stage = 0, bool endless = false)
    {
        std::string root = kLevelBuildCharacters + kLevelBuildPlaces + kLevelBuildGraph;
        // The placeholder becomes "11" before any case's change, so cases that change Room02's
        // group look for Group="11".
        std::string sections = ReplacedText(kLevelBuildSections, "ROOM2GROUP", "11");
        // An empty from is skipped on purpose. find("") matches at 0, so replacing would put `to`
        // at the front of both texts.
        if (!from.empty()) {
            root = ReplacedText(root, from, to);
            sections = ReplacedText(sections, from, to);
        }
        scene = TestSupport::WorldScene(root, sections);
        // The mask is set before the screen and ward exist, so the build sees the stage's layers.
        scene->SetLayerMask(mask);
        application = TestSupport::MakeWardApplication(level, stage, endless);
        screen = TestSupport::WardLevelScreen::Make(scene, application);
    }

    // Create returns null for a level that a shift cannot run on; the refused cases test for that.
    std::shared_ptr<TInfirmaryImpl> Build() { return TInfirmaryImpl::Create(screen); }

    std::vector<std::string> SpotNames(const TInfirmaryImpl& world) const
    {
        std::vector<std::string> names;
        // The wide keys are narrowed one char at a time, which works for the ASCII spot names used
        // here. The order follows mSpotButtons' own iteration order.
        for (const auto& [name, button] : world.mSpotButtons)
            names.emplace_back(name.begin(), name.end());
        return names;
    }

    std::shared_ptr<Vela::Scene> scene;
    std::shared_ptr<TApplication> application;
    std::shared_ptr<TestSupport::WardLevelScreen> screen;
};

TEST(WardLevelBuild, ASmallLevelBecomesAWardWaitingForItsBriefing)
{
    LevelBuildFixture f;
    // The flag is set before the build so the test can check that building clears it.
    f.application->SetCutsceneShown(true);
    const auto world = f.Build();
    ASSERT_TRUE(world);
    EXPECT_EQ(world->GetState(), EInfirmaryState::kStartLevel);
    EXPECT_EQ(f.application->GetCurrentGame(), world);
    EXPECT_FALSE(f.application->IsCutsceneShown()) << "a restart's flag is used up";
    EXPECT_EQ(world->mLevelKey, "Level_00");

    ASSERT_TRUE(world->mNurse);
    ASSERT_TRUE(world->mNurse->GetNode());
    EXPECT_EQ(world->mNurse->GetNode()->mId, "ChartDef");
    ASSERT_EQ(world->mParamedics.size(), 2u);
    EXPECT_EQ(world->mParamedics[0]->GetClip()->GetName(), "Paramedic02") << "child order";
    EXPECT_EQ(world->mParamedics[1]->GetClip()->GetName(), "Paramedic01");
    EXPECT_EQ(world->mDoctors.size(), 1u);
    EXPECT_TRUE(world->mVisitors.empty());
    EXPECT_EQ(world->mReceptionDesks.size(), 2u);
    EXPECT_TRUE(world->mSurgeryRoom);

    ASSERT_EQ(world->mRooms.size(), 2u);
    EXPECT_EQ(world->FindRoomByNumber(1)->GetPairRoom(), world->FindRoomByNumber(2));
    EXPECT_EQ(world->FindRoomByNumber(2)->GetPairRoom(), world->FindRoomByNumber(1));

    // Each entry reads number:name@time>template/arrivalIndex. The expectations keep the Customers
    // order, not the time order: PatientB at 5 is number 0, ahead of PatientA at 0. PatientA's
    // arrival index 1 comes from "(1)".
    std::vector<std::string> schedule;
    for (const auto& entry : world->mSchedule)
        schedule.push_back(std::to_string(entry->mNumber) + ":" + entry->mCustomerName + "@" +
                           std::to_string(static_cast<int>(entry->mTime)) + ">" + entry->mTemplate + "/" +
                           std::to_string(entry->mArrivalIndex));
    EXPECT_EQ(schedule,
              (std::vector<std::string>{"0:PatientB@5>TemplateB/0", "1:PatientA@0>TemplateA/1",
                                        "2:PatientB@12>TemplateB/0"}));

    // A career build hides the end-of-shift clip and the HUD health clip, and sets no health
    // meter.
    EXPECT_FALSE(f.scene->GetClip("_root.EndOfShift")->IsVisible());
    EXPECT_FALSE(f.scene->GetClip("_root.HUD.Health")->IsVisible()) << "career mode has no health meter";
    EXPECT_FALSE(world->mHealthMeter);
}

TEST(WardLevelBuild, TheStageLayersDecideRoomsTwinsAndSpots)
{
    struct LayerCase {
        const char* name;
        std::uint32_t mask;
        const char* room2Group;
        int rooms;
        bool twins;
        std::vector<std::string> spots;
    };
    // With mask 0x1, Group 11 keeps Room02 and its twin pairing. Group 10 drops Room02, which
    // leaves Room01 without a twin and drops the Room02Def spot.
    const LayerCase cases[] = {
        {"BothRoomsInStage0", 0x1, "11", 2, true, {"ChartDef", "Room01Def", "Room02Def"}},
        {"Room2OnlyInStage1", 0x1, "10", 1, false, {"ChartDef", "Room01Def"}},
        // Without its room, the spot of the room's bed variable still exists.
        {"PharmacyInStage2", 0x4, "111", 0, false, {"ChartDef", "PharmacyDef", "Room01Def"}},
    };
    for (const auto& c : cases) {
        LevelBuildFixture f(c.mask, "Group=\"11\"", std::string("Group=\"") + c.room2Group + "\"");
        // For stage 2 the fixture is rebuilt: Room01 gets Group 1 and Room02 keeps the default 11.
        // The expectations are then no rooms, while PharmacyDef and Room01Def still appear as
        // spots.
        if (c.mask == 0x4) {
            // Room 1 has no group: it exists in every stage.
            f = LevelBuildFixture(c.mask, "Pair=\"2\"/>", "Pair=\"2\" Group=\"1\"/>");
        }
        const auto world = f.Build();
        ASSERT_TRUE(world) << c.name;
        EXPECT_EQ(static_cast<int>(world->mRooms.size()), c.rooms) << c.name;
        const auto room1 = world->FindRoomByNumber(1);
        EXPECT_EQ(room1 && room1->GetPairRoom() != nullptr, c.twins) << c.name;
        EXPECT_EQ(f.SpotNames(*world), c.spots) << c.name;
    }
    LevelBuildFixture f(0x1, "Group=\"11\"", "Group=\"10\"");
    const auto world = f.Build();
    ASSERT_TRUE(world);
    // Room02's record still exists when its room is left out. at() would throw if the map had no
    // Room02 key.
    const auto record = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(world->mConfig->GetRoomMap().at("Room02"));
    ASSERT_TRUE(record);
    // Room02Cfg sets Pair to 1, but once the room is outside the stage the record is expected to
    // hold -1.
    EXPECT_EQ(record->mPair, -1) << "a room outside the stage pairs with nothing";
}

TEST(WardLevelBuild, EverySpotVariableOfARoomQueuesTheRoomsSpot)
{
    LevelBuildFixture f;
    const auto world = f.Build();
    ASSERT_TRUE(world);
    // The room's own button is the spot's entry; its bed's button also exists and is removed with it.
    ASSERT_TRUE(f.screen->FindButton("Room01BedDef"));
    // Room01BedDef has its own button, but the Room01Def entry in mSpotButtons holds the room's
    // button. The bed's button is the one entry counted in mExtraSpotButtons.
    EXPECT_EQ(world->mSpotButtons.at(L"Room01Def")->GetName(), "Room01Def");
    EXPECT_EQ(world->mExtraSpotButtons.size(), 1u);
}

TEST(WardLevelBuild, TheLevelEventNamesModeAndStage)
{
    struct EventCase {
        int level;
        int stage;
        bool endless;
        std::uint32_t mask;
        const char* event;
    };
    // A career id is the level followed by the stage (level 2, stage 3 gives "23"). An endless id
    // is the level alone. Each mask matches its stage: 0x8 is 1<<3, and 0x400 is the endless
    // layer.
    const EventCase cases[] = {
        {2, 3, false, 0x8, "LEVEL:action=play;mode=career;id=23"},
        {4, 10, true, 0x400, "LEVEL:action=play;mode=endless;id=4"},
    };
    for (const auto& c : cases) {
        LevelBuildFixture f(c.mask, "", "", c.level, c.stage, c.endless);
        // Before the world: its end reports an event here.
        std::vector<std::string> events;
        // The world is built by hand instead of through Create, so the sink is in place before
        // InitLevel reports. AttachSelf gives the world its own shared pointer.
        auto world = std::make_shared<TInfirmaryImpl>();
        world->mEventSink = [&events](const std::string& name, const std::string& parameters) {
            events.push_back(name + ":" + parameters);
        };
        world->AttachOwner(f.screen);
        world->AttachSelf(world);
        world->InitLevel();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), c.event);
        EXPECT_EQ(world->mLevelKey, FormatLevelKey(c.level));
        // This reset drops the test's only pointer. The expectation is that tearing the world down
        // reports "LEVEL:" with empty parameters.
        world.reset();
        EXPECT_EQ(events.back(), "LEVEL:") << "the end of a level is reported too";
    }
}

class LevelBuildMusic : public TestSupport::NullMusic {
public:
    // It records every set name so the test can check that exactly one set is chosen per build.
    void SelectSet(const std::string& name) override { sets.push_back(name); }

    std::vector<std::string> sets;
};

TEST(WardLevelBuild, TheLevelsMusicSetFollowsTheLevelIndex)
{
    // The set name is "Level_0" followed by the index, so 12 becomes "Level_012", not "Level_12".
    for (const auto& [level, set] : {std::pair<int, const char*>{0, "Level_00"}, {3, "Level_03"}, {12, "Level_012"}}) {
        auto system = std::make_shared<TestSupport::TestSystem>();
        const auto music = std::make_shared<LevelBuildMusic>();
        system->mMusic = music;
        // The system carrying the recording music is installed before the build. It is cleared
        // after each pass so that later passes and tests do not see it.
        Vela::System::SetGlobal(system);
        LevelBuildFixture f(1, "", "", level);
        EXPECT_TRUE(f.Build()) << level;
        EXPECT_EQ(music->sets, std::vector<std::string>{set}) << level;
        Vela::System::SetGlobal(nullptr);
    }
}

TEST(WardLevelBuild, LevelsAShiftCannotRunOnAreRefused)
{
    struct RefusedCase {
        const char* name;
        std::string from;
        std::string to;
        int stage;
    };
    const RefusedCase cases[] = {
        {"CustomerWithoutRecord", "12, PatientB", "12, PatientC", 0},
        {"DeskTheWardLacks", "0, PatientA(1)", "0, PatientA(2)", 0},
        {"NoCharacters", "<clip name=\"Characters\">", "<clip name=\"Staff\">", 0},
        {"NoNurseRecord", "<struct name=\"CharacterNurseCfg\" Speed=\"100\"/>", "", 0},
        {"NoStartNode", "id=\"ChartDef\"", "id=\"Chart\"", 0},
        {"NoSurgeryRoom", "<clip name=\"SurgeryRoom\"/>", "", 0},
        {"NoStageRecord", "", "", 4},
    };
    for (const auto& c : cases) {
        // The mask always follows the case's stage, so the named change is the only thing that can
        // make each build refuse.
        LevelBuildFixture f(1u << c.stage, c.from, c.to, 0, c.stage);
        EXPECT_FALSE(f.Build()) << c.name;
        // A refusal must also leave no spot buttons on the screen; ChartDef's button is the one
        // checked.
        EXPECT_FALSE(f.screen->FindButton("ChartDef")) << c.name << ": a refused level leaves no spot buttons";
    }
}

TEST(WardLevelBuild, TheEndOfTheLevelTakesItsSpotButtonsAway)
{
    LevelBuildFixture f;
    auto world = f.Build();
    ASSERT_TRUE(world);
    ASSERT_TRUE(f.screen->FindButton("ChartDef"));
    // Dropping the only pointer to the world must remove every spot button, the bed's extra button
    // included.
    world.reset();
    EXPECT_FALSE(f.screen->FindButton("ChartDef"));
    EXPECT_FALSE(f.screen->FindButton("Room01Def"));
    EXPECT_FALSE(f.screen->FindButton("Room01BedDef"));
}

} // namespace
