// Ending a level lets go of every actor of the shift: nothing a patient was
// doing when the shift ended may keep it, and with it the world, alive.
#include "Base/ImageAnimation.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoom.h"
#include "Scene/Clip.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/WardScheduleSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kLevelEndStage = "<struct name='Level00Cfg' Time='100' Customers='1,PatientMan'/>";

} // namespace

// A healed patient plays its cure animation, whose end sends it home; the
// shift ends before that end comes (the player leaves, or an endless shift
// runs out of health).
TEST(WardLevelEnd, APatientMidCureIsFreedWithItsWorld)
{
    TestSupport::InstalledSceneServices services;
    services->AddSheet("WARD_END_JOY", 40, 10, 4, 1, Vela::ImageAnimation::kOnce, 10);
    std::weak_ptr<TInfirmaryImpl> world;
    std::weak_ptr<TInfirmaryPatient> patient;
    {
        TestSupport::ScheduleWard ward(kLevelEndStage, 1,
                                       TestSupport::ScheduleRoomXml("Room01", 100) +
                                           TestSupport::SchedulePatientXml("Curing"));
        const auto scene = ward.made.screen->GetScene();
        auto joy = std::make_shared<Vela::TImageExRenderable>("WARD_END_JOY");
        joy->PlayFrom(0);
        scene->GetClip("_root.Curing.AnimJoy")->SetContent(joy);
        const auto room = ward.MakeRoom(1);
        const auto record =
            std::dynamic_pointer_cast<TInfirmaryPatientConfig>(ward.world->mConfig->FindCustomerConfig("PatientMan"));
        const auto curing = TInfirmaryPatient::Create(ward.world, scene->GetClip("_root.Curing"), record);
        ASSERT_TRUE(curing);
        ward.world->mPatients.push_back(curing);
        curing->AssignRoom(room);
        room->SetPatient(curing);
        curing->EnterRoom(nullptr, nullptr);
        curing->SetState(EPatientState::InRoom);
        curing->SetState(EPatientState::Healed);
        ASSERT_TRUE(joy->GetFinishedCallback()) << "the cure animation waits for its end";

        world = ward.world;
        patient = curing;
        ward.world->EndLevel();
    }
    EXPECT_TRUE(patient.expired());
    EXPECT_TRUE(world.expired());
}
