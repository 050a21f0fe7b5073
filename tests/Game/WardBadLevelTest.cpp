// Damaged level files opened on the level screen of a running application
// with a player profile: each gives no ward, a logged reason, the player sent
// back to the main menu, the application without a current game and the
// profile exactly as it was; the screen then takes updates and input without
// effect. The intact file is the control: it builds a ward.
#include "Engine/Profiles/TGameProfile.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Engine/TMenuRegistry.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryImpl.h"
#include "tests/Support/WardPanelsSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Level 1 of a small ward: the nurse, a surgery room, two desks, an elevator
// of two floors, a room upstairs with a paramedic's node beside it and a way
// down to the entrance, a ground-floor paramedic's node with a way to each
// desk and on to the entrance, stage 1 and endless records, and two customers.
const std::string kBadLevelIntact =
    "<scene><library><clip name=\"TemplateA\"/><clip name=\"TemplateB\"/></library><root>"
    "<clip name=\"Characters\"><clip name=\"Nurse\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/></clip></clip>"
    "<clip name=\"SurgeryRoom\"/><clip name=\"HUD\"><clip name=\"Health\"/></clip>"
    "<clip name=\"Room01\" transx=\"100\" transy=\"100\"/>"
    "<clip name=\"ElevatorShaft00\"><clip name=\"Floor00\" transy=\"400\"/><clip name=\"Floor01\" transy=\"200\"/>"
    "<clip name=\"Elevator\"><clip name=\"Slot00\"/></clip></clip>"
    "<graph name=\"Walk\"><node name=\"Chart\" id=\"ChartDef\" transx=\"10\" transy=\"20\">"
    "<neighbour name=\"Desk0\" weight=\"1\"/></node>"
    "<node name=\"Desk0\" id=\"Reception00Slot01\" transx=\"0\" transy=\"400\">"
    "<neighbour name=\"Floor00Exit\" weight=\"1\"/></node>"
    "<node name=\"Desk1\" id=\"Reception01Slot01\" transx=\"0\" transy=\"450\">"
    "<neighbour name=\"Floor00Exit\" weight=\"1\"/></node>"
    "<node name=\"Shaft0\" id=\"ElevatorShaft00Floor00\" transx=\"50\" transy=\"400\">"
    "<neighbour name=\"Shaft1\" weight=\"1\"/><neighbour name=\"Floor00Exit\" weight=\"1\"/></node>"
    "<node name=\"Shaft1\" id=\"ElevatorShaft00Floor01\" transx=\"50\" transy=\"200\">"
    "<neighbour name=\"Shaft0\" weight=\"1\"/><neighbour name=\"Floor01Room01Door\" weight=\"1\"/></node>"
    "<node name=\"Floor01Room01Door\" id=\"Room01Def\" transx=\"120\" transy=\"200\">"
    "<neighbour name=\"Shaft1\" weight=\"1\"/></node>"
    "<node name=\"Floor01Base\" id=\"Paramedic\" transx=\"160\" transy=\"200\">"
    "<neighbour name=\"Floor01Room01Door\" weight=\"1\"/></node>"
    "<node name=\"Floor00Base\" id=\"Paramedic\" transx=\"160\" transy=\"400\">"
    "<neighbour name=\"Desk0\" weight=\"1\"/><neighbour name=\"Desk1\" weight=\"1\"/></node>"
    "<node name=\"Floor00Exit\" id=\"Entrance\" transx=\"300\" transy=\"450\"/></graph></root><variables>"
    "<struct name=\"Room01Cfg\" Clip=\"Room01\" Width=\"80\" Height=\"60\"/>"
    "<struct name=\"ElevatorShaft00\" Width=\"40\" Height=\"40\"/>"
    "<struct name=\"Elevator00Cfg\" LiftSpeed=\"280\" DoorSpeed=\"200\" Upgrades=\"10,(value=1.5)\"/>"
    "<struct name=\"CharacterNurseCfg\" Speed=\"100\" Upgrades=\"10,(value=1.25)\"/>"
    "<struct name=\"Level01Cfg\" Time=\"120\" Customers=\"0, PatientA, 5, PatientB(1)\"/>"
    "<struct name=\"Level10Cfg\" Customers=\"0, PatientA\"/>"
    "<struct name=\"PatientACfg\" ID=\"A\" Template=\"TemplateA\" Requests=\"0,Chart\"/>"
    "<struct name=\"PatientBCfg\" ID=\"B\" Template=\"TemplateB\" Requests=\"0,Pills\"/>"
    "<struct name=\"ChartDef\" x=\"0\" y=\"0\" width=\"30\" height=\"30\"/></variables></scene>";

std::string BadLevelVariant(const std::string& from, const std::string& to)
{
    std::string text = kBadLevelIntact;
    if (from.empty())
        return text;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class WardBadLevel : public TestSupport::WardPanelsFixture {
protected:
    // The main menu, the level map and the real level screen, opened in that
    // order as the player opens them; the level screen reads its file when
    // the next frame attaches it.
    std::shared_ptr<TInfirmaryGame> OpenLevelScreen()
    {
        TMenuRegistry registry;
        RegisterMenu(registry, kMenuIdMain, "ID_MAIN", "", 0, &TestSupport::RecordingMenu::Create);
        RegisterMenu(registry, kMenuIdSelectLevel, "ID_SELECT_LEVEL", "", 0, &TestSupport::RecordingMenu::Create);
        RegisterMenu(registry, kMenuIdInGame, "ID_IN_GAME", "", 0, &TestSupport::RecordingMenu::Create);
        RegisterMenu(registry, kInfirmaryGameScreenId, "ID_INFIRMARY_GAME", "", kMenuFlagPersistent,
                     &TInfirmaryGame::Create);
        manager = TMenuManager::Create(std::weak_ptr<TMenuHost>(application), kMenuIdMain,
                                       std::make_shared<const TMenuRegistry>(std::move(registry)));
        manager->SetEventSink([](const std::string&, const std::string&) {});
        manager->ChangeMenu(kMenuIdSelectLevel);
        manager->ChangeMenu(kInfirmaryGameScreenId);
        return std::dynamic_pointer_cast<TInfirmaryGame>(manager->GetTopMenu());
    }

    // The stored values of the player's profile, all of them.
    static std::map<std::string, std::wstring> StoredProfile()
    {
        const auto stored = Vela::GetCurrentPlayerProfile();
        return stored ? std::map<std::string, std::wstring>(stored->GetVars().begin(), stored->GetVars().end())
                      : std::map<std::string, std::wstring>();
    }
};

TEST_F(WardBadLevel, ADamagedLevelLeavesForTheMainMenuWithTheProfileUntouched)
{
    struct BadLevelCase {
        const char* name;
        std::string text;
        int stage;
        bool endless;
        // A part of the logged reason; empty: the level is sound.
        const char* reason;
    };
    const BadLevelCase cases[] = {
        {"Intact", kBadLevelIntact, 1, false, ""},
        {"IntactEndless", kBadLevelIntact, 10, true, ""},
        {"NoCharacters", BadLevelVariant("<clip name=\"Characters\">", "<clip name=\"Staff\">"), 1, false,
         "\"Characters\""},
        {"NoNurse", BadLevelVariant("<clip name=\"Nurse\">", "<clip name=\"Porter\">"), 1, false, "Nurse"},
        {"NoChartDef", BadLevelVariant("id=\"ChartDef\"", "id=\"Chart\""), 1, false, "\"ChartDef\""},
        {"CustomerWithoutRecord", BadLevelVariant("5, PatientB(1)", "5, PatientZ(1)"), 1, false, "PatientZ"},
        {"StageWithoutRecord", kBadLevelIntact, 2, false, "stage 2"},
        {"DeskTheWardLacks", BadLevelVariant("PatientB(1)", "PatientB(4)"), 1, false, "desk 4"},
        {"EmptyFile", "", 1, false, "could not be read"},
        {"EndlessNoCharacters", BadLevelVariant("<clip name=\"Characters\">", "<clip name=\"Staff\">"), 10, true,
         "\"Characters\""},
        {"EndlessWithoutRecord", BadLevelVariant("Level10Cfg", "Level11Cfg"), 10, true, "stage 10"},
        // Data a character could never finish its way through: the shift would never end.
        {"ShaftNodeOfAFloorTheShaftLacks", BadLevelVariant("ElevatorShaft00Floor01", "ElevatorShaft00Floor07"), 1,
         false, "names floor 7, which elevator 0 does not have"},
        {"ShaftNodeOfAShaftTheWardLacks", BadLevelVariant("ElevatorShaft00Floor01", "ElevatorShaft03Floor01"), 1,
         false, "names elevator 3, which the ward does not have"},
        {"ShaftWithoutFloors", BadLevelVariant("<clip name=\"Floor00\"", "<clip name=\"Landing00\""), 1, false,
         "which elevator 0 does not have"},
        {"LiftSpeedZero", BadLevelVariant("LiftSpeed=\"280\"", "LiftSpeed=\"0\""), 1, false,
         "the lift speed of elevator 0 is 0"},
        {"DoorSpeedNegative", BadLevelVariant("DoorSpeed=\"200\"", "DoorSpeed=\"-200\""), 1, false,
         "the door speed of elevator 0 is -200"},
        {"LiftUpgradeStopsTheCar", BadLevelVariant("value=1.5", "value=0"), 1, false, "the lift speed of elevator 0"},
        {"WalkingSpeedZero", BadLevelVariant("Speed=\"100\"", "Speed=\"0\""), 1, false,
         "the walking speed of \"Nurse\" is 0"},
        {"WalkingSpeedNegative", BadLevelVariant("Speed=\"100\"", "Speed=\"-100\""), 1, false,
         "the walking speed of \"Nurse\" is -100"},
        {"WalkingSpeedOverflowsToInfinity", BadLevelVariant("Speed=\"100\"", "Speed=\"3e38\""), 1, false,
         "the walking speed of \"Nurse\" is inf"},
        {"PatientStandingStill", BadLevelVariant("ID=\"A\"", "ID=\"A\" Speed=\"0\""), 1, false,
         "the walking speed of \"PatientA\" is 0"},
        {"NeighbourNamingNoNode", BadLevelVariant("neighbour name=\"Desk0\"", "neighbour name=\"Desk9\""), 1,
         false, "node \"Chart\" links to \"Desk9\", which is no node"},
        {"NodeDroppedForItsName", BadLevelVariant("<node name=\"Desk1\"", "<node name=\"Desk0\""), 1, false,
         "a second node named \"Desk0\" is dropped"},
        {"NodeDroppedWithoutAName", BadLevelVariant("<node name=\"Desk1\"", "<node name=\"\""), 1, false,
         "a node without a name"},
        // A room or desk a patient who gives up there could not be taken out
        // of: she would vanish. The walk picks any of the nodes of an id, so
        // each must lead on.
        {"RoomWithoutDefNode", BadLevelVariant("id=\"Room01Def\"", "id=\"Room01Door\""), 1, false,
         "room Room01 has no node \"Room01Def\""},
        {"RoomWithParamedicsOnAnotherFloorOnly",
         BadLevelVariant("name=\"Floor01Base\" id=\"Paramedic\"", "name=\"Floor01Base\" id=\"Porter\""), 1, false,
         "room Room01 (node \"Floor01Room01Door\") has no \"Paramedic\" node on Floor01"},
        {"RoomParamedicCannotReach",
         BadLevelVariant("<neighbour name=\"Floor01Room01Door\" weight=\"1\"/></node><node name=\"Floor00Base\"",
                         "</node><node name=\"Floor00Base\""),
         1, false, "room Room01 (node \"Floor01Room01Door\") cannot be reached from the \"Paramedic\" node \"Floor01Base\""},
        {"RoomWithoutWayOut", BadLevelVariant("<neighbour name=\"Floor00Exit\" weight=\"1\"/></node><node name=\"Shaft1\"",
                                              "</node><node name=\"Shaft1\""),
         1, false, "room Room01 (node \"Floor01Room01Door\") has no way to the \"Entrance\" node \"Floor00Exit\""},
        {"RoomWithoutEntrance", BadLevelVariant("id=\"Entrance\"", "id=\"Exit\""), 1, false,
         "has no way to an \"Entrance\""},
        {"SecondRoomDefNodeNoParamedicReaches",
         BadLevelVariant("<node name=\"Floor00Exit\"", "<node name=\"Floor01Room01Bed\" id=\"Room01Def\" transx=\"130\" "
                                                       "transy=\"200\"><neighbour name=\"Shaft1\" weight=\"1\"/></node>"
                                                       "<node name=\"Floor00Exit\""),
         1, false, "room Room01 (node \"Floor01Room01Bed\") cannot be reached from the \"Paramedic\" node \"Floor01Base\""},
        {"SecondParamedicNodeOnTheFloorCannotReach",
         BadLevelVariant("<node name=\"Floor00Exit\"",
                         "<node name=\"Floor01Far\" id=\"Paramedic\" transx=\"200\" transy=\"200\"/><node name=\"Floor00Exit\""),
         1, false, "room Room01 (node \"Floor01Room01Door\") cannot be reached from the \"Paramedic\" node \"Floor01Far\""},
        {"SecondEntranceOutOfReach",
         BadLevelVariant("<node name=\"Floor00Exit\"",
                         "<node name=\"Floor00Side\" id=\"Entrance\" transx=\"400\" transy=\"450\"/><node name=\"Floor00Exit\""),
         1, false, "room Room01 (node \"Floor01Room01Door\") has no way to the \"Entrance\" node \"Floor00Side\""},
        {"DeskWithoutGroundFloorParamedic",
         BadLevelVariant("name=\"Floor00Base\" id=\"Paramedic\"", "name=\"Floor00Base\" id=\"Porter\""), 1, false,
         "desk 0 place 1 (node \"Desk0\") has no \"Paramedic\" node on Floor00"},
        {"DeskPlaceParamedicCannotReach", BadLevelVariant("<neighbour name=\"Desk1\" weight=\"1\"/>", ""), 1, false,
         "desk 1 place 1 (node \"Desk1\") cannot be reached from the \"Paramedic\" node \"Floor00Base\""},
        {"DeskPlaceWithoutWayOut",
         BadLevelVariant("transy=\"400\"><neighbour name=\"Floor00Exit\" weight=\"1\"/>", "transy=\"400\">"), 1, false,
         "desk 0 place 1 (node \"Desk0\") has no way to the \"Entrance\" node \"Floor00Exit\""},
        {"EndlessSecondEntranceOutOfReach",
         BadLevelVariant("<node name=\"Floor00Exit\"",
                         "<node name=\"Floor00Side\" id=\"Entrance\" transx=\"400\" transy=\"450\"/><node name=\"Floor00Exit\""),
         10, true, "has no way to the \"Entrance\" node \"Floor00Side\""},
    };
    profile->SetLevel(1);
    profile->SetStage(1, 1);
    profile->SetLevelPoints(1234, 0);
    for (const auto& c : cases) {
        application->SetCurrentLevel(1);
        application->SetCurrentStage(c.stage);
        application->SetEndlessMode(c.endless);
        // The level's and mode's counts: an endless shift that starts clears them, a refused one must not.
        profile->SetCurrentLevelPoints(456);
        profile->SetSpecialPointCount(7);
        WriteLayout("properties/level/Level_01.xml", c.text);
        const auto before = StoredProfile();
        const auto level = OpenLevelScreen();
        ASSERT_TRUE(level) << c.name;
        testing::internal::CaptureStderr();
        Frame();
        const std::string log = testing::internal::GetCapturedStderr();
        Frame();

        if (*c.reason == '\0') {
            EXPECT_FALSE(level->HasFailed()) << c.name << "\n" << log;
            EXPECT_TRUE(level->GetWorld()) << c.name;
            EXPECT_EQ(Stack().size(), 3u) << c.name;
            // A playable endless level does start its counts afresh.
            EXPECT_EQ(profile->GetCurrentLevelPoints(), c.endless ? 0 : 456) << c.name;
            EXPECT_EQ(profile->GetSpecialPointCount(), c.endless ? 0 : 7) << c.name;
            continue;
        }
        EXPECT_TRUE(level->HasFailed()) << c.name;
        EXPECT_FALSE(level->GetWorld()) << c.name;
        EXPECT_NE(log.find("Level_01 cannot be played"), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(Stack(), std::vector<std::string>{std::to_string(kMenuIdMain)}) << c.name;
        EXPECT_FALSE(application->GetCurrentGame()) << c.name << ": no half-built ward stays the running game";
        EXPECT_EQ(StoredProfile(), before) << c.name;
        // No dead screen: it takes frames and input without a ward.
        level->UpdateF(0.1f);
        level->MouseDownBtn(10, 10, 1, 1);
        level->MouseUpBtn(10, 10, 1, 1);
        level->OnKeyUp(27);
        EXPECT_FALSE(level->GetWorld()) << c.name;
    }
}

// Request prices beyond any count, that are no number or that have text after
// their number are no reason to refuse a level: they are held at the bounds,
// give way to the default or score their number where they are read, and the
// log says so once a field as the level is built, not at every item made from
// them. A hexadecimal price beyond an int is no number, as a decimal one is.
// The variable's own name is no price and is not told of.
TEST_F(WardBadLevel, RequestPricesNotUsedAsWrittenAreToldOnceAndTheLevelPlays)
{
    struct PriceCase {
        const char* field;
        const char* price;
        // What the log says of the field; empty: nothing.
        const char* told;
    };
    const PriceCase cases[] = {
        {"Chart", "2147483647", "\"Chart\" of 2147483647 is out of range (0 to 999999999); 999999999 is used"},
        {"Pills", "-5", "\"Pills\" of -5 is out of range (0 to 999999999); 0 is used"},
        {"Syringe", "12abc", "\"Syringe\" has text after its number (\"12abc\"); 12 is used"},
        {"Clothes", "NaN", "\"Clothes\" is not a number (\"NaN\"); the default is used"},
        {"Bucket", "1e308", "\"Bucket\" has text after its number (\"1e308\"); 1 is used"},
        {"Flowers", "2147483648", "\"Flowers\" is not a number (\"2147483648\"); the default is used"},
        {"Heart", "0x100000000", "\"Heart\" is not a number (\"0x100000000\"); the default is used"},
        {"Visitor", "0x100000096", "\"Visitor\" is not a number (\"0x100000096\"); the default is used"},
        {"Surgery", "0xFFFFFFFF", "\"Surgery\" is not a number (\"0xFFFFFFFF\"); the default is used"},
        {"Medicine", "100", ""},
        {"IceCream", "0x10", ""},
        {"Laundry", " 250", ""},
    };
    std::string prices = "<struct name=\"RequestPoints\"";
    for (const auto& c : cases)
        prices += std::string(" ") + c.field + "=\"" + c.price + "\"";
    application->SetCurrentLevel(1);
    application->SetCurrentStage(1);
    WriteLayout("properties/level/Level_01.xml", BadLevelVariant("</variables>", prices + "/></variables>"));
    const auto level = OpenLevelScreen();
    ASSERT_TRUE(level);
    testing::internal::CaptureStderr();
    Frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(level->HasFailed()) << log;
    ASSERT_TRUE(level->GetWorld());
    const auto count = [&log](const std::string& text) {
        int found = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    for (const auto& c : cases) {
        if (*c.told == '\0')
            EXPECT_EQ(count(std::string("\"") + c.field + "\""), 0) << c.field << "\n" << log;
        else
            EXPECT_EQ(count(std::string("Configuration \"RequestPoints\": ") + c.told), 1) << c.field << "\n" << log;
    }
    EXPECT_EQ(count("\"name\""), 0) << log;
}

} // namespace
