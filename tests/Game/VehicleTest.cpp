// Ambulance and helicopter deliveries on a scripted clock: when the car
// arrives, when the patient is brought in, when the vehicle leaves and where
// the car waits again, for marker layouts in either direction, and vehicles
// that cannot move.
#include "Game/TInfirmaryAmbulance.h"
#include "Game/TInfirmaryAmbulanceCar.h"
#include "Game/TInfirmaryHelicopter.h"
#include "Scene/Clip.h"
#include "Scene/CommandManager.h"
#include "Scene/Scene.h"
#include "Support/WardStaffSupport.h"
#include "World/TSlidingDoor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kDeliveryFrame = 1.0f / 60.0f;

std::string VehicleMarker(const std::string& name, int x, int y)
{
    return "<clip name=\"" + name + "\" transx=\"" + std::to_string(x) + "\" transy=\"" + std::to_string(y) +
           "\"/>";
}

// The ambulance's clip; an "End" at x = -1 is left out.
std::string AmbulanceXml(int closeX, int openX, int endX)
{
    std::string xml = "<clip name=\"Ambulance\">" + VehicleMarker("Image", closeX, 300) + VehicleMarker("Close", closeX, 300) +
                      VehicleMarker("Open", openX, 300);
    if (endX != -1)
        xml += VehicleMarker("End", endX, 300);
    return xml + "</clip>";
}

struct DeliveryClock {
    explicit DeliveryClock(const std::string& root) : game(TestSupport::FakeWard::Make(root)) {}

    // Runs frames until the time; each frame moves the vehicles, then the commands.
    void RunUntil(float until)
    {
        while (now < until) {
            if (ambulance) {
                ambulance->UpdateCar(kDeliveryFrame);
                if (ambulance->GetCar()->GetState() == TDoorBase::kClosing && drivingOut < 0.0f)
                    drivingOut = now;
                if (ambulance->GetCar()->GetState() == TDoorBase::kOpen && arrived < 0.0f)
                    arrived = now;
            }
            if (helicopter)
                helicopter->UpdateDoor(kDeliveryFrame);
            game->commands->Update(kDeliveryFrame);
            now += kDeliveryFrame;
        }
    }
    std::function<void()> Deliver(const char* name)
    {
        return [this, name] { delivered.push_back({name, now}); };
    }

    struct Delivery {
        std::string name;
        float time;
    };
    std::shared_ptr<TestSupport::FakeWard> game;
    std::shared_ptr<TInfirmaryAmbulance> ambulance;
    std::shared_ptr<TInfirmaryHelicopter> helicopter;
    std::vector<Delivery> delivered;
    float now = 0.0f;
    float arrived = -1.0f;
    float drivingOut = -1.0f;
};

TEST(Ambulance, DeliveryTiming)
{
    struct AmbulanceLayoutCase {
        const char* name;
        int closeX;
        int openX;
        int endX;
    };
    const AmbulanceLayoutCase cases[] = {
        {"FromTheLeft", 0, 400, 900},
        // "End" nearer the origin than the path: the car still arrives and comes back.
        {"FromTheRight", 900, 500, -100},
        {"NoEndMarker", 400, 800, -1},
    };
    for (const AmbulanceLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryClock clock(AmbulanceXml(c.closeX, c.openX, c.endX));
        clock.ambulance = TInfirmaryAmbulance::Create(clock.game->Scene()->GetClip("_root.Ambulance"), clock.game);
        clock.ambulance->DeliverPatient(clock.Deliver("first"));
        EXPECT_EQ(clock.game->Sounds(), (std::vector<std::string>{"SOUND_H_NEW_PATIENT"}));
        clock.RunUntil(6.0f);
        const float driveIn = 400.0f / 300.0f;
        EXPECT_NEAR(clock.arrived, driveIn, 0.05f);
        ASSERT_EQ(clock.delivered.size(), 1u);
        EXPECT_NEAR(clock.delivered[0].time, driveIn + 0.25f, 0.05f);
        EXPECT_NEAR(clock.drivingOut, driveIn + 1.0f, 0.05f);
        const auto car = clock.ambulance->GetCar();
        EXPECT_EQ(car->GetState(), TDoorBase::kClosed);
        EXPECT_FLOAT_EQ(car->GetPosition().x, static_cast<float>(c.closeX)) << "waits at the start again";
        EXPECT_EQ(car->GetRequestCount(), 0u);
    }
}

TEST(Ambulance, TheCarPassesEndBeforeItComesBack)
{
    DeliveryClock clock(AmbulanceXml(0, 400, 900));
    clock.ambulance = TInfirmaryAmbulance::Create(clock.game->Scene()->GetClip("_root.Ambulance"), clock.game);
    clock.ambulance->DeliverPatient(nullptr);
    clock.RunUntil(2.34f + 1.5f);
    EXPECT_GT(clock.ambulance->GetCar()->GetPosition().x, 800.0f) << "still driving off";
    clock.RunUntil(2.34f + 1.7f);
    EXPECT_FLOAT_EQ(clock.ambulance->GetCar()->GetPosition().x, 0.0f);
}

TEST(Ambulance, DeliveriesThatOverlap)
{
    DeliveryClock clock(AmbulanceXml(0, 400, 900));
    clock.ambulance = TInfirmaryAmbulance::Create(clock.game->Scene()->GetClip("_root.Ambulance"), clock.game);
    clock.ambulance->DeliverPatient(clock.Deliver("first"));
    clock.RunUntil(0.5f);
    clock.ambulance->DeliverPatient(clock.Deliver("second"));
    clock.RunUntil(3.0f);
    clock.ambulance->DeliverPatient(clock.Deliver("third"));
    clock.RunUntil(8.0f);
    ASSERT_EQ(clock.delivered.size(), 3u);
    EXPECT_FLOAT_EQ(clock.delivered[0].time, clock.delivered[1].time) << "one arrival serves both";
    // Driving out began at about 2.33 s; back at the start 5/3 s later, then in again.
    EXPECT_NEAR(clock.delivered[2].time, 2.333f + 1.667f + 1.333f + 0.25f, 0.1f);
}

TEST(Ambulance, ACarThatCannotMoveHoldsNoPatientBack)
{
    DeliveryClock clock("<clip name=\"Ambulance\">" + VehicleMarker("Open", 400, 300) + "</clip>");
    clock.ambulance = TInfirmaryAmbulance::Create(clock.game->Scene()->GetClip("_root.Ambulance"), clock.game);
    clock.ambulance->DeliverPatient(clock.Deliver("first"));
    ASSERT_EQ(clock.delivered.size(), 1u);
    clock.RunUntil(1.0f);
    clock.ambulance->GetCar()->MoveTo(TDoorBase::kOpen);
    EXPECT_EQ(clock.ambulance->GetCar()->GetRequestCount(), 0u);
}

TEST(Helicopter, LandsOrTeleports)
{
    const std::string helicopter = "<clip name=\"Helicopter\">" + VehicleMarker("Image", 0, -200) +
                                   VehicleMarker("Close", 0, -200) + VehicleMarker("Open", 0, 100) + "</clip>";
    struct HelicopterCase {
        const char* name;
        std::string extra;
        const char* sound;
        std::vector<std::string> fired;
    };
    const HelicopterCase cases[] = {
        {"Chopper", "", "SOUND_H_CHOPPER", {}},
        {"Teleport", "<clip name=\"Teleport\"/>", "SOUND_H_TELEPORT", {"_root.Teleport"}},
    };
    for (const HelicopterCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryClock clock(helicopter + c.extra);
        clock.helicopter = TInfirmaryHelicopter::Create(clock.game->Scene()->GetClip("_root.Helicopter"), clock.game);
        clock.helicopter->DeliverPatient(clock.Deliver("first"));
        EXPECT_EQ(clock.game->Sounds(), (std::vector<std::string>{c.sound}));
        clock.RunUntil(3.0f);
        ASSERT_EQ(clock.delivered.size(), 1u);
        EXPECT_NEAR(clock.delivered[0].time, 1.0f + 0.25f, 0.05f);
        EXPECT_EQ(clock.game->screen->fired, c.fired);
        EXPECT_TRUE(clock.helicopter->GetDoor()->IsClosed()) << "left again";
    }
    DeliveryClock broken("<clip name=\"Helicopter\"/>");
    broken.helicopter = TInfirmaryHelicopter::Create(broken.game->Scene()->GetClip("_root.Helicopter"), broken.game);
    broken.helicopter->DeliverPatient(broken.Deliver("first"));
    EXPECT_EQ(broken.delivered.size(), 1u) << "a helicopter that cannot move holds no patient back";
}

} // namespace
