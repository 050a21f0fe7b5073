// A small ward for the tests of deliveries and scoring: a world with its
// nurse (a cart of four slots, gestures that last until their animation
// ends), two patient rooms (room 1 with an overlay layer, room 2 without), a
// department over both rooms, a pet, the laundry machine's bubbles, an air
// conditioner's clips, a tutorial of two steps and the point-effect
// templates, built on MakeWardWorld. Patients are real ones, put into their
// rooms as the paramedic would; the requests a test asks for are registered
// with the world under the patient's clip name, as patients register theirs.
#pragma once

#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryPointEffect.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "World/TPatience.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/WardWorldTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

namespace ScoringScene {

inline std::string Lines(int count)
{
    std::string xml;
    for (int i = 0; i < count; ++i)
        xml += "<clip name='Line0" + std::to_string(i) + "'><text name='Text' sText=''/></clip>";
    return xml;
}

inline std::string Patient(const std::string& name)
{
    std::string xml = "<clip name='" + name + "'><clip name='Health'>";
    for (int i = 1; i <= 5; ++i)
        xml += "<clip name='Heart" + std::to_string(i) + "'><clip name='Icon'/></clip>";
    return xml + "</clip><clip name='AnimIdle'/><clip name='AnimRoom'/><clip name='ComboIcon'/></clip>";
}

// A room at (x, 100); its overlay layer, when it has one, at (x, 60).
inline std::string Room(const std::string& name, int x, bool overlay)
{
    std::string xml = "<clip name='" + name + "' transx='" + std::to_string(x) +
                      "' transy='100'><clip name='Patient' transx='10' transy='20'/><clip name='Health'/>"
                      "<clip name='Request'/><clip name='Flowers' visible='false'/></clip>";
    if (overlay)
        xml += "<clip name='" + name + "Overlay' transx='" + std::to_string(x) + "' transy='60'/>";
    return xml;
}

inline std::string Cart()
{
    std::string xml = "<clip name='Cart'><clip name='Cart0'><clip name='Right'/><clip name='Slots'>";
    for (int i = 1; i <= 4; ++i)
        xml += "<clip name='Slot0" + std::to_string(i) + "'/>";
    return xml + "</clip></clip></clip>";
}

inline std::string Root()
{
    return "<clip name='PointEffects'/><clip name='LargePointEffects'/><clip name='WaterSplash'/>"
           "<clip name='ParticleBubbles' transx='800' transy='400'/>"
           "<clip name='Tutorial'><clip name='ToThePharmacy'><clip name='Action'><clip name='PharmacyDef'/></clip>"
           "</clip><clip name='Later'><clip name='Next'/></clip></clip><clip name='NextHost'/><clip name='SkipHost'/>"
           "<clip name='AirConditioner'><rotator name='Animation' fRotationSpeed='100'/><clip name='Lightning'/>"
           "</clip><clip name='HeatOverlay'/>"
           "<clip name='Characters'><clip name='Nurse'><clip name='AnimIdle'/><clip name='AnimClean'/>"
           "<clip name='AnimGoOut'/><clip name='AnimDeny'/>" +
           Cart() + "</clip>" + Patient("Patient01") + Patient("Patient02") +
           "<clip name='Pet01'><clip name='AnimIdle'/><clip name='AnimWalk'/></clip></clip>" +
           Room("Room01", 100, true) + Room("Room02", 300, false) +
           "<clip name='Department'><clip name='Background'><clip name='Normal'/><clip name='Active'/></clip>"
           "<clip name='Slots'><clip name='Slot0'/><clip name='Slot1'/></clip></clip>"
           "<graph name='Walk'>"
           "<node name='Floor02Room01Def' id='Room01Def' transx='140' transy='300'>"
           "<neighbour name='Floor02Room01Visitor' weight='1'/></node>"
           "<node name='Floor02Room01Visitor' id='Room01Visitor' transx='150' transy='300'>"
           "<neighbour name='Floor02Room01Def' weight='1'/></node>"
           "<node name='Floor03Room02Def' id='Room02Def' transx='340' transy='300'/></graph>";
}

inline std::string Library()
{
    return "<clip name='PointEffect'>" + Lines(4) + "</clip><clip name='LargePointEffect'>" + Lines(1) +
           "</clip><clip name='WaterSlpash'/>";
}

// The points of the requests used here.
inline const char* RequestPoints()
{
    return "<struct name='RequestPoints' Medicine='100' Chart='100' Syringe='100' Clothes='100' Bucket='50' "
           "Flowers='70' Pills='40' Laundry='100'/>";
}

// The nurse, the pet, the department over rooms 1 and 2, then the given sections.
inline std::string Variables(const std::string& more)
{
    return "<struct name='CharacterNurseCfg' Speed='200'/><struct name='CharacterIntruderCfg' Speed='100'/>"
           "<struct name='DepartmentCfg' Rooms='1, 2' Points='300'/>" +
           more;
}

} // namespace ScoringScene

struct ScoringWard {
    // The level's sections besides the nurse's, the pet's and the department's.
    explicit ScoringWard(const std::string& moreVariables = "",
                         const std::string& requestPoints = ScoringScene::RequestPoints())
        : made(MakeWardWorld(ScoringScene::Root(), ScoringScene::Variables(requestPoints + moreVariables),
                             ScoringScene::Library())),
          world(made.world), scene(made.screen->GetScene())
    {
        // Gestures are animations that hold their state until they end.
        services->AddSheet("NURSE_GESTURE", 40, 10, 4, 1, Vela::ImageAnimation::kOnce, 10);
        for (const char* gesture : {"AnimClean", "AnimGoOut", "AnimDeny"}) {
            auto image = std::make_shared<Vela::TImageExRenderable>("NURSE_GESTURE");
            image->PlayFrom(0);
            scene->GetClip(std::string("_root.Characters.Nurse.") + gesture)->SetContent(image);
        }
        world->mNurse = TInfirmaryNurse::Create(world, scene->GetClip("_root.Characters.Nurse"));
        for (int number : {1, 2}) {
            auto record = std::make_shared<TInfirmaryRoomConfig>();
            record->mName = "Room0" + std::to_string(number);
            record->mClip = record->mName;
            record->mWidth = 50;
            record->mHeight = 50;
            world->mRooms[number] = TInfirmaryRoom::Create(world, record);
        }
        if (auto department = TInfirmaryDepartment::Create(world, scene->GetClip("_root.Department")))
            world->mDepartments.push_back(department);
    }
    // Patients and pets hold themselves through their continuations while they wait.
    ~ScoringWard()
    {
        for (const auto& patient : world->mPatients)
            patient->DropCallbacks();
        for (const auto& pet : world->mPets)
            pet->DropCallbacks();
        if (world->mNurse)
            world->mNurse->DropCallbacks();
    }

    std::shared_ptr<TInfirmaryRoom> Room(int number) const { return world->mRooms.at(number); }
    std::shared_ptr<TInfirmaryNurse> Nurse() const { return world->mNurse; }

    // Patient0N of the kind, lying in room N at that patience level.
    std::shared_ptr<TInfirmaryPatient> Admit(int number, int patience = 3, const std::string& kind = "Flu")
    {
        auto record = std::make_shared<TInfirmaryPatientConfig>();
        record->mId = kind;
        record->mPatience = 10.0f;
        const std::string name = "Patient0" + std::to_string(number);
        auto patient = TInfirmaryPatient::Create(world, scene->GetClip("_root.Characters." + name), record);
        if (!patient)
            return nullptr;
        world->mPatients.push_back(patient);
        const auto room = Room(number);
        patient->AssignRoom(room);
        room->SetPatient(patient);
        patient->EnterRoom(nullptr, nullptr);
        patient->SetState(EPatientState::InRoom);
        patient->GetPatience()->SetLevelQuietly(patience);
        return patient;
    }

    // An active request of the type, registered under the patient's name.
    std::shared_ptr<TInfirmaryRequest> Ask(const std::shared_ptr<TInfirmaryPatient>& patient, int type)
    {
        auto request = TInfirmaryRequest::Create(world, patient, type, 0.0f);
        world->mRequests[patient->GetClip()->GetName()].push_back(request);
        return request;
    }

    // Fills the cart with these item types.
    void Carry(const std::vector<int>& types) const
    {
        for (int type : types)
            Nurse()->PickUpItem(type);
    }

    // A pet visiting room 1, which tells the room's patient.
    std::shared_ptr<TInfirmaryPet> PetInRoom1()
    {
        auto pet = TInfirmaryPet::Create(world, scene->GetClip("_root.Characters.Pet01"));
        if (!pet)
            return nullptr;
        world->mPets.push_back(pet);
        Room(1)->SetPet(pet);
        return pet;
    }

    // The texts of every point effect's filled lines, effect after effect.
    std::vector<std::vector<std::wstring>> EffectLines() const
    {
        std::vector<std::vector<std::wstring>> effects;
        for (const auto& effect : world->mPointEffects) {
            std::vector<std::wstring> lines;
            for (int i = 0; i < effect->GetLineCount(); ++i) {
                const auto text =
                    Vela::GetTextRenderable(effect->GetClip()->FindChild("Line0" + std::to_string(i) + ".Text"));
                lines.push_back(text ? text->GetText() : L"<no line>");
            }
            effects.push_back(lines);
        }
        return effects;
    }

    int Points() const { return Nurse()->GetPoints(); }
    int Sounds(const std::string& id) const { return made.screen->CountSound(id); }

    // Texts of the effects' lines need the scene's fonts; string-table keys answer themselves.
    InstalledSceneServices services;
    WardWorld made;
    std::shared_ptr<TInfirmaryImpl> world;
    std::shared_ptr<Vela::Scene> scene;
};

} // namespace TestSupport
