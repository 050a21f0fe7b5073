// The air conditioner: what a level needs for one, the breakdown cycle with
// its sound and clips, repairs, and the stage bits of its "group".
#include "Base/Math/Random.h"
#include "Game/TInfirmaryAirConditioner.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Rotator.h"
#include "Support/WardTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The complete unit: an AirConditioner clip holding a rotator named Animation and a Lightning
// clip, beside a HeatOverlay clip. Each case in LevelsWithoutACompleteUnitHaveNone leaves one of
// these out. The rotation speed of 100 is the normal fan speed that FanSpeedsAfterARepair expects.
const char* const kUnitRoot = "<clip name='AirConditioner'><rotator name='Animation' fRotationSpeed='100'/>"
                              "<clip name='Lightning'/></clip><clip name='HeatOverlay'/>";

// An empty fields string still gives an AirConditionerDef struct, only with no attributes, so the
// unit sees settings that lack both bounds.
std::string UnitSettings(const std::string& fields)
{
    return "<struct name='AirConditionerDef' " + fields + "/>";
}

// Builds a fake ward over the scene and the settings. It hangs a "FAN" image named Fan under the
// Animation clip and, unless button is false, registers the AirConditionerDef button on the
// screen.
struct UnitFixture {
    explicit UnitFixture(const std::string& settings, const std::string& root = kUnitRoot, bool button = true)
        : ward(TestSupport::MakeWard(TestSupport::WorldScene(root, settings)))
    {
        scene = ward->screen->GetScene();
        // Roots without an Animation clip, such as the NoUnit case, still build because of this
        // check.
        if (const auto animation = scene->GetClip("_root.AirConditioner.Animation"))
            animation->AddChildWithContent(std::make_shared<Vela::TImageExRenderable>("FAN"), "Fan");
        if (button)
            ward->screen->buttons.insert("AirConditionerDef");
    }
    // Casts the Animation clip's modifier to a rotator. The clip must exist, so this is called
    // only on fixtures built over kUnitRoot.
    std::shared_ptr<Vela::TRotator> Fan() const
    {
        return std::dynamic_pointer_cast<Vela::TRotator>(
            scene->GetClip("_root.AirConditioner.Animation")->GetModifier());
    }
    // The clip at path must exist, because its pointer is used unchecked.
    bool Shows(const char* path) const { return scene->GetClip(path)->IsVisible(); }

    std::shared_ptr<TestSupport::FakeWard> ward;
    std::shared_ptr<Vela::Scene> scene;
};

TEST(AirConditioner, LevelsWithoutACompleteUnitHaveNone)
{
    struct AbsentUnitCase {
        const char* name;
        std::string root;
        std::string settings;
        bool button;
    };
    // Valid bounds of 1 and 2, so a row fails for its one missing part and not for its timing.
    const std::string good = UnitSettings("min_working_time='1' max_working_time='2'");
    // Each row takes away one piece: the unit clip, Lightning, the rotator, the screen button, the
    // whole settings struct, the minimum time, or a usable maximum. OtherStage's group '0010'
    // parses to mask 0x2, which does not cover stage mask 1.
    const AbsentUnitCase cases[] = {
        {"NoUnit", "<clip name='HeatOverlay'/>", good, true},
        {"NoLightning", "<clip name='AirConditioner'><rotator name='Animation'/></clip><clip name='HeatOverlay'/>",
         good, true},
        {"NoRotator", "<clip name='AirConditioner'><clip name='Animation'/><clip name='Lightning'/></clip>"
                      "<clip name='HeatOverlay'/>",
         good, true},
        {"NoButton", kUnitRoot, good, false},
        {"NoSettings", kUnitRoot, "", true},
        {"NoMinimum", kUnitRoot, UnitSettings("max_working_time='2'"), true},
        {"NegativeMaximum", kUnitRoot, UnitSettings("min_working_time='1' max_working_time='-3'"), true},
        {"OtherStage", kUnitRoot, UnitSettings("min_working_time='1' max_working_time='2' group='0010'"), true},
    };
    for (const AbsentUnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        UnitFixture f(c.settings, c.root, c.button);
        // Layer mask 1 is stage 0. Rows without a group parse to all bits set, so the mask only
        // matters to OtherStage.
        f.scene->SetLayerMask(1);
        EXPECT_FALSE(TInfirmaryAirConditioner::Create(f.ward));
    }
}

TEST(AirConditioner, BreaksDownRepairsAndPlaysEachBreakdownOnce)
{
    // Both bounds are 0, so the countdown starts at 0 and the first update with a positive step
    // breaks the unit. Type 'Hot' and penalty 4 are read back below.
    UnitFixture f(UnitSettings("min_working_time='0' max_working_time='0' type='Hot' penalty='4'"));
    const auto unit = TInfirmaryAirConditioner::Create(f.ward);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetMode(), TInfirmaryAirConditioner::kHot);
    EXPECT_FLOAT_EQ(unit->GetPenalty(), 4.0f);
    EXPECT_FALSE(f.Shows("_root.HeatOverlay"));
    EXPECT_FALSE(f.Shows("_root.AirConditioner.Lightning"));

    // A step of 0 leaves the countdown at exactly 0, which the unit does not treat as run out.
    unit->Update(0.0f);
    EXPECT_TRUE(unit->IsWorking()) << "a countdown at 0 has not run out";
    // 0.016 takes the countdown below 0. The breakdown shows the overlay and the lightning and
    // sets the fan's breakdown damping.
    unit->Update(0.016f);
    EXPECT_FALSE(unit->IsWorking());
    EXPECT_TRUE(f.Shows("_root.HeatOverlay"));
    EXPECT_TRUE(f.Shows("_root.AirConditioner.Lightning"));
    EXPECT_FLOAT_EQ(f.Fan()->GetDamping(), TInfirmaryAirConditioner::kBreakdownDamping);
    // One more update, and the breakdown sound has still been played only once.
    unit->Update(0.016f);
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_AIR_COND_BROKEN"), 1);

    // Repair turns the overlay off, plays the done sound once and sets the fan's repair damping.
    unit->Repair();
    EXPECT_TRUE(unit->IsWorking());
    EXPECT_FALSE(f.Shows("_root.HeatOverlay"));
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_REQUEST_DONE"), 1);
    EXPECT_FLOAT_EQ(f.Fan()->GetDamping(), TInfirmaryAirConditioner::kRepairDamping);
    // The redrawn time is 0 again: the first update leaves it at 0 and the second breaks the unit,
    // so two updates are needed.
    unit->Update(0.016f);
    unit->Update(0.016f);
    EXPECT_FALSE(unit->IsWorking());
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_AIR_COND_BROKEN"), 2) << "the second breakdown plays its own sound";

    // The second Repair finds a working unit, so the done count rises from 1 to 2 only.
    unit->Repair();
    unit->Repair();
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_REQUEST_DONE"), 2) << "repairing a working unit does nothing";
}

TEST(AirConditioner, FanSpeedsAfterARepair)
{
    UnitFixture f(UnitSettings("min_working_time='0' max_working_time='0'"));
    const auto unit = TInfirmaryAirConditioner::Create(f.ward);
    ASSERT_TRUE(unit);
    // A step of 0.1 breaks the unit, because both bounds are 0.
    unit->Update(0.1f);
    f.Fan()->SetSpeed(90.0f); // still spinning fast: kept
    // 90 is kept because the fan is still spinning fast.
    unit->Repair();
    EXPECT_FLOAT_EQ(f.Fan()->GetSpeed(), 90.0f);
    unit->Update(0.1f);
    // 65 % of the rotator's normal speed of 100 gives the 65.0 checked below.
    f.Fan()->SetSpeed(10.0f); // nearly stopped: restarts at 65 %
    unit->Repair();
    EXPECT_FLOAT_EQ(f.Fan()->GetSpeed(), 65.0f);

    // Bounds of 100 keep this second unit working for the whole test.
    UnitFixture slow(UnitSettings("min_working_time='100' max_working_time='100'"));
    const auto working = TInfirmaryAirConditioner::Create(slow.ward);
    // A speed of -150 and a damping of -0.4 are both out of line. One working update sets them to
    // 100 and 0.
    slow.Fan()->SetSpeed(-150.0f);
    slow.Fan()->SetDamping(-0.4f);
    working->Update(0.1f);
    EXPECT_FLOAT_EQ(slow.Fan()->GetSpeed(), 100.0f) << "a working fan is capped at its normal speed";
    EXPECT_FLOAT_EQ(slow.Fan()->GetDamping(), 0.0f);
}

TEST(AirConditioner, WorkingTimeIsDrawnBetweenTheBounds)
{
    // A fixed seed makes the 20 draws below repeat on every run.
    Vela::SeedRand15(7);
    UnitFixture f(UnitSettings("min_working_time='10' max_working_time='20'"));
    // Each Create draws a new time to breakdown. Every draw must lie from 10 to 20, with up to
    // 0.001 allowed above 20.
    for (int i = 0; i < 20; ++i) {
        const auto unit = TInfirmaryAirConditioner::Create(f.ward);
        ASSERT_TRUE(unit);
        EXPECT_GE(unit->GetTimeToBreakdown(), 10.0f);
        EXPECT_LE(unit->GetTimeToBreakdown(), 20.0f + 1e-3f);
    }
}

TEST(AirConditioner, GroupTextAndModeNames)
{
    struct GroupCase {
        const char* text;
        std::uint32_t mask;
    };
    // The text is read as binary digits, the last character being bit 0, and '-' and spaces are
    // skipped. "0010" gives 0x2 and "1-0 1" reads as 101, giving 0x5. Empty text, only spaces, or
    // a letter such as 'x' gives every bit set.
    const GroupCase groups[] = {{"0101", 0x5u}, {"", 0xFFFFFFFFu}, {"1-0 1", 0x5u},
                                {"10x", 0xFFFFFFFFu}, {"  ", 0xFFFFFFFFu}, {"0010", 0x2u}};
    for (const GroupCase& c : groups)
        EXPECT_EQ(TInfirmaryAirConditioner::ParseGroupMask(c.text), c.mask) << c.text;

    // Mode names are matched case by case: "Cold" is 1 but "cold" falls to 0. A mode number
    // outside the named ones, such as 7, is named "Default".
    EXPECT_EQ(TInfirmaryAirConditioner::ParseMode("Cold"), 1);
    EXPECT_EQ(TInfirmaryAirConditioner::ParseMode("cold"), 0);
    EXPECT_EQ(TInfirmaryAirConditioner::GetModeName(2), "Hot");
    EXPECT_EQ(TInfirmaryAirConditioner::GetModeName(7), "Default");

    // Group '0010' parses to 0x2, and stage mask 2 matches it, unlike the OtherStage row above.
    UnitFixture f(UnitSettings("min_working_time='1' max_working_time='2' group='0010'"));
    f.scene->SetLayerMask(2);
    EXPECT_TRUE(TInfirmaryAirConditioner::Create(f.ward)) << "stage 1 is in the group";
}

} // namespace
