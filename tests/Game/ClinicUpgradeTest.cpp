// Buying in the clinic: grade prices, the selection, buying and cancelling
// through the buy dialog, the reset, and what the profile remembers. A
// purchase is never completed without its price: not when the hearts are
// short, not by cancelling after a reset, not from grades a profile claims.
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "tests/Support/ClinicSupport.h"

#include <gtest/gtest.h>

using TestSupport::ClinicFixture;
using TestSupport::ClinicItemSpec;

namespace {

class ClinicUpgrade : public ClinicFixture {
protected:
    void Hearts(int hearts) { profile->SetSpecialPointCount(hearts); }
    int StoredGrade(const std::string& item) { return profile->GetInt("Clinic.Lounge." + item, -1); }
};

TEST_F(ClinicUpgrade, PricesFollowTheGradeAndTheBoughtLevel)
{
    OpenClinic({{"Sofa", 10, 3, ""}});
    struct PriceRow {
        std::string name;
        int price;
    };
    const PriceRow rows[] = {
        {"Lounge.Sofa_1", 10},           {"Lounge.Sofa_2", 30}, {"Lounge.Sofa_3", 60},
        {"Lounge.Sofa.Sofa_2", 30},      {"Lounge.Sofa_x", 10}, {"Lounge.Ghost_1", -1},
        {"Lounge.Ghost_3", 49},
    };
    for (const auto& row : rows)
        EXPECT_EQ(clinic->GetUpgradeCost(row.name), row.price) << row.name;
    EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), -1) << "pricing leaves the record as it was";
}

TEST_F(ClinicUpgrade, BuyingAGradeTakesItsPriceShowsItAndRemembersIt)
{
    Hearts(100);
    OpenClinic({{"Sofa", 10, 3, ""}});
    clinic->UpdateF(0.0f);
    const auto picture = Vela::GetImageRenderable(ClinicClip("Lounge.Sofa.Sofa_2"));
    ASSERT_NE(picture, nullptr);
    ASSERT_LT(picture->GetTint().alpha, 255) << "a faint preview";
    const auto dialog = Select("Sofa");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), -1);
    EXPECT_FALSE(UpgradeButton("Sofa")->IsVisible()) << "the selected button is hidden until the dialog is done";
    Click(dialog, "Upgrade2Button");
    EXPECT_EQ(clinic->GetHeartCount(), 70);
    EXPECT_EQ(profile->GetSpecialPointCount(), 70);
    EXPECT_EQ(StoredGrade("Sofa"), 2);
    EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), 0);
    EXPECT_FALSE(GradeShown("Sofa", 1));
    EXPECT_TRUE(GradeShown("Sofa", 2));
    EXPECT_FALSE(GradeShown("Sofa", 3));
    EXPECT_EQ(picture->GetTint().alpha, 255) << "bought, it is opaque";
    EXPECT_EQ(manager->GetTopMenu(), clinic) << "the dialog closed";
    ASSERT_NE(UpgradeButton("Sofa"), nullptr) << "a higher grade is still for sale";
}

// Each row: the item's state before the dialog, what the player does, and
// the record, stored grade and hearts afterwards.
TEST_F(ClinicUpgrade, BuyAndCancelPutTheRecordBackFromItsSavedLevel)
{
    struct FlowRow {
        const char* what;
        int boughtLevel;  // stored record level before entering (-1 none)
        int storedGrade;  // -1: no key
        int hearts;
        const char* button;
        int levelAfter;
        int gradeAfter;
        int heartsAfter;
    };
    const FlowRow rows[] = {
        {"cancel, never bought", -1, -1, 100, "CancelButton", -1, -1, 100},
        {"cancel, bought", 0, 1, 100, "CancelButton", 0, 1, 100},
        {"buy first grade", -1, -1, 100, "Upgrade1Button", 0, 1, 90},
        {"buy more than the hearts pay", -1, -1, 5, "Upgrade1Button", -1, -1, 5},
        {"buy a higher grade", 0, 1, 100, "Upgrade3Button", 0, 3, 40},
        {"a higher grade the hearts cannot pay", 0, 1, 59, "Upgrade3Button", 0, 1, 59},
        // Priced as the dialog showed it, by the level the record counts as while it is open.
        {"record bought to its second level keeps it", 1, 1, 100, "Upgrade2Button", 1, 2, 70},
        {"multi-level record, cancelled", 1, 1, 100, "CancelButton", 1, 1, 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        if (row.boughtLevel >= 0)
            profile->SetInt("Common.Sofa", row.boughtLevel);
        if (row.storedGrade >= 0)
            profile->SetInt("Clinic.Lounge.Sofa", row.storedGrade);
        Hearts(row.hearts);
        // Two levels of the item, for 10 and 20 hearts.
        OpenClinic({{"Sofa", 10, 3, "", 2}});
        const auto dialog = Select("Sofa");
        ASSERT_NE(dialog, nullptr);
        // The dialog may have disabled what cannot be paid; the clinic must refuse all the same.
        const auto button = dialog->FindButton(std::string(row.button));
        ASSERT_NE(button, nullptr);
        dialog->OnButtonClick(button);
        dialog->GetButtonController()->OnDialog(button);
        Frame();
        EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), row.levelAfter);
        EXPECT_EQ(StoredGrade("Sofa"), row.gradeAfter);
        EXPECT_EQ(clinic->GetHeartCount(), row.heartsAfter);
        EXPECT_EQ(profile->GetSpecialPointCount(), row.heartsAfter);
        EXPECT_NE(UpgradeButton("Sofa"), nullptr) << "the button is back";
        EXPECT_EQ(manager->GetTopMenu(), clinic);
    }
}

TEST_F(ClinicUpgrade, ResetForgetsPurchasesAndTheirGradesWithoutRefund)
{
    Hearts(100);
    OpenClinic({{"Sofa", 10, 3, ""}, {"Plant", -1, 2, ""}});
    Click(Select("Sofa"), "Upgrade2Button");
    ASSERT_EQ(StoredGrade("Sofa"), 2);
    clinic->OnButtonClick(clinic->FindButton(std::string("ResetButton")));
    EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), -1);
    EXPECT_EQ(Record("Plant")->GetCurrentIndex(), 0) << "a free first level stays bought";
    EXPECT_EQ(clinic->GetHeartCount(), 70);
    EXPECT_FALSE(ClinicClip("Lounge.Sofa")->IsVisible());
    // The next selection offers every grade again, and a cancel buys nothing.
    const auto dialog = Select("Sofa");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(clinic->GetIntValue(), 0);
    EXPECT_TRUE(dialog->FindButton(std::string("Upgrade1Button"))->IsVisible());
    Click(dialog, "CancelButton");
    EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), -1);
    EXPECT_EQ(clinic->GetHeartCount(), 70);
}

// A first level priced below 0 is bought from the start; a grade whose price
// (that price and the grade's surcharge) stays below 0 is free, as in the
// upgrade shop, not a gain of hearts, and the dialog shows it at 0, what is paid.
TEST_F(ClinicUpgrade, AGradePricedBelowZeroIsFreeNotAGain)
{
    const struct {
        const char* button;
        const char* cost; // the cost the dialog shows beside the grade
        int heartsAfter;
    } rows[] = {{"Upgrade1Button", "Cost1", 100}, {"Upgrade2Button", "Cost2", 100}, {"Upgrade3Button", "Cost3", 80}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        TearDown();
        SetUp();
        Hearts(100);
        OpenClinic({{"Plant", -30, 3, ""}});
        const auto dialog = Select("Plant");
        ASSERT_NE(dialog, nullptr);
        const auto cost = Vela::GetTextRenderable(
            dialog->GetScene()->GetRoot()->FindChild(std::string("Panel.UpgradeButtons.") + row.cost));
        ASSERT_TRUE(cost);
        EXPECT_EQ(cost->GetText(), std::to_wstring(100 - row.heartsAfter));
        Click(dialog, row.button);
        EXPECT_EQ(clinic->GetHeartCount(), row.heartsAfter);
        EXPECT_EQ(profile->GetSpecialPointCount(), row.heartsAfter);
        EXPECT_EQ(Record("Plant")->GetCurrentIndex(), 0);
    }
}

TEST_F(ClinicUpgrade, ImpossibleGradesInTheProfileAreForgottenNotOwned)
{
    struct KeyRow {
        const char* what;
        int boughtLevel;
        int storedGrade;
        int gradeAfter;
    };
    const KeyRow rows[] = {
        {"grade beyond the item's grades", 0, 7, 0},
        {"negative grade", 0, -3, 0},
        {"grade of an item not bought", -1, 2, 0},
        {"a possible grade stays", 0, 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        if (row.boughtLevel >= 0)
            profile->SetInt("Common.Sofa", row.boughtLevel);
        profile->SetInt("Clinic.Lounge.Sofa", row.storedGrade);
        OpenClinic({{"Sofa", 10, 3, ""}});
        EXPECT_EQ(StoredGrade("Sofa"), row.gradeAfter);
        EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), row.boughtLevel);
    }
}

TEST_F(ClinicUpgrade, PurchasesOfUnknownItemsOrGradesChangeNothing)
{
    Hearts(100);
    OpenClinic({{"Sofa", 10, 2, ""}});
    for (const char* name : {"Lounge.Ghost.Ghost_1", "Lounge.Sofa.Sofa_3", "Lounge.Sofa.Sofa_0", "Lounge.Sofa.Sofa_x"}) {
        SCOPED_TRACE(name);
        clinic->BuyUpgrade(name, {});
        EXPECT_EQ(clinic->GetHeartCount(), 100);
        EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), -1);
        EXPECT_EQ(StoredGrade("Sofa"), -1);
    }
}

TEST_F(ClinicUpgrade, PurchasesPersistToTheNextVisit)
{
    Hearts(100);
    OpenClinic({{"Sofa", 10, 3, ""}});
    Click(Select("Sofa"), "Upgrade3Button");
    clinic->OnButtonClick(clinic->FindButton(std::string("BackButton")));
    Frame();
    EXPECT_EQ(profile->GetInt("Common.Sofa", -1), 0);
    OpenClinic({{"Sofa", 10, 3, ""}});
    EXPECT_EQ(Record("Sofa")->GetCurrentIndex(), 0);
    EXPECT_TRUE(GradeShown("Sofa", 3));
    EXPECT_EQ(clinic->GetHeartCount(), 40);
}

} // namespace
