// The ward descriptions level_generator reads (data/levels/*.ward): a small
// two-floor ward is read whole, and each fault a description may hold is
// refused with its reason rather than written into a level the game cannot play.
#include "tools/WardLayoutReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Two rooms upstairs (a double room, also a department), one source and the desk with
// one place downstairs, elevator shaft 00 between the floors, a paramedic's node on each
// floor and the entrance.
const char kDescriptionWard[] = R"(size 160 210 3
desk 900 400
elevator 0 50 3 300 200
node Floor01Lift ElevatorShaft00Floor01 50 330
node Floor00Lift ElevatorShaft00Floor00 50 480
node Floor01Room01Door Room01Def 200 300
node Floor01Room02Door Room02Def 372 300
node Floor00Chart ChartDef 148 590
node Floor00Hall01 - 148 480
node Floor01Base Paramedic 120 330
node Floor00Base Paramedic 700 480
node Floor00Exit Entrance 900 560
node Floor00Desk01 Reception00Slot01 800 480
edge Floor01Lift Floor00Lift
edge Floor01Lift Floor01Base
edge Floor01Base Floor01Room01Door
edge Floor01Room01Door Floor01Room02Door
edge Floor00Lift Floor00Hall01
edge Floor00Hall01 Floor00Chart
edge Floor00Hall01 Floor00Base
edge Floor00Base Floor00Exit
edge Floor00Base Floor00Desk01
room 1 120 66 0,endless
room 2 292 66 0,endless
pair 1 2
department 1 300 1,2 200 72
source ChartDef Chart SOURCE_CHART chart 0xFFFFFFFF 100 0,endless
facing Left -34 0 yes
look PatientMan 0xFFC9DDFF
patient Cold PatientMan Male 24 "0,Chart, 4,Chart"
stage Level00Cfg 200 300 500 B W L "2,PatientCold, 10,PatientCold"
)";

// One way to break a good description: the first occurrence of mFind in the text is replaced by
// mReplace, and the refusal the reader gives must contain mReason. Each entry changes one place so
// that a single check is expected to fail.
struct DescriptionFault {
    // Must occur in the text it is applied to, or the test stops at its ASSERT_NE before any later
    // entry is tried. Several entries end in "\n" so that a replacement by "" removes the whole
    // line.
    const char* mFind;    // text of the good description...
    // May be empty, which deletes the found text, or may hold several lines, which adds records
    // next to the changed one.
    const char* mReplace; // ...replaced by this
    // Matched as a substring of the reader's error, so two entries can share one reason. The two
    // "is marked \"adhd\" and asks for \"ADHD\"" entries cover a trait without the action and the
    // action without the trait.
    const char* mReason;  // part of the refusal
};

// Applied one at a time to kDescriptionWard. Entries that add records, such as a second
// "Paramedic" node or a second "Entrance" node, show that every node of an id is checked for the
// rooms and desk places, not just one of them.
const DescriptionFault kDescriptionFaults[] = {
    {"node Floor00Lift ElevatorShaft00Floor00", "node Floor00Lift ElevatorShaft0Floor00",
     "is not named \"ElevatorShaftNNFloorFF\""},
    {"node Floor00Lift ElevatorShaft00Floor00", "node Floor00Lift ElevatorShaft00Floor01", "on another floor"},
    {"node Floor00Lift ElevatorShaft00Floor00", "node Floor00Lift ElevatorShaft03Floor00", "belongs to no"},
    {"edge Floor01Lift Floor00Lift\n", "", "no edge joins"},
    {"node Floor01Lift ElevatorShaft00Floor01 50 330\n", "node Floor01Lift - 50 330\n", "on two floors at least"},
    {"elevator 0 50 3 300 200", "elevator 0 50 0 300 200", "1 to 9 slots"},
    {"node Floor00Hall01 -", "node Hall01 -", "does not begin with its floor"},
    {"pair 1 2", "pair 1 3", "pair 1 3"},
    {"pair 1 2", "pair 1 1", "pair 1 1"},
    {"room 2 292 66 0,endless\npair 1 2\ndepartment 1 300 1,2 200 72", "room 2 292 66 endless\npair 1 2",
     "paired with a room of other stages"},
    {"room 2 292 66 0,endless", "room 2 292 66 endless", "not on every stage"},
    {"\"2,PatientCold", "\"2,PatientFlu", "no \"patient\" record"},
    {"department 1 300 1,2", "department 1 300 1,3", "has room 3, which is missing"},
    {"department 1 300 1,2", "department 1 300 1", "two rooms or more"},
    {"\"0,Chart, 4,Chart\"", "\"0,Chart, 4,Visitor\"", "asks for Visitor"},
    {"look PatientMan", "visitor Visitor01 Floor00Bench\nlook PatientMan", "unknown node Floor00Bench"},
    // Patients' traits, pets, restless patients and intruders.
    {"4,Chart\"\n", "4,Chart\" sleepy\n", "unknown trait \"sleepy\""},
    {"4,Chart\"\n", "4,Chart\" pet=\n", "unknown trait \"pet=\""},
    {"4,Chart\"\n", "4,Chart\" pet=PetCat\n", "which no \"pet\" record draws"},
    {"4,Chart\"\n", "4,Chart\" pet=PetCat\npet PetCat 0xFFD9A066\n", "has no node \"Room01Visitor\""},
    {"4,Chart\"\n", "4,Chart\" adhd\n", "is marked \"adhd\" and asks for \"ADHD\""},
    {"4,Chart\"\n", "4,ADHD\"\n", "is marked \"adhd\" and asks for \"ADHD\""},
    {"4,Chart\"\n", "4,ADHD\" adhd\n", "fewer than two nodes of id \"ADHD\""},
    {"4,Chart\"\n", "4,ADHD\" adhd\nnode Floor01Roam ADHD 280 330\nedge Floor01Roam Floor01Lift\n",
     "fewer than two nodes of id \"ADHD\""},
    {"4,Chart\"\n", "4,Pet\"\n", "asks for Pet"},
    {"look PatientMan", "intruder Intruder01 0\nlook PatientMan", "needs nodes of id \"Intruder\""},
    {"look PatientMan", "intruder Stranger 0\nlook PatientMan", "beginning \"Intruder\""},
    {"look PatientMan", "intruder Intruder01 11\nlook PatientMan", "beginning \"Intruder\""},
    {"node Floor00Exit Entrance 900 560", "node Floor00Exit - 900 560\nnode Floor01Exit Entrance 300 330\nnode Floor00Loiter Intruder 300 480\n"
     "edge Floor01Base Floor01Exit\nintruder Intruder01 0",
     "an \"Entrance\" on floor 00"},
    {"look PatientMan",
     "node Floor00Loiter Intruder 300 480 endless\nnode Floor00Door Entrance 900 600\nedge Floor00Base Floor00Door\n"
     "intruder Intruder01 0\nlook PatientMan",
     "needs nodes of id \"Intruder\""},
    {"node Floor00Hall01 - 148 480", "node Floor00Hall01 - 148 480 later", "unreadable stages \"later\""},
    // Every room and desk place needs what a patient who gives up there
    // leaves by; the walk picks any node of an id, so each must lead on.
    {"node Floor01Base Paramedic", "node Floor01Base -",
     "room 01 (node Floor01Room01Door) has no \"Paramedic\" node on Floor01"},
    {"node Floor01Base Paramedic 120 330", "node Floor01Base Paramedic 120 330 endless",
     "room 01 (node Floor01Room01Door) has no \"Paramedic\" node on Floor01"},
    {"node Floor01Room02Door Room02Def", "node Floor01Room02Door -", "room 02 has no node \"Room02Def\""},
    {"node Floor00Exit Entrance", "node Floor00Exit -", "no node \"Entrance\" for a patient to leave by"},
    {"edge Floor01Base Floor01Room01Door\n", "",
     "room 01 (node Floor01Room01Door) cannot be reached from the \"Paramedic\" node Floor01Base"},
    {"node Floor01Room02Door Room02Def 372 300", "node Floor01Room02Door Room02Def 372 300\nnode Floor01Room02Bed Room02Def 400 300",
     "room 02 (node Floor01Room02Bed) cannot be reached from the \"Paramedic\" node Floor01Base"},
    {"node Floor01Base Paramedic 120 330", "node Floor01Base Paramedic 120 330\nnode Floor01Far Paramedic 500 330",
     "room 01 (node Floor01Room01Door) cannot be reached from the \"Paramedic\" node Floor01Far"},
    {"node Floor00Exit Entrance 900 560", "node Floor00Exit Entrance 900 560\nnode Floor00Side Entrance 950 560",
     "room 01 (node Floor01Room01Door) has no way to the \"Entrance\" node Floor00Side"},
    {"node Floor00Base Paramedic", "node Floor00Base -",
     "desk place Reception00Slot01 (node Floor00Desk01) has no \"Paramedic\" node on Floor00"},
    {"edge Floor00Base Floor00Desk01\n", "",
     "desk place Reception00Slot01 (node Floor00Desk01) cannot be reached from the \"Paramedic\" node Floor00Base"},
    {"node Floor00Desk01 Reception00Slot01 800 480", "node Floor00Desk01 Reception00Slot01 800 480\nnode Floor00Desk02 Reception00Slot02 800 520 0",
     "desk place Reception00Slot02 (node Floor00Desk02) cannot be reached"},
    // A counter whose item the pack has no picture of would show nothing, in the cart and bubbles as well.
    {"SOURCE_CHART chart", "SOURCE_CHART C", "no item picture images/ward/items/C.png"},
    {"SOURCE_CHART chart", "SOURCE_CHART Chart", "no item picture images/ward/items/Chart.png"},
};

// What the pack's later stages bring: a patient with a pet (the rooms have
// bedside nodes), a restless patient with two roaming spots, an intruder
// with a loitering spot on its stage and a ground-floor entrance.
const char kNewcomers[] = R"(pet PetDog 0xFFD9A066
patient Shepherd PatientMan Male 24 "0,Chart, 4,Chart" pet=PetDog allergic
patient Fidget PatientMan Male 20 "0,Chart, 4,ADHD" adhd
node Floor01Room01Bedside Room01Visitor 160 260
node Floor01Room02Bedside Room02Visitor 332 260
node Floor01Roam1 ADHD 286 330
node Floor01Roam2 ADHD 460 330 endless
node Floor00Loiter Intruder 300 480 endless
node Floor00Door Entrance 900 600
edge Floor01Room01Door Floor01Room01Bedside
edge Floor01Room02Door Floor01Room02Bedside
edge Floor01Room01Door Floor01Roam1
edge Floor01Room02Door Floor01Roam2
edge Floor00Hall01 Floor00Loiter
edge Floor00Hall01 Floor00Door
intruder Intruder01 endless
stage Level10Cfg 600 300 500 B W L "2,PatientShepherd, 10,PatientFidget, 10,PatientCold"
)";

// Every test goes through this fixture, so each description reaches the reader through a real file
// on disk rather than through memory.
class WardDescriptionTest : public ::testing::Test {
protected:
    // Reads the description from a file as the generator does.
    bool ReadDescription(const std::string& text, Ward::Layout& layout, std::string& error)
    {
        // The file name carries the current test's name, so files from different tests do not
        // share a path. Calls within one test reuse the same path, which works because the file is
        // written and removed around each read.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("ward-description-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             ".ward");
        // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes
        // the file before Read opens it.
        std::ofstream(path) << text;
        // On failure Read leaves its reason in error, which the tests then search for a phrase.
        const bool read = Ward::LayoutReader().Read(path.string(), layout, error);
        // The file is removed whether or not the read succeeded. Its result is kept in read so it
        // can be returned after the removal.
        std::filesystem::remove(path);
        return read;
    }
};

TEST_F(WardDescriptionTest, TwoFloorsWithAnElevatorAndADoubleRoomAreRead)
{
    Ward::Layout layout;
    std::string error;
    ASSERT_TRUE(ReadDescription(kDescriptionWard, layout, error)) << error;
    ASSERT_EQ(layout.mElevators.size(), 1u);
    const auto stops = layout.ShaftNodes(0);
    ASSERT_EQ(stops.size(), 2u);
    // Floor01Lift comes first in the text, yet Floor00Lift is expected at index 0. ShaftNodes
    // therefore orders a shaft's stops by floor, not by the order they were read.
    EXPECT_EQ(stops[0]->mName, "Floor00Lift") << "lowest floor first";
    ASSERT_EQ(layout.mRooms.size(), 2u);
    // The single "pair 1 2" line is recorded on both rooms: room 1 points to 2 and room 2 points
    // back to 1.
    EXPECT_EQ(layout.mRooms[0].mPair, 2);
    EXPECT_EQ(layout.mRooms[1].mPair, 1);
    ASSERT_EQ(layout.mDepartments.size(), 1u);
    // "1,2" in the department line becomes the room list in the order written.
    EXPECT_EQ(layout.mDepartments[0].mRooms, (std::vector<int>{1, 2}));
}

TEST_F(WardDescriptionTest, PetsRestlessPatientsAndIntrudersAreRead)
{
    Ward::Layout layout;
    std::string error;
    // kNewcomers is appended after the whole good ward. Its records can therefore refer to nodes,
    // rooms and looks that the ward has already defined.
    ASSERT_TRUE(ReadDescription(std::string(kDescriptionWard) + kNewcomers, layout, error)) << error;
    ASSERT_EQ(layout.mPets.size(), 1u);
    EXPECT_EQ(layout.mPets[0].mColour, "0xFFD9A066");
    // Patients keep text order: Cold from the ward at index 0, then Shepherd at 1 and Fidget at 2.
    ASSERT_EQ(layout.mPatients.size(), 3u);
    EXPECT_EQ(layout.mPatients[1].mPet, "PetDog");
    // Shepherd's line ends with "pet=PetDog allergic". Each trait sets its own field, and Shepherd
    // has no "adhd", so mAdhd stays false.
    EXPECT_TRUE(layout.mPatients[1].mAllergic);
    EXPECT_FALSE(layout.mPatients[1].mAdhd);
    EXPECT_TRUE(layout.mPatients[2].mAdhd);
    ASSERT_EQ(layout.mIntruders.size(), 1u);
    // "intruder Intruder01 endless" gives a stage mask equal to Ward::kEndless alone.
    EXPECT_EQ(layout.mIntruders[0].mStages, Ward::kEndless);
    // The second argument is a stage mask, and 1u is stage 0. Floor01Roam2 is marked "endless", so
    // only Floor01Roam1 is counted here, while both are counted for kEndless on the next line.
    EXPECT_EQ(layout.NodesById("ADHD", 1u).size(), 1u) << "the second roaming spot is on the endless shift only";
    EXPECT_EQ(layout.NodesById("ADHD", Ward::kEndless).size(), 2u);
    // A restless patient on a stage with one roaming spot is refused.
    std::string early = std::string(kDescriptionWard) + kNewcomers;
    // The 31 characters are the quoted schedule of Level00Cfg, quotes included: 1 + 14 + 1 + 14 +
    // 1. The new schedule puts Fidget on stage 0, which has only one "ADHD" node.
    early.replace(early.find("\"2,PatientCold, 10,PatientCold\""), 31, "\"2,PatientCold, 10,PatientFidget\"");
    // Assigning a fresh Ward::Layout empties the one filled above and passes that same object to
    // the read.
    EXPECT_FALSE(ReadDescription(early, layout = Ward::Layout(), error));
    EXPECT_NE(error.find("stage Level00Cfg schedules PatientFidget"), std::string::npos) << error;
}

// Each fault is read against an untouched copy of the good ward. EXPECT is used so that one
// refused fault does not hide the results of the rest.
TEST_F(WardDescriptionTest, FaultsAreRefusedWithTheirReason)
{
    for (const DescriptionFault& fault : kDescriptionFaults) {
        std::string text = kDescriptionWard;
        const std::size_t at = text.find(fault.mFind);
        ASSERT_NE(at, std::string::npos) << fault.mFind;
        // Only the first occurrence is replaced. A mFind that also occurs later leaves the later
        // text as it was.
        text.replace(at, std::string(fault.mFind).size(), fault.mReplace);
        Ward::Layout layout;
        std::string error;
        // Printing mReplace on failure names the fault that was read without refusal.
        EXPECT_FALSE(ReadDescription(text, layout, error)) << fault.mReplace;
        // Printing error shows the reason actually given when the expected phrase is absent.
        EXPECT_NE(error.find(fault.mReason), std::string::npos) << error;
    }
}

// Upgrades of the two-floor ward: the nurse's shoes on every stage, a faster
// lift on the first; a ward's own parts only, each level dearer and better.
const char kUpgradeLines[] = R"(upgrade CharacterNurse 40 695 UPGRADE_SHOES UPGRADE_SHOES_HINT 0,endless "900:1.15, 2400:1.3"
upgrade Elevator00 110 695 UPGRADE_LIFT UPGRADE_LIFT_HINT 0 "1000:1.3"
)";

// Applied to kUpgradeLines, and the result is appended after the good ward. The reasons cover
// unknown or absent parts, duplicates, badge position, stages, and the "price:factor" levels:
// prices must rise above 0, and factors must rise above 1 or fall below 1, depending on what the
// part changes.
const DescriptionFault kUpgradeFaults[] = {
    {"upgrade Elevator00", "upgrade ItemTelevision", "no record the ward reads an upgrade from"},
    {"upgrade Elevator00", "upgrade Elevator0", "no record the ward reads an upgrade from"},
    {"upgrade Elevator00", "upgrade Elevator03", "a part the ward does not have"},
    {"upgrade Elevator00", "upgrade CharacterParamedic", "a part the ward does not have"},
    {"upgrade Elevator00", "upgrade CharacterDoctor", "a part the ward does not have"},
    {"upgrade Elevator00", "upgrade CharacterNurse", "described twice"},
    {"Elevator00 110 695", "Elevator00 2000 695", "its badge stands off the ward"},
    {"UPGRADE_LIFT_HINT 0 ", "UPGRADE_LIFT_HINT 11 ", "unreadable stages"},
    {"UPGRADE_LIFT_HINT 0 ", "UPGRADE_LIFT_HINT 5 ", "offered on no stage"},
    {"\"1000:1.3\"", "\"1000-1.3\"", "is not \"price:factor\""},
    {"\"1000:1.3\"", "\"1000.5:1.3\"", "is not \"price:factor\""},
    {"\"1000:1.3\"", "\"1000:fast\"", "is not \"price:factor\""},
    {"\"1000:1.3\"", "\"\"", "needs 1 to 9 levels"},
    {"\"1000:1.3\"", "\"0:1.3\"", "costs more than the one before, and above 0"},
    {"\"900:1.15, 2400:1.3\"", "\"900:1.15, 800:1.3\"", "costs more than the one before"},
    {"\"900:1.15, 2400:1.3\"", "\"900:1.15, 2400:1.1\"", "must be above the one before"},
    {"\"1000:1.3\"", "\"1000:0.9\"", "must be above the one before (and 1), as it changes the elevator"},
    {"upgrade Elevator00 110 695 UPGRADE_LIFT UPGRADE_LIFT_HINT 0 \"1000:1.3\"",
     "upgrade ItemPosters 110 695 UPGRADE_POSTERS UPGRADE_POSTERS_HINT 0 \"1000:1.2\"",
     "must be below the one before (and 1), as it changes how fast patients in their rooms lose patience"},
    {"UPGRADE_LIFT UPGRADE_LIFT_HINT", "UPGRADE_LIFT", "\"upgrade\" needs other fields"},
};

// Upgrades are kept in the order of their lines: the shoes first, the lift second.
TEST_F(WardDescriptionTest, UpgradesAreReadWithTheirLevelsAndTheirRecordsKey)
{
    Ward::Layout layout;
    std::string error;
    ASSERT_TRUE(ReadDescription(std::string(kDescriptionWard) + kUpgradeLines, layout, error)) << error;
    ASSERT_EQ(layout.mUpgrades.size(), 2u);
    const Ward::Upgrade& shoes = layout.mUpgrades[0];
    // "CharacterNurse" gives the key "Nurse", while "Elevator00" below keeps its whole name.
    EXPECT_EQ(shoes.Key(), "Nurse") << "the configuration keys character records without their kind";
    // The stages "0,endless" give 0x401: bit 0 for stage 0, plus 0x400 for the endless shift.
    EXPECT_EQ(shoes.mStages, 0x401u);
    ASSERT_EQ(shoes.mLevels.size(), 2u);
    // The second level of "900:1.15, 2400:1.3" gives price 2400 and factor 1.3. The space after
    // the comma is accepted.
    EXPECT_EQ(shoes.mLevels[1].first, 2400);
    EXPECT_FLOAT_EQ(shoes.mLevels[1].second, 1.3f);
    ASSERT_TRUE(shoes.Kind());
    // The expected icon is the line's label UPGRADE_SHOES with IMAGE_ in front of it.
    EXPECT_STREQ(shoes.Kind()->mIcon, "IMAGE_UPGRADE_SHOES");
    EXPECT_EQ(layout.mUpgrades[1].Key(), "Elevator00");
    // The lift upgrade's kind names the record "Elevator", without the shaft number 00.
    EXPECT_STREQ(layout.mUpgrades[1].Kind()->mRecord, "Elevator");
}

// Works like the description faults, but each change is made to the upgrade lines only. The error
// is printed together with mReplace, because several entries share a reason.
TEST_F(WardDescriptionTest, UpgradeFaultsAreRefusedWithTheirReason)
{
    for (const DescriptionFault& fault : kUpgradeFaults) {
        std::string lines = kUpgradeLines;
        const std::size_t at = lines.find(fault.mFind);
        ASSERT_NE(at, std::string::npos) << fault.mFind;
        lines.replace(at, std::string(fault.mFind).size(), fault.mReplace);
        Ward::Layout layout;
        std::string error;
        // The good ward comes first, so a failure here can only come from the changed upgrade
        // line.
        EXPECT_FALSE(ReadDescription(std::string(kDescriptionWard) + lines, layout, error)) << fault.mReplace;
        EXPECT_NE(error.find(fault.mReason), std::string::npos) << fault.mReplace << ": " << error;
    }
}

} // namespace

namespace {

// A one-room ward with a stage 0 tutorial of three steps.
const char kTutorialWard[] = R"(size 160 210 3
desk 900 150
node Floor00Room01Door Room01Def 116 322
node Floor00Chart ChartDef 148 560
node Floor00Base Paramedic 700 322
node Floor00Exit Entrance 1100 560
edge Floor00Room01Door Floor00Chart
edge Floor00Room01Door Floor00Base
edge Floor00Base Floor00Exit
room 1 36 86 0,endless
source ChartDef Chart SOURCE_CHART chart 0xFFFFFFFF 100 0,endless
facing Left -34 0 yes
look PatientMan 0xFFC9DDFF
patient Cold PatientMan Male 24 "0,Chart"
stage Level00Cfg 200 300 500 B W L "2,PatientCold"
stage Level10Cfg 200 300 500 B W L "2,PatientCold"
tutorial Hello 0 next+auto=4 T_HELLO 560 440 -
tutorial Arrive 0 SpawnPatient T_ARRIVE 560 440 -
tutorial Seat 0 PatientToRoom01Def T_SEAT 560 440 "945,410,right;116,300,up"
tutorial Settle 0 BubbleAtRoom01Def T_SETTLE 560 440 -
tutorial Fetch 0 ChartDef T_FETCH 560 440 "148,574,down"
)";

// Applied to kTutorialWard. The entries cover bad delays and several actions in one step, stages
// without a "stage" record, actions that name no spot on the step's stages or name a spot that is
// not a room's, a text box or arrow off the screen, a bad arrow direction, and two steps with the
// same name.
const DescriptionFault kTutorialFaults[] = {
    {"tutorial Hello 0 next+auto=4", "tutorial Hello 0 auto=0", "a delay in seconds above 0"},
    {"tutorial Hello 0 next+auto=4", "tutorial Hello 0 SpawnPatient+ChartDef", "one action"},
    {"tutorial Hello 0 next+auto=4", "tutorial Hello 5 next", "no \"stage\" record"},
    {"tutorial Hello 0 next+auto=4", "tutorial Hello x next", "unreadable stages"},
    {"PatientToRoom01Def", "PatientToRoom02Def", "names no spot of the step's stages"},
    {"PatientToRoom01Def", "PatientToChart", "names no room's spot"},
    {"BubbleAtRoom01Def", "BubbleAtRoom02Def", "names no spot of the step's stages"},
    {"BubbleAtRoom01Def", "BubbleAtChartDef", "names no room's spot"},
    {"tutorial Fetch 0 ChartDef", "tutorial Fetch 0 PharmacyDef", "names no spot"},
    {"tutorial Fetch 0 ChartDef T_FETCH 560 440", "tutorial Fetch 0 ChartDef T_FETCH 900 440", "leaves the screen"},
    {"\"148,574,down\"", "\"148,574,sideways\"", "is not \"x,y,direction\""},
    {"\"148,574,down\"", "\"148,900,down\"", "points off the screen"},
    {"tutorial Arrive", "tutorial Hello", "listed twice"},
};

} // namespace

// Steps are kept in the order they are written.
TEST_F(WardDescriptionTest, ATutorialIsReadStepByStep)
{
    Ward::Layout layout;
    std::string error;
    ASSERT_TRUE(ReadDescription(kTutorialWard, layout, error)) << error;
    ASSERT_EQ(layout.mTutorial.size(), 5u);
    const Ward::TutorialStep& hello = layout.mTutorial[0];
    EXPECT_EQ(hello.mName, "Hello");
    // Stage "0" gives the stage mask 1, matching bit 0 in 0x401 above.
    EXPECT_EQ(hello.mStages, 1u);
    EXPECT_TRUE(hello.mNext);
    // "next+auto=4" sets both ways of moving on: the next button, and a move after 4 seconds.
    EXPECT_FLOAT_EQ(hello.mAutoNext, 4.0f);
    // A step whose only ends are next and auto has no action, so mAction is left empty.
    EXPECT_TRUE(hello.mAction.empty());
    EXPECT_EQ(layout.mTutorial[1].mAction, "SpawnPatient");
    const Ward::TutorialStep& seat = layout.mTutorial[2];
    EXPECT_EQ(seat.mAction, "PatientToRoom01Def");
    EXPECT_FALSE(seat.mNext);
    // A step without "auto=" has a negative mAutoNext, which marks the delay as unset.
    EXPECT_LT(seat.mAutoNext, 0.0f);
    // The arrows "945,410,right;116,300,up" are split at ";" into x, y and direction, kept in
    // order.
    ASSERT_EQ(seat.mArrows.size(), 2u);
    EXPECT_EQ(seat.mArrows[0].mDirection, "right");
    EXPECT_FLOAT_EQ(seat.mArrows[1].mX, 116.0f);
    EXPECT_EQ(layout.mTutorial[3].mAction, "BubbleAtRoom01Def");
}

TEST_F(WardDescriptionTest, TutorialFaultsAreRefusedWithTheirReason)
{
    // Same pattern as the description faults, with the one-room tutorial ward as the base.
    for (const DescriptionFault& fault : kTutorialFaults) {
        std::string text = kTutorialWard;
        const std::size_t at = text.find(fault.mFind);
        ASSERT_NE(at, std::string::npos) << fault.mFind;
        text.replace(at, std::string(fault.mFind).size(), fault.mReplace);
        Ward::Layout layout;
        std::string error;
        EXPECT_FALSE(ReadDescription(text, layout, error)) << fault.mReplace;
        EXPECT_NE(error.find(fault.mReason), std::string::npos) << error;
    }
    // A step with no way to end is refused where it stands.
    std::string text = kTutorialWard;
    // The action "-" gives no action, and there is neither next nor auto. The appended step
    // therefore has no way to finish.
    text += "tutorial Stuck 0 - T_STUCK 560 440 -\n";
    Ward::Layout layout;
    std::string error;
    EXPECT_FALSE(ReadDescription(text, layout, error));
    // The refusal names the step that can never end.
    EXPECT_NE(error.find("never ends"), std::string::npos) << error;
}
