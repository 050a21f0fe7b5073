// A small ward for the tests of patient arrivals and of the play tick: a
// world with reception desks made from graph nodes, patient templates in the
// library ("Man", "Woman"), their customer records, and schedule entries
// filled by the test. Patients it creates are let go of (DropCallbacks) when
// the fixture ends, as the world does at the end of a level.
#pragma once

#include "Engine/TTutorial.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "World/TPatience.h"
#include "World/TReception.h"
#include "tests/Support/GameScreenSupport.h"
#include "tests/Support/WardWorldTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// A patient clip with a five-heart patience meter and the poses a patient shows.
inline std::string SchedulePatientXml(const std::string& name, int x = 0, int y = 0)
{
    std::string xml = "<clip name='" + name + "' transx='" + std::to_string(x) + "' transy='" + std::to_string(y) +
                      "'><clip name='Health'>";
    for (int i = 1; i <= 5; ++i)
        xml += "<clip name='Heart" + std::to_string(i) + "'><clip name='Icon'/></clip>";
    return xml +
           "</clip><clip name='AnimIdle'/><clip name='AnimReception'/><clip name='AnimPick'/><clip name='AnimRoom'/>"
           "<clip name='AnimJoy'/><clip name='AnimWheelchair'/></clip>";
}

inline std::string ScheduleNodeXml(const std::string& name, const std::string& id, int x, int y,
                                   const std::vector<std::string>& links)
{
    std::string xml = "<node name='" + name + "' id='" + id + "' transx='" + std::to_string(x) + "' transy='" +
                      std::to_string(y) + "'>";
    for (const std::string& link : links)
        xml += "<neighbour name='" + link + "' weight='1'/>";
    return xml + "</node>";
}

// Desk 0 with `entranceSlots` places and desk 1 (the heliport) with one, on
// one corridor that ends at the "Entrance".
inline std::string ScheduleGraphXml(int entranceSlots)
{
    std::string xml = "<graph name='Walk'>" + ScheduleNodeXml("Hall", "Hall", 100, 400, {"Door", "Heli"}) +
                      ScheduleNodeXml("Door", "Entrance", 0, 400, {"Hall"}) +
                      ScheduleNodeXml("Heli", "Reception01Slot01", 300, 100, {"Hall"});
    for (int slot = 1; slot <= entranceSlots; ++slot)
        xml += ScheduleNodeXml("Desk" + std::to_string(slot), "Reception00Slot0" + std::to_string(slot),
                               100 + 20 * slot, 420, {"Hall"});
    return xml + "</graph>";
}

inline const char* ScheduleRecordsXml()
{
    return "<struct name='PatientManCfg' Template='Man' Requests='0,Medicine' ID='Flu' Gender='Male'/>"
           "<struct name='PatientWomanCfg' Template='Woman' Requests='0,Medicine' ID='Flu' Gender='Female'/>"
           "<struct name='PatientLostCfg' Template='Nobody' Requests='0,Medicine' ID='Flu'/>";
}

struct ScheduleWard {
    // The world's stage sections (a "Level00Cfg" with the shift's time, goals and so on), more root
    // clips and the clips that start under "Characters".
    explicit ScheduleWard(const std::string& stage, int entranceSlots = 1, const std::string& root = "",
                          bool endless = false, const std::string& characters = "")
        : made(MakeWardWorld("<clip name='Characters'>" + characters + "</clip>" + root +
                                 ScheduleGraphXml(entranceSlots),
                             ScheduleRecordsXml() + stage,
                             SchedulePatientXml("Man") + SchedulePatientXml("Woman")))
    {
        world = made.world;
        if (endless)
            world->mConfig = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(made.screen->GetScene(), 0, 10, true);
        for (int desk = 0; desk < 2; ++desk)
            world->mReceptionDesks.push_back(TReception::Create(desk, world));
    }
    ~ScheduleWard()
    {
        for (const auto& patient : world->mPatients)
            patient->DropCallbacks();
        for (const auto& patient : lying)
            patient->DropCallbacks();
        world->mParamedicJobs.clear();
        world->mDoctorJobs.clear();
    }

    // Appends an entry: the gap before it, its customer record and its desk.
    std::shared_ptr<TInfirmaryImpl::TInfirmaryPatientInfo> Add(float time, const std::string& customer, int desk)
    {
        auto entry = std::make_shared<TInfirmaryImpl::TInfirmaryPatientInfo>();
        entry->mNumber = static_cast<int>(world->mSchedule.size());
        entry->mTime = time;
        entry->mCustomerName = customer;
        const auto record = world->mConfig->FindCustomerConfig(customer);
        entry->mTemplate = record ? record->mTemplate : "Nobody";
        entry->mArrivalIndex = desk;
        world->mSchedule.push_back(entry);
        return entry;
    }
    std::vector<std::string> PatientNames() const
    {
        std::vector<std::string> names;
        for (const auto& patient : world->mPatients)
            names.push_back(patient->GetClip() ? patient->GetClip()->GetName() : "");
        return names;
    }
    std::shared_ptr<Vela::Clip> Characters() const { return made.screen->GetScene()->GetClip("_root.Characters"); }
    // Frees the desk place of the patient (it moves on to its room).
    static void LeaveDesk(const std::shared_ptr<TInfirmaryPatient>& patient)
    {
        const auto slot = patient->GetReceptionSlot();
        if (slot && slot->mRelease) {
            const auto release = slot->mRelease;
            release();
        }
    }

    // A patient room of the world under that number, for a root clip "RoomNN" made by ScheduleRoomXml.
    std::shared_ptr<TInfirmaryRoom> MakeRoom(int number) { return AddWardRoom(world, number, 50); }
    // A patient of that record on the root clip `clip`, lying in the room with a request of that type.
    std::shared_ptr<TInfirmaryPatient> Lay(const std::string& clip, const std::shared_ptr<TInfirmaryRoom>& room,
                                           const std::string& customer, int request, int patience = 5)
    {
        const auto record =
            std::dynamic_pointer_cast<TInfirmaryPatientConfig>(world->mConfig->FindCustomerConfig(customer));
        auto patient = TInfirmaryPatient::Create(world, made.screen->GetScene()->GetClip("_root." + clip), record);
        lying.push_back(patient);
        patient->AssignRoom(room);
        room->SetPatient(patient);
        patient->EnterRoom(nullptr, nullptr);
        patient->SetState(EPatientState::InRoom);
        patient->NewRequest(request, 0.0f);
        patient->GetPatience()->SetLevelQuietly(patience);
        return patient;
    }
    // A tutorial on a screen of its own (with its Next and Skip buttons) whose
    // first step asks for a patient and whose second explains something.
    void StartTutorial()
    {
        const std::string text =
            "<scene><root><clip name='Tutorial'><clip name='Arrive'><clip name='Action'><clip name='SpawnPatient'/>"
            "</clip></clip><clip name='Explain'><clip name='Action'><clip name='Look'/></clip></clip></clip>"
            "<clip name='NextHost'/><clip name='SkipHost'/></root><variables>"
            "<struct name='TutorialNextButton' clip='NextHost' width='40' height='20'/>"
            "<struct name='TutorialSkipButton' clip='SkipHost' width='40' height='20'/></variables></scene>";
        auto scene = Vela::Scene::Create();
        scene->LoadFromMemory({text.begin(), text.end()}, "tutorial.xml");
        scene->SetLayerMask(1);
        tutorialScreen = SceneButtonScreen::Make(scene);
        world->mTutorial = TTutorial::Create(world, "", tutorialScreen);
        if (world->mTutorial)
            world->mTutorial->Advance(nullptr);
    }

    WardWorld made;
    std::shared_ptr<TInfirmaryImpl> world;
    std::vector<std::shared_ptr<TInfirmaryPatient>> lying;
    std::shared_ptr<SceneButtonScreen> tutorialScreen;
};

inline std::string ScheduleRoomXml(const std::string& name, int x)
{
    return "<clip name='" + name + "' transx='" + std::to_string(x) +
           "' transy='100'><clip name='Request'/><clip name='Patient'/><clip name='Stand'/><clip name='Health'/>"
           "<clip name='Item'/></clip>";
}

} // namespace TestSupport
