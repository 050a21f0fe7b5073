// The clinic screen: hearts from and to the profile, its answers as the
// running game, where leaving leads, the first-visit flag, a missing clinic
// file, and the upgrade buttons' looks with the profile summary they leave.
#include "Common/GameplayLog.h"
#include "Framework/Widgets/TButtonEx.h"
#include "tests/Support/ClinicSupport.h"

#include <gtest/gtest.h>

using TestSupport::ClinicFixture;

namespace {

class Clinic : public ClinicFixture {};

TEST_F(Clinic, IsTheRunningGameAndAnswersTheWardsRequestsWithNothing)
{
    profile->SetSpecialPointCount(12);
    OpenClinic({{"Sofa", 10, 3, ""}});
    EXPECT_EQ(application->GetCurrentGame().get(), static_cast<IGame*>(clinic.get()));
    EXPECT_FALSE(clinic->IsLevelGame());
    EXPECT_EQ(clinic->GetPlayer(), nullptr);
    EXPECT_EQ(clinic->GetElevator(0), nullptr);
    EXPECT_EQ(clinic->GetHeartCount(), 12);
    const auto text = ClinicClip("HeartCount");
    ASSERT_NE(text, nullptr);
    clinic->AddHearts(-13);
    EXPECT_EQ(clinic->GetHeartCount(), 12) << "a negative count is refused";
    clinic->AddHearts(3);
    EXPECT_EQ(profile->GetSpecialPointCount(), 15);
}

TEST_F(Clinic, BackLeadsToTheNextShiftOrTheMainMenuAndMarksTheTutorial)
{
    for (const bool inSession : {false, true}) {
        SCOPED_TRACE(inSession ? "after a shift" : "from the menus");
        TearDown();
        SetUp();
        application->SetInSession(inSession);
        OpenClinic({{"Sofa", 10, 3, ""}});
        clinic->OnButtonClick(clinic->FindButton(std::string("BackButton")));
        Frame();
        EXPECT_EQ(profile->GetInt("Clinic.TutorialDone", -1), 1);
        EXPECT_EQ(Stack().back(), std::to_string(inSession ? kInfirmaryGameScreenId : kMenuIdMain));
    }
}

TEST_F(Clinic, AMissingClinicFileLeadsOnInsteadOfADeadScreen)
{
    manager->ChangeMenu(kClinicGameScreenId);
    Frame();
    Frame();
    EXPECT_EQ(Stack().back(), std::to_string(kMenuIdMain));
}

TEST_F(Clinic, ButtonLooksFollowPricesAndTheSummaryNamesTheCheapest)
{
    profile->SetSpecialPointCount(20);
    profile->SetInt("Common.Lamp", 0);
    profile->SetInt("Clinic.Lounge.Lamp", 3);
    OpenClinic({{"Sofa", 20, 3, ""}, {"Rug", 21, 3, ""}, {"Lamp", 5, 3, ""},
                {"Desk", 1, 3, "Dependency=\"Rug\""}});
    ASSERT_NE(UpgradeButton("Sofa"), nullptr);
    EXPECT_FALSE(UpgradeButton("Sofa")->IsChecked()) << "a price equal to the hearts is payable";
    ASSERT_NE(UpgradeButton("Rug"), nullptr);
    EXPECT_TRUE(UpgradeButton("Rug")->IsChecked()) << "a price above the hearts";
    ASSERT_NE(UpgradeButton("Lamp"), nullptr);
    EXPECT_FALSE(UpgradeButton("Lamp")->IsEnabled()) << "its highest grade is bought";
    EXPECT_TRUE(GradeShown("Lamp", 3));
    EXPECT_EQ(UpgradeButton("Desk"), nullptr) << "its dependency is not bought";
    EXPECT_EQ(profile->GetSpecialStageMinimumPoints(), 20);
    EXPECT_TRUE(profile->IsSpecialStageVisited());
}

TEST_F(Clinic, HoverPreviewsTheItemAndShowsItsTooltip)
{
    OpenClinic({{"Sofa", 10, 3, ""}});
    const auto button = UpgradeButton("Sofa");
    ASSERT_NE(button, nullptr);
    clinic->UpdateF(0.0f);
    EXPECT_TRUE(ClinicClip("Lounge.Sofa")->IsVisible()) << "a faint preview";
    EXPECT_FALSE(ClinicClip("UpgradeEnabled")->IsVisible());
    button->GetWidget()->SetMouseOver(true);
    clinic->UpdateF(0.0f);
    EXPECT_TRUE(ClinicClip("UpgradeEnabled")->IsVisible());
    EXPECT_TRUE(GradeShown("Sofa", 1));
    button->GetWidget()->SetMouseOver(false);
    clinic->UpdateF(0.0f);
    EXPECT_FALSE(ClinicClip("UpgradeEnabled")->IsVisible());
}

} // namespace
