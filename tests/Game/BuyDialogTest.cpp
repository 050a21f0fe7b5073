// The buy dialog over the clinic: which grade buttons it offers for the
// owned grade and the hearts, the owned marks, the prices, items of fewer
// grades, and that it hands cancel and purchase to the clinic.
#include "tests/Support/ClinicSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using TestSupport::ClinicFixture;

namespace {

// DialogClip looks up a clip by dotted path under the root of the dialog's own scene.
class BuyDialog : public ClinicFixture {
protected:
    std::shared_ptr<Vela::Clip> DialogClip(const std::shared_ptr<TMenuBase>& dialog, const std::string& path)
    {
        return dialog->GetScene()->GetRoot()->FindChild(path);
    }
};

TEST_F(BuyDialog, OffersTheGradesNotOwnedThatTheHeartsPay)
{
    // visible and enabled hold one flag for each of Upgrade1Button to Upgrade3Button; sold holds
    // one for each of the Sold1 and Sold2 marks.
    struct OfferRow {
        const char* what;
        int owned; // stored grade, -1 none
        int hearts;
        bool visible[3];
        bool enabled[3];
        bool sold[2];
    };
    // Item price 10: grades cost 10, 30 and 60.
    const OfferRow rows[] = {
        {"nothing owned, rich", -1, 100, {true, true, true}, {true, true, true}, {false, false}},
        {"nothing owned, exactly grade 2", -1, 30, {true, true, true}, {true, true, false}, {false, false}},
        {"owned grade 1", 1, 40, {false, true, true}, {false, true, false}, {true, false}},
        {"owned grade 2", 2, 60, {false, false, true}, {false, false, true}, {true, true}},
        {"no hearts", -1, 0, {true, true, true}, {false, false, false}, {false, false}},
    };
    // Each row tears the fixture down and sets it up again, so no profile value from an earlier
    // row is left behind.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // An owned item stores 0 under Common.Sofa and its grade under Clinic.Lounge.Sofa.
        // Otherwise Common.Sofa is -1 and no grade is stored. With grade 1 owned and 40 hearts,
        // grade 2 (30) is payable and grade 3 (60) is not.
        profile->SetInt("Common.Sofa", row.owned > 0 ? 0 : -1);
        if (row.owned > 0)
            profile->SetInt("Clinic.Lounge.Sofa", row.owned);
        profile->SetSpecialPointCount(row.hearts);
        // Sofa has price 10 and 3 grades. Owned grades are hidden, and hearts equal to a price are
        // enough: 30 hearts enable grade 2, and 60 enable grade 3.
        OpenClinic({{"Sofa", 10, 3, ""}});
        const auto dialog = Select("Sofa");
        ASSERT_NE(dialog, nullptr);
        // The item path joins the room, Lounge, with the item name.
        EXPECT_EQ(dialog->GetItemPath(), "Lounge.Sofa");
        EXPECT_TRUE(DialogClip(dialog, "Lounge.Sofa")->IsVisible());
        for (int grade = 0; grade < 3; ++grade) {
            const auto button = dialog->FindButton("Upgrade" + std::to_string(grade + 1) + "Button");
            EXPECT_EQ(button->IsVisible(), row.visible[grade]) << "grade " << grade + 1;
            EXPECT_EQ(button->IsEnabled(), row.enabled[grade]) << "grade " << grade + 1;
        }
        // Sold1 shows once grade 1 is owned, and Sold2 once grade 2 is.
        EXPECT_EQ(DialogClip(dialog, "Sold1")->IsVisible(), row.sold[0]);
        EXPECT_EQ(DialogClip(dialog, "Sold2")->IsVisible(), row.sold[1]);
    }
}

TEST_F(BuyDialog, ItemsOfFewerGradesOfferOnlyThose)
{
    // Plant has 1 grade and Lamp 2. Buttons and cost labels above an item's last grade stay
    // hidden, even with 100 hearts.
    profile->SetSpecialPointCount(100);
    OpenClinic({{"Plant", 10, 1, ""}, {"Lamp", 10, 2, ""}});
    const auto plant = Select("Plant");
    ASSERT_NE(plant, nullptr);
    EXPECT_TRUE(plant->FindButton(std::string("Upgrade1Button"))->IsVisible());
    EXPECT_FALSE(plant->FindButton(std::string("Upgrade2Button"))->IsVisible());
    EXPECT_FALSE(plant->FindButton(std::string("Upgrade3Button"))->IsVisible());
    EXPECT_FALSE(DialogClip(plant, "Panel.UpgradeButtons.Cost2")->IsVisible());
    // The Plant dialog is cancelled first, so the clinic is on top again when Lamp is selected.
    Click(plant, "CancelButton");
    const auto lamp = Select("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->FindButton(std::string("Upgrade2Button"))->IsVisible());
    EXPECT_FALSE(lamp->FindButton(std::string("Upgrade3Button"))->IsVisible());
    EXPECT_FALSE(DialogClip(lamp, "Panel.UpgradeButtons.Cost3")->IsVisible());
}

TEST_F(BuyDialog, CancelClosesAndGivesTheButtonBack)
{
    profile->SetSpecialPointCount(100);
    OpenClinic({{"Sofa", 10, 3, ""}});
    const auto dialog = Select("Sofa");
    ASSERT_NE(dialog, nullptr);
    Click(dialog, "CancelButton");
    EXPECT_EQ(manager->GetTopMenu(), clinic);
    ASSERT_NE(UpgradeButton("Sofa"), nullptr);
    EXPECT_TRUE(UpgradeButton("Sofa")->IsVisible());
    EXPECT_EQ(clinic->GetHeartCount(), 100);
}

TEST_F(BuyDialog, WithoutTheClinicRunningItOffersAndBuysNothing)
{
    // The dialog is opened from the layout alone, with no clinic running. It has no clinic and an
    // empty item path, and pressing grade 1 leaves the hearts at 100.
    WriteLayout("properties/menu/MenuBuyItemDialog.xml", TestSupport::BuyDialogLayout({{"Sofa", 10, 3, ""}}));
    profile->SetSpecialPointCount(100);
    manager->ShowDialog(kBuyItemDialogId);
    Frame();
    const auto dialog = std::dynamic_pointer_cast<TMenuBuyItemDialog>(manager->GetTopMenu());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetClinic(), nullptr);
    EXPECT_EQ(dialog->GetItemPath(), "");
    Click(dialog, "Upgrade1Button");
    EXPECT_EQ(profile->GetSpecialPointCount(), 100);
}

// Every button but Cancel sounds as a purchase, a button that is no grade
// too; only a grade buys.
TEST_F(BuyDialog, EveryButtonButCancelSoundsAndOnlyAGradeBuys)
{
    profile->SetSpecialPointCount(100);
    OpenClinic({{"Sofa", 10, 3, ""}});
    std::string layout = TestSupport::BuyDialogLayout({{"Sofa", 10, 3, ""}});
    const std::string cancel = "<struct name=\"CancelButton\"";
    // The InfoButton is inserted just before the CancelButton entry, so the layout must contain
    // that entry for find to succeed.
    layout.insert(layout.find(cancel), "<struct name=\"InfoButton\" text=\"#Info\"/>");
    WriteLayout("properties/menu/MenuBuyItemDialog.xml", layout);
    // Counts every buy sound the application has played so far.
    const auto played = [this] {
        return std::count(application->sounds.begin(), application->sounds.end(), "SOUND_H_BUY_UPGRADE");
    };
    const auto cancelled = Select("Sofa");
    ASSERT_NE(cancelled, nullptr);
    Click(cancelled, "CancelButton");
    EXPECT_EQ(played(), 0);
    const auto dialog = Select("Sofa");
    ASSERT_NE(dialog, nullptr);
    // Info plays the buy sound but spends nothing. Grade 1 plays it again and costs 10, taking 100
    // hearts to 90.
    Click(dialog, "InfoButton");
    EXPECT_EQ(played(), 1);
    EXPECT_EQ(profile->GetSpecialPointCount(), 100);
    Click(dialog, "Upgrade1Button");
    EXPECT_EQ(played(), 2);
    EXPECT_EQ(profile->GetSpecialPointCount(), 90);
}

TEST_F(BuyDialog, EscapeCancelsAndClosesOnlyWhenTheSwitchAllows)
{
    profile->SetSpecialPointCount(100);
    OpenClinic({{"Sofa", 10, 3, ""}});
    const auto dialog = Select("Sofa");
    ASSERT_NE(dialog, nullptr);
    // Key 27 is Escape. With the switch off, the dialog stays on top.
    manager->SetEscapeKeyEnabled(false);
    dialog->OnKeyDown(27);
    Frame();
    EXPECT_EQ(manager->GetTopMenu(), dialog);
    manager->SetEscapeKeyEnabled(true);
    // With the switch on, Escape cancels: the clinic comes back with its Sofa button shown and 100
    // hearts.
    dialog->OnKeyDown(27);
    Frame();
    EXPECT_EQ(manager->GetTopMenu(), clinic);
    ASSERT_NE(UpgradeButton("Sofa"), nullptr);
    EXPECT_TRUE(UpgradeButton("Sofa")->IsVisible());
    EXPECT_EQ(clinic->GetHeartCount(), 100);
}

} // namespace
