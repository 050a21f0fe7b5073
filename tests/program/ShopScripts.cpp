/*
 * Registers named scripts on a TProgramDriver that play the game through its real menus, shifts,
 * upgrade shop and clinic, writing a transcript with Say and stopping the run with Fail. Each
 * AddStep takes a description, a predicate the driver polls frame by frame, and an action that
 * follows once the predicate holds; some steps also pass a frame budget and a flag. Steps run in
 * the order they are added, so each builder expects the screen the previous one left on top. State
 * that must last across steps (the TShiftPlayer, TPace measurements, TClinicVisits) lives in
 * shared_ptrs captured by the lambdas. AddShopScript picks the sequence by name.
 */
#include "ShopScripts.h"

#include "ScreenImage.h"
#include "TProgramDriver.h"
#include "TShiftPlayer.h"

#include "Engine/Menus/TMenuCutscene.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TMenuManager.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Widgets/TButton.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryImpl.h"
#include "World/TItem.h"
#include "Game/TInfirmaryCart.h"
#include "Game/TInfirmaryNurse.h"
#include "Renderer/Image.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The scripted shifts' fixed seed, as the driver's other shift scripts use.
constexpr std::uint32_t kShopShiftSeed = 26;
// A career shift lasts a few minutes of game time, one frame every 16 ms.
constexpr int kShopShiftFrames = 60000;
// Forty seconds of play after the break.
constexpr int kShopPlayFrames = 2500;
// The upgrade the scripts buy: the nurse's shoes (record CharacterNurse).
constexpr char kShoes[] = "Nurse";
// AddUpgradeBreak treats the purchase as done when this profile key reads 0; GetInt's default of
// -1 stands for an absent key or a missing profile.
constexpr char kShoesProfileKey[] = "Level_00.Nurse";

// Returns the ward only when the top menu is a TInfirmaryGame that has a world, and nullptr
// otherwise. Predicates use nullptr to skip play while loading or another screen is on top. The
// pointer is borrowed from the screen's shared_ptr, so callers use it only within the current
// frame.
TInfirmaryImpl* ShopWardOnTop(TProgramDriver& driver)
{
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(driver.TopMenu());
    return screen && screen->GetWorld() ? screen->GetWorld().get() : nullptr;
}

// What the nurse's cart holds, in slot order: "Laundry,Medicine", or "empty".
std::string CartText(const TInfirmaryImpl& world)
{
    // Joins the item names of the occupied slots with commas. Empty slots and slots without an
    // item add nothing.
    std::string text;
    // With no nurse or no cart the loop is skipped, and the result is "empty".
    const auto cart = world.mNurse ? world.mNurse->GetCart() : nullptr;
    if (cart)
        for (const auto& slot : cart->GetSlots())
            if (slot && slot->mItem)
                text += (text.empty() ? "" : ",") + slot->mItem->GetName();
    return text.empty() ? "empty" : text;
}

// Yields null when there is no profile manager or no current profile. Callers report -1 in that
// case rather than failing.
std::shared_ptr<TGameProfile> ShopProfile(TProgramDriver& driver)
{
    const auto profiles = driver.Application().GetGameProfileManager();
    return profiles ? profiles->GetCurrentProfile() : nullptr;
}

// Formats a single double. The format must take exactly one double, and output longer than 63
// characters is cut by snprintf.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Draws the current screen into the back render target, reads it back at 32 bits a pixel and saves
// a PNG. With no target, as under the null renderer, it fails the run instead of skipping quietly.
void ShopScreenshot(TProgramDriver& driver, const std::string& path)
{
    const auto target = driver.Application().DrawScreenIntoBackTarget();
    TScreenImage image;
    if (!target || !target->GetSizeIfLoaded(&image.mWidth, &image.mHeight)) {
        driver.Fail("no drawn frame to take a screenshot of (the renderer has no back render target)");
        return;
    }
    // The width is widened to size_t before multiplying, so the pixel count is computed in size_t
    // rather than int.
    image.mPixels.resize(static_cast<std::size_t>(image.mWidth) * image.mHeight);
    // The byte count passed is pixels times four, matching the uint32_t buffer sized just above.
    if (!target->ReadPixels(image.mPixels.data(), image.mPixels.size() * sizeof(std::uint32_t)) ||
        !image.SavePng(path)) {
        driver.Fail("the screenshot could not be written to " + path);
        return;
    }
    driver.Say("screenshot: " + path);
}

// The nurse's pace as the ward moves her: the distance her clip covers while
// she walks, over the game time it takes, and the speed her walk is given.
struct TPace {
    // Distance summed only over frames where the nurse was walking both before and after.
    float mDistance = 0.0f;
    // Game seconds summed over the same frames as mDistance, so the ratio is a speed.
    float mTime = 0.0f;
    // Whether the previous Watch saw her walking; a frame counts only when this and the current
    // sample are both true.
    bool mWalking = false;
    // Position, together with mY and mElapsed, at the previous Watch: the start point for the next
    // frame's step.
    float mX = 0.0f;
    float mY = 0.0f;
    float mElapsed = 0.0f;
    // The walk speed the nurse last reported while walking. It keeps its value when she stops, so
    // Text can still report it.
    float mWalkSpeed = 0.0f;

    void Watch(const TInfirmaryImpl& world)
    {
        const auto& nurse = world.mNurse;
        const auto clip = nurse ? nurse->GetClip() : nullptr;
        if (!clip)
            return;
        const Vela::VelaVector2 at = clip->GetWorldPosition();
        const bool walking = nurse->IsWalking();
        // On the first call mElapsed is 0, so dt is the whole elapsed time. That frame is never
        // counted, because mWalking starts false.
        const float dt = world.mElapsedTime - mElapsed;
        // Whole frames of walking only: the first and last frame of a walk hold a stop.
        if (walking && mWalking && dt > 0.0f) {
            mDistance += std::hypot(at.x - mX, at.y - mY);
            mTime += dt;
        }
        if (walking)
            mWalkSpeed = nurse->GetWalkSpeed();
        mWalking = walking;
        mX = at.x;
        mY = at.y;
        mElapsed = world.mElapsedTime;
    }
    // Distance over time, for example 120 px over 0.8 s gives 150 px/s. It is 0 when no walking
    // frame was counted, which avoids dividing by zero.
    float Measured() const { return mTime > 0.0f ? mDistance / mTime : 0.0f; }
    std::string Text() const
    {
        return "walk-speed " + Format("%.1f", mWalkSpeed) + " measured " + Format("%.1f", Measured()) +
               " px/s over " + Format("%.1f", mTime) + " s of walking";
    }
};

// From the main menu to the first stage's ward, from a fixed seed.
void AddFirstStageStart(TProgramDriver& driver)
{
    // Each step waits for its screen by id; the clicks lead from the main menu through the level
    // map to the first stage.
    driver.AddStep({"the main menu, to open the level map", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("NewGameButton"); }});
    // Also waits two frames on the map before clicking the stage button.
    driver.AddStep({"the level map, to pick the first stage",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) { d.ClickButton("Stage00Button"); }});
    driver.AddStep({"the first stage's briefing",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        // The seed is set before Start is clicked, so the shift that Start begins
                        // replays from kShopShiftSeed.
                        d.StartReplayableShift(kShopShiftSeed);
                        d.ClickButton("StartButton");
                    }});
}

// The first stage played to its won summary, Continue, its closing cutscene
// skipped and the clinic's tips declined: the clinic is on top.
void AddFirstStageWon(TProgramDriver& driver, const std::shared_ptr<TShiftPlayer>& player,
                      const std::shared_ptr<TPace>& pace)
{
    AddFirstStageStart(driver);
    // The predicate plays the ward on every frame the ward is on top and returns false until the
    // summary has shown for ten frames. The step is given kShopShiftFrames as its budget.
    driver.AddStep({"the first shift played to its summary",
                    [player, pace](TProgramDriver& d) {
                        if (TInfirmaryImpl* world = ShopWardOnTop(d)) {
                            player->OnFrame(d, *world);
                            pace->Watch(*world);
                        }
                        return d.IsTopMenu("ID_SUMMARY") && d.FramesInStep() >= 10;
                    },
                    [pace](TProgramDriver& d) {
                        d.Say("first shift: score " + d.ClipText("Panel.Stats.Score.Value") + " won " +
                              (d.ClipShown("Panel.WinButtons") ? "yes" : "no"));
                        d.Say("nurse in the first shift: " + pace->Text());
                        // The win buttons are present only for a won shift; a lost one offers
                        // Continue2Button instead.
                        d.ClickButton(d.ClipShown("Panel.WinButtons") ? "ContinueButton" : "Continue2Button");
                    },
                    kShopShiftFrames, false});
    // Holds while a cutscene is on top, showing a slide and not finished. The action skips, or
    // presses Play on the last slide.
    driver.AddStep({"the stage's closing cutscene",
                    [](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        return cutscene && cutscene->GetCurrentSlide() >= 0 && !cutscene->IsFinished();
                    },
                    [](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        // Last means current + 1 equals the count: on a three-slide cutscene,
                        // slide 2 presses Play and slides 0 and 1 press Skip.
                        const bool last = cutscene->GetCurrentSlide() + 1 == cutscene->GetSlideCount();
                        d.ClickButton(last ? "PlayButton" : "SkipButton");
                    }});
}

// The shop's rows as shown: name, caption, and whether the points pay for it.
std::string ShopRows(TProgramDriver& driver)
{
    std::string rows;
    // A fixed list of shop rows; a name without a button on the current screen is skipped, so the
    // text lists only rows present.
    for (const char* name : {"Elevator00", "Nurse", "Paramedic", "Posters", "ReceptionChairs", "SurgeryRoom"}) {
        const auto button = driver.FindButton(name);
        if (!button)
            continue;
        const std::wstring caption = button->GetText();
        // Each row reads name "caption" state, separated by "; ". A checked button is reported as
        // dear, any other as payable.
        rows += std::string(rows.empty() ? "" : "; ") + name + " \"" + std::string(caption.begin(), caption.end()) +
                "\" " + (button->IsChecked() ? "dear" : "payable");
    }
    return rows;
}

// The upgrade dialog over the ward: its rows and points, the shoes' hint
// shown by pointing at their row (and the screenshot), then the purchase;
// `buy` false leaves the break at once.
void AddUpgradeBreak(TProgramDriver& driver, bool buy, const std::string& screenshot)
{
    // Logs points and rows, then either leaves with Back or points at the shoes' row so the next
    // step can see its hover hint.
    driver.AddStep({"the upgrade break's shop",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_UPGRADE_DIALOG") && d.FramesInStep() >= 10; },
                    [buy](TProgramDriver& d) {
                        d.Say("shop points: " + d.ClipText("PointCount"));
                        d.Say("shop rows: " + ShopRows(d));
                        if (!buy) {
                            d.ClickButton("BackButton");
                            return;
                        }
                        const auto shoes = d.FindButton(kShoes);
                        const auto clip = shoes ? shoes->GetClip() : nullptr;
                        if (!clip) {
                            d.Fail("the shop has no row for the nurse's shoes");
                            return;
                        }
                        const Vela::VelaVector2 at = clip->GetWorldPosition();
                        // The pointer goes to the row clip's world position, truncated to whole
                        // pixels; hovering there is what shows the UpgradeEnabled panel.
                        d.MovePointer(static_cast<int>(at.x), static_cast<int>(at.y));
                    }});
    if (!buy)
        return;
    // Added only when buying. It waits for the hint panel, logs its title, cost and hint,
    // optionally saves the screenshot, then clicks the row.
    driver.AddStep({"the shoes' hint, with the pointer on their row",
                    [](TProgramDriver& d) { return d.ClipShown("UpgradeEnabled") && d.FramesInStep() >= 10; },
                    [screenshot](TProgramDriver& d) {
                        d.Say("shoes hint: " + d.ClipText("UpgradeEnabled.Title") + " / " +
                              d.ClipText("UpgradeEnabled.Cost.Value") + " / " + d.ClipText("UpgradeEnabled.Hint"));
                        // An empty path means no screenshot, so runs under the null renderer do
                        // not fail in ShopScreenshot.
                        if (!screenshot.empty())
                            ShopScreenshot(d, screenshot);
                        d.ClickButton(kShoes);
                    }});
    driver.AddStep({"the shoes bought",
                    [](TProgramDriver& d) {
                        const auto profile = ShopProfile(d);
                        // The purchase counts only once the profile holds 0 for the shoes' key
                        // while the dialog is still on top.
                        const int level = profile ? profile->GetInt(kShoesProfileKey, -1) : -1;
                        return d.IsTopMenu("ID_UPGRADE_DIALOG") && level == 0 && d.FramesInStep() >= 10;
                    },
                    [](TProgramDriver& d) {
                        d.Say("bought: shoes, points left " + d.ClipText("PointCount") + ", profile " +
                              kShoesProfileKey + " 0");
                        d.Say("shop rows after: " + ShopRows(d));
                        d.ClickButton("BackButton");
                    }});
}

// The shift after the break: forty seconds of play with the nurse's pace
// measured and the shoes' badge looked for, then the pause menu.
void AddShiftAfterBreak(TProgramDriver& driver, const std::shared_ptr<TShiftPlayer>& player,
                        const std::shared_ptr<TPace>& pace, bool toMainMenu)
{
    // While no ward is on top, for example while loading, the predicate returns false and sends
    // nothing. The budget is kShopPlayFrames plus 600 frames of margin.
    driver.AddStep({"forty seconds of the shift after the break",
                    [player, pace](TProgramDriver& d) {
                        TInfirmaryImpl* world = ShopWardOnTop(d);
                        if (!world)
                            return false;
                        player->OnFrame(d, *world);
                        pace->Watch(*world);
                        // Finishes only after the play frames have run and the driver has no input
                        // still queued, so the action's clicks follow the player's last input.
                        return d.FramesInStep() >= kShopPlayFrames && !d.HasPendingInput();
                    },
                    [pace, toMainMenu](TProgramDriver& d) {
                        d.Say("nurse after the break: " + pace->Text());
                        d.Say(std::string("shoes badge on the ward: ") +
                              (d.ClipShown("Upgrades.Nurse.Level1") ? "shown" : "hidden"));
                        // With toMainMenu the shift is paused and left through the pause menu;
                        // otherwise the window is closed straight from the ward, ending the run.
                        if (toMainMenu)
                            d.ClickButton("PauseButton");
                        else
                            d.CloseWindow();
                    },
                    kShopPlayFrames + 600, false});
    if (!toMainMenu)
        return;
    // Reached only on the toMainMenu path, after PauseButton opened this menu.
    driver.AddStep({"the pause menu", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                    [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
}

// Quits through the main menu's Quit button and confirms the exit dialog with Yes.
void AddExitFromMainMenu(TProgramDriver& driver)
{
    driver.AddStep({"the main menu, to quit", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("QuitButton"); }});
    driver.AddStep({"the exit dialog", [](TProgramDriver& d) { return d.IsTopMenu("ID_EXIT_DIALOG"); },
                    [](TProgramDriver& d) { d.ClickButton("YesButton"); }});
}

// Unlike the first stage's start, this does not call StartReplayableShift. It logs the briefing's
// stage text and presses Start.
void AddNextStageStart(TProgramDriver& driver)
{
    driver.AddStep({"the next stage's briefing",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("next briefing: " + d.ClipText("Panel.LevelStageText"));
                        d.ClickButton("StartButton");
                    }});
}

// One TShiftPlayer plays both shifts. Each shift gets its own TPace, so the first shift's
// measurement does not mix with the one after the break.
void AddShop(TProgramDriver& driver, const std::string& screenshot)
{
    const auto player = std::make_shared<TShiftPlayer>();
    AddFirstStageWon(driver, player, std::make_shared<TPace>());
    // The clinic that follows the won first stage is left at once with Back, which leads to the
    // next briefing.
    driver.AddStep({"the clinic, to go back to work",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CLINIC_GAME") && d.FramesInStep() >= 5; },
                    [](TProgramDriver& d) { d.ClickButton("BackButton"); }});
    AddNextStageStart(driver);
    AddUpgradeBreak(driver, true, screenshot);
    AddShiftAfterBreak(driver, player, std::make_shared<TPace>(), true);
    AddExitFromMainMenu(driver);
}

// The sofa in the clinic's scene: its first grade drawn opaque (bought) or
// as a translucent preview (not bought), and its button (a bought-out item's
// button is disabled).
std::string SofaShown(TProgramDriver& driver)
{
    // Looks up the sofa's first grade under the top scene's root. Its alpha comes from the image
    // renderable's tint, and -1 means there is no renderable.
    const auto top = driver.TopMenu();
    const auto scene = top ? top->GetScene() : nullptr;
    const auto grade = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("Lounge.Sofa.Sofa_1") : nullptr;
    const auto picture = grade ? Vela::GetImageRenderable(grade) : nullptr;
    const auto button = driver.FindButton("Sofa");
    // Reports shown only when both the sofa clip and its first-grade clip are shown.
    return std::string("grade 1 ") + (driver.ClipShown("Lounge.Sofa") && driver.ClipShown("Lounge.Sofa.Sofa_1")
                                          ? "shown"
                                          : "hidden") +
           " alpha " + std::to_string(picture ? static_cast<int>(picture->GetTint().alpha) : -1) + ", button " +
           (!button ? "missing" : button->IsEnabled() ? "enabled" : "disabled");
}

// Buys the sofa's first grade with hearts, then checks after re-entering the clinic from the main
// menu that it is still drawn as bought.
void AddCareerStep(TProgramDriver& driver)
{
    const auto player = std::make_shared<TShiftPlayer>();
    AddFirstStageWon(driver, player, std::make_shared<TPace>());
    driver.AddStep({"the clinic after the won stage",
                    [](TProgramDriver& d) {
                        // Also waits for the Sofa button to exist, since the click below needs it.
                        return d.IsTopMenu("ID_CLINIC_GAME") && d.FindButton("Sofa") && d.FramesInStep() >= 5;
                    },
                    [](TProgramDriver& d) {
                        d.Say("clinic hearts: " + d.ClipText("HeartCount"));
                        d.Say("sofa before: " + SofaShown(d));
                        d.ClickButton("Sofa");
                    }});
    driver.AddStep({"the buy dialog with the sofa's first grade payable",
                    [](TProgramDriver& d) {
                        // Waits until the first grade's button is enabled, the state in which the
                        // hearts pay for it.
                        const auto grade = d.FindButton("Upgrade1Button");
                        return d.IsTopMenu("ID_BUY_ITEM_DIALOG") && grade && grade->IsEnabled() &&
                               d.FramesInStep() >= 2;
                    },
                    [](TProgramDriver& d) {
                        d.Say("sofa costs: " + d.ClipText("Panel.UpgradeButtons.Cost1"));
                        d.ClickButton("Upgrade1Button");
                    }});
    driver.AddStep({"the clinic after the purchase",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CLINIC_GAME") && d.FramesInStep() >= 5; },
                    [](TProgramDriver& d) {
                        d.Say("clinic hearts after: " + d.ClipText("HeartCount"));
                        d.Say("sofa after the purchase: " + SofaShown(d));
                        d.ClickButton("BackButton");
                    }});
    AddNextStageStart(driver);
    // Passing false makes the break only log and press Back, with no purchase.
    AddUpgradeBreak(driver, false, std::string());
    // Waits for the ward itself, confirming that Back from the break led into the shift, before
    // pausing it.
    driver.AddStep({"the next shift, to pause it",
                    [](TProgramDriver& d) { return ShopWardOnTop(d) && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("next shift: " + d.TopMenuName());
                        d.ClickButton("PauseButton");
                    }});
    driver.AddStep({"the pause menu", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                    [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
    // The level map has no way into the clinic: it opens from the main menu
    // as after a shift, its tutorial already seen.
    driver.AddStep({"the main menu, to enter the clinic again",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) {
                        // Switches menus through the menu manager directly instead of clicking,
                        // and fails when there is no manager.
                        const auto menus = d.Application().GetMenuManager();
                        if (!menus) {
                            d.Fail("no menu manager to enter the clinic with");
                            return;
                        }
                        menus->ChangeMenu(kClinicGameScreenId);
                        // Off every button: a hovered button previews its item in full colour.
                        d.MovePointer(8, 8);
                    }});
    driver.AddStep({"the clinic entered again",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CLINIC_GAME") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("clinic again, hearts: " + d.ClipText("HeartCount"));
                        d.Say("sofa in the clinic again: " + SofaShown(d));
                        d.ClickButton("BackButton");
                    }});
    AddExitFromMainMenu(driver);
}

// An endless shift until the Shop button is enabled by the points earned;
// its break sells the shoes; forty more seconds of play.
void AddEndlessShop(TProgramDriver& driver, const std::string& screenshot)
{
    // The player and pace made here serve the endless shift up to the break; the shift after the
    // break gets a fresh TPace.
    const auto player = std::make_shared<TShiftPlayer>();
    const auto pace = std::make_shared<TPace>();
    driver.AddStep({"the main menu, to start an endless shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("NewEndlessButton"); }});
    driver.AddStep({"the level map in endless mode",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) { d.ClickButton("PlayButton"); }});
    driver.AddStep({"the endless shift's briefing",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        // Seeded before Start, as for the first stage, so the endless shift
                        // replays from kShopShiftSeed.
                        d.StartReplayableShift(kShopShiftSeed);
                        d.ClickButton("StartButton");
                    }});
    driver.AddStep({"the endless shift played until the Shop button is enabled",
                    [player, pace](TProgramDriver& d) {
                        TInfirmaryImpl* world = ShopWardOnTop(d);
                        if (!world)
                            return false;
                        const auto shop = d.FindButton("ShopButton");
                        // Logs the Shop button's state once, on the step's fifth frame, as
                        // missing, hidden, enabled or disabled.
                        if (d.FramesInStep() == 5)
                            d.Say(std::string("shop button at the start: ") +
                                  (!shop ? "missing" : !shop->IsVisible() ? "hidden"
                                                      : shop->IsEnabled() ? "enabled" : "disabled"));
                        // The break is opened while the cart holds a laundry bag collected from a
                        // room (the laundry machine still to come), which the break must keep.
                        if (shop && shop->IsVisible() && shop->IsEnabled() && !d.HasPendingInput() &&
                            CartText(*world).find("Laundry") != std::string::npos)
                            return true;
                        // The player only plays on frames where the stop test failed, so on the
                        // frame the break opens it has sent nothing that frame.
                        player->OnFrame(d, *world);
                        pace->Watch(*world);
                        return false;
                    },
                    [pace, screenshot](TProgramDriver& d) {
                        // Looked up again, because the action may not see a ward; with none, the
                        // elapsed time is reported as 0.
                        TInfirmaryImpl* world = ShopWardOnTop(d);
                        d.Say("shop button enabled at points " + d.ClipText("HUD.PointCount") + " after " +
                              Format("%.0f", world ? world->mElapsedTime : 0.0) + " s");
                        if (world)
                            d.Say("cart before the break: " + CartText(*world));
                        d.Say("nurse before the break: " + pace->Text());
                        // The ward with its Shop button, beside the shop's own picture.
                        if (!screenshot.empty())
                            ShopScreenshot(d, screenshot.substr(0, screenshot.rfind('.')) + "-ward.png");
                        d.ClickButton("ShopButton");
                    },
                    kShopShiftFrames, false});
    driver.AddStep({"the endless upgrade break's shop",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_UPGRADE_DIALOG") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("endless shop points: " + d.ClipText("PointCount"));
                        d.Say("shop rows: " + ShopRows(d));
                        // The same hover path as the career break: it fails when the shoes have no
                        // row, and otherwise moves the pointer onto it.
                        const auto shoes = d.FindButton(kShoes);
                        const auto clip = shoes ? shoes->GetClip() : nullptr;
                        if (!clip) {
                            d.Fail("the shop has no row for the nurse's shoes");
                            return;
                        }
                        const Vela::VelaVector2 at = clip->GetWorldPosition();
                        d.MovePointer(static_cast<int>(at.x), static_cast<int>(at.y));
                    }});
    driver.AddStep({"the shoes' hint in the endless shop",
                    [](TProgramDriver& d) { return d.ClipShown("UpgradeEnabled") && d.FramesInStep() >= 10; },
                    [screenshot](TProgramDriver& d) {
                        if (!screenshot.empty())
                            ShopScreenshot(d, screenshot);
                        d.ClickButton(kShoes);
                    }});
    driver.AddStep({"the shoes bought in the endless shop",
                    [](TProgramDriver& d) {
                        // The purchase is recognised by the row's caption containing "(1/" rather
                        // than by the profile key.
                        const auto shoes = d.FindButton(kShoes);
                        const std::wstring caption = shoes ? shoes->GetText() : std::wstring();
                        return d.IsTopMenu("ID_UPGRADE_DIALOG") && d.FramesInStep() >= 10 &&
                               caption.find(L"(1/") != std::wstring::npos;
                    },
                    [](TProgramDriver& d) {
                        d.Say("endless bought: shoes, points left " + d.ClipText("PointCount"));
                        d.ClickButton("BackButton");
                    }});
    // Waits for the ward to return to its kPlay state after Back, within the driver's standard
    // step budget. The action then logs the cart and the size of the action queue.
    driver.AddStep({"the endless shift in play again after the break",
                    [](TProgramDriver& d) {
                        TInfirmaryImpl* world = ShopWardOnTop(d);
                        return world && world->GetState() == EInfirmaryState::kPlay;
                    },
                    [](TProgramDriver& d) {
                        const TInfirmaryImpl* world = ShopWardOnTop(d);
                        d.Say("cart after the break: " + CartText(*world));
                        d.Say("action markers after the break: " + std::to_string(world->mActionQueue.size()));
                    },
                    TProgramDriver::kStepFrameLimit, false});
    // Passing false means this final stretch ends by closing the window, not through the pause
    // menu.
    AddShiftAfterBreak(driver, player, std::make_shared<TPace>(), false);
}

// Three shifts in a row in one session, from the first stage on, each won
// and each followed by the clinic its hearts pay for: every screen is
// answered as a player who keeps playing answers it (the clinic and the
// upgrade breaks left with Back, the closing stories skipped). Per shift the
// transcript says what its summary showed and where its Continue led:
//   shift N: won yes|no hearts-earned H hearts P clinic-limit L
//   clinic after shift N: hearts H
//   briefing after shift N: <the briefing's title>
struct TClinicVisits {
    // A new player is made at each briefing, so every shift starts with its own player.
    std::shared_ptr<TShiftPlayer> mPlayer;
    // Incremented when a summary is reached while a shift was being played; once it reaches
    // kClinicVisitShifts the run finishes at the next briefing.
    int mShiftsPlayed = 0;
    // True from the Start click on a briefing until its summary. It gates both playing the ward
    // and counting the shift.
    bool mPlaying = false;
    // The top menu's name on the previous frame; it is compared each frame to keep mTopFrames.
    std::string mTop;
    // Consecutive frames the current top menu has stayed on top. It is 0 on the frame a new one
    // appears.
    int mTopFrames = 0;
};

// The number of won shifts the clinic-visits script plays before it closes the window.
constexpr int kClinicVisitShifts = 3;
// Frames a screen shows before it is answered, and again while it stays.
constexpr int kClinicVisitAnswerFrames = 10;
// Also scales the give-up limit: an unknown screen fails only after 20 times this many frames.
constexpr int kClinicVisitAnswerAgainFrames = 300;
// The hearts that open the clinic before its first visit.
constexpr int kClinicVisitFirstLimit = 10;

// The limit reported is -1 without a profile. It is the profile's minimum once the special stage
// was visited, and kClinicVisitFirstLimit before.
void ClinicVisitsSayShift(TProgramDriver& d, const TClinicVisits& run)
{
    const auto profile = ShopProfile(d);
    const int limit = !profile ? -1
                      : profile->IsSpecialStageVisited() ? profile->GetSpecialStageMinimumPoints()
                                                         : kClinicVisitFirstLimit;
    d.Say("shift " + std::to_string(run.mShiftsPlayed) + ": won " + (d.ClipShown("Panel.WinButtons") ? "yes" : "no") +
          " hearts-earned " + d.ClipText("Panel.Stats.SpecialPointsCollected.Value") + " hearts " +
          std::to_string(profile ? profile->GetSpecialPointCount() : -1) + " clinic-limit " + std::to_string(limit));
}

// One look a frame; true once the briefing after the last shift is shown.
bool ClinicVisitsOnFrame(TProgramDriver& d, TClinicVisits& run)
{
    // Polled every frame by the single clinic-visits step; it returns true to finish that step.
    const std::string top = d.TopMenuName();
    // For example, a screen reached on frame F has mTopFrames 0 on F, 1 on F + 1, and so on.
    run.mTopFrames = top == run.mTop ? run.mTopFrames + 1 : 0;
    run.mTop = top;
    // While a shift is in play and the ward is on top, the frame only plays; no screen is
    // answered.
    if (TInfirmaryImpl* world = ShopWardOnTop(d)) {
        if (run.mPlaying) {
            run.mPlayer->OnFrame(d, *world);
            return false;
        }
    }
    // Loading screens and frames with queued input are never answered. Otherwise a screen is
    // answered at mTopFrames 10, then 310, 610 and so on, because (frames - 10) % 300 must be 0.
    if (top == "ID_LOADING" || d.HasPendingInput() || run.mTopFrames < kClinicVisitAnswerFrames ||
        (run.mTopFrames - kClinicVisitAnswerFrames) % kClinicVisitAnswerAgainFrames != 0)
        return false;
    // True on every answer after the first, at 310 frames and on; it keeps the log lines to one
    // per screen.
    const bool again = run.mTopFrames > kClinicVisitAnswerFrames;
    const std::string shift = std::to_string(run.mShiftsPlayed);
    if (top == "ID_MAIN") {
        d.ClickButton("NewGameButton");
    } else if (top == "ID_SELECT_LEVEL") {
        d.ClickButton("Stage00Button");
    } else if (top == "ID_SUMMARY") {
        // Counts the shift and logs its summary only the first time; later answers on the same
        // summary just press Continue again.
        if (run.mPlaying) {
            ++run.mShiftsPlayed;
            run.mPlaying = false;
            ClinicVisitsSayShift(d, run);
        }
        d.ClickButton(d.ClipShown("Panel.WinButtons") ? "ContinueButton" : "Continue2Button");
    } else if (top == "ID_CLINIC_GAME") {
        if (!again)
            d.Say("clinic after shift " + shift + ": hearts " + d.ClipText("HeartCount"));
        d.ClickButton("BackButton");
    } else if (top == "ID_BREIFING" && !run.mPlaying) {
        if (run.mShiftsPlayed > 0 && !again)
            d.Say("briefing after shift " + shift + ": " + d.ClipText("Panel.LevelStageText"));
        // On the briefing after the third shift the window is closed, and returning true ends the
        // step.
        if (run.mShiftsPlayed >= kClinicVisitShifts) {
            d.CloseWindow();
            return true;
        }
        // Every shift is reseeded and given a new player before Start, so each begins from
        // kShopShiftSeed.
        d.StartReplayableShift(kShopShiftSeed);
        run.mPlayer = std::make_shared<TShiftPlayer>();
        run.mPlaying = true;
        d.ClickButton("StartButton");
    } else if (top == "ID_UPGRADE_DIALOG") {
        d.ClickButton("BackButton");
    } else if (top == "ID_TRY_EXPERT_MODE_DIALOG") {
        d.ClickButton("NoButton");
    } else if (top == "ID_CUTSCENE") {
        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
        // Uses >= and a null check, so a missing cutscene object or a slide index past the count
        // presses Play.
        const bool last = cutscene && cutscene->GetCurrentSlide() + 1 >= cutscene->GetSlideCount();
        d.ClickButton(last ? "PlayButton" : "SkipButton");
    } else if (again && run.mTopFrames > 20 * kClinicVisitAnswerAgainFrames) {
        d.Fail("the clinic-visits script does not know how to leave the screen " + top);
    }
    return false;
}

void AddClinicVisits(TProgramDriver& driver)
{
    auto run = std::make_shared<TClinicVisits>();
    // The action is nullptr: the predicate does all the work. The budget is (3 + 1) × 60000 =
    // 240000 frames.
    driver.AddStep({"three shifts won in a row, each followed by the clinic",
                    [run](TProgramDriver& d) { return ClinicVisitsOnFrame(d, *run); }, nullptr,
                    (kClinicVisitShifts + 1) * kShopShiftFrames, false});
}

} // namespace

// Adds a named script's steps to the driver and returns true. An unknown name adds nothing and
// returns false.
bool AddShopScript(TProgramDriver& driver, const std::string& script, const std::string& screenshot)
{
    if (script == "shop")
        AddShop(driver, screenshot);
    else if (script == "career")
        AddCareerStep(driver);
    else if (script == "endless-shop")
        AddEndlessShop(driver, screenshot);
    else if (script == "clinic-visits")
        AddClinicVisits(driver);
    else
        return false;
    return true;
}
