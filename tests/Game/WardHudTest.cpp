// The ward's HUD: the time format, the point, time and heart texts, the shop
// button of endless shifts, the victory bursts and the flying effect copies.
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Widgets/TButton.h"
#include "tests/Support/WardPanelsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TestSupport::WardPanelsFixture;

namespace {

// The four HUD texts start with empty sText, so any text the tests read afterwards was written by
// UpdateHud. Text() reads them under "_root.HUD.", and the effect tests count the children of the
// empty MovableEffects container.
const char kHudRoot[] = "<clip name=\"HUD\"><text name=\"PointCount\" sText=\"\"/><text name=\"PointCountShadow\" sText=\"\"/>"
                        "<text name=\"TimeLeft\" sText=\"\"/><text name=\"HeartCount\" sText=\"\"/></clip>"
                        "<clip name=\"MovableEffects\"/>";
// Only the shop test passes this struct to MakeWard, and FindButton("ShopButton") finds the button
// made from it. The other tests therefore run without a shop button.
const char kHudShopButton[] = "<struct name=\"ShopButton\" text=\"#Shop\"/>";
// The Heart child lets the effect test tell a copy that still holds the template's content from
// one that has been emptied.
const char kHudLibrary[] = "<clip name=\"HeartPointsParticle\"><clip name=\"Heart\"/></clip>";

class WardHud : public WardPanelsFixture {
protected:
    std::wstring Text(const std::string& path) const
    {
        const auto text = Vela::GetTextRenderable(screen->GetScene()->GetClip("_root." + path));
        return text ? text->GetText() : L"<none>";
    }
    Vela::Clip::ClipPtr Effects() const { return screen->GetScene()->GetClip("_root.MovableEffects"); }
    // Victory bursts and flying copies only move forward through the command manager. Each Run is
    // one step on a test's timeline, and the steps add up: 0.125 + 0.125 puts the timeline at 0.25
    // s.
    void Run(float seconds) { ward->mCommandManager->Update(seconds); }
};

// The table fixes the format: whole seconds are truncated and minutes are zero-padded but have no
// cap. For example, 125.7 gives 2 min 5 s and shows "02:05", 59.99 shows "00:59", and 6000 shows
// "100:00". Negative times and NaN show "00:00".
TEST(WardHudTime, MinutesAndSecondsWithOvertimeShownAsZero)
{
    struct HudTimeCase {
        float seconds;
        const char* shown;
    };
    const HudTimeCase cases[] = {
        {125.7f, "02:05"}, {3599.0f, "59:59"}, {6000.0f, "100:00"}, {0.0f, "00:00"}, {59.99f, "00:59"},
        {60.0f, "01:00"},  {-2.5f, "00:00"},   {-600.0f, "00:00"},  {std::numeric_limits<float>::quiet_NaN(), "00:00"},
    };
    for (const HudTimeCase& c : cases) {
        // SCOPED_TRACE tags each failed expectation with the case's seconds, because every case
        // shares the one EXPECT_EQ below.
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TInfirmaryImpl::FormatTime(c.seconds), c.shown);
    }
    // Infinity has no fixed expected text; the test only asks for a non-empty string.
    EXPECT_FALSE(TInfirmaryImpl::FormatTime(std::numeric_limits<float>::infinity()).empty());
}

// Both point texts show mBankedPoints. The heart text adds the profile's special points to the
// shift's own hearts: 7 + 3 = 10.
TEST_F(WardHud, TextsShowTheShiftTotalTheClockAndAllHearts)
{
    MakeWard(kHudRoot);
    ward->mBankedPoints = 1234;
    ward->mTimeLeft = 125.7f;
    ward->mHeartsEarned = 3;
    profile->SetSpecialPointCount(7);
    ward->UpdateHud();
    EXPECT_EQ(Text("HUD.PointCount"), L"1234");
    EXPECT_EQ(Text("HUD.PointCountShadow"), L"1234");
    EXPECT_EQ(Text("HUD.TimeLeft"), L"02:05");
    EXPECT_EQ(Text("HUD.HeartCount"), L"10");

    // Overtime, and hearts of a player without a profile.
    ward->mTimeLeft = -4.0f;
    // Selecting an empty profile name leaves no profile. The heart text then falls back to the
    // shift's own 3.
    application->GetGameProfileManager()->SelectProfile(L"");
    ward->UpdateHud();
    EXPECT_EQ(Text("HUD.TimeLeft"), L"00:00");
    EXPECT_EQ(Text("HUD.HeartCount"), L"3");
}

// Hearts stored at the largest int (an edited file) and the shift's own show
// the bound of a count, never a wrapped, negative sum.
TEST_F(WardHud, HeartsAtTheLargestIntShowTheBoundOfACount)
{
    MakeWard(kHudRoot);
    ward->mHeartsEarned = 14;
    // The profile count is stored at INT_MAX. Adding the shift's 14 would wrap past INT_MAX, so
    // the expected text is TGameProfile::kMaxCount instead.
    profile->SetInt(TGameProfile::SpecialPointsKey(false), std::numeric_limits<int>::max());
    ward->UpdateHud();
    EXPECT_EQ(Text("HUD.HeartCount"), std::to_wstring(TGameProfile::kMaxCount));
}

TEST_F(WardHud, AWardWithoutHudClipsOrShopButtonIsLeftAlone)
{
    // The level has no HUD clips and no shop button. The refresh must still run, and it must not
    // create the button.
    MakeWard("<clip name=\"Characters\"/>");
    ward->mTimeLeft = 10.0f;
    ward->UpdateHud();
    EXPECT_EQ(screen->FindButton(std::string("ShopButton")), nullptr);
}

TEST_F(WardHud, TheShopButtonIsHiddenInACareerShiftAndFollowsTheUpgradesInAnEndlessOne)
{
    MakeWard(kHudRoot, kHudShopButton);
    const auto shop = screen->FindButton(std::string("ShopButton"));
    ASSERT_NE(shop, nullptr);
    // The button is made visible first, so the hidden state seen afterwards comes from UpdateHud
    // and not from how the button was built.
    shop->SetVisible(true);
    ward->UpdateHud();
    EXPECT_FALSE(shop->IsVisible());
    // Something shows it again: the next refresh hides it again.
    shop->SetVisible(true);
    ward->UpdateHud();
    EXPECT_FALSE(shop->IsVisible());

    application->SetEndlessMode(true);
    // Both starting enabled states are tried, so the check cannot pass just because the button
    // kept its earlier state. After each refresh the button is visible and its enabled state
    // equals CanBuyUpgrade().
    for (const bool enabledBefore : {true, false}) {
        shop->SetEnabled(enabledBefore);
        shop->SetVisible(false);
        ward->UpdateHud();
        EXPECT_TRUE(shop->IsVisible());
        EXPECT_EQ(shop->IsEnabled(), ward->CanBuyUpgrade());
    }
}

TEST_F(WardHud, VictoryBurstsFallOnTheGivenSceneAtTheirTimes)
{
    MakeWard(kHudRoot);
    const auto panelScene = Vela::Scene::Create();
    ward->PlayVictoryEffect(panelScene);
    // PlayVictoryEffect only queues the bursts; nothing spawns until the command manager runs.
    EXPECT_TRUE(screen->spawned.empty());
    Run(0.0f);
    ASSERT_EQ(screen->spawned.size(), 1u);
    // The Run calls add up to 0, 0.75, 0.875, 1.125 and 1.25 s. So the first burst falls at 0, the
    // second after 0.75 s and by 0.875 s, and the third after 1.125 s and by 1.25 s.
    Run(0.75f);
    EXPECT_EQ(screen->spawned.size(), 1u);
    Run(0.125f);
    EXPECT_EQ(screen->spawned.size(), 2u);
    Run(0.25f);
    EXPECT_EQ(screen->spawned.size(), 2u);
    Run(0.125f);
    ASSERT_EQ(screen->spawned.size(), 3u);
    // These are the burst positions in spawn order; each burst lands on panelScene, not on the
    // ward's own scene.
    const float expected[3][2] = {{512.0f, 550.0f}, {100.0f, 350.0f}, {900.0f, 150.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->spawned[i].scene, panelScene);
        EXPECT_EQ(screen->spawned[i].name, "PARTICLE_H_VICTORY");
        EXPECT_EQ(screen->spawned[i].x, expected[i][0]);
        EXPECT_EQ(screen->spawned[i].y, expected[i][1]);
    }
}

TEST_F(WardHud, AFlyingCopyIsNumberedShownFlownHiddenAndEmptied)
{
    MakeWard(kHudRoot, "", kHudLibrary);
    const auto patient = std::make_shared<TInfirmaryPatient>();
    ward->SpawnMovableEffect("HeartPointsParticle", patient, {90.0f, 748.0f}, 0.75f);
    ward->SpawnMovableEffect("HeartPointsParticle", patient, {90.0f, 748.0f}, 0.75f);
    // A template the library lacks spawns nothing and uses no number.
    ward->SpawnMovableEffect("NoSuchParticle", patient, {90.0f, 748.0f}, 0.75f);
    // A null patient still spawns a copy and takes a number. The unknown template just above takes
    // none, so this copy is MovableEffect1.
    ward->SpawnMovableEffect("HeartPointsParticle", nullptr, {90.0f, 748.0f}, 0.75f);
    ASSERT_EQ(Effects()->GetChildCount(), 2u);
    const auto first = Effects()->FindChild("MovableEffect0");
    const auto second = Effects()->FindChild("MovableEffect1");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->FindChild("Heart"), nullptr);
    // Copies start hidden.
    EXPECT_FALSE(first->IsVisible());

    // The timeline checks each stage of a copy: still hidden at 0.125 s, shown by 0.25 s, hidden
    // again by 1.0 s with Heart still present, and emptied by 1.25 s.
    Run(0.125f);
    EXPECT_FALSE(first->IsVisible());
    Run(0.125f);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
    Run(0.75f);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_NE(first->FindChild("Heart"), nullptr);
    Run(0.25f);
    EXPECT_EQ(first->FindChild("Heart"), nullptr);
    EXPECT_EQ(second->FindChild("Heart"), nullptr);
    // The emptied copies stay in the container.
    EXPECT_EQ(Effects()->GetChildCount(), 2u);

    // The numbering goes on past the emptied copies, which remain children of the container, so
    // the next copy is MovableEffect2.
    ward->SpawnMovableEffect("HeartPointsParticle", patient, {90.0f, 748.0f}, 0.75f);
    EXPECT_NE(Effects()->FindChild("MovableEffect2"), nullptr);
}

TEST_F(WardHud, AHealingEffectNeedsBothPatientsAndTheTargetsMeter)
{
    MakeWard(kHudRoot, "", "<clip name=\"HealingParticle\"/>");
    const auto healer = std::make_shared<TInfirmaryPatient>();
    const auto withoutMeter = std::make_shared<TInfirmaryPatient>();
    // Three spawns: no target, no source, and a target built without a clip and so without a
    // meter. Each is refused, and none of them adds a child or queues a command.
    ward->SpawnMovableEffect2("HealingParticle", healer, nullptr, 1.5f);
    ward->SpawnMovableEffect2("HealingParticle", nullptr, withoutMeter, 1.5f);
    ward->SpawnMovableEffect2("HealingParticle", healer, withoutMeter, 1.5f);
    EXPECT_EQ(Effects()->GetChildCount(), 0u);
    EXPECT_TRUE(ward->mCommandManager->GetCommands().empty());
}

TEST_F(WardHud, AHealingEffectFliesToTheNeighboursMeter)
{
    // The meter is a Health clip holding Heart1 to Heart5, each with an Icon. Both patients get
    // the same layout, so both have a meter.
    std::string meter = "<clip name=\"Health\" transx=\"5\" transy=\"-50\">";
    for (int i = 1; i <= 5; ++i)
        meter += "<clip name=\"Heart" + std::to_string(i) + "\"><clip name=\"Icon\"/></clip>";
    meter += "</clip><clip name=\"AnimIdle\"/>";
    MakeWard(std::string(kHudRoot) + "<clip name=\"Characters\"><clip name=\"Healer\" transx=\"100\" transy=\"200\">" +
                 meter + "</clip><clip name=\"Neighbour\" transx=\"300\" transy=\"400\">" + meter + "</clip></clip>",
             "", "<clip name=\"HealingParticle\"/>");
    const auto config = std::make_shared<TInfirmaryPatientConfig>();
    const auto scene = screen->GetScene();
    const auto healer = TInfirmaryPatient::Create(ward, scene->GetClip("_root.Characters.Healer"), config);
    const auto neighbour = TInfirmaryPatient::Create(ward, scene->GetClip("_root.Characters.Neighbour"), config);
    // The neighbour's GetPatience is checked before spawning. This makes sure the spawns below
    // cannot be refused for lack of a target meter.
    ASSERT_TRUE(healer && neighbour && neighbour->GetPatience());
    ward->SpawnMovableEffect2("HealingParticle", healer, neighbour, 1.5f);
    ward->SpawnMovableEffect2("HealingParticle", healer, neighbour, 1.5f);
    EXPECT_NE(Effects()->FindChild("MovableEffect0"), nullptr);
    EXPECT_NE(Effects()->FindChild("MovableEffect1"), nullptr);
    // The copies are named 0 and 1, yet the test expects mMovableEffectCount to stay 0 after these
    // two spawns.
    EXPECT_EQ(ward->mMovableEffectCount, 0);
    healer->DropCallbacks();
    neighbour->DropCallbacks();
}

} // namespace
