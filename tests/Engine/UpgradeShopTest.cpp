// The upgrade shop of the upgrade break over a running game with a level
// configuration of its own: the list in name order with bought counts, which
// upgrades are offered, affordability against the profile's points, buying
// (points, ward clips, profile keys), refusals whatever the button looks
// like, fully bought upgrades, the reset, the hint popup's placement and the
// Escape key. Layouts and level sections are written by the test.
#include "Engine/Menus/TMenuUpgradeDialog.h"
#include "Engine/Config/TConfig.h"
#include "Engine/TGameBase.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TTutorial.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "Widgets/InputManager.h"
#include "Widgets/TButtonEx.h"
#include "Support/FakeGame.h"
#include "Support/LevelConfigFixtures.h"
#include "Support/MenuScreenBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// Beds: a plain button with pictures, three levels; Aquarium: a check box,
// two levels; Shelf: a caption-only button, which can never look checked;
// Lamp: its clip is not in the ward, so it is never offered.
const char kShopSections[] =
    "<struct name='ItemBedsCfg' text='#Beds' normal='Box' disabled='Ticked' "
    "Upgrades='200,(clip=Beds1,title=UP_BEDS,hint=UP_BEDS_HINT), 300,(clip=Beds2), 400,(clip=Beds3)'/>"
    "<struct name='ItemAquariumCfg' text='#Aquarium' normal='Box' check='Ticked' "
    "Upgrades='300,(clip=Aquarium1,title=UP_AQUARIUM), 600,(clip=Aquarium2)'/>"
    "<struct name='ItemShelfCfg' text='#Shelf' Upgrades='100,(clip=Shelf1)'/>"
    "<struct name='ItemLampCfg' text='#Lamp' Upgrades='50,(clip=Lamp1)'/>";
// The ward holds a clip for every level of Beds, Aquarium and Shelf but none for Lamp1, which
// keeps Lamp out of the shop.
const char kShopWard[] = "<clip name='Beds1'/><clip name='Beds2'/><clip name='Beds3'/><clip name='Shelf1'/>"
                         "<clip name='Aquarium1'/><clip name='Aquarium2'/>";

// A one-step tutorial that waits for Beds to be bought.
const char kShopTutorial[] = "<clip name='Tutorial'><clip name='PickBeds'><clip name='Action'><clip name='Beds'/></clip>"
                             "</clip></clip><clip name='NextHost'/><clip name='SkipHost'/>";
// These buttons sit on NextHost and SkipHost in the tutorial clips, and both are added only when
// the layout has the tutorial.
const char kShopTutorialButtons[] = "<struct name='TutorialNextButton' clip='NextHost' text='#Next'/>"
                                    "<struct name='TutorialSkipButton' clip='SkipHost' text='#Skip'/>";

// Builds the shop scene. It has an empty Buttons clip for the upgrade rows and four popups, each
// with a Back image, a Title, a Cost.Value and a Hint. It also has a PointCount text and
// ButtonSpacing 40, which sets the row step checked in the listing test.
std::string ShopLayout(bool tutorial)
{
    std::string popups;
    for (const char* name : {"UpgradeEnabled", "UpgradeDisabled", "UpgradeTapEnabled", "UpgradeTapDisabled"})
        popups += std::string("<clip name='") + name +
                  "'><Image name='Back' Path='Popup'/><text name='Title' sText=''/>"
                  "<clip name='Cost'><text name='Value' sText=''/></clip><text name='Hint' sText=''/></clip>";
    return "<scene><root><clip name='Buttons'/>" + popups + (tutorial ? kShopTutorial : "") +
           "<text name='PointCount' sText=''/></root><variables><var name='ButtonSpacing' value='40'/>" +
           (tutorial ? kShopTutorialButtons : "") +
           "<struct name='BackButton' text='#Back' dialog='ID_BACK'/><struct name='ResetButton' text='#Reset'/>"
           "<struct name='BuyButton' text='#Buy'/><struct name='Cancel00Button' text='#Cancel'/>"
           "</variables></scene>";
}

// Hands the shop the configuration loaded from the ward scene in SetUp.
class ShopGame : public FakeGame {
public:
    std::shared_ptr<TConfig> GetConfig() override { return config; }
    std::shared_ptr<TConfig> config;
};

class UpgradeShop : public MenuScreenBed {
protected:
    // The order matters. The 200 x 100 popup image must exist before the screens load. The ward
    // scene must hold its sections before the configuration is read from it, and the game is
    // installed into the context last. Tests that call SetUp themselves get a fresh profile, ward
    // and configuration for each case.
    void SetUp() override
    {
        ProfileStoreFixture::SetUp();
        services->AddImage("Popup", 200, 100);
        SetUpScreens({{kMenuIdUpgradeDialog, ShopLayout(WithTutorial())}}, "<scene><root><clip name='Panel'/></root></scene>");
        profile = MakeCurrent(L"Ines");
        ward = std::dynamic_pointer_cast<TGameBase>(TGameBase::Create(nullptr, ""));
        const std::string text = std::string("<scene><root>") + kShopWard + "</root><variables>" + kShopSections +
                                 "</variables></scene>";
        ward->GetScene()->LoadFromMemory(std::vector<std::uint8_t>(text.begin(), text.end()), "ward.xml");
        game->ownerScreen = ward;
        game->config = LevelConfigFixtures::LoadConfig<TConfig>(ward->GetScene());
        context->game = game;
    }
    // Drops the configuration before the bed's own teardown runs.
    void TearDown() override
    {
        game->config.reset();
        MenuScreenBed::TearDown();
    }

    // Read in SetUp to choose the layout; the tutorial fixture overrides it to add the tutorial
    // clips and buttons.
    virtual bool WithTutorial() const { return false; }

    // The points are set before the dialog opens, so the shop reads them on opening. The shop goes
    // over the main menu, and one step lets it build its list. The result is null if the top
    // screen is not the upgrade dialog.
    std::shared_ptr<TMenuUpgradeDialog> OpenShop(int points)
    {
        profile->SetCurrentLevelPoints(points);
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.manager->ShowDialog(kMenuIdUpgradeDialog);
        bed.Step();
        return std::dynamic_pointer_cast<TMenuUpgradeDialog>(Top());
    }
    // The listed button names joined by single spaces in shop order, which is name order.
    std::string Listed(const TMenuUpgradeDialog& shop) const
    {
        std::string names;
        for (const auto& button : shop.GetUpgradeButtons())
            names += (names.empty() ? "" : " ") + button->GetName();
        return names;
    }
    // Returns the listed button with this name, or null when the shop did not list it.
    std::shared_ptr<Vela::TButton> Listed(const TMenuUpgradeDialog& shop, const std::string& name) const
    {
        for (const auto& button : shop.GetUpgradeButtons())
            if (button->GetName() == name)
                return button;
        return nullptr;
    }
    // -1 means nothing is bought. at throws for a name that is not in the upgrade map.
    int Bought(const std::string& name) const { return game->config->GetUpgradeMap().at(name)->GetCurrentIndex(); }
    // Looks the clip up under the ward scene's root; a name that is not in the ward gives a null
    // clip.
    bool WardShows(const std::string& clip) const { return ward->GetScene()->GetClip("_root." + clip)->IsVisible(); }
    static std::wstring Text(const TMenuUpgradeDialog& shop, const std::string& path)
    {
        const auto text = Vela::GetTextRenderable(shop.GetScene()->GetClip("_root." + path));
        return text ? text->GetText() : L"<none>";
    }
    // The assertion returns only from this helper, so a test that calls it goes on after a missing
    // button.
    void Press(const std::shared_ptr<TMenuUpgradeDialog>& shop, const std::string& name)
    {
        const auto button = Listed(*shop, name);
        ASSERT_TRUE(button) << name;
        shop->HandleButton(button);
    }

    std::shared_ptr<TGameProfile> profile;
    std::shared_ptr<TGameBase> ward;
    std::shared_ptr<ShopGame> game = std::make_shared<ShopGame>();
};

TEST_F(UpgradeShop, ListsOfferedUpgradesInNameOrderWithTheirCounts)
{
    const auto shop = OpenShop(500);
    ASSERT_TRUE(shop);
    // The caption counts bought levels over all levels: "Beds (0/3)".
    EXPECT_EQ(Listed(*shop), "Aquarium Beds Shelf") << "Lamp's clip is not in the ward";
    EXPECT_EQ(Listed(*shop, "Beds")->GetText(), L"Beds (0/3)");
    EXPECT_EQ(Listed(*shop, "Aquarium")->GetText(), L"Aquarium (0/2)");
    // As in the clinic, the counted caption is the button's text key.
    EXPECT_EQ(Listed(*shop, "Beds")->GetTextKey(), "Beds (0/3)");
    EXPECT_EQ(Text(*shop, "PointCount"), L"500");
    // The rows sit at multiples of ButtonSpacing in name order: Aquarium at 0, Beds at 40 and
    // Shelf at 80.
    for (const auto& [name, row] : std::vector<std::pair<std::string, float>>{{"Aquarium", 0}, {"Beds", 1}, {"Shelf", 2}}) {
        const auto host = shop->GetScene()->GetClip("_root.Buttons." + name);
        ASSERT_TRUE(host) << "a clip of its own under Buttons for " << name;
        EXPECT_EQ(host->GetPosition().y, row * 40.0f) << name;
    }
    // The shop writes no "clip" key into the upgrade's section.
    std::string clip;
    EXPECT_FALSE(game->config->GetUpgradeMap().at("Beds")->mSection->GetString("clip", clip, ""))
        << "the level file's record is left as it was";
}

TEST_F(UpgradeShop, AffordabilityComparesThePriceWithThePoints)
{
    struct PriceCase {
        int points;
        bool aquariumChecked; // next price 300
        bool bedsChecked;     // next price 200
    };
    // A checked look means the next price is above the points. With 300 points Aquarium's 300 is
    // affordable, so it is unchecked. With 299 only Aquarium is checked, and with 199 both are
    // checked.
    const PriceCase cases[] = {{300, false, false}, {299, true, false}, {199, true, true}, {1000, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // Each case rebuilds the whole bed so that its points and shop do not carry over from the
        // case before.
        SetUp();
        const auto shop = OpenShop(c.points);
        ASSERT_TRUE(shop);
        EXPECT_EQ(Listed(*shop, "Aquarium")->IsChecked(), c.aquariumChecked);
        EXPECT_EQ(Listed(*shop, "Beds")->IsChecked(), c.bedsChecked);
        TearDown();
    }
}

TEST_F(UpgradeShop, BuyingSpendsThePointsShowsTheLevelAndStoresIt)
{
    const auto shop = OpenShop(500);
    ASSERT_TRUE(shop);
    Press(shop, "Beds");
    // 500 points less Beds' first price of 200 leaves 300.
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 300);
    EXPECT_EQ(Bought("Beds"), 0);
    EXPECT_TRUE(WardShows("Beds1"));
    EXPECT_FALSE(WardShows("Beds2"));
    EXPECT_EQ(Text(*shop, "PointCount"), L"300");
    EXPECT_EQ(Listed(*shop, "Beds")->GetText(), L"Beds (1/3)");
    // The bought index is written under the configuration's profile key; the default of -9 would
    // show that nothing was stored.
    EXPECT_EQ(profile->GetInt(game->config->GetProfileKey("Beds", *game->config->GetUpgradeMap().at("Beds")), -9), 0)
        << "the bought level is in the profile with the points left";

    // The second level costs 300 and takes the last 300 points. Only the bought level's clip shows
    // afterwards, so Beds1 is hidden again.
    Press(shop, "Beds");
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 0) << "a price equal to the points is paid";
    EXPECT_EQ(Bought("Beds"), 1);
    EXPECT_FALSE(WardShows("Beds1"));
    EXPECT_TRUE(WardShows("Beds2"));

    // The next shift's configuration starts with what was bought.
    const auto nextShift = LevelConfigFixtures::LoadConfig<TConfig>(ward->GetScene());
    EXPECT_EQ(nextShift->GetUpgradeMap().at("Beds")->GetCurrentIndex(), 1);
    EXPECT_EQ(nextShift->GetUpgradeMap().at("Aquarium")->GetCurrentIndex(), -1);
}

TEST_F(UpgradeShop, APriceAboveThePointsBuysNothingWhateverTheButtonLooksLike)
{
    // 90 points are below every price (Shelf 100, Beds 200, Aquarium 300), so each press is a
    // refusal.
    const auto shop = OpenShop(90);
    ASSERT_TRUE(shop);
    EXPECT_FALSE(Listed(*shop, "Shelf")->IsChecked()) << "a caption-only button has no checked look";
    for (const char* name : {"Shelf", "Beds", "Aquarium"}) {
        SCOPED_TRACE(name);
        Press(shop, name);
        EXPECT_EQ(Bought(name), -1);
        EXPECT_EQ(profile->GetCurrentLevelPoints(), 90);
    }
    // The refused presses leave all three upgrades listed.
    EXPECT_EQ(Listed(*shop), "Aquarium Beds Shelf") << "the list was rebuilt";
}

TEST_F(UpgradeShop, ALevelPricedBelowZeroIsFreeNotAGain)
{
    // As a level file may give it: Aquarium's second level at -600.
    game->config->GetUpgradeMap().at("Aquarium")->mLevels[1]->mPrice = -600;
    const auto shop = OpenShop(500);
    ASSERT_TRUE(shop);
    Press(shop, "Aquarium");
    // Aquarium's first level costs 300, so 500 less 300 leaves 200.
    ASSERT_EQ(profile->GetCurrentLevelPoints(), 200);
    // Its cost shows what buying it takes.
    shop->ShowUpgradeHint(true, Listed(*shop, "Aquarium"),
                          game->config->GetUpgradeMap().at("Aquarium")->GetNextUpgrade());
    // The cost shows Payment of the price, which is 0, and not -600.
    EXPECT_EQ(Text(*shop, "UpgradeEnabled.Cost.Value"), L"0");
    Press(shop, "Aquarium");
    EXPECT_EQ(Bought("Aquarium"), 1);
    // A negative price gives no points, so buying the second level leaves the 200.
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 200);
    EXPECT_EQ(Text(*shop, "PointCount"), L"200");
}

TEST_F(UpgradeShop, FullyBoughtUpgradesLeaveOrStayDisabled)
{
    // These are the last indexes: 2 of Beds' 0..2 and 1 of Aquarium's 0..1.
    game->config->GetUpgradeMap().at("Beds")->SetCurrentIndex(2);
    game->config->GetUpgradeMap().at("Aquarium")->SetCurrentIndex(1);
    const auto shop = OpenShop(5000);
    ASSERT_TRUE(shop);
    // A fully bought plain button goes, along with its clip under Buttons, while Aquarium's check
    // box stays but is disabled.
    EXPECT_EQ(Listed(*shop), "Aquarium Shelf") << "a plain button of a fully bought upgrade is taken away";
    EXPECT_FALSE(shop->FindButton("Beds"));
    EXPECT_FALSE(shop->GetScene()->GetClip("_root.Buttons.Beds"));
    EXPECT_FALSE(Listed(*shop, "Aquarium")->IsEnabled());
    // A press on a disabled, fully bought upgrade buys nothing and keeps all 5000 points.
    Press(shop, "Aquarium");
    EXPECT_EQ(Bought("Aquarium"), 1);
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 5000);
}

TEST_F(UpgradeShop, ResetReturnsEveryUpgradeButKeepsThePoints)
{
    const auto shop = OpenShop(1000);
    ASSERT_TRUE(shop);
    Press(shop, "Beds");
    Press(shop, "Aquarium");
    // 1000 points less Beds' 200 and Aquarium's 300 leaves 500.
    ASSERT_EQ(profile->GetCurrentLevelPoints(), 500);
    // The reset sets every index back to -1 and hides the bought clips, but refunds nothing; the
    // captions return to "0/3".
    shop->HandleButton(shop->FindButton("ResetButton"));
    EXPECT_EQ(Bought("Beds"), -1);
    EXPECT_EQ(Bought("Aquarium"), -1);
    EXPECT_FALSE(WardShows("Beds1"));
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 500);
    EXPECT_EQ(Listed(*shop, "Beds")->GetText(), L"Beds (0/3)");
}

TEST_F(UpgradeShop, TheHintSitsBesideTheButtonAndFlipsAtTheEdges)
{
    struct HintCase {
        int x, y, width, height;
        float popupX, popupY;
        int gameWidth = 1024;
        int gameHeight = 768;
    };
    // The popup is 200 x 100; the edges are the game's own, less 5 pixels.
    const HintCase cases[] = {
        {100, 100, 40, 30, 145.0f, 135.0f},
        {1000, 100, 40, 30, 800.0f, 135.0f},
        {10, 700, 40, 30, 55.0f, 600.0f},
        {100, 20, 40, 700, 145.0f, 0.0f},
        {600, 480, 40, 30, 645.0f, 515.0f},
        {600, 480, 40, 30, 400.0f, 380.0f, 800, 600},
        {600, 600, 40, 30, 645.0f, 500.0f, 1280, 720},
    };
    const auto shop = OpenShop(250);
    ASSERT_TRUE(shop);
    const auto beds = Listed(*shop, "Beds");
    const auto level = game->config->GetUpgradeMap().at("Beds")->GetNextUpgrade();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " in " + std::to_string(c.gameWidth) + "x" +
                     std::to_string(c.gameHeight));
        context->gameWidth = c.gameWidth;
        context->gameHeight = c.gameHeight;
        // The button is moved straight to the case's rectangle, so the popup's place depends only
        // on that rectangle and the game size.
        beds->GetWidget()->ResizeButton(static_cast<float>(c.x), static_cast<float>(c.y), c.width, c.height);
        // 250 points cover Beds' next price of 200, so the enabled popup is the one shown.
        shop->ShowUpgradeHint(true, beds, level);
        const auto popup = shop->GetScene()->GetClip("_root.UpgradeEnabled");
        ASSERT_TRUE(popup->IsVisible());
        EXPECT_FALSE(shop->GetScene()->GetClip("_root.UpgradeDisabled")->IsVisible());
        EXPECT_EQ(popup->GetWorldPosition().x, c.popupX);
        EXPECT_EQ(popup->GetWorldPosition().y, c.popupY);
    }
    EXPECT_EQ(Text(*shop, "UpgradeEnabled.Cost.Value"), L"200");
    // The title is shown as its key, with no translation.
    EXPECT_EQ(Text(*shop, "UpgradeEnabled.Title"), L"UP_BEDS") << "the title key, untranslated here";

    // Aquarium's next price, 300, is above 250, so the disabled popup takes the enabled one's
    // place.
    shop->ShowUpgradeHint(true, Listed(*shop, "Aquarium"),
                          game->config->GetUpgradeMap().at("Aquarium")->GetNextUpgrade());
    EXPECT_TRUE(shop->GetScene()->GetClip("_root.UpgradeDisabled")->IsVisible()) << "300 is more than 250";
    EXPECT_FALSE(shop->GetScene()->GetClip("_root.UpgradeEnabled")->IsVisible());
}

TEST_F(UpgradeShop, UnboughtUpgradesShowInTheWardAsGhostsUntilTheBreakEnds)
{
    const auto shop = OpenShop(500);
    ASSERT_TRUE(shop);
    // After a further step, the next unbought level's clip is previewed, but not the levels after
    // it.
    bed.Step();
    EXPECT_TRUE(WardShows("Aquarium1")) << "previewed while the shop is open";
    EXPECT_FALSE(WardShows("Aquarium2"));
}

class UpgradeShopTutorial : public UpgradeShop {
protected:
    bool WithTutorial() const override { return true; }
    // True only when a tutorial exists, its step is active and that step is not hidden.
    bool StepShown(const TMenuUpgradeDialog& shop) const
    {
        const auto tutorial = shop.GetTutorial();
        return tutorial && tutorial->IsStepActive() && !tutorial->IsCurrentStepHidden();
    }
};

TEST_F(UpgradeShopTutorial, TheFirstCareerBreakTeachesOneUpgradeAtATime)
{
    profile->SetAllTutorialFlags(false, true);
    const auto shop = OpenShop(1000);
    ASSERT_TRUE(shop);
    ASSERT_TRUE(StepShown(*shop));
    EXPECT_FALSE(shop->FindButton("BackButton")->IsVisible()) << "no way out while a step waits";
    // Opening the shop clears the enable key, so the step is not offered again to this profile.
    EXPECT_FALSE(profile->GetBool(TMenuUpgradeDialog::kTutorialEnableKey, true)) << "only once per profile";

    // While the step names Beds, previewing Aquarium shows no hint popup.
    shop->PreviewUpgrade(Listed(*shop, "Aquarium"), game->config->GetUpgradeMap().at("Aquarium"), true);
    EXPECT_FALSE(shop->GetScene()->GetClip("_root.UpgradeEnabled")->IsVisible()) << "the step names Beds";
    Press(shop, "Aquarium");
    EXPECT_EQ(Bought("Aquarium"), -1) << "a click on another upgrade is ignored";
    Press(shop, "Beds");
    EXPECT_EQ(Bought("Beds"), 0);
    EXPECT_FALSE(StepShown(*shop)) << "buying Beds ends the step";
    // The Back button returns one step after the tutorial step ends.
    bed.Step();
    EXPECT_TRUE(shop->FindButton("BackButton")->IsVisible());
}

TEST_F(UpgradeShopTutorial, LaterBreaksAndEndlessGamesSkipIt)
{
    struct TutorialCase {
        const char* name;
        bool enabled;
        bool endless;
        bool flagAfter;
    };
    // With the enable key off, no step runs and the key stays off. An endless game skips the step
    // even with the key on, and the key is left on.
    const TutorialCase cases[] = {{"later break", false, false, false}, {"endless", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        profile->SetAllTutorialFlags(false, true);
        profile->SetBool(TMenuUpgradeDialog::kTutorialEnableKey, c.enabled);
        context->endless = c.endless;
        const auto shop = OpenShop(1000);
        ASSERT_TRUE(shop);
        ASSERT_TRUE(shop->GetTutorial());
        EXPECT_FALSE(StepShown(*shop));
        EXPECT_TRUE(shop->FindButton("BackButton")->IsVisible());
        EXPECT_EQ(profile->GetBool(TMenuUpgradeDialog::kTutorialEnableKey, true), c.flagAfter);
        // With no step waiting, a press buys at once, so Aquarium reaches index 0.
        Press(shop, "Aquarium");
        EXPECT_EQ(Bought("Aquarium"), 0);
        TearDown();
    }
}

// On a touch screen the first tap explains, and Buy in the popup buys.
TEST_F(UpgradeShop, TapModeExplainsFirstAndBuysOnlyThroughBuy)
{
    const auto input = std::make_shared<Vela::InputManager>(true, true);
    input->SetTouchMode(3);
    // The input manager is installed before the shop opens so that the shop opens in tap mode.
    mSystem->mInputManager = input;
    const auto shop = OpenShop(1000);
    ASSERT_TRUE(shop);
    ASSERT_TRUE(shop->IsTapMode());
    const auto popup = shop->GetScene()->GetClip("_root.UpgradeTapEnabled");

    Press(shop, "Aquarium");
    EXPECT_EQ(Bought("Aquarium"), -1) << "the first tap only explains";
    // The first tap opens the tap popup for Aquarium and buys nothing.
    EXPECT_TRUE(shop->IsTapHintShown());
    EXPECT_TRUE(popup->IsVisible());
    Press(shop, "Beds");
    EXPECT_EQ(Bought("Beds"), -1) << "another upgrade while a hint is open does nothing";
    // Buy buys the upgrade whose hint is open, which is Aquarium, not the one tapped last: 1000
    // less 300 leaves 700.
    shop->HandleButton(shop->FindButton("BuyButton"));
    EXPECT_EQ(Bought("Aquarium"), 0);
    EXPECT_EQ(Bought("Beds"), -1);
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 700);
    EXPECT_FALSE(shop->IsTapHintShown());
    EXPECT_FALSE(popup->IsVisible());

    Press(shop, "Beds");
    // Cancel closes the hint without buying and keeps the points.
    shop->HandleButton(shop->FindButton("Cancel00Button"));
    EXPECT_EQ(Bought("Beds"), -1);
    EXPECT_FALSE(shop->IsTapHintShown());
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 700);
}

TEST_F(UpgradeShop, EscapeOpensThePauseMenuOnlyWhenMenusMayUseIt)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        SetUp();
        const auto shop = OpenShop(100);
        ASSERT_TRUE(shop);
        bed.manager->SetEscapeKeyEnabled(allowed);
        // 27 is the Escape key code. Only when menus may use Escape does one more dialog appear on
        // the stack.
        shop->OnKeyDown(27);
        EXPECT_EQ(bed.Stack(), allowed ? "0 d13 d4" : "0 d13");
        TearDown();
    }
}

} // namespace
