// The ward's records of a level file: which sections become departments,
// rooms, the surgery room and patient kinds, the fields with their defaults,
// and every field that leaves a section out.
#include "Engine/Config/TConfig.h"
#include "Engine/PointCounts.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDepartmentConfig.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Support/LevelConfigFixtures.h"
#include "Support/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a scene with no clips and the given struct sections, and loads the ward's configuration
// from it.
std::shared_ptr<TInfirmaryConfig> Load(const std::string& sections)
{
    return LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(LevelConfigFixtures::SceneFromText("", sections));
}

// Looks a record up by key and casts it. The result is null when the key is absent or the record
// is of another type.
template <class Record>
std::shared_ptr<Record> Department(const std::shared_ptr<TConfig>& config, const std::string& key)
{
    return std::dynamic_pointer_cast<Record>(config->FindRecord(key));
}

TEST(InfirmaryConfig, DepartmentSections)
{
    struct Case {
        const char* name;
        const char* fields;
        bool loads;
        std::vector<int> rooms;
        int points;
    };
    // The rooms list tolerates blanks around commas, but a word in it, an empty list or a missing
    // Rooms field drops the section. Points default to 0 when absent or unreadable. Since
    // 1000000000 already gives kMostPointCount, that bound lies below 1000000000. A hexadecimal
    // value is read as a number and clamped too, and a negative one is held at 0.
    const Case cases[] = {
        {"BlanksAroundCommas", R"(Rooms=" 3 , 4 ,5 " Points="250")", true, {3, 4, 5}, 250},
        {"PointsDefault", R"(Rooms="7")", true, {7}, 0},
        {"BadPointsGiveTheDefault", R"(Rooms="7" Points="many")", true, {7}, 0},
        // A bonus is a count of points: beyond the bound of a count, or below 0, it is held there.
        {"PointsAtTheLargestInt", R"(Rooms="7" Points="2147483647")", true, {7}, kMostPointCount},
        {"PointsJustBeyondTheBound", R"(Rooms="7" Points="1000000000")", true, {7}, kMostPointCount},
        {"PointsInHexadecimal", R"(Rooms="7" Points="0x7FFFFFFF")", true, {7}, kMostPointCount},
        {"NegativePoints", R"(Rooms="7" Points="-2147483648")", true, {7}, 0},
        {"AWordAmongTheRooms", R"(Rooms="3, four, 5")", false, {}, 0},
        {"EmptyRooms", R"(Rooms="")", false, {}, 0},
        {"OnlyBlanks", R"(Rooms="  ")", false, {}, 0},
        {"NoRooms", R"(Points="5")", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Section DepartmentCfg becomes record key Department, which is also the record's name.
        const auto config = Load(std::string("<struct name=\"DepartmentCfg\" ") + c.fields + "/>");
        const auto department = Department<TInfirmaryDepartmentConfig>(config, "Department");
        ASSERT_EQ(department != nullptr, c.loads);
        if (!department)
            continue;
        EXPECT_EQ(department->mName, "Department");
        EXPECT_EQ(department->mRoomNumbers, c.rooms);
        EXPECT_EQ(department->mPoints, c.points);
    }
}

TEST(InfirmaryConfig, RoomSections)
{
    struct Case {
        const char* name;
        const char* fields;
        bool loads;
        int group;
        int type;
        int pair;
        int width;
    };
    // Group reads as binary digits with dashes skipped: 1-0-1 gives 5 and 0000000011 gives 3,
    // while a digit other than 0 or 1 leaves -1. Clip is required but may be empty. Type names
    // match case-sensitively: front fails, an empty name gives 0 and SkewRightPairRight gives 8.
    // Pair defaults to -1 and Width to 0.
    const Case cases[] = {
        {"Defaults", R"(Clip="Room03")", true, -1, 0, -1, 0},
        {"EmptyClipAccepted", R"(Clip="")", true, -1, 0, -1, 0},
        {"NoClip", R"(Type="Front")", false, 0, 0, 0, 0},
        {"GroupWithDashes", R"(Clip="Room03" Group="1-0-1")", true, 5, 0, -1, 0},
        {"GroupOfTwoStages", R"(Clip="Room03" Group="0000000011")", true, 3, 0, -1, 0},
        {"BadGroupMeansEveryStage", R"(Clip="Room03" Group="12")", true, -1, 0, -1, 0},
        {"TypeAndSize", R"(Clip="Room03" Type="SkewRightPairRight" Pair="4" Width="120" Height="90")", true, -1, 8,
         4, 120},
        {"EmptyType", R"(Clip="Room03" Type="")", true, -1, 0, -1, 0},
        {"LowerCaseType", R"(Clip="Room03" Type="front")", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto config = Load(std::string("<struct name=\"Room03Cfg\" ") + c.fields + "/>");
        const auto room = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(config->FindRoomConfig("Room03"));
        ASSERT_EQ(room != nullptr, c.loads);
        if (!room)
            continue;
        // Every case keys the room as Room03, and its number comes out as 3.
        EXPECT_EQ(room->mRoomNumber, 3);
        EXPECT_EQ(room->mGroupMask, c.group);
        EXPECT_EQ(room->mType, c.type);
        EXPECT_EQ(room->mPair, c.pair);
        EXPECT_EQ(room->mWidth, c.width);
    }
}

TEST(InfirmaryConfig, TheSurgeryRoomIsAPlainRoom)
{
    // The surgery section loads as a plain room record, so its Type, however wrong, is neither
    // read nor a reason to refuse it.
    const auto config =
        Load(R"(<struct name="SurgeryRoomCfg" Type="nonsense"/><struct name="Room01Cfg" Clip="Room01"/>)");
    const auto surgery = config->FindRoomConfig("SurgeryRoom");
    ASSERT_TRUE(surgery);
    EXPECT_FALSE(std::dynamic_pointer_cast<TInfirmaryRoomConfig>(surgery)) << "none of the ward's fields is read";
    EXPECT_TRUE(std::dynamic_pointer_cast<TInfirmaryRoomConfig>(config->FindRoomConfig("Room01")));
}

TEST(InfirmaryConfig, PatientSections)
{
    struct Case {
        const char* name;
        const char* fields;
        bool loads;
        int gender;
    };
    // Every case shares a template and two requests, Medicine and Chart, whose ids come out as 0
    // and 4.
    const std::string base = R"(Template="Old" Requests="0,Medicine, 5,Chart" )";
    // Gender matches exactly: Male gives 1, Female gives 2 and an absent field gives 0. A
    // lower-case or empty value, or a missing or empty ID, drops the section.
    const Case cases[] = {
        {"Plain", R"(ID="Flu")", true, 0},
        {"Female", R"(ID="Flu" Gender="Female")", true, 2},
        {"Male", R"(ID="Flu" Gender="Male")", true, 1},
        {"LowerCaseGender", R"(ID="Flu" Gender="male")", false, 0},
        {"EmptyGender", R"(ID="Flu" Gender="")", false, 0},
        {"NoId", R"(Gender="Male")", false, 0},
        {"EmptyId", R"(ID="")", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto config = Load("<struct name=\"PatientOldCfg\" " + base + c.fields + "/>");
        const auto patient =
            std::dynamic_pointer_cast<TInfirmaryPatientConfig>(config->FindCustomerConfig("PatientOld"));
        ASSERT_EQ(patient != nullptr, c.loads);
        if (!patient)
            continue;
        EXPECT_EQ(patient->mGender, c.gender);
        EXPECT_EQ(patient->mId, "Flu");
        ASSERT_EQ(patient->mRequests.size(), 2u);
        EXPECT_EQ(patient->mRequests[0].mRequestId, 0);
        EXPECT_EQ(patient->mRequests[1].mRequestId, 4);
    }
}

TEST(InfirmaryConfig, PatientFieldsAndTheirDefaults)
{
    // Requests are read in pairs of a number and an item name. IceCream and Scream map to 16 and
    // 15, and Coffee has no entry, so it is dropped. ADHD takes 1 and Allergic takes true. In the
    // second section the unreadable ADHD and Splash fall back to false and 0, and PetTemplate
    // stays empty.
    const auto config = Load(R"(<struct name="PatientKidCfg" Template="Kid" Requests="0,IceCream, 1,Scream, 2,Coffee"
        ID="Fever" Splash="2.5" ADHD="1" Allergic="true" PetTemplate="Dog" Speed="90"/>
        <struct name="PatientPlainCfg" Template="Old" Requests="0,Pills" ID="Cold" ADHD="maybe" Splash="wet"/>)");
    const auto kid = std::dynamic_pointer_cast<TInfirmaryPatientConfig>(config->FindCustomerConfig("PatientKid"));
    ASSERT_TRUE(kid);
    EXPECT_FLOAT_EQ(kid->mSplash, 2.5f);
    EXPECT_TRUE(kid->mAdhd);
    EXPECT_TRUE(kid->mAllergic);
    EXPECT_EQ(kid->mPetTemplate, "Dog");
    EXPECT_FLOAT_EQ(kid->mSpeed, 90.0f);
    ASSERT_EQ(kid->mRequests.size(), 2u) << "a request outside the item-type table is dropped";
    EXPECT_EQ(kid->mRequests[0].mRequestId, 16);
    EXPECT_EQ(kid->mRequests[1].mRequestId, 15);
    const auto plain = std::dynamic_pointer_cast<TInfirmaryPatientConfig>(config->FindCustomerConfig("PatientPlain"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->mAdhd);
    EXPECT_FALSE(plain->mAllergic);
    EXPECT_EQ(plain->mSplash, 0.0f);
    EXPECT_EQ(plain->mPetTemplate, "");
    // A failed GetRequestId leaves its out argument untouched, as the -7 sentinel shows.
    int id = -7;
    EXPECT_FALSE(plain->GetRequestId("Coffee", id));
    EXPECT_EQ(id, -7);
}

TEST(InfirmaryConfig, SectionsGoToTheirMaps)
{
    // Sections are sorted by name: two departments, one room and one patient. The Visitor section
    // has a Speed but adds no character. Level00Cfg becomes the current stage and Elevator0Cfg
    // becomes elevator 0.
    const auto config = Load(R"(
        <struct name="DepartmentCfg" Rooms="1"/>
        <struct name="DepartmentEastCfg" Rooms="2,3"/>
        <struct name="Room01Cfg" Clip="Room01"/>
        <struct name="PatientOldCfg" Template="Old" Requests="0,Medicine" ID="Flu"/>
        <struct name="Level00Cfg" Time="100" Customers="1,PatientOld"/>
        <struct name="Elevator0Cfg" LiftSpeed="300"/>
        <struct name="VisitorCfg" Speed="50"/>)");
    int departments = 0;
    // Records of other kinds share the map, so departments are counted by type.
    for (const auto& entry : config->GetRecordMap())
        departments += std::dynamic_pointer_cast<TInfirmaryDepartmentConfig>(entry.second) ? 1 : 0;
    EXPECT_EQ(departments, 2);
    EXPECT_TRUE(Department<TInfirmaryDepartmentConfig>(config, "DepartmentEast"));
    EXPECT_EQ(config->GetRoomMap().size(), 1u);
    EXPECT_EQ(config->GetCharacterMap().size(), 1u) << "only \"Patient\" sections are the game's characters";
    EXPECT_TRUE(config->FindElevatorConfig(0));
    EXPECT_TRUE(config->GetCurrentStageConfig());
}

TEST(InfirmaryConfig, CreateLoadsFromTheGamesScreen)
{
    const auto game = TestSupport::WorldGame::Make(
        TestSupport::WorldScene("", R"(<struct name="Room02Cfg" Clip="Room02" Group="1"/>)"));
    // Create reads the sections from the game's own scene.
    const auto config = TInfirmaryConfig::Create(game);
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->FindRoomConfig("Room02"));
    EXPECT_TRUE(TInfirmaryConfig::Create(nullptr)) << "a configuration comes back whatever loaded";
}

} // namespace
