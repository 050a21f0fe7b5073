// Patients: states with their poses and entry effects, mood and pose clips,
// requests with their service times, the patience step, the request
// sequencer, heal and restless episodes, pets, and the ways of leaving.
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"
#include "World/TPatience.h"
#include "World/TReceptionSlot.h"
#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Graph.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "Support/WardTestSupport.h"
#include "tests/Support/LevelConfigFixtures.h"

#include <gtest/gtest.h>

namespace {

using ClipPtr = std::shared_ptr<Vela::Clip>;

// Builds a patient clip with five hearts under Health, each with an Icon, plus the animation clips
// the patient uses. AnimRoom holds the mood clips Angry, Irritated and Normal, and only Irritated
// holds the pose clips Front and SkewRightPairLeft.
std::string PatientClipXml(const std::string& name)
{
    std::string xml = "<clip name='" + name + "'><clip name='Health'>";
    for (int i = 1; i <= 5; ++i)
        xml += "<clip name='Heart" + std::to_string(i) + "'><clip name='Icon'/></clip>";
    return xml +
           "</clip><clip name='AnimIdle'/><clip name='AnimReception'/><clip name='AnimPick'/>"
           "<clip name='AnimRoom'><clip name='Angry'/><clip name='Irritated'><clip name='Front'/>"
           "<clip name='SkewRightPairLeft'/></clip><clip name='Normal'/></clip><clip name='AnimJoy'/>"
           "<clip name='AnimSpecial'/><clip name='AnimSpecialEnd'/><clip name='AnimWheelchair'/></clip>";
}

// Builds a room clip at (x, 100) with places for the request, the bed and the stand, plus two
// progress bars. Patient sits at offset (10, 20) and Stand at (30, 40), so in Room01 at x 100 a
// healed patient stands at world x 130.
std::string WardRoomXml(const std::string& name, int x)
{
    return "<clip name='" + name + "' transx='" + std::to_string(x) +
           "' transy='100'><clip name='Request'/><clip name='Patient' transx='10' transy='20'/>"
           "<clip name='Stand' transx='30' transy='40'/><clip name='Health'/><clip name='Item'/>"
           "<clip name='AlarmProgressBar'><clip name='Progress'><clip name='Bar'/></clip><clip name='Icon'/></clip>"
           "<clip name='ProgressBar'><clip name='Progress'><clip name='Bar'/></clip><clip name='Icon'/></clip>"
           "</clip>";
}

// Builds a graph node with one weight-1 neighbour for each comma-separated name. The last name
// runs to the end of the string, and an empty string gives a node without neighbours.
std::string PatientNode(const std::string& name, const std::string& id, int x, const std::string& links)
{
    std::string xml = "<node name='" + name + "' id='" + id + "' transx='" + std::to_string(x) + "' transy='300'>";
    std::size_t start = 0;
    while (start < links.size()) {
        const std::size_t end = links.find(',', start);
        xml += "<neighbour name='" + links.substr(start, end - start) + "' weight='1'/>";
        start = end == std::string::npos ? links.size() : end + 1;
    }
    return xml + "</node>";
}

// Builds the walk graph: the desk and its wait spot, the hall, each room's Def node, paramedic
// spots on two floors, a waiting spot, the surgery room and its table, and Room01's visitor spot.
// The two ADHD roam spots hang off Room01Def only. The node with id Entrance exists only when
// entrance is true, though Floor00Paramedic names Floor00Entrance either way.
std::string WardGraphXml(bool roamSpots, bool entrance)
{
    std::string xml = "<graph name='Walk'>" + PatientNode("Floor00Desk", "Reception00Slot01", 10, "Floor00Hall,Floor00DeskWait") +
                      PatientNode("Floor00Hall", "Hall", 100, "Floor00Desk,Floor00Room01Def,Floor00Paramedic,Floor00Wait") +
                      PatientNode("Floor00DeskWait", "Reception00Slot01Wait", 30, "Floor00Desk") +
                      PatientNode("Floor00Room01Def", "Room01Def", 140, "Floor00Hall,Floor00Adhd1,Floor00Room01Visitor") +
                      PatientNode("Floor00Room02Def", "Room02Def", 240, "Floor00Hall") +
                      PatientNode("Floor00Paramedic", "Paramedic", 20, "Floor00Hall,Floor00Entrance");
    if (roamSpots)
        xml += PatientNode("Floor00Adhd1", "ADHD", 400, "Floor00Room01Def,Floor00Adhd2") +
               PatientNode("Floor00Adhd2", "ADHD", 500, "Floor00Adhd1");
    if (entrance)
        xml += PatientNode("Floor00Entrance", "Entrance", 0, "Floor00Paramedic");
    xml += PatientNode("Floor00Room01Visitor", "Room01Visitor", 120, "Floor00Room01Def");
    xml += PatientNode("Floor01Paramedic", "Paramedic", 600, "Floor01Surgery,Floor00Wait");
    xml += PatientNode("Floor00Wait", "Wait", 300, "Floor00Hall,Floor01Paramedic");
    xml += PatientNode("Floor01Surgery", "Surgery", 700, "Floor01Paramedic,Floor01Table");
    xml += PatientNode("Floor01Table", "SurgeryVisitor", 720, "Floor01Surgery");
    return xml + "</graph>";
}

// A ward with two patient clips, staff clips, a Bare clip with no children, a surgery room, Room01
// at x 100, Room02 at x 300 and the graph. Its library holds the Dog template and the Chart item's
// request clip.
struct PatientFixture {
    // roamSpots and entrance choose the optional graph nodes. A non-empty petTemplate also loads
    // the staff records, without which the pet cannot be made.
    explicit PatientFixture(bool roamSpots = true, bool entrance = true, const std::string& petTemplate = "")
        : ward(TestSupport::MakeWard(TestSupport::WorldScene(
              "<clip name='Characters'>" + PatientClipXml("Patient01") + PatientClipXml("Patient02") +
                  "<clip name='Paramedic01'><clip name='AnimIdle'/><clip name='AnimWalk'/></clip>"
                  "<clip name='Visitor01'><clip name='AnimIdle'/><clip name='AnimWalk'/></clip>"
                  "<clip name='Doctor01'><clip name='AnimIdle'/><clip name='AnimWalk'/></clip><clip name='Bare'/></clip>"
                  "<clip name='SurgeryRoom'><clip name='Interior'/><clip name='Health'/></clip>" +
                  WardRoomXml("Room01", 100) + WardRoomXml("Room02", 300) + "<clip name='WaterSplash'/>" +
                  WardGraphXml(roamSpots, entrance),
              "", "<clip name='Dog'/><clip name='WaterSlpash'/><clip name='Items'><clip name='Chart'><clip name='Request'/>"
                     "</clip></clip>")))
    {
        scene = ward->screen->GetScene();
        if (!petTemplate.empty())
            UseStaffRecords();
        // Room01 gets type 7 and Room02 type 0; the mood test reads the pose for type 7.
        room = MakeRoom("Room01", 7);
        neighbourRoom = MakeRoom("Room02", 0);
        // Patience of 10 s and a penalty of 1 s are the numbers the patience tests work from. The
        // list starts empty, so a patient asks for nothing until records are added and it is
        // remade.
        config = std::make_shared<TInfirmaryPatientConfig>();
        config->mPatience = 10.0f;
        config->mPatiencePenalty = 1.0f;
        config->mSpeed = 200.0f;
        config->mPetTemplate = petTemplate;
        patient = Track(TInfirmaryPatient::Create(ward, scene->GetClip("_root.Characters.Patient01"), config));
    }
    // Patients still waiting when a test ends hold themselves through their
    // continuations, as at the end of a shift: the ward lets go of them.
    ~PatientFixture()
    {
        for (const auto& character : made)
            if (character)
                character->DropCallbacks();
    }
    template <typename Character>
    std::shared_ptr<Character> Track(const std::shared_ptr<Character>& character)
    {
        // Every character made is kept here so the destructor can drop its callbacks. Returning
        // the argument lets a creation call be wrapped in place.
        made.push_back(character);
        return character;
    }
    // The character records of the ward's real paramedic, doctor and pets.
    void UseStaffRecords() const
    {
        // Replaces the ward's configuration with one holding just these three character records.
        ward->config = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(
            TestSupport::WorldScene("", "<struct name='CharacterParamedicCfg' Speed='200'/>"
                                        "<struct name='CharacterDoctorCfg' Speed='2000'/>"
                                        "<struct name='CharacterIntruderCfg' Speed='100'/>"));
    }
    std::shared_ptr<TInfirmaryRoom> MakeRoom(const std::string& name, int type)
    {
        // Each room is 50 by 50, named after its clip and added to the ward's rooms.
        auto record = std::make_shared<TInfirmaryRoomConfig>();
        record->mName = name;
        record->mClip = name;
        record->mWidth = 50;
        record->mHeight = 50;
        record->mType = type;
        auto roomMade = TInfirmaryRoom::Create(ward, record);
        ward->rooms.push_back(roomMade);
        return roomMade;
    }
    void AddRequest(int type, float delay = 0.0f, float chance = 1.0f)
    {
        // Appends to the shared record; callers remake the patient so that the new one starts with
        // the full list.
        TRequestConfig record;
        record.mRequestId = type;
        record.mDelay = delay;
        record.mChance = chance;
        config->mRequests.push_back(record);
    }
    std::shared_ptr<TInfirmaryPatient> Remake()
    {
        // The new patient replaces the old one in the fixture, on the same Patient01 clip; the old
        // one stays in made until teardown.
        patient = Track(TInfirmaryPatient::Create(ward, scene->GetClip("_root.Characters.Patient01"), config));
        return patient;
    }
    static void PutInRoom(const std::shared_ptr<TInfirmaryPatient>& who, const std::shared_ptr<TInfirmaryRoom>& where)
    {
        // Puts a patient in its bed without any transport. The room is assigned both ways and
        // EnterRoom gets null for both arguments; only then is the state set, so InRoom finds the
        // patient already placed.
        who->AssignRoom(where);
        where->SetPatient(who);
        who->EnterRoom(nullptr, nullptr);
        who->SetState(EPatientState::InRoom);
    }
    std::shared_ptr<TReceptionSlot> SeatAtDesk()
    {
        auto slot = std::make_shared<TReceptionSlot>();
        // Slot 1 uses the desk node at x 10 and its wait node. Keeping the slot in desk holds it
        // for the fixture's whole life.
        slot->mNumber = 1;
        slot->mOccupant = patient;
        slot->mSlotNode = GetFirstGraph(scene)->FindNode("Floor00Desk");
        slot->mWaitNode = GetFirstGraph(scene)->FindNode("Floor00DeskWait");
        patient->SetReceptionSlot(slot);
        desk = slot; // the reception desk owns its places
        return slot;
    }
    // A patient at the desk, dropped on its room, with one request (type 4)
    // to follow; its transport waits for a paramedic.
    void AwaitTransport()
    {
        // Type 4 is added before Remake so the new patient carries it. MoveToWaitPoint then queues
        // one paramedic errand on the ward.
        AddRequest(4);
        Remake();
        SeatAtDesk();
        patient->SetState(EPatientState::Reception);
        patient->AssignRoom(room);
        patient->MoveToWaitPoint();
    }
    // Runs the current request's clock.
    void RunRequest(float seconds) const
    {
        // Does nothing while no request is up.
        if (const auto request = patient->GetCurrentRequest())
            request->Update(seconds);
    }
    // The patient in its room and a neighbour paired with it, the neighbour
    // passive (Paired); the pair's record asks for a chart.
    std::shared_ptr<TInfirmaryPatient> PairInDoubleRoom()
    {
        // The pair's record is the only section of a fresh configuration, so
        // JoinPair("PatientPair") finds it and nothing else.
        ward->config = TInfirmaryConfig::Create(TestSupport::WorldGame::Make(TestSupport::WorldScene(
            "", R"(<struct name="PatientPairCfg" Template="Pair" ID="Pair" Requests="0,Chart"/>)")));
        PutInRoom(patient, room);
        // The partner lies in Room02 at five hearts. Each partner points at the other before the
        // partner turns passive.
        const auto partner = Neighbour(5);
        patient->SetPairedPatient(partner);
        partner->SetPairedPatient(patient);
        partner->SetState(EPatientState::Paired);
        return partner;
    }
    // A second patient in the room that shares the definition number.
    std::shared_ptr<TInfirmaryPatient> Neighbour(int level)
    {
        // Uses the Patient02 clip and Room02, so it never shares the main patient's clip or room.
        const auto other = Track(TInfirmaryPatient::Create(ward, scene->GetClip("_root.Characters.Patient02"), config));
        PutInRoom(other, neighbourRoom);
        other->GetPatience()->SetLevelQuietly(level);
        return other;
    }
    std::shared_ptr<TestSupport::FakeParamedic> Paramedic()
    {
        // A fake paramedic on the Paramedic01 clip, with no record, starting idle.
        auto paramedic = Track(std::make_shared<TestSupport::FakeParamedic>());
        paramedic->Init(paramedic, ward, scene->GetClip("_root.Characters.Paramedic01"), nullptr);
        paramedic->SetState(kStateIdle, kStateNone);
        return paramedic;
    }
    std::shared_ptr<TestSupport::FakeParamedic> Visitor()
    {
        // Visitors are the same fake type, on the Visitor01 clip. A patient finds one only after
        // it has been pushed onto ward->visitors.
        auto visitor = Track(std::make_shared<TestSupport::FakeParamedic>());
        visitor->Init(visitor, ward, scene->GetClip("_root.Characters.Visitor01"), nullptr);
        visitor->SetState(kStateIdle, kStateNone);
        return visitor;
    }
    // A patient in its room whose list is these requests, and a free visitor on the ward.
    std::shared_ptr<TestSupport::FakeParamedic> InRoomWithVisitor(const std::vector<int>& requests)
    {
        for (const int type : requests)
            AddRequest(type);
        Remake();
        PutInRoom(patient, room);
        const auto visitor = Visitor();
        ward->visitors.push_back(visitor);
        return visitor;
    }
    std::shared_ptr<TestSupport::FakeDoctor> Doctor(float speed)
    {
        // The speed decides whether the doctor reaches the table before or after the patient.
        auto doctor = Track(std::make_shared<TestSupport::FakeDoctor>());
        doctor->Init(doctor, ward, scene->GetClip("_root.Characters.Doctor01"), nullptr);
        doctor->SetState(kStateIdle, kStateNone);
        doctor->speed = speed;
        return doctor;
    }
    std::shared_ptr<TestSupport::FakeSurgeryRoom> SurgeryRoom()
    {
        // Registering it as the ward's surgery room lets a surgery errand go ahead; without it the
        // staff are released.
        auto surgery = std::make_shared<TestSupport::FakeSurgeryRoom>();
        surgery->Init(surgery, ward, scene->GetClip("_root.SurgeryRoom"), nullptr);
        surgery->health = scene->GetClip("_root.SurgeryRoom.Health");
        ward->surgeryRoom = surgery;
        return surgery;
    }
    // The staff that the ward hands to a surgery errand.
    struct SurgeryStaff {
        std::shared_ptr<TestSupport::FakeParamedic> paramedic;
        std::shared_ptr<TestSupport::FakeDoctor> doctor;
    };
    SurgeryStaff CallForSurgery(float doctorSpeed)
    {
        // The paramedic takes the first queued errand. If that errand queued a doctor request, the
        // doctor is handed to the first one. Both characters stay tracked for teardown.
        SurgeryStaff staff{Paramedic(), Doctor(doctorSpeed)};
        ward->ServeParamedic(staff.paramedic);
        if (!ward->doctorQueue.empty())
            ward->doctorQueue.front()(staff.doctor);
        return staff;
    }
    // Frames of the patient, its room, the surgery room when given and the
    // staff until the condition holds.
    template <typename Condition>
    bool RunUntil(Condition done, const std::vector<std::shared_ptr<TCharacter>>& staff,
                  const std::shared_ptr<TRoomBase>& surgery = nullptr)
    {
        // Runs at most 2000 frames of 0.1 s, which is 200 s of game time. Each frame steps the
        // patient, the room, the surgery room, the request clock and the staff, in that order. The
        // final check tells the caller whether the condition was met.
        for (int i = 0; i < 2000 && !done(); ++i) {
            patient->Update(0.1f);
            room->Update(0.1f);
            if (surgery)
                surgery->Update(0.1f);
            RunRequest(0.1f);
            for (const auto& member : staff)
                member->Update(0.1f);
        }
        return done();
    }
    int Level() const { return patient->GetPatience()->GetLevel(); }
    // Returns -1 when no request is up, the same value the pet cases use for none raised yet.
    int RequestType() const
    {
        const auto request = patient->GetCurrentRequest();
        return request ? request->GetType() : -1;
    }

    std::shared_ptr<TestSupport::FakeWard> ward;
    std::shared_ptr<Vela::Scene> scene;
    std::shared_ptr<TInfirmaryRoom> room;
    std::shared_ptr<TInfirmaryRoom> neighbourRoom;
    std::shared_ptr<TInfirmaryPatientConfig> config;
    std::shared_ptr<TInfirmaryPatient> patient;
    std::vector<std::shared_ptr<TCharacter>> made;
    std::shared_ptr<TReceptionSlot> desk;
};

TEST(InfirmaryPatient, StartsInReceptionWithThreeHeartsAndItsList)
{
    PatientFixture f;
    // Two records, the second with a 2 s delay and a chance of 0.5; the patient keeps both, in
    // order.
    f.AddRequest(4, 1.0f);
    f.AddRequest(9, 2.0f, 0.5f);
    ASSERT_TRUE(f.Remake());
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Reception);
    // A new patient starts idle at three of its five hearts, with a roam timer between 1 and 3 s.
    EXPECT_EQ(f.Level(), 3);
    ASSERT_EQ(f.patient->GetRequestList().size(), 2u);
    EXPECT_EQ(f.patient->GetRequestList().back().mRequestId, 9);
    EXPECT_EQ(f.patient->TCharacter::GetState(), kStateIdle);
    EXPECT_GE(f.patient->GetRoamTimer(), 1.0f);
    EXPECT_LE(f.patient->GetRoamTimer(), 3.0001f);
    EXPECT_FALSE(f.patient->HasLeft());

    // Without a record no patient is made.
    EXPECT_FALSE(TInfirmaryPatient::Create(f.ward, f.scene->GetClip("_root.Characters.Patient01"), nullptr));
}

TEST(InfirmaryPatient, ReceptionNeedsASlotForPoseAndRequest)
{
    PatientFixture f;
    f.patient->SetState(EPatientState::Reception);
    EXPECT_FALSE(f.patient->GetCurrentRequest()) << "still riding in: no desk, no request";
    const auto slot = f.SeatAtDesk();
    EXPECT_FLOAT_EQ(f.patient->GetClip()->GetWorldPosition().x, 10.0f);
    // Entering Reception again, now that a slot exists, gives the reception pose and raises the
    // reception request.
    f.patient->SetState(EPatientState::Reception);
    EXPECT_EQ(f.patient->TCharacter::GetState(), kStateReception);
    ASSERT_EQ(f.RequestType(), TInfirmaryPatient::kReception);
    ASSERT_EQ(f.ward->registered.size(), 1u) << "the ward keeps the request under the patient's name";
    EXPECT_EQ(f.ward->registered[0].first, "Patient01");
    EXPECT_EQ(f.ward->registered[0].second, f.patient->GetCurrentRequest());
    EXPECT_FLOAT_EQ(f.patient->GetCurrentRequest()->GetDelay(), TInfirmaryPatient::kReceptionRequestDelay);
    EXPECT_FALSE(f.patient->GetCurrentRequest()->GetShowOnActivate()) << "a reception request shows no bubble";
    // Highlighting switches to the pick pose, and clearing it brings the reception pose back.
    f.patient->SetHighlighted(true);
    EXPECT_EQ(f.patient->TCharacter::GetState(), kStatePick);
    f.patient->SetHighlighted(false);
    EXPECT_EQ(f.patient->TCharacter::GetState(), kStateReception);
}

TEST(InfirmaryPatient, PoseOfEveryState)
{
    PatientFixture f;
    struct PoseCase {
        EPatientState state;
        int pose;
    };
    // Every state spent in a room shows the room pose. Healed shows joy, HealPrepare and Scream
    // show the special pose, and HealWait shows its end pose.
    const PoseCase cases[] = {{EPatientState::Surgery, kStateRoom},     {EPatientState::Visitor, kStateRoom},
                              {EPatientState::InRoom, kStateRoom},      {EPatientState::Roaming, kStateRoom},
                              {EPatientState::Paired, kStateRoom},      {EPatientState::Healed, kStateJoy},
                              {EPatientState::HealPrepare, kStateSpecial}, {EPatientState::Scream, kStateSpecial},
                              {EPatientState::HealWait, kStateSpecialEnd}, {EPatientState::Reception, kStateReception}};
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // Each case starts from idle, so the pose seen is the one ApplyStatePose set.
        f.patient->TCharacter::SetState(kStateIdle, kStateNone);
        f.patient->ApplyStatePose(c.state);
        EXPECT_EQ(f.patient->TCharacter::GetState(), c.pose);
    }
    f.patient->TCharacter::SetState(kStateIdle, kStateNone);
    f.patient->ApplyStatePose(EPatientState::Moved);
    EXPECT_EQ(f.patient->TCharacter::GetState(), kStateIdle) << "a moved patient keeps its pose";
}

TEST(InfirmaryPatient, MoodAndPoseClipsFollowPatienceAndRoomType)
{
    PatientFixture f;
    const auto room = f.scene->GetClip("_root.Characters.Patient01.AnimRoom");
    struct MoodCase {
        int level;
        const char* mood;
    };
    // Levels 0 to 2 give Angry, 3 gives Irritated and 4 and 5 give Normal. Level 6 has no mood
    // name, and ResolveMoodClip then returns the AnimRoom clip itself.
    for (const MoodCase& c : {MoodCase{0, "Angry"}, MoodCase{2, "Angry"}, MoodCase{3, "Irritated"},
                              MoodCase{4, "Normal"}, MoodCase{5, "Normal"}, MoodCase{6, ""}}) {
        EXPECT_EQ(TInfirmaryPatient::GetMoodName(c.level), c.mood);
        const auto chosen = f.patient->ResolveMoodClip(room, c.level);
        EXPECT_EQ(chosen->GetName(), c.level == 6 ? "AnimRoom" : c.mood);
    }
    const auto plain = f.scene->GetClip("_root.Characters.Patient01.AnimJoy");
    EXPECT_EQ(f.patient->ResolveMoodClip(plain, 1), plain) << "a clip without moods is used as it is";

    // At the starting level 3, before any room is assigned, the mood is Irritated and no pose
    // child is picked beneath it.
    EXPECT_EQ(f.patient->ResolveAnimationClip(room)->GetName(), "Irritated") << "no room: no pose level";
    PatientFixture::PutInRoom(f.patient, f.room); // room type 7
    const auto shown = f.patient->GetCurrentAnimation();
    ASSERT_TRUE(shown);
    // In the room the shown clip is Irritated's SkewRightPairLeft pose. Its Front sibling and the
    // other moods stay hidden, and the patient clip now sits under Room01.Patient.
    EXPECT_EQ(shown->GetName(), "SkewRightPairLeft");
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(f.scene->GetClip("_root.Room01.Patient.Patient01.AnimRoom.Irritated.Front")->IsVisible());
    EXPECT_FALSE(f.scene->GetClip("_root.Room01.Patient.Patient01.AnimRoom.Angry")->IsVisible());
}

TEST(InfirmaryPatient, RequestsGetTheirServiceTimes)
{
    PatientFixture f;
    // The ward's patience modifier of 50 is in force for each case.
    f.ward->patienceModifier = 50.0f;
    struct ServiceCase {
        int type;
        float seconds;
    };
    // Type 14 gets 2 s and type 6 gets none, while types 4 and 7 both get 15 s from the 10 s
    // patience under the modifier. Only type 7 shows no bubble when it activates, and each request
    // starts delayed by its 1 s delay.
    for (const ServiceCase& c : {ServiceCase{14, 2.0f}, ServiceCase{6, 0.0f}, ServiceCase{4, 15.0f},
                                 ServiceCase{7, 15.0f}}) {
        SCOPED_TRACE(c.type);
        const auto request = f.patient->CreateRequest(c.type, 1.0f);
        ASSERT_TRUE(request);
        EXPECT_FLOAT_EQ(request->GetServiceTime(), c.seconds);
        EXPECT_EQ(request->GetShowOnActivate(), c.type != 7);
        EXPECT_TRUE(request->GetHideOnEnd());
        EXPECT_EQ(request->GetState(), TRequest::kDelayed);
    }
}

TEST(InfirmaryPatient, PatienceStepsByStateAndAlarm)
{
    struct StepCase {
        const char* name;
        bool inRoom;
        bool alarm;
        int level;
        int expectedLevel;
        float nextServiceTime;
    };
    // Patience 10 s, penalty 1 s per lost heart, five hearts.
    const StepCase cases[] = {{"InRoom", true, false, 3, 2, 7.0f},
                              {"InRoomAlarm", true, true, 3, 2, 3.5f},
                              {"AtDeskBeforeTransport", false, false, 4, 3, 8.0f},
                              {"LastHeart", true, false, 1, 0, 0.0f}};
    // The last case loses its only heart, so the patient is moved out instead of the request being
    // re-armed.
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        PatientFixture f;
        if (c.inRoom)
            PatientFixture::PutInRoom(f.patient, f.room);
        else
            f.SeatAtDesk();
        f.patient->GetPatience()->SetLevelQuietly(c.level);
        if (c.alarm)
            f.room->PlaySiren();
        f.patient->NewRequest(4, 0.0f);
        // The zero step activates the request. The 10.5 s step then runs past the 10 s patience,
        // costing one heart and re-arming the request with the shorter time the case expects.
        f.RunRequest(0.0f);
        f.RunRequest(10.5f);
        EXPECT_EQ(f.Level(), c.expectedLevel);
        if (c.expectedLevel == 0) {
            EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
            EXPECT_EQ(f.ward->moved, 1);
            continue;
        }
        EXPECT_FLOAT_EQ(f.patient->GetCurrentRequest()->GetServiceTime(), c.nextServiceTime);
        EXPECT_EQ(f.patient->GetCurrentRequest()->GetState(), TRequest::kActive) << "re-armed";
    }
}

TEST(InfirmaryPatient, ServedRequestRaisesPatienceAndCallsTheNext)
{
    PatientFixture f;
    f.AddRequest(4);
    f.AddRequest(10);
    f.Remake();
    PatientFixture::PutInRoom(f.patient, f.room);
    // ScheduleStateChange starts the sequencer, which raises the first record at once.
    f.patient->ScheduleStateChange();
    ASSERT_EQ(f.RequestType(), 4);
    f.patient->GetCurrentRequest()->Cancel(); // the nurse served it
    // Each served request adds a heart, 3 to 4 and then 4 to 5, and the sequencer raises the next
    // record.
    EXPECT_EQ(f.Level(), 4);
    EXPECT_EQ(f.RequestType(), 10);
    f.patient->GetCurrentRequest()->Cancel();
    EXPECT_EQ(f.Level(), 5);
    EXPECT_TRUE(f.patient->GetRequestList().empty());

    // With the list empty the cure waits: the patient is still in the room at 2.4 s and healed by
    // 2.6 s.
    f.patient->Update(2.4f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    f.patient->Update(0.2f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Healed);
    EXPECT_EQ(f.ward->healed, 1);
    EXPECT_EQ(f.ward->effects, std::vector<std::string>{"HeartPointsParticle"});
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_PATIENT_CURED"), 1);
    EXPECT_FLOAT_EQ(f.patient->GetClip()->GetWorldPosition().x, 130.0f) << "stands at the room's Stand clip";

    f.patient->SetState(EPatientState::Healed);
    EXPECT_EQ(f.ward->healed, 1) << "the cure runs once";

    // After the cure animation the laundry stays behind; taking it away ends the stay.
    f.patient->Update(TInfirmaryPatient::kCureAnimationTime + 0.1f);
    ASSERT_EQ(f.RequestType(), TInfirmaryPatient::kLaundryOut);
    EXPECT_FALSE(f.patient->HasLeft());
    f.patient->GetCurrentRequest()->Cancel();
    EXPECT_TRUE(f.patient->HasLeft());
    EXPECT_FALSE(f.room->GetOccupant());
}

TEST(InfirmaryPatient, TheCureStartsTheJoyClipFromItsFirstVariant)
{
    PatientFixture f;
    PatientFixture::PutInRoom(f.patient, f.room);
    const auto joy = f.patient->GetClip()->FindChild("AnimJoy");
    ASSERT_TRUE(joy);
    std::vector<ClipPtr> variants;
    for (const char* name : {"Cheer", "Dance"}) {
        auto variant = Vela::Clip::Create(name, f.scene);
        variant->SetContent(std::make_shared<Vela::TImageExRenderable>(std::string("JOY")));
        joy->AddChild(variant);
        variants.push_back(variant);
    }
    // The variant cycle of an earlier showing left the second variant up.
    variants[0]->Show(false);
    variants[1]->Show(true);

    // Healing shows AnimJoy from its first variant, whatever the variants showed before.
    f.patient->SetState(EPatientState::Healed);
    EXPECT_TRUE(variants[0]->IsVisible());
    EXPECT_FALSE(variants[1]->IsVisible());
}

TEST(InfirmaryPatient, TracesNameThePatientsOwnSource)
{
    PatientFixture f;
    Vela::HeldLogLines lines;
    {
        // The hold catches log lines only within this scope, so it holds just the two lines Remake
        // writes.
        Vela::LogHold hold(lines);
        f.Remake();
    }
    // The customer part traces its own creation first, then the patient its own.
    ASSERT_EQ(lines.size(), 2u);
    // Both lines are checked for the exact file and line they name; the patient's line is at debug
    // level and comes from __log.
    EXPECT_STREQ(lines[0].mFile, ".\\Common\\TCustomer");
    EXPECT_EQ(lines[0].mLine, 36);
    const Vela::HeldLogLine& created = lines[1];
    EXPECT_STREQ(created.mFile, ".\\Game\\TInfirmaryPatient");
    EXPECT_EQ(created.mLine, 46);
    EXPECT_STREQ(created.mFunction, "__log");
    EXPECT_EQ(created.mLevel, Vela::LogDebug);
    EXPECT_EQ(created.mText.substr(0, 10), "Patient01(");
    EXPECT_EQ(created.mText.substr(created.mText.size() - 9), ": Created");
}

TEST(InfirmaryPatient, SequencerDrawsEachRecordsChance)
{
    PatientFixture f;
    f.AddRequest(4, 0.0f, 0.0f);
    f.AddRequest(9, 1.5f, 1.0f);
    f.Remake();
    PatientFixture::PutInRoom(f.patient, f.room);
    // The seed makes the draws repeat. Of the two records, only the one with chance 1 comes up,
    // with its 1.5 s delay.
    Vela::SeedRand15(3);
    f.patient->ScheduleStateChange();
    EXPECT_EQ(f.RequestType(), 9) << "a record of chance 0 is dropped";
    EXPECT_FLOAT_EQ(f.patient->GetCurrentRequest()->GetDelay(), 1.5f);
}

TEST(InfirmaryPatient, ListDoneWithoutPatienceMovesThePatient)
{
    PatientFixture f;
    PatientFixture::PutInRoom(f.patient, f.room);
    // An empty list and no hearts: after 2.6 s, when a patient with hearts would be healed, this
    // one is moved out and one paramedic errand is queued.
    f.patient->GetPatience()->SetLevelQuietly(0);
    f.patient->ScheduleStateChange();
    f.patient->Update(2.6f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
    EXPECT_EQ(f.ward->moved, 1);
    EXPECT_EQ(f.ward->paramedicQueue.size(), 1u) << "a paramedic is asked to take it out";
}

TEST(InfirmaryPatient, PetArrivalPutsThePetRequestFirst)
{
    PatientFixture f;
    f.AddRequest(10);
    f.Remake();
    PatientFixture::PutInRoom(f.patient, f.room);
    // A type-4 request with a 2 s delay is running when the pet arrives.
    f.patient->NewRequest(4, 2.0f);
    const auto visitor = std::make_shared<TCharacter>();
    // Any character will do as the pet. The room hands it to its patient, whose pet request
    // becomes active at once.
    f.room->SetPet(visitor);
    EXPECT_EQ(f.RequestType(), TInfirmaryPatient::kPet);
    EXPECT_EQ(f.patient->GetCurrentRequest()->GetState(), TRequest::kActive);
    // The list then holds the interrupted request, put back first with its delay and a chance of
    // 1, followed by the type-10 record.
    ASSERT_EQ(f.patient->GetRequestList().size(), 2u);
    EXPECT_EQ(f.patient->GetRequestList().front().mRequestId, 4) << "the interrupted request comes next";
    EXPECT_FLOAT_EQ(f.patient->GetRequestList().front().mDelay, 2.0f);
    EXPECT_FLOAT_EQ(f.patient->GetRequestList().front().mChance, 1.0f);
}

TEST(InfirmaryPatient, HealEpisodeAndItsNeighbours)
{
    PatientFixture f;
    PatientFixture::PutInRoom(f.patient, f.room);
    // A neighbour lies in Room02 at two hearts.
    const auto neighbour = f.Neighbour(2);

    f.patient->NewRequest(TInfirmaryPatient::kHeal, 0.0f);
    // The zero step starts the heal request and puts the patient in HealPrepare.
    f.RunRequest(0.0f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::HealPrepare);
    EXPECT_FLOAT_EQ(f.patient->GetClip()->GetWorldPosition().x, 140.0f) << "out at the room's Def node";
    // After 2.1 s the wait begins, with the room's alarm on and 10 s for the nurse to serve it.
    f.RunRequest(2.1f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::HealWait);
    EXPECT_TRUE(f.room->IsAlarmActive());
    EXPECT_FLOAT_EQ(f.patient->GetCurrentRequest()->GetServiceTime(), 10.0f);

    f.patient->GetCurrentRequest()->Cancel(); // the nurse healed in time
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    // A heal in time fills the neighbour up from 2 hearts to 5.
    EXPECT_EQ(neighbour->GetPatience()->GetLevel(), 5);
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_UFO_HEALS"), 1);
    EXPECT_EQ(f.ward->effects, std::vector<std::string>{"HealingParticle"});
}

TEST(InfirmaryPatient, MissedScreamCostsNeighboursButNeverTheLastHeart)
{
    PatientFixture f;
    PatientFixture::PutInRoom(f.patient, f.room);
    const auto neighbour = f.Neighbour(2);
    // The scream starts at once, with the siren.
    f.patient->NewRequest(TInfirmaryPatient::kScream, 0.0f);
    f.RunRequest(0.0f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Scream);
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_SIREN"), 1);
    // Missed after 10.5 s, the scream costs the neighbour one heart, 2 to 1, and the patient
    // settles back in its room.
    f.RunRequest(10.5f);
    EXPECT_EQ(neighbour->GetPatience()->GetLevel(), 1);
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_BRUNHILDA_SINGS"), 1);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);

    // A second missed scream finds the neighbour at one heart and takes nothing.
    f.patient->NewRequest(TInfirmaryPatient::kScream, 0.0f);
    f.RunRequest(0.0f);
    f.RunRequest(10.5f);
    EXPECT_EQ(neighbour->GetPatience()->GetLevel(), 1);
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_BRUNHILDA_SINGS"), 1) << "a neighbour at 1 is left alone";
}

TEST(InfirmaryPatient, RestlessPatientRoamsUntilCaught)
{
    // The seed makes the draws repeat, so the same roam spot and timings come up each run.
    Vela::SeedRand15(11);
    PatientFixture f;
    PatientFixture::PutInRoom(f.patient, f.room);
    f.patient->NewRequest(TInfirmaryPatient::kAdhd, 0.0f);
    f.RunRequest(0.0f);
    ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Roaming);
    // While the patient roams, its patience meter is hidden; the first update picks a roam spot
    // and starts the walk there.
    EXPECT_FALSE(f.patient->GetPatience()->GetClip()->IsVisible());
    f.patient->Update(0.01f);
    ASSERT_TRUE(f.patient->GetRoamTarget());
    EXPECT_EQ(f.patient->GetRoamTarget()->mId, "ADHD");
    EXPECT_TRUE(f.patient->IsWalking());

    // Once caught, the patient finishes its walk within at most 200 s of 0.5 s steps, and its roam
    // timer stops.
    f.patient->MarkCaught();
    for (int i = 0; i < 400 && f.patient->IsWalking(); ++i)
        f.patient->Update(0.5f);
    const float frozen = f.patient->GetRoamTimer();
    f.patient->Update(5.0f);
    EXPECT_FLOAT_EQ(f.patient->GetRoamTimer(), frozen) << "a caught patient's timer stands still";
    EXPECT_FALSE(f.patient->IsWalking());

    // Sent back, the patient walks to its room. Reaching it ends the restless request and clears
    // the caught flag.
    f.patient->ReturnToRoom();
    for (int i = 0; i < 400 && f.patient->GetPatientState() == EPatientState::Roaming; ++i)
        f.patient->Update(0.5f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_TRUE(f.patient->GetCurrentRequest()->IsOver()) << "the restless request is over";
    EXPECT_FALSE(f.patient->IsCaught());
}

TEST(InfirmaryPatient, NoRoamSpotsSendsTheRestlessPatientBack)
{
    // The graph has no ADHD nodes, so the first update cancels the restless request and the
    // patient stays in its room.
    PatientFixture f(false);
    PatientFixture::PutInRoom(f.patient, f.room);
    f.patient->NewRequest(TInfirmaryPatient::kAdhd, 0.0f);
    f.RunRequest(0.0f);
    f.patient->Update(0.01f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_EQ(f.patient->GetCurrentRequest()->GetState(), TRequest::kCancelled);
}

TEST(InfirmaryPatient, PetThatCannotBeMadeLeavesNoPetAndNoClip)
{
    // The Dog template is in the library and the staff records are loaded, so the pet is made with
    // a clip named after the patient plus Pet.
    PatientFixture f(true, true, "Dog");
    ASSERT_TRUE(f.patient);
    EXPECT_TRUE(f.patient->GetOwnPet());
    EXPECT_TRUE(f.scene->GetClip("_root.Characters.Patient01Pet"));

    // With no configuration the pet cannot be made. The old pet's clip is removed first, so the
    // later check sees only this attempt.
    f.ward->config = nullptr; // no character record for pets
    f.scene->GetClip("_root.Characters")->RemoveChildByName("Patient01Pet");
    ASSERT_TRUE(f.Remake()) << "the patient carries on without its pet";
    EXPECT_FALSE(f.patient->GetOwnPet());
    EXPECT_FALSE(f.scene->GetClip("_root.Characters.Patient01Pet"));

    f.config->mPetTemplate = "Cat";
    EXPECT_FALSE(f.Remake()) << "a template the level lacks";
}

TEST(InfirmaryPatient, DismissedPetFreesTheRoomItVisited)
{
    PatientFixture f(true, true, "Dog");
    // A second patient, in Room02, hosts the first patient's pet and gets the pet request.
    const auto host = f.Track(TInfirmaryPatient::Create(f.ward, f.scene->GetClip("_root.Characters.Patient02"), f.config));
    PatientFixture::PutInRoom(host, f.neighbourRoom);
    const auto pet = f.patient->GetOwnPet();
    ASSERT_TRUE(pet);
    f.neighbourRoom->SetPet(pet);
    ASSERT_EQ(host->GetCurrentRequest()->GetType(), TInfirmaryPatient::kPet);

    // Dismissing the pet ends the host's request, frees the room's pet place and removes the pet
    // and its clip.
    f.patient->DismissPet();
    EXPECT_FALSE(f.neighbourRoom->GetPet()) << "later pets may visit again";
    EXPECT_TRUE(host->GetCurrentRequest()->IsOver());
    EXPECT_FALSE(f.patient->GetOwnPet());
    EXPECT_FALSE(f.scene->GetClip("_root.Characters.Patient01Pet"));
}

TEST(InfirmaryPatient, OwnPetRaisesNoPetRequest)
{
    PatientFixture f(true, true, "Dog");
    PatientFixture::PutInRoom(f.patient, f.room);
    // The patient's own pet, in the patient's own room, leaves the running type-4 request in
    // place.
    f.patient->NewRequest(4, 0.0f);
    f.room->SetPet(f.patient->GetOwnPet());
    EXPECT_EQ(f.RequestType(), 4);
}

TEST(InfirmaryPatient, MovedAtTheDeskLeavesFromTheDesk)
{
    PatientFixture f;
    f.SeatAtDesk();
    f.patient->SetState(EPatientState::Reception);
    // Dropped on a room as the ward does it (the room is taken at once), but no paramedic came yet.
    f.room->SetPatient(f.patient);
    f.patient->AssignRoom(f.room);
    // At one heart, a timeout of the desk request moves the patient out.
    f.patient->GetPatience()->SetLevelQuietly(1);
    // The three clock steps take the reception request through activation and then past its
    // patience.
    f.RunRequest(0.1f);
    f.RunRequest(0.0f);
    f.RunRequest(10.5f);
    ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
    EXPECT_FALSE(f.patient->GetRoom()) << "the room it never entered is given up";
    EXPECT_FALSE(f.room->GetOccupant()) << "and free for the next patient at once";
    EXPECT_FALSE(f.room->GetPatient());

    const auto paramedic = f.Paramedic();
    // The paramedic is taken for the way out and stays reserved until the patient has left by the
    // desk; the desk slot is then cleared.
    ASSERT_TRUE(f.ward->ServeParamedic(paramedic));
    EXPECT_TRUE(paramedic->IsReserved());
    // Up to 1000 s of 0.5 s frames for the walk out.
    for (int i = 0; i < 2000 && !f.patient->HasLeft(); ++i) {
        f.patient->Update(0.5f);
        paramedic->Update(0.5f);
    }
    EXPECT_TRUE(f.patient->HasLeft());
    EXPECT_FALSE(paramedic->IsReserved());
    EXPECT_FALSE(f.patient->GetReceptionSlot());
}

TEST(InfirmaryPatient, MovedFromTheRoomLeavesItsLaundry)
{
    PatientFixture f;
    PatientFixture::PutInRoom(f.patient, f.room);
    // At one heart, a missed type-4 request moves the patient out of its room.
    f.patient->GetPatience()->SetLevelQuietly(1);
    f.patient->NewRequest(4, 0.0f);
    f.RunRequest(0.0f);
    f.RunRequest(10.5f);
    ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
    const auto paramedic = f.Paramedic();
    f.ward->ServeParamedic(paramedic);
    // Patient, room and paramedic are stepped until the patient has been walked out and
    // kLaundryOut is up, for at most 1000 s.
    for (int i = 0; i < 2000 && f.RequestType() != TInfirmaryPatient::kLaundryOut; ++i) {
        f.patient->Update(0.5f);
        f.room->Update(0.5f);
        paramedic->Update(0.5f);
    }
    ASSERT_EQ(f.RequestType(), TInfirmaryPatient::kLaundryOut);
    f.patient->GetCurrentRequest()->Cancel();
    EXPECT_TRUE(f.patient->HasLeft());
}

// Without a way out for the paramedic the patient leaves her bed at once, but
// the room ends as her walk out would leave it: her request gone from it, her
// figure out of the bed, her bag of laundry there; once the nurse takes the
// bag the room is free and the next patient dropped there is served.
TEST(InfirmaryPatient, MovedWithoutAWalkLeavesTheRoomUsable)
{
    PatientFixture f(true, false);
    PatientFixture::PutInRoom(f.patient, f.room);
    f.patient->GetPatience()->SetLevelQuietly(1);
    f.patient->NewRequest(4, 0.0f);
    f.RunRequest(0.0f);
    // The unserved request is shown over Room01 with its item's bubble clip; the bubble's name is
    // kept so its removal can be checked later.
    const auto unserved = f.patient->GetCurrentRequest();
    ASSERT_EQ(f.room->GetShownRequest(), unserved);
    const std::string bubble = unserved->GetItem()->GetRequestClip()->GetName();
    ASSERT_TRUE(f.room->GetRequestClip()->FindChild(bubble));
    f.RunRequest(10.5f);
    ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
    const auto paramedic = f.Paramedic();
    f.ward->ServeParamedic(paramedic);
    // With no way out the paramedic is not kept, and the zero step runs the new laundry request.
    EXPECT_FALSE(paramedic->IsReserved());
    f.RunRequest(0.0f);

    EXPECT_TRUE(unserved->IsOver()) << "the request she gave up on no longer runs";
    ASSERT_EQ(f.RequestType(), TInfirmaryPatient::kLaundryOut);
    EXPECT_EQ(f.room->GetShownRequest(), f.patient->GetCurrentRequest());
    EXPECT_FALSE(f.room->GetRequestClip()->FindChild(bubble)) << "no bubble of hers over the bed";
    EXPECT_NE(f.patient->GetClip()->GetParent(), f.room->GetPatientClip()) << "out of the bed";
    EXPECT_EQ(f.patient->TCharacter::GetState(), kStateNone);

    f.patient->GetCurrentRequest()->Cancel(); // the nurse takes the bag
    EXPECT_TRUE(f.patient->HasLeft());
    EXPECT_FALSE(f.room->GetOccupant());

    // A new patient on Patient02, with a single type-4 request, takes the same room.
    f.config->mRequests.clear();
    f.AddRequest(4);
    const auto next = f.Track(TInfirmaryPatient::Create(f.ward, f.scene->GetClip("_root.Characters.Patient02"), f.config));
    PatientFixture::PutInRoom(next, f.room);
    next->ScheduleStateChange();
    const auto request = next->GetCurrentRequest();
    ASSERT_TRUE(request);
    // The zero step shows its request over the room, and serving it adds one heart, so the room
    // works for the next patient.
    request->Update(0.0f);
    EXPECT_EQ(f.room->GetShownRequest(), request);
    const int level = next->GetPatience()->GetLevel();
    request->Cancel(); // served
    EXPECT_EQ(next->GetPatience()->GetLevel(), level + 1);
}

TEST(InfirmaryPatient, MissingEntranceStillEndsTheStay)
{
    PatientFixture f(true, false);
    f.SeatAtDesk();
    f.patient->SetState(EPatientState::Reception);
    const auto paramedic = f.Paramedic();
    // Leaving with no entrance ends the stay at once.
    f.patient->LeaveInfirmary(paramedic);
    EXPECT_TRUE(f.patient->HasLeft());
    EXPECT_FALSE(paramedic->IsReserved()) << "the paramedic is not kept";
}

TEST(InfirmaryPatient, TransportCarriesThePatientFromTheDeskToItsRoom)
{
    PatientFixture f;
    f.AwaitTransport();
    ASSERT_EQ(f.ward->paramedicQueue.size(), 1u);
    // The secondary flag turns on only once a paramedic takes the transport.
    EXPECT_FALSE(f.patient->GetSecondaryFlag());
    const auto paramedic = f.Paramedic();
    f.ward->ServeParamedic(paramedic);
    EXPECT_TRUE(f.patient->GetSecondaryFlag());
    EXPECT_TRUE(paramedic->IsReserved());
    // Stepped until the patient lies in its room, with its desk slot cleared and its first record
    // raised.
    EXPECT_TRUE(f.RunUntil([&] { return f.patient->GetPatientState() == EPatientState::InRoom; }, {paramedic}));
    EXPECT_EQ(f.RequestType(), 4) << "the first request follows the transport";
    EXPECT_EQ(f.patient->GetClip()->GetParent(), f.room->GetPatientClip());
    EXPECT_FALSE(paramedic->IsReserved());
    EXPECT_FALSE(f.patient->GetReceptionSlot());
}

TEST(InfirmaryPatient, QueuedTransportOfALeavingPatientIsTurnedAway)
{
    PatientFixture f;
    f.SeatAtDesk();
    f.patient->SetState(EPatientState::Reception);
    f.patient->AssignRoom(f.room);
    // The transport errand is queued first; moving out then adds a second errand, for the way out.
    f.patient->MoveToWaitPoint(); // queued: no paramedic is free
    f.patient->GetPatience()->SetLevelQuietly(1);
    f.RunRequest(0.1f);
    f.RunRequest(0.0f);
    f.RunRequest(10.5f);
    ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
    ASSERT_EQ(f.ward->paramedicQueue.size(), 2u) << "the transport, then the way out";

    // The first paramedic gets the stale transport, which it drops at once without taking the
    // patient; the second paramedic walks the patient out.
    const auto first = f.Paramedic();
    f.ward->ServeParamedic(first);
    EXPECT_FALSE(first->IsReserved()) << "the old transport keeps no paramedic";
    EXPECT_FALSE(f.patient->GetSecondaryFlag());
    const auto second = f.Paramedic();
    f.ward->ServeParamedic(second);
    EXPECT_TRUE(f.RunUntil([&] { return f.patient->HasLeft(); }, {second}));
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Moved) << "never back in a room";
    EXPECT_EQ(f.ward->moved, 1);
}

TEST(InfirmaryPatient, TransportWithoutPlacesReleasesTheParamedic)
{
    PatientFixture f;
    f.SeatAtDesk();
    f.patient->SetState(EPatientState::Reception);
    f.neighbourRoom->SetPatient(f.patient);
    f.patient->AssignRoom(f.neighbourRoom);
    // Changing the id of Room02's Def node leaves the transport no place to go.
    f.scene->GetGraphs().front()->FindNode("Floor00Room02Def")->mId = "Gone";
    const auto paramedic = f.Paramedic();
    // The transport is cancelled: the paramedic, the room assignment and the room are all
    // released, and the patient stays at the desk in Reception.
    f.patient->TransportToRoom(paramedic);
    EXPECT_FALSE(paramedic->IsReserved());
    EXPECT_FALSE(f.patient->GetRoom()) << "the player may drop the patient again";
    EXPECT_FALSE(f.neighbourRoom->GetOccupant()) << "the room she never reached is free again";
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Reception);
    EXPECT_TRUE(f.patient->GetReceptionSlot());
}

TEST(InfirmaryPatient, VisitComesAndGoes)
{
    // The seed makes the draws repeat; the visit length drawn must fall between 4 and 12 s.
    Vela::SeedRand15(5);
    PatientFixture f;
    const auto visitor = f.InRoomWithVisitor({6, 4});
    // The visit record comes first and a visitor is free, so the visit starts at once and reserves
    // the visitor.
    f.patient->ScheduleStateChange();
    ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Visitor);
    ASSERT_EQ(f.RequestType(), TInfirmaryPatient::kVisitor);
    EXPECT_TRUE(visitor->IsReserved());
    // Stepped until the visitor reaches the room and the progress bar starts; the visitor then
    // hangs under the room's visitor clip.
    EXPECT_TRUE(f.RunUntil([&] { return f.room->IsProgressBarActive(); }, {visitor}));
    EXPECT_EQ(visitor->GetClip()->GetParent(), f.room->GetVisitorClip());
    const float length = f.patient->GetCurrentRequest()->GetServiceTime();
    EXPECT_GE(length, 4.0f);
    EXPECT_LE(length, 12.01f);

    f.patient->CompleteVisitorRequest(); // the nurse ends the visit
    // Ending the visit sends the visitor home, back under Characters, and the list resumes with
    // type 4.
    EXPECT_TRUE(f.RunUntil([&] { return !visitor->IsReserved(); }, {visitor}));
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_EQ(f.RequestType(), 4);
    EXPECT_EQ(visitor->GetClip()->GetParent(), f.scene->GetClip("_root.Characters"));
}

TEST(InfirmaryPatient, VisitEndingAfterThePatientLeftKeepsItLeaving)
{
    PatientFixture f;
    const auto visitor = f.InRoomWithVisitor({6});
    f.patient->ScheduleStateChange();
    f.RunUntil([&] { return f.room->IsProgressBarActive(); }, {visitor});
    // The patient is moved out mid-visit; the visitor still goes home and the patient stays Moved.
    f.patient->GetPatience()->SetLevelQuietly(1);
    f.patient->SetState(EPatientState::Moved); // patience ran out during the visit
    EXPECT_TRUE(f.RunUntil([&] { return !visitor->IsReserved(); }, {visitor}));
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
}

TEST(InfirmaryPatient, NoFreeVisitorRetriesLater)
{
    PatientFixture f;
    f.AddRequest(6);
    f.Remake();
    PatientFixture::PutInRoom(f.patient, f.room);
    // No visitor is registered yet, so the visit record waits in the list.
    f.patient->ScheduleStateChange();
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    ASSERT_EQ(f.patient->GetRequestList().size(), 1u) << "the record waits for a visitor";
    const auto visitor = f.Visitor();
    f.ward->visitors.push_back(visitor);
    // At 2.6 s the retry finds the new visitor and the visit starts.
    f.patient->Update(2.6f);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Visitor);
}

// A request put up in place of one still running ends that one without
// running the sequencer: otherwise the next record (here a visit, with a
// visitor free) would be raised too and then overwritten, leaving her
// visited with a request that is not the visit, for good.
TEST(InfirmaryPatient, ReplacingARunningRequestPutsUpOnlyTheNewOne)
{
    PatientFixture f;
    const auto visitor = f.InRoomWithVisitor({6});
    f.patient->NewRequest(4, 0.0f);
    const auto running = f.patient->GetCurrentRequest();
    f.patient->NewRequest(10, 0.0f);
    // The first request ends as finished, not cancelled, and the visit record stays pending.
    EXPECT_EQ(running->GetState(), TRequest::kFinished);
    EXPECT_EQ(f.RequestType(), 10);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_EQ(f.patient->GetRequestList().size(), 1u) << "the visit is still to come";
    EXPECT_FALSE(visitor->IsReserved());
}

// A pet that comes in while she waits for a visitor holds her request until
// the nurse sends it away; what she was served before does not come back.
TEST(InfirmaryPatient, PetDuringTheVisitorRetryKeepsItsRequestAndTheServedOneStaysServed)
{
    PatientFixture f;
    f.AddRequest(4);
    f.AddRequest(6);
    f.Remake();
    PatientFixture::PutInRoom(f.patient, f.room);
    f.patient->ScheduleStateChange();
    // The first record is served while no visitor exists, so the visit waits, and a pet arrives
    // before the retry.
    f.patient->GetCurrentRequest()->Cancel(); // served; no visitor is free yet
    f.room->SetPet(std::make_shared<TCharacter>());
    ASSERT_EQ(f.RequestType(), TInfirmaryPatient::kPet);
    const auto pet = f.patient->GetCurrentRequest();
    const auto visitor = f.Visitor();
    f.ward->visitors.push_back(visitor);

    f.patient->Update(2.6f); // the retry comes due
    // The retry leaves the pet request in place and does not start the visit.
    EXPECT_EQ(f.patient->GetCurrentRequest(), pet);
    EXPECT_EQ(pet->GetState(), TRequest::kActive);
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);

    pet->Cancel(); // the nurse sends the pet away
    // Only once the pet is sent away does the pending visit start, emptying the list.
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Visitor);
    EXPECT_EQ(f.RequestType(), TInfirmaryPatient::kVisitor);
    EXPECT_TRUE(f.patient->GetRequestList().empty());

    // The nurse ends the visit when it is due; the stay ends.
    EXPECT_TRUE(f.RunUntil(
        [&] {
            // The condition ends the visit whenever it is pending, doing the nurse's part, and
            // waits for the cure; on failure the message shows where the patient got stuck.
            if (f.patient->IsVisitorPending())
                f.patient->CompleteVisitorRequest();
            return f.patient->GetPatientState() == EPatientState::Healed;
        },
        {visitor}))
        << "state " << static_cast<int>(f.patient->GetPatientState()) << " request " << f.RequestType();
    EXPECT_FALSE(visitor->IsReserved()) << "the visitor went home";
}

TEST(InfirmaryPatient, SurgeryInEitherOrderOfArrival)
{
    struct SurgeryOrderCase {
        const char* name;
        float doctorSpeed;
    };
    // A slow doctor reaches the table after the patient is in; a fast one before.
    for (const SurgeryOrderCase& c : {SurgeryOrderCase{"DoctorFirst", 2000.0f}, SurgeryOrderCase{"PatientFirst", 20.0f}}) {
        SCOPED_TRACE(c.name);
        PatientFixture f;
        // Surgery first, then type 4.
        f.AddRequest(5);
        f.AddRequest(4);
        f.Remake();
        const auto surgery = f.SurgeryRoom();
        PatientFixture::PutInRoom(f.patient, f.room);
        // The surgery record raises the kSurgery request before any staff are called; the
        // paramedic then becomes the patient's escort.
        f.patient->ScheduleStateChange();
        ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Surgery);
        ASSERT_EQ(f.RequestType(), TInfirmaryPatient::kSurgery) << "raised before any staff came";
        const auto surgeryRequest = f.patient->GetCurrentRequest();
        const auto staff = f.CallForSurgery(c.doctorSpeed);
        const auto paramedic = staff.paramedic;
        const auto doctor = staff.doctor;
        EXPECT_EQ(f.patient->GetEscort(), paramedic);

        // After the operation the patient's bed holds laundry, and the surgery request is parked
        // behind it.
        ASSERT_TRUE(f.RunUntil([&] { return f.RequestType() == TInfirmaryPatient::kLaundry; }, {paramedic, doctor}));
        EXPECT_EQ(f.patient->GetParkedRequest(), surgeryRequest);
        EXPECT_TRUE(f.RunUntil([&] { return f.patient->IsInWheelchair(); }, {paramedic, doctor}))
            << "back from the operation, the patient waits for its bed to be cleared";
        EXPECT_EQ(surgery->operations, 1);
        EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Surgery);
        f.patient->GetCurrentRequest()->Cancel(); // the nurse takes the laundry
        // Serving the laundry brings the parked surgery request back.
        EXPECT_EQ(f.patient->GetCurrentRequest(), surgeryRequest);

        // The patient is then wheeled back and the surgery request cancelled as done, adding one
        // heart, 3 to 4. The doctor is freed first and the paramedic later, with the escort
        // cleared and one operation in all.
        EXPECT_TRUE(f.RunUntil([&] { return f.RequestType() == 4; }, {paramedic, doctor}));
        EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
        EXPECT_EQ(surgeryRequest->GetState(), TRequest::kCancelled);
        EXPECT_EQ(f.Level(), 4) << "one heart for the surgery, once";
        EXPECT_FALSE(doctor->IsReserved());
        EXPECT_TRUE(f.RunUntil([&] { return !paramedic->IsReserved(); }, {paramedic, doctor}));
        EXPECT_FALSE(f.patient->GetEscort());
        EXPECT_EQ(surgery->operations, 1);
        EXPECT_EQ(doctor->GetClip()->GetParent(), f.scene->GetClip("_root.Characters"));
    }
}

TEST(InfirmaryPatient, SurgeryWithoutASurgeryRoomReleasesTheStaff)
{
    PatientFixture f;
    f.AddRequest(5);
    f.AddRequest(4);
    f.Remake();
    PatientFixture::PutInRoom(f.patient, f.room);
    f.patient->ScheduleStateChange();
    // No surgery room is registered, so both staff are released and the list carries on.
    const auto staff = f.CallForSurgery(200.0f);
    EXPECT_FALSE(staff.paramedic->IsReserved());
    EXPECT_FALSE(staff.doctor->IsReserved());
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_EQ(f.RequestType(), 4) << "the patient carries on with its list";
}

TEST(InfirmaryPatient, MovedDuringSurgeryLeavesWithItsEscort)
{
    PatientFixture f;
    f.AddRequest(5);
    f.Remake();
    f.SurgeryRoom();
    PatientFixture::PutInRoom(f.patient, f.room);
    f.patient->ScheduleStateChange();
    // The slow doctor arrives after the patient.
    const auto staff = f.CallForSurgery(20.0f);
    const auto paramedic = staff.paramedic;
    const auto doctor = staff.doctor;
    ASSERT_TRUE(f.RunUntil([&] { return f.RequestType() == TInfirmaryPatient::kLaundry; }, {paramedic, doctor}));
    f.patient->GetPatience()->SetLevelQuietly(1);
    // The patient is moved while its escort is still on hand, so no new paramedic errand is
    // queued.
    f.patient->SetState(EPatientState::Moved);
    EXPECT_TRUE(f.ward->paramedicQueue.empty()) << "the escort takes it out";
    f.patient->GetCurrentRequest()->Cancel(); // the nurse takes the laundry
    // Once the laundry is served, the escort takes the patient out; both staff are freed in the
    // end.
    EXPECT_TRUE(f.RunUntil([&] { return f.patient->HasLeft(); }, {paramedic, doctor}));
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::Moved);
    EXPECT_TRUE(f.RunUntil([&] { return !paramedic->IsReserved() && !doctor->IsReserved(); }, {paramedic, doctor}));
}

TEST(InfirmaryPatient, JoinPairTakesThePairsRequests)
{
    PatientFixture f;
    // A fresh configuration with a pair record that asks for Heart, then Chart.
    f.ward->config = TInfirmaryConfig::Create(TestSupport::WorldGame::Make(TestSupport::WorldScene(
        "", R"(<struct name="PatientPairCfg" Template="Pair" ID="Pair" Requests="0,Heart, 0,Chart"/>)")));
    PatientFixture::PutInRoom(f.patient, f.room);
    // An unknown record name leaves the patient without a request.
    f.patient->JoinPair("Nobody");
    EXPECT_FALSE(f.patient->GetCurrentRequest()) << "an unknown record changes nothing";

    // The empty list starts Heart at once and keeps Chart pending.
    f.patient->JoinPair("PatientPair");
    EXPECT_EQ(f.RequestType(), TInfirmaryPatient::kHeart) << "an empty list starts the pair's first request";
    ASSERT_EQ(f.patient->GetRequestList().size(), 1u);

    // Joining again while Chart is pending leaves one record pending and Heart still up.
    f.patient->JoinPair("PatientPair");
    EXPECT_EQ(f.patient->GetRequestList().size(), 1u) << "with records pending the sequencer takes the next itself";
    EXPECT_EQ(f.RequestType(), TInfirmaryPatient::kHeart);
}

TEST(InfirmaryPatient, PairHealsTogether)
{
    PatientFixture f;
    const auto partner = f.PairInDoubleRoom();
    // Before joining, the passive partner's own request is kHeart.
    EXPECT_EQ(partner->GetCurrentRequest()->GetType(), TInfirmaryPatient::kHeart);
    f.patient->JoinPair("PatientPair");
    // The pair asks for what the active partner asks for: the passive one's
    // own request is a placeholder (from then on B's requests are A's).
    ASSERT_TRUE(f.patient->GetCurrentRequest());
    // Both halves' effective request is the active half's current one.
    EXPECT_EQ(f.patient->GetEffectiveRequest(), f.patient->GetCurrentRequest());
    EXPECT_EQ(partner->GetEffectiveRequest(), f.patient->GetCurrentRequest());

    // Healing the active half heals the passive one too: two cures and one love particle.
    f.patient->GetPatience()->SetLevelQuietly(4);
    f.patient->SetState(EPatientState::Healed);
    EXPECT_EQ(partner->GetPatientState(), EPatientState::Healed);
    EXPECT_EQ(f.ward->healed, 2);
    EXPECT_EQ(f.ward->screen->spawned, std::vector<std::string>{"PARTICLE_H_LOVE"}) << "once, at the Paired room";
}

TEST(InfirmaryPatient, APairWelcomesAPetByThePairsOwnRequest)
{
    PatientFixture f;
    const auto partner = f.PairInDoubleRoom();
    // The pair's record asks for Chart, which is type 4.
    f.patient->JoinPair("PatientPair");
    ASSERT_EQ(f.RequestType(), 4);
    // The active half asks for the pair's chart, a thing the nurse carries,
    // not for the passive half's heart placeholder.
    EXPECT_TRUE(f.room->CanPatientTakePet());
    EXPECT_FALSE(f.neighbourRoom->CanPatientTakePet()) << "the passive half does not lie in wait";
}

TEST(InfirmaryPatient, VisitWithoutAnEntranceIsDroppedAndFreesTheVisitor)
{
    // With no entrance the visitor cannot come, so the visit record is dropped and the visitor
    // freed.
    PatientFixture f(true, false);
    const auto visitor = f.InRoomWithVisitor({6, 4});
    f.patient->ScheduleStateChange();
    EXPECT_FALSE(visitor->IsReserved());
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_EQ(f.RequestType(), 4) << "the visit is dropped, the list goes on";
}

TEST(InfirmaryPatient, LeavingPatientTurnsAVisitorAway)
{
    PatientFixture f;
    PatientFixture::PutInRoom(f.patient, f.room);
    // A moved patient with no hearts refuses a visitor and releases it.
    f.patient->GetPatience()->SetLevelQuietly(0);
    f.patient->SetState(EPatientState::Moved);
    const auto visitor = f.Visitor();
    visitor->SetReserved(true);
    EXPECT_FALSE(f.patient->CallVisitor(visitor));
    EXPECT_FALSE(visitor->IsReserved());
}

TEST(InfirmaryPatient, AssignedRoomShowsTheRequestBubble)
{
    PatientFixture f;
    // The request is shown before any room is assigned.
    f.patient->NewRequest(4, 0.0f);
    f.RunRequest(0.0f);
    ASSERT_TRUE(f.patient->GetCurrentRequest()->IsVisible());
    // The bubble follows the assignment: the same room assigned again keeps one bubble, another
    // room takes it over and null takes it away.
    f.patient->AssignRoom(f.room);
    EXPECT_EQ(f.room->GetShownRequest(), f.patient->GetCurrentRequest());
    f.patient->AssignRoom(f.room);
    EXPECT_EQ(f.scene->GetClip("_root.Room01.Request")->GetChildCount(), 1u) << "the same room keeps one bubble";
    f.patient->AssignRoom(f.neighbourRoom);
    EXPECT_FALSE(f.room->GetShownRequest());
    EXPECT_EQ(f.neighbourRoom->GetShownRequest(), f.patient->GetCurrentRequest());
    f.patient->AssignRoom(nullptr);
    EXPECT_FALSE(f.neighbourRoom->GetShownRequest());
}

TEST(InfirmaryPatient, PatientWithoutClipsOrMeterStillLeaves)
{
    // No roam spots and no entrance, and the Bare clip has no children, so there are no hearts or
    // animation clips.
    PatientFixture f(false, false);
    f.AddRequest(13);
    const auto bare = f.Track(TInfirmaryPatient::Create(f.ward, f.scene->GetClip("_root.Characters.Bare"), f.config));
    ASSERT_TRUE(bare);
    PatientFixture::PutInRoom(bare, f.neighbourRoom); // Room02: no "ADHD" node, no visitor spot
    bare->ScheduleStateChange();
    // Ten seconds of 0.1 s frames, with patient and request stepped together, for a request of
    // type 13.
    for (int i = 0; i < 100; ++i) {
        bare->Update(0.1f);
        if (const auto request = bare->GetCurrentRequest())
            request->Update(0.1f);
    }
    EXPECT_EQ(bare->GetPatientState(), EPatientState::Moved) << "no hearts to lose: it is moved out";
    const auto paramedic = f.Paramedic();
    // Serving a paramedic raises kLaundryOut at once; serving that ends the stay and frees the
    // paramedic.
    ASSERT_TRUE(f.ward->ServeParamedic(paramedic));
    ASSERT_TRUE(bare->GetCurrentRequest());
    EXPECT_EQ(bare->GetCurrentRequest()->GetType(), TInfirmaryPatient::kLaundryOut)
        << "no entrance: it leaves without a walk, its laundry behind";
    bare->GetCurrentRequest()->Cancel();
    EXPECT_TRUE(bare->HasLeft());
    EXPECT_FALSE(paramedic->IsReserved());
}

} // namespace

// The ward's real staff, with the character records they need, serving the
// patient's errands through the interfaces the patient knows them by.
struct RealStaffFixture : PatientFixture {
    // Loads the paramedic, doctor and pet records that the real characters are made from.
    RealStaffFixture() { UseStaffRecords(); }
    std::shared_ptr<TInfirmaryParamedic> RealParamedic() const
    {
        // Made on the Paramedic01 clip; the tests assert it is not null before using it.
        return TInfirmaryParamedic::Create(ward, scene->GetClip("_root.Characters.Paramedic01"));
    }
};

TEST(InfirmaryPatient, RealParamedicWheelsThePatientToItsRoom)
{
    RealStaffFixture f;
    f.AwaitTransport();
    const auto paramedic = f.RealParamedic();
    ASSERT_TRUE(paramedic);
    // The real paramedic takes the queued transport and remembers the patient.
    f.ward->ServeParamedic(paramedic);
    EXPECT_EQ(paramedic->GetPatient(), f.patient);
    // It first picks the patient up, then delivers it to its bed, and is released afterwards.
    EXPECT_TRUE(f.RunUntil([&] { return paramedic->IsCarrying(); }, {paramedic}));
    EXPECT_TRUE(f.RunUntil([&] { return f.patient->GetPatientState() == EPatientState::InRoom; }, {paramedic}));
    EXPECT_EQ(f.patient->GetClip()->GetParent(), f.room->GetPatientClip());
    EXPECT_TRUE(f.RunUntil([&] { return !paramedic->IsReserved(); }, {paramedic}));
    EXPECT_FALSE(paramedic->IsCarrying());
    EXPECT_FALSE(paramedic->GetPatient()) << "the paramedic forgets the patient it brought";
}

TEST(InfirmaryPatient, RealDoctorOperatesInTheRealSurgeryRoom)
{
    RealStaffFixture f;
    f.AddRequest(5);
    f.AddRequest(4);
    f.Remake();
    // A real surgery room on the SurgeryRoom clip takes the fake one's place.
    const auto surgery = TInfirmarySurgeryRoom::Create(f.ward, f.scene->GetClip("_root.SurgeryRoom"));
    ASSERT_TRUE(surgery);
    f.ward->surgeryRoom = surgery;
    PatientFixture::PutInRoom(f.patient, f.room);
    f.patient->ScheduleStateChange();
    ASSERT_EQ(f.patient->GetPatientState(), EPatientState::Surgery);
    const auto paramedic = f.RealParamedic();
    const auto doctor = TInfirmaryDoctor::Create(f.ward, f.scene->GetClip("_root.Characters.Doctor01"));
    ASSERT_TRUE(paramedic && doctor);
    f.ward->ServeParamedic(paramedic);
    // Serving the paramedic queues exactly one doctor request, answered here with the real doctor.
    ASSERT_EQ(f.ward->doctorQueue.size(), 1u);
    f.ward->doctorQueue.front()(doctor);
    EXPECT_EQ(paramedic->GetPatient(), f.patient);

    // Once the operation has started, its length equals the doctor's surgery time.
    ASSERT_TRUE(f.RunUntil([&] { return surgery->GetSurgeryLength() > 0.0f; }, {paramedic, doctor}, surgery))
        << "the doctor starts the room's operation";
    EXPECT_FLOAT_EQ(surgery->GetSurgeryLength(), doctor->GetSurgeryTime());
    // Next comes laundry in the bed while the patient waits in its wheelchair; serving it lets the
    // patient back in and frees both staff.
    ASSERT_TRUE(f.RunUntil([&] { return f.RequestType() == TInfirmaryPatient::kLaundry && f.patient->IsInWheelchair(); },
                           {paramedic, doctor}, surgery));
    f.patient->GetCurrentRequest()->Cancel(); // the nurse takes the laundry
    EXPECT_TRUE(f.RunUntil([&] { return f.RequestType() == 4; }, {paramedic, doctor}, surgery));
    EXPECT_EQ(f.patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_FALSE(doctor->IsReserved());
    EXPECT_TRUE(f.RunUntil([&] { return !paramedic->IsReserved(); }, {paramedic, doctor}, surgery));
    EXPECT_FALSE(paramedic->GetPatient());
}

TEST(InfirmaryPatient, RoomTakesAPetOnlyFromALyingPatientWithoutOtherNeeds)
{
    struct PetWelcomeCase {
        const char* name;
        bool patientInRoom;
        int request; // -1: none raised yet
        EPatientState state;
        bool welcome;
    };
    // An empty room refuses a pet. A lying patient welcomes one when nothing is asked yet or when
    // it asks for a thing the nurse carries. A patient waiting for laundry, or out of its bed,
    // refuses one.
    const PetWelcomeCase cases[] = {
        {"EmptyRoom", false, -1, EPatientState::InRoom, false},
        {"NothingAskedYet", true, -1, EPatientState::InRoom, true},
        {"AsksForAThingTheNurseCarries", true, 4, EPatientState::InRoom, true},
        {"WaitsForItsLaundry", true, TInfirmaryPatient::kLaundry, EPatientState::InRoom, false},
        {"NotLyingInItsRoom", true, 4, EPatientState::Roaming, false},
    };
    for (const PetWelcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PatientFixture f;
        if (c.request >= 0)
            f.AddRequest(c.request);
        f.Remake();
        if (c.patientInRoom) {
            PatientFixture::PutInRoom(f.patient, f.room);
            // The sequencer runs only when a record exists, so NothingAskedYet keeps no request.
            if (c.request >= 0)
                f.patient->ScheduleStateChange();
            ASSERT_EQ(f.RequestType(), c.request);
            // The state is set directly, after the request is up.
            if (c.state != EPatientState::InRoom)
                f.patient->SetState(c.state);
        }
        EXPECT_EQ(f.room->CanPatientTakePet(), c.welcome);
    }
}

TEST(InfirmaryPatient, OwnPetMakesItsHomeByTheAssignedRoom)
{
    PatientFixture f(true, true, "Dog");
    const auto pet = f.patient->GetOwnPet();
    ASSERT_TRUE(pet);
    // The pet has no home until its owner is assigned a room. It then lives at that room's visitor
    // node, inside.
    EXPECT_FALSE(pet->GetHome());
    f.patient->AssignRoom(f.room);
    EXPECT_EQ(pet->GetHome(), f.room->GetVisitorNode());
    EXPECT_TRUE(pet->GetHome()) << "the room has a visitor spot";
    EXPECT_TRUE(pet->IsInside());
}
