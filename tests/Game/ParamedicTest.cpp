// Paramedics and wheelchairs: the set-off delay, the wheelchair's modes from
// the paramedic's state and facing, the carried patient on the seat, and the
// air-conditioner speed and variants.
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryWheelchair.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "Support/WardStaffSupport.h"
#include "World/CharacterAnimation.h"
#include "World/TElevator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Paramedic01 sits at (100, 50) and has Normal and Hot variants of idle and walk. Only the Right
// side of its wheelchair has a Patient seat at (10, -5). Paramedic02 has no wheelchair, and
// Patient01 has an AnimWheelchair clip.
const char* const kParamedicWard =
    "<clip name=\"Characters\" transx=\"0\" transy=\"0\">"
    "<clip name=\"Paramedic01\" transx=\"100\" transy=\"50\"><clip name=\"AnimIdle\"><clip name=\"Normal\"/>"
    "<clip name=\"Hot\"/></clip><clip name=\"AnimWalk\"><clip name=\"Normal\"/><clip name=\"Hot\"/></clip>"
    "<clip name=\"AnimHit\"/><clip name=\"Wheelchair\"><clip name=\"Left\"><clip name=\"Img\"/></clip>"
    "<clip name=\"Right\"><clip name=\"Img\"/><clip name=\"Patient\" transx=\"10\" transy=\"-5\"/></clip>"
    "</clip></clip>"
    "<clip name=\"Paramedic02\"><clip name=\"AnimIdle\"/></clip>"
    "<clip name=\"Patient01\"><clip name=\"AnimIdle\"/><clip name=\"AnimWheelchair\"/></clip></clip>";

struct ParamedicFixture {
    // The paramedic record with speed 100 is always present. The extra sections are appended after
    // it.
    explicit ParamedicFixture(const std::string& extraSections = "")
        : game(TestSupport::FakeWard::Make(kParamedicWard,
                                            "<struct name=\"CharacterParamedicCfg\" Speed=\"100\"/>" +
                                                extraSections))
    {
        const auto scene = game->Scene();
        // Image renderables with no image are set as the content of both wheelchair sides, so the
        // test can read their paused state.
        left = std::make_shared<Vela::TImageExRenderable>(std::shared_ptr<Vela::Image>());
        right = std::make_shared<Vela::TImageExRenderable>(std::shared_ptr<Vela::Image>());
        scene->GetClip("_root.Characters.Paramedic01.Wheelchair.Left.Img")->SetContent(left);
        scene->GetClip("_root.Characters.Paramedic01.Wheelchair.Right.Img")->SetContent(right);
        paramedic = TInfirmaryParamedic::Create(game, scene->GetClip("_root.Characters.Paramedic01"));
        // The patient is initialised with a shared pointer to itself and starts idle, so any state
        // change that carrying makes shows up in the checks.
        patient = std::make_shared<TCharacter>();
        patient->Init(patient, game, scene->GetClip("_root.Characters.Patient01"), nullptr);
        patient->SetState(kStateIdle, 0);
    }
    // Looks a clip up relative to Paramedic01.
    std::shared_ptr<Vela::Clip> Clip(const std::string& path) const
    {
        return game->Scene()->GetClip("_root.Characters.Paramedic01." + path);
    }

    std::shared_ptr<TestSupport::FakeWard> game;
    std::shared_ptr<Vela::TImageExRenderable> left;
    std::shared_ptr<Vela::TImageExRenderable> right;
    std::shared_ptr<TInfirmaryParamedic> paramedic;
    std::shared_ptr<TCharacter> patient;
};

TEST(Paramedic, SetOffDelay)
{
    struct DelayCase {
        const char* name;
        const char* section;
        int level;
        float delay;
    };
    // With no record the delay is 0. With the record, nothing bought gives 2 and level 0 (value
    // 0.5) gives 1, which is half of that.
    const DelayCase cases[] = {
        {"NoRecord", "", -1, 0.0f},
        {"NothingBought", "<struct name=\"ItemParamedicDelayCfg\" Upgrades=\"5,(value=0.5)\"/>", -1, 2.0f},
        {"Bought", "<struct name=\"ItemParamedicDelayCfg\" Upgrades=\"5,(value=0.5)\"/>", 0, 1.0f},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParamedicFixture f(c.section);
        ASSERT_TRUE(f.paramedic);
        // In the NoRecord case there is no ParamedicDelay record, so no level is set.
        if (const auto record = f.game->config->FindItemConfig("ParamedicDelay"))
            record->SetCurrentIndex(c.level);
        EXPECT_FLOAT_EQ(f.paramedic->GetDelay(), c.delay);
    }
}

TEST(Paramedic, WheelchairModeFollowsStateAndFacing)
{
    struct ModeCase {
        int state;
        int direction;
        int mode;
        bool leftShown;
        bool rightShown;
        bool paused;
    };
    // Walking rolls and idling stands, each toward the horizontal part of the facing. A plain up
    // and the hit state hide the chair. Rolling unpauses the images and standing pauses them. The
    // hidden steps follow a standing step, so their images stay paused.
    const ModeCase steps[] = {
        {kStateWalk, kDirectionLeft, TInfirmaryWheelchair::kRollingLeft, true, false, false},
        {kStateIdle, kDirectionLeft, TInfirmaryWheelchair::kStandingLeft, true, false, true},
        {kStateWalk, kDirectionDown | kDirectionRight, TInfirmaryWheelchair::kRollingRight, false, true, false},
        {kStateIdle, kDirectionUp | kDirectionRight, TInfirmaryWheelchair::kStandingRight, false, true, true},
        {kStateIdle, kDirectionUp, TInfirmaryWheelchair::kHidden, false, false, true},
        {kStateHit, kDirectionLeft, TInfirmaryWheelchair::kHidden, false, false, true},
    };
    ParamedicFixture f;
    ASSERT_TRUE(f.paramedic->GetWheelchair());
    // Init leaves the chair standing on its Right side.
    EXPECT_EQ(f.paramedic->GetWheelchair()->GetMode(), TInfirmaryWheelchair::kStandingRight) << "after Init";
    for (const ModeCase& step : steps) {
        SCOPED_TRACE(std::to_string(step.state) + " " + std::to_string(step.direction));
        f.paramedic->SetStateAndDirection(step.state, step.direction, kStateIdle);
        EXPECT_EQ(f.paramedic->GetWheelchair()->GetMode(), step.mode);
        EXPECT_EQ(f.Clip("Wheelchair.Left")->IsVisible(), step.leftShown);
        EXPECT_EQ(f.Clip("Wheelchair.Right")->IsVisible(), step.rightShown);
        EXPECT_EQ(f.left->IsPaused(), step.paused) << "hidden keeps the images as they were";
        EXPECT_EQ(f.right->IsPaused(), step.paused);
    }
}

TEST(Paramedic, CarriesThePatientOnTheSeat)
{
    ParamedicFixture f;
    // The patient must be set before carrying starts. Carrying puts the patient into the
    // wheelchair state and places them on the Right seat, because the chair faces right after
    // Init.
    f.paramedic->SetPatient(f.patient);
    f.paramedic->SetCarrying(true);
    EXPECT_EQ(f.patient->GetState(), kStateWheelchair);
    // The seat's world position is the Right side's position plus the Patient child's offset of
    // (10, -5).
    const auto seat = f.Clip("Wheelchair.Right.Patient")->GetWorldPosition();
    EXPECT_FLOAT_EQ(f.patient->GetClip()->GetWorldPosition().x, seat.x);
    EXPECT_FLOAT_EQ(f.patient->GetClip()->GetWorldPosition().y, seat.y);

    // After the paramedic moves and turns left, the zero-length Update moves the carried patient
    // and turns them to match.
    f.paramedic->PlaceAt(300.0f, 80.0f);
    f.paramedic->SetDirection(kDirectionLeft);
    f.paramedic->Update(0.0f);
    const auto leftSide = f.Clip("Wheelchair.Left")->GetWorldPosition();
    // The Left side has no Patient child, so the patient takes the Left clip's own position.
    EXPECT_FLOAT_EQ(f.patient->GetClip()->GetWorldPosition().x, leftSide.x) << "the Left side has no seat child";
    EXPECT_EQ(f.patient->GetDirection(), kDirectionLeft);
    EXPECT_TRUE(f.patient->GetClip()->IsVisible());

    // Ending the carry sets the patient's state to none. Later Updates leave the patient where
    // they were.
    f.paramedic->SetCarrying(false);
    EXPECT_EQ(f.patient->GetState(), kStateNone);
    f.paramedic->PlaceAt(500.0f, 80.0f);
    f.paramedic->Update(0.0f);
    EXPECT_FLOAT_EQ(f.patient->GetClip()->GetWorldPosition().x, leftSide.x) << "no longer follows";
}

TEST(Paramedic, TheWheelchairAndPatientHideInTheElevator)
{
    // Minimal clips for the lift scene: the wheelchair sides have no images and the patient has
    // only AnimWheelchair.
    const std::string characters =
        "<clip name=\"Paramedic01\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/><clip name=\"Wheelchair\">"
        "<clip name=\"Left\"/><clip name=\"Right\"/></clip></clip><clip name=\"Patient01\"><clip "
        "name=\"AnimWheelchair\"/></clip>";
    const auto game =
        TestSupport::FakeWard::Make(TestSupport::LiftScene(characters),
                                     std::string(TestSupport::LiftSections()) +
                                         "<struct name=\"CharacterParamedicCfg\" Speed=\"100\"/>");
    game->elevators.push_back(TElevator::Create("ElevatorShaft00", game));
    const auto elevator = game->elevators.front();
    const auto paramedic = TInfirmaryParamedic::Create(game, game->Scene()->GetClip("_root.Characters.Paramedic01"));
    ASSERT_TRUE(paramedic);
    auto patient = std::make_shared<TCharacter>();
    patient->Init(patient, game, game->Scene()->GetClip("_root.Characters.Patient01"), nullptr);
    paramedic->SetPatient(patient);
    paramedic->SetCarrying(true);
    const auto graph = game->Scene()->GetGraphs().front();
    paramedic->PlaceAtNode(graph->FindNode("Landing0"));
    paramedic->WalkTo(graph->FindNode("Landing1"), nullptr);
    auto runUntil = [&](auto done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            paramedic->Update(0.05f);
            elevator->Update(0.05f);
        }
        return done();
    };
    // The wheelchair clip is captured before the walk so its visibility can be checked inside and
    // after the elevator.
    const auto wheelchair = paramedic->GetWheelchair()->GetClip();
    ASSERT_TRUE(runUntil([&] { return paramedic->IsInElevator(); }));
    // A zero-length Update applies the hiding of the chair and of the carried patient once the
    // paramedic is inside.
    paramedic->Update(0.0f);
    EXPECT_FALSE(wheelchair->IsVisible());
    EXPECT_FALSE(patient->GetClip()->IsVisible());
    ASSERT_TRUE(runUntil([&] { return !paramedic->IsInElevator(); }));
    paramedic->Update(0.0f);
    EXPECT_TRUE(wheelchair->IsVisible());
    EXPECT_TRUE(patient->GetClip()->IsVisible());
}

TEST(Paramedic, WithoutAWheelchairOnlyTheFlagChanges)
{
    ParamedicFixture f;
    // Paramedic02 has no Wheelchair clip, so GetWheelchair returns null.
    const auto bare = TInfirmaryParamedic::Create(f.game, f.game->Scene()->GetClip("_root.Characters.Paramedic02"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->GetWheelchair());
    bare->SetPatient(f.patient);
    // The carrying flag is set, but the patient's state stays idle because there is no chair to
    // seat them in.
    bare->SetCarrying(true);
    EXPECT_TRUE(bare->IsCarrying());
    EXPECT_EQ(f.patient->GetState(), kStateIdle);
    // Changing state and updating without a wheelchair must run through. Nothing is checked beyond
    // that.
    bare->SetStateAndDirection(kStateWalk, kDirectionLeft, kStateIdle);
    bare->Update(0.1f);
}

TEST(Paramedic, NoParamedicWithoutItsRecord)
{
    // With no sections there is no CharacterParamedicCfg record, so Create returns null.
    const auto game = TestSupport::FakeWard::Make(kParamedicWard);
    EXPECT_FALSE(TInfirmaryParamedic::Create(game, game->Scene()->GetClip("_root.Characters.Paramedic01")));
}

TEST(Paramedic, AirConditionerSwitchesAtOnce)
{
    ParamedicFixture f;
    f.paramedic->SetStateAndDirection(kStateWalk, kDirectionRight, kStateIdle);
    EXPECT_FLOAT_EQ(f.paramedic->GetWalkSpeed(), 100.0f);
    // Mode 2 is stored but shown only once the air conditioner is broken.
    f.paramedic->SetAirConditionerMode(2);
    EXPECT_TRUE(f.Clip("AnimWalk.Normal")->IsVisible()) << "the mode waits for the next animation";
    // Unlike the nurse, the paramedic switches at once. The speed of 100 halves to 50, and the
    // walk swaps to Hot in the middle of the animation.
    f.paramedic->SetAirConditionerState(false);
    EXPECT_FLOAT_EQ(f.paramedic->GetWalkSpeed(), 50.0f);
    EXPECT_TRUE(f.Clip("AnimWalk.Hot")->IsVisible()) << "mid-animation";
    EXPECT_FALSE(f.Clip("AnimWalk.Normal")->IsVisible());
    // The new idle animation already uses the Hot variant, and the walk clip is hidden.
    f.paramedic->SetState(kStateIdle, 0);
    EXPECT_TRUE(f.Clip("AnimIdle.Hot")->IsVisible());
    EXPECT_FALSE(f.Clip("AnimWalk")->IsVisible());
    // Restoring the air conditioner brings back the Normal idle variant at once and hides Hot.
    f.paramedic->SetAirConditionerState(true);
    EXPECT_TRUE(f.Clip("AnimIdle.Normal")->IsVisible());
    EXPECT_FALSE(f.Clip("AnimIdle.Hot")->IsVisible());
}

} // namespace
