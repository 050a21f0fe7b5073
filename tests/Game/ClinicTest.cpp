// The clinic screen: hearts from and to the profile, its answers as the
// running game, where leaving leads, the first-visit flag, a missing clinic
// file, and the upgrade buttons' looks with the profile summary they leave.
#include "Engine/TTutorial.h"
#include "Widgets/TButtonEx.h"
#include "tests/Support/ClinicSupport.h"

#include <gtest/gtest.h>

using TestSupport::ClinicFixture;

namespace {

// Uses ClinicFixture as it stands, with its OpenClinic, Select, UpgradeButton, ClinicClip,
// GradeShown, Stack and Frame helpers.
class Clinic : public ClinicFixture {};

TEST_F(Clinic, IsTheRunningGameAndAnswersTheWardsRequestsWithNothing)
{
    // The clinic takes its 12 hearts from the profile. As the running game it is no level game and
    // has no player and no elevator.
    profile->SetSpecialPointCount(12);
    OpenClinic({{"Sofa", 10, 3, ""}});
    EXPECT_EQ(application->GetCurrentGame().get(), static_cast<IGame*>(clinic.get()));
    EXPECT_FALSE(clinic->IsLevelGame());
    EXPECT_EQ(clinic->GetPlayer(), nullptr);
    EXPECT_EQ(clinic->GetElevator(0), nullptr);
    EXPECT_EQ(clinic->GetHeartCount(), 12);
    const auto text = ClinicClip("HeartCount");
    ASSERT_NE(text, nullptr);
    // -13 would take 12 hearts to -1, so the count stays at 12. Adding 3 writes 15 back to the
    // profile.
    clinic->AddHearts(-13);
    EXPECT_EQ(clinic->GetHeartCount(), 12) << "a negative count is refused";
    clinic->AddHearts(3);
    EXPECT_EQ(profile->GetSpecialPointCount(), 15);
}

TEST_F(Clinic, BackLeadsToTheNextShiftOrTheMainMenuAndMarksTheTutorial)
{
    // Each pass rebuilds the fixture. Back sets Clinic.TutorialDone to 1 and leads to the
    // infirmary game screen after a shift, or to the main menu otherwise.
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
    // No clinic file was written here, and after two frames the main menu is at the top of the
    // stack.
    manager->ChangeMenu(kClinicGameScreenId);
    Frame();
    Frame();
    EXPECT_EQ(Stack().back(), std::to_string(kMenuIdMain));
}

TEST_F(Clinic, ButtonLooksFollowPricesAndTheSummaryNamesTheCheapest)
{
    // With 20 hearts, Sofa at 20 is payable, Rug at 21 is too dear and Lamp owns its top grade 3.
    // Desk depends on the unbought Rug and gets no button. The cheapest next price is Sofa's 20:
    // Desk's 1 is not counted and Lamp is bought out.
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

TEST_F(Clinic, PlainButtonsLookDisabledWhenDearAndGoWhenBoughtOut)
{
    profile->SetSpecialPointCount(20);
    profile->SetInt("Common.Lamp", 0);
    profile->SetInt("Clinic.Lounge.Lamp", 2);
    // The last field, false, makes these plain buttons. Lamp has 2 grades and owns grade 2, so it
    // is bought out.
    OpenClinic({{"Sofa", 20, 3, "", 1, -1, 700, false},
                {"Rug", 21, 3, "", 1, -1, 700, false},
                {"Lamp", 5, 2, "", 1, -1, 700, false}});
    ASSERT_NE(UpgradeButton("Sofa"), nullptr);
    // A payable button keeps its "Picture" image. A too-dear one shows "Disabled" for both normal
    // and hover but stays enabled.
    EXPECT_EQ(UpgradeButton("Sofa")->GetWidget()->GetNormalImage(), "Picture") << "payable: its own look";
    ASSERT_NE(UpgradeButton("Rug"), nullptr);
    EXPECT_EQ(UpgradeButton("Rug")->GetWidget()->GetNormalImage(), "Disabled") << "too dear: looks disabled";
    EXPECT_EQ(UpgradeButton("Rug")->GetWidget()->GetOverImage(), "Disabled") << "and has no hover picture";
    EXPECT_TRUE(UpgradeButton("Rug")->IsEnabled()) << "it still reacts";
    EXPECT_EQ(UpgradeButton("Lamp"), nullptr);
    EXPECT_FALSE(clinic->GetButtonController()->GetButton("Lamp")) << "bought out: gone from the screen";
    EXPECT_TRUE(GradeShown("Lamp", 2));
}

TEST_F(Clinic, UpgradeCaptionsShowTheirTextWithTheBoughtCount)
{
    // No key of the table carries a count: the caption's text is read first.
    services->strings["CLINIC_SOFA"] = L"Sofa";
    // Common.Rug 0 with no stored grade counts as 1 of its 2. Sofa's key CLINIC_SOFA reads "Sofa"
    // from the strings table, so both its text and its text key become "Sofa (0/2)".
    profile->SetSpecialPointCount(50);
    profile->SetInt("Common.Rug", 0);
    OpenClinic({{"Sofa", 20, 3, "text=\"CLINIC_SOFA\"", 2}, {"Rug", 21, 3, "text=\"#Rug\"", 2}, {"Lamp", 5, 3, ""}});
    ASSERT_NE(UpgradeButton("Sofa"), nullptr);
    EXPECT_EQ(UpgradeButton("Sofa")->GetText(), L"Sofa (0/2)");
    EXPECT_EQ(UpgradeButton("Sofa")->GetTextKey(), "Sofa (0/2)");
    ASSERT_NE(UpgradeButton("Rug"), nullptr);
    EXPECT_EQ(UpgradeButton("Rug")->GetText(), L"Rug (1/2)");
    ASSERT_NE(UpgradeButton("Lamp"), nullptr);
    EXPECT_EQ(UpgradeButton("Lamp")->GetText(), L"") << "a button without a caption gets no count";
}

TEST_F(Clinic, HoverPreviewsTheItemAndShowsItsTooltip)
{
    // With no hover, UpdateF(0) shows the Sofa preview and keeps the UpgradeEnabled tooltip
    // hidden. Hovering shows the tooltip and grade 1, and leaving hides the tooltip again.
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

TEST_F(Clinic, TheTooltipGoesWhenADialogCoversTheClinic)
{
    // The mouse-over flag is never cleared, yet once the buy dialog is open the tooltip is hidden.
    profile->SetSpecialPointCount(100);
    OpenClinic({{"Sofa", 10, 3, ""}});
    const auto button = UpgradeButton("Sofa");
    ASSERT_NE(button, nullptr);
    button->GetWidget()->SetMouseOver(true);
    clinic->UpdateF(0.0f);
    ASSERT_TRUE(ClinicClip("UpgradeEnabled")->IsVisible());
    ASSERT_NE(Select("Sofa"), nullptr);
    // The clinic stays drawn under the dialog but is not updated there.
    EXPECT_FALSE(ClinicClip("UpgradeEnabled")->IsVisible());
}

TEST_F(Clinic, TheFirstVisitPlaysTheTutorialLaterVisitsSkipIt)
{
    struct TutorialRow {
        const char* what;
        int done; // the stored flag; -2 for none
        bool plays;
    };
    // done -2 means no flag is written. Only the value 1 skips the tutorial: 0 and -1 still play
    // it.
    const TutorialRow rows[] = {
        {"no flag", -2, true}, {"flag 0", 0, true}, {"negative flag", -1, true}, {"left before", 1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        if (row.done != -2)
            profile->SetInt("Clinic.TutorialDone", row.done);
        OpenClinic({{"Sofa", 10, 3, ""}}, TestSupport::kClinicTutorialClips, TestSupport::kClinicTutorialButtons);
        ASSERT_NE(clinic->GetTutorial(), nullptr);
        EXPECT_EQ(clinic->GetTutorial()->IsStepActive(), row.plays);
    }
}

TEST_F(Clinic, WhileATutorialStepShowsUpgradesNeitherSellNorPreview)
{
    // While a tutorial step is active, pressing Sofa restores its checked state and opens no
    // dialog. Hovering shows no tooltip.
    OpenClinic({{"Sofa", 10, 3, ""}}, TestSupport::kClinicTutorialClips, TestSupport::kClinicTutorialButtons);
    ASSERT_TRUE(clinic->GetTutorial()->IsStepActive());
    const auto button = UpgradeButton("Sofa");
    ASSERT_NE(button, nullptr);
    const bool checked = button->IsChecked();
    Select("Sofa");
    EXPECT_EQ(button->IsChecked(), checked) << "the press is undone";
    EXPECT_EQ(manager->GetTopMenu(), clinic) << "no buy dialog";
    button->GetWidget()->SetMouseOver(true);
    clinic->UpdateF(0.0f);
    EXPECT_FALSE(ClinicClip("UpgradeEnabled")->IsVisible());
}

TEST_F(Clinic, EscapeSkipsAShownTutorialStepFirstAndOnlyWhenTheSwitchAllows)
{
    OpenClinic({{"Sofa", 10, 3, ""}}, TestSupport::kClinicTutorialClips, TestSupport::kClinicTutorialButtons);
    // With the switch off, Escape leaves the step active.
    manager->SetEscapeKeyEnabled(false);
    clinic->OnKeyDown(TGameBase::kEscapeKey);
    EXPECT_TRUE(clinic->GetTutorial()->IsStepActive()) << "this game switches Escape off";
    manager->SetEscapeKeyEnabled(true);
    // The first Escape only ends the step, leaving TutorialDone unset. The second leaves the
    // clinic and sets TutorialDone to 1.
    clinic->OnKeyDown(TGameBase::kEscapeKey);
    Frame();
    EXPECT_FALSE(clinic->GetTutorial()->IsStepActive());
    EXPECT_EQ(manager->GetTopMenu(), clinic) << "the player stays";
    EXPECT_EQ(profile->GetInt("Clinic.TutorialDone", -1), -1);
    clinic->OnKeyDown(TGameBase::kEscapeKey);
    Frame();
    EXPECT_NE(manager->GetTopMenu(), clinic);
    EXPECT_EQ(profile->GetInt("Clinic.TutorialDone", -1), 1);
}

// A clinic left earlier may go only when a later shift's summary has chosen
// the clinic again: its going must not undo that choice, and what follows a
// clinic is chosen as it is left, whatever was chosen while it was open.
TEST_F(Clinic, WhatFollowsIsChosenAsTheClinicIsLeftAndItsGoingChangesNothing)
{
    // The earlier clinic is destroyed after the next screen was set to the clinic, and the choice
    // survives.
    auto earlier = TClinicGame::Create(application, "");
    application->SetNextScreenId(kClinicGameScreenId);
    earlier.reset();
    EXPECT_EQ(application->GetNextScreenId(), kClinicGameScreenId);

    application->SetInSession(true);
    OpenClinic({{"Sofa", 10, 3, ""}});
    // The main menu chosen while the clinic is open is replaced as it is left: in a session, Back
    // leads to the infirmary game screen.
    application->SetNextScreenId(kMenuIdMain);
    clinic->OnButtonClick(clinic->FindButton(std::string("BackButton")));
    Frame();
    EXPECT_EQ(Stack().back(), std::to_string(kInfirmaryGameScreenId));
}

TEST_F(Clinic, TheTooltipOpensCentredOverItsButtonAndStaysOnTheScreen)
{
    // Buttons 40 x 30, the tooltip 200 x 100, 5 px from the button and the screen's sides.
    OpenClinic({{"Sofa", 10, 3, "", 1, 100, 700}, {"Rug", 10, 3, "", 1, 950, 100}, {"Lamp", 10, 3, "", 1, 500, 400}});
    struct TooltipRow {
        const char* item;
        int cornerX;
        float x, y;
    };
    const TooltipRow rows[] = {
        {"Lamp", 480, 480 + 20 - 100, 385 - 5 - 100}, // centred over the button
        {"Sofa", 80, 5, 685 - 5 - 100},                // by the left side: moved in from it
        {"Rug", 930, 1019 - 200, 85 + 30 + 5},         // by the top right: in from the side, below the button
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        const auto button = UpgradeButton(row.item);
        ASSERT_NE(button, nullptr);
        // Checks that the layout put the button where the expected numbers assume.
        ASSERT_EQ(button->GetWidget()->GetAbsolutePos().x, row.cornerX);
        button->GetWidget()->SetMouseOver(true);
        clinic->UpdateF(0.0f);
        const auto tooltip = ClinicClip("UpgradeEnabled");
        EXPECT_TRUE(tooltip->IsVisible());
        EXPECT_EQ(tooltip->GetWorldPosition().x, row.x);
        EXPECT_EQ(tooltip->GetWorldPosition().y, row.y);
        button->GetWidget()->SetMouseOver(false);
    }
}

TEST_F(Clinic, TheCheapestNextPriceIsNoneWhenNothingIsLeftToBuy)
{
    // Sofa owns grade 3 of 3, so no item has a next grade and the minimum is kNoUpgradePrice.
    profile->SetInt("Common.Sofa", 0);
    profile->SetInt("Clinic.Lounge.Sofa", 3);
    OpenClinic({{"Sofa", 10, 3, ""}});
    EXPECT_EQ(profile->GetSpecialStageMinimumPoints(), TClinicGame::kNoUpgradePrice);
}

} // namespace
