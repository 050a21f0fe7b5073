// The surgery room and its staff: doctors and visitors made from their
// records, the surgery time from the room's upgrade, the curtain that moves
// and sounds only with a patient inside, the sign, and the timed bar.
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TRoomConfig.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryProgressBar.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "Game/TInfirmaryVisitor.h"
#include "Scene/Clip.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "Support/WardStaffSupport.h"
#include "World/TDoorBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A door clip whose Image starts at the close position. The Open and Close children mark the two x
// positions it moves between.
std::string SurgeryDoorXml(const std::string& name, int open, int close)
{
    return "<clip name=\"" + name + "\"><clip name=\"Image\" transx=\"" + std::to_string(close) +
           "\"/><clip name=\"Open\" transx=\"" + std::to_string(open) + "\"/><clip name=\"Close\" transx=\"" +
           std::to_string(close) + "\"/></clip>";
}

// The curtain's Image and Open carry no transx, so it starts open. Its Close child is at 40. Bare
// has no children, for a room with none of its parts.
const std::string kSurgeryWard =
    "<clip name=\"SurgeryRoom\"><clip name=\"Room\">" + SurgeryDoorXml("LeftDoor", -50, 0) +
    SurgeryDoorXml("RightDoor", 50, 0) +
    "<clip name=\"Curtain\"><clip name=\"Image\"/><clip name=\"Open\"/><clip name=\"Close\" transx=\"40\"/></clip>"
    "<clip name=\"Sign\"/><clip name=\"ProgressBar\"><clip name=\"Progress\"><clip name=\"Bar\"/></clip>"
    "<clip name=\"Icon\"/></clip></clip><clip name=\"Interior\"/></clip>"
    "<clip name=\"SurgeryRoomHealth\"><clip name=\"Health\"/></clip><clip name=\"Bare\"/>"
    "<clip name=\"Characters\"><clip name=\"Doctor01\"><clip name=\"AnimIdle\"/></clip>"
    "<clip name=\"Visitor01\"><clip name=\"AnimIdle\"/></clip></clip>";

// The test expects 8 s of surgery with nothing bought and 6 s once upgrade index 0 is current,
// that is 8 × 0.75.
const std::string kSurgerySections = "<struct name=\"CharacterDoctorCfg\" Speed=\"100\"/>"
                                     "<struct name=\"CharacterVisitorCfg\" Speed=\"100\"/>"
                                     "<struct name=\"SurgeryRoomCfg\" Upgrades=\"10,(value=0.75)\"/>";

struct SurgeryFixture {
    explicit SurgeryFixture(const std::string& sections = kSurgerySections)
        : game(TestSupport::FakeWard::Make(kSurgeryWard, sections))
    {
        // The icon holds an empty image. It is placed on the bar's Icon clip before the room is
        // made, so its paused state can be checked later.
        icon = std::make_shared<Vela::TImageExRenderable>(std::shared_ptr<Vela::Image>());
        game->Scene()->GetClip("_root.SurgeryRoom.Room.ProgressBar.Icon")->SetContent(icon);
        room = TInfirmarySurgeryRoom::Create(game, game->Scene()->GetClip("_root.SurgeryRoom"));
        // Registered in the game so the doctor's surgery time reads this room's upgrade. Clearing
        // it brings back the 8 s.
        game->surgeryRoom = room;
        doctor = TInfirmaryDoctor::Create(game, game->Scene()->GetClip("_root.Characters.Doctor01"));
        // The doctor is null when CharacterDoctorCfg is missing, so it is only added when made.
        if (doctor)
            game->doctors.push_back(doctor);
    }
    void Run(float seconds)
    {
        // Only the room is stepped, in 0.05 s frames, which is enough to move its doors and
        // curtain.
        for (float t = 0.0f; t < seconds; t += 0.05f)
            room->Update(0.05f);
    }
    std::shared_ptr<TDoorBase> Curtain() const { return room->FindDoor("Curtain"); }
    bool SignShown() const { return game->Scene()->GetClip("_root.SurgeryRoom.Room.Sign")->IsVisible(); }

    std::shared_ptr<TestSupport::FakeWard> game;
    std::shared_ptr<Vela::TImageExRenderable> icon;
    std::shared_ptr<TInfirmarySurgeryRoom> room;
    std::shared_ptr<TInfirmaryDoctor> doctor;
};

TEST(SurgeryRoom, DoctorsAndVisitorsNeedTheirRecords)
{
    SurgeryFixture f;
    EXPECT_TRUE(f.doctor);
    EXPECT_TRUE(TInfirmaryVisitor::Create(f.game, f.game->Scene()->GetClip("_root.Characters.Visitor01")));
    SurgeryFixture bare("");
    EXPECT_FALSE(bare.doctor);
    EXPECT_FALSE(TInfirmaryVisitor::Create(bare.game, bare.game->Scene()->GetClip("_root.Characters.Visitor01")));
}

TEST(SurgeryRoom, SurgeryTimeFromTheRoomUpgrade)
{
    SurgeryFixture f;
    ASSERT_TRUE(f.room->GetConfig());
    EXPECT_FLOAT_EQ(f.doctor->GetSurgeryTime(), 8.0f) << "nothing bought";
    f.room->GetConfig()->SetCurrentIndex(0);
    EXPECT_FLOAT_EQ(f.doctor->GetSurgeryTime(), 6.0f);
    f.game->surgeryRoom = nullptr;
    EXPECT_FLOAT_EQ(f.doctor->GetSurgeryTime(), 8.0f) << "no surgery room";
}

TEST(SurgeryRoom, TheCurtainMovesAndSoundsOnlyWithAPatient)
{
    SurgeryFixture f;
    ASSERT_TRUE(f.Curtain());
    f.room->OpenDoors(nullptr);
    f.Run(1.0f);
    ASSERT_TRUE(f.room->AreDoorsOpen());
    f.room->CloseDoors(nullptr);
    f.Run(1.0f);
    // With no patient, closing the doors moves neither the curtain nor any sound, and the sign
    // stays up.
    EXPECT_TRUE(f.game->Sounds().empty()) << "empty room";
    EXPECT_TRUE(f.Curtain()->IsOpen()) << "the curtain stays where it is";
    EXPECT_TRUE(f.SignShown());

    // The occupant is any shared pointer, since only its presence matters. A second CloseDoors 0.2
    // s in, while the curtain moves, must not sound again: the list holds exactly one entry.
    f.room->SetOccupant(std::make_shared<int>(1));
    f.room->CloseDoors(nullptr);
    f.Run(0.2f);
    f.room->CloseDoors(nullptr);
    f.Run(1.0f);
    EXPECT_EQ(f.game->Sounds(), (std::vector<std::string>{"SOUND_H_CURTAIN_SHOW"}));
    EXPECT_TRUE(f.Curtain()->IsClosed());
    // Once the curtain is closed over a patient, the sign is hidden.
    EXPECT_FALSE(f.SignShown());

    f.room->OpenDoors(nullptr);
    f.Run(1.0f);
    EXPECT_EQ(f.game->Sounds().back(), "SOUND_H_CURTAIN_HIDE");
    EXPECT_TRUE(f.Curtain()->IsOpen());
}

TEST(SurgeryRoom, TheBarFillsWhileAPatientIsInside)
{
    SurgeryFixture f;
    f.room->GetConfig()->SetCurrentIndex(0);
    const auto bar = f.room->GetProgressBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_TRUE(f.room->GetHealthClip());

    f.room->SetOccupant(std::make_shared<int>(1));
    f.room->Update(1.0f);
    // Without StartSurgery, an occupant alone leaves the bar at 0.
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.0f) << "never started: untouched";

    f.room->StartSurgery();
    EXPECT_FLOAT_EQ(f.room->GetSurgeryLength(), 6.0f);
    EXPECT_TRUE(bar->IsVisible());
    f.room->Update(3.0f);
    // 3 of 6 s gone gives a bar of 0.5.
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.5f);
    EXPECT_FALSE(f.icon->IsPaused());

    f.room->SetOccupant(nullptr);
    f.room->Update(3.0f);
    // Taking the occupant away freezes the timer at 6 − 3 = 3 s.
    EXPECT_FLOAT_EQ(f.room->GetSurgeryTimeLeft(), 3.0f) << "no occupant: the timer stands";

    f.room->SetOccupant(std::make_shared<int>(1));
    f.room->Update(10.0f);
    // A 10 s step clamps the time left at 0. The bar is full and the icon pauses.
    EXPECT_FLOAT_EQ(f.room->GetSurgeryTimeLeft(), 0.0f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 1.0f);
    EXPECT_TRUE(f.icon->IsPaused());
    // A negative step adds time: 0 + 20 would pass the 6 s length, so the test expects 6.
    f.room->Update(-20.0f);
    EXPECT_FLOAT_EQ(f.room->GetSurgeryTimeLeft(), 6.0f) << "never above the length";

    f.room->HideProgressBar();
    EXPECT_FALSE(bar->IsVisible());
}

TEST(SurgeryRoom, ARoomWithoutItsPartsStillRuns)
{
    SurgeryFixture f;
    const auto bare = TInfirmarySurgeryRoom::Create(f.game, f.game->Scene()->GetClip("_root.Bare"));
    bare->SetOccupant(std::make_shared<int>(1));
    bare->OpenDoors(nullptr);
    bare->StartSurgery();
    bare->Update(1.0f);
    EXPECT_FALSE(bare->GetProgressBar());
    EXPECT_FALSE(bare->GetInteriorClip()) << "the errand checks it before moving the doctor";
    EXPECT_TRUE(f.room->GetInteriorClip());
    // 8 s with no upgrade, less the 1 s update, gives 7: the timer runs without bar, doors or
    // interior.
    EXPECT_FLOAT_EQ(bare->GetSurgeryTimeLeft(), 7.0f);
    // Made on no clip at all, the room must still take an Update.
    const auto orphan = TInfirmarySurgeryRoom::Create(f.game, nullptr);
    orphan->Update(1.0f);
}

} // namespace
