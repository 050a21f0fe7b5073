// The "wardpicture-N" scripts (see WardPictureScripts.h). Each unlocks its
// ward and stage in the new player's profile, opens it from the level map,
// starts the shift from a fixed seed on the virtual clock and lets the
// scripted player work for forty seconds before the picture; then the pause
// menu leads to the main menu and the window is closed.
#include "WardPictureScripts.h"

#include "TProgramDriver.h"
#include "TShiftPlayer.h"

#include "TDriverApplication.h"

#include "Engine/Profiles/TProfileManager.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryImpl.h"
#include "Renderer/OpenGl/GlRenderer.h"

#include <cstdio>
#include <memory>

namespace {

// Per ward, the stage whose shift shows what the ward is about and the
// frames played before the picture (60 a second): the first ward's third
// stage (the first has the tutorial), the rooms upstairs once strangers come downstairs, the double rooms
// and the surgery room of the third ward, the departments with the mop's
// puddles, and visiting hours with the shepherd's dog.
constexpr int kWardPictureStage[] = {2, 4, 1, 4, 4};
constexpr int kWardPictureFrames[] = {2400, 2400, 2400, 2400, 2400};
constexpr int kWardPictureWards = 5;
// The seed of the shift, as the "ward" script's.
constexpr std::uint32_t kWardPictureSeed = 26;

TInfirmaryImpl* WardPictureWorld(TProgramDriver& driver)
{
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(driver.TopMenu());
    return screen && screen->GetWorld() ? screen->GetWorld().get() : nullptr;
}

std::string Numbered(const char* format, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// The texture names the OpenGL renderer holds on the device and their bytes,
// as a transcript line; nothing under another renderer.
void SayGlTextures(TProgramDriver& driver, const std::string& when)
{
    const std::shared_ptr<Vela::GlRenderer> renderer = Vela::CurrentGlRenderer();
    if (renderer)
        driver.Say("gl-textures " + when + ": " + std::to_string(renderer->GetLiveTextureCount()) + " bytes " +
                   std::to_string(renderer->GetLiveTextureBytes()));
}

} // namespace

bool BuildWardPictureScript(TProgramDriver& driver, const std::string& script, const std::string& screenshot,
                            const TWardPictureSteps& steps)
{
    const std::string prefix = "wardpicture-";
    if (script.size() != prefix.size() + 1 || script.compare(0, prefix.size(), prefix) != 0 ||
        script.back() < '0' || script.back() >= '0' + kWardPictureWards)
        return false;
    const int ward = script.back() - '0';
    const int stage = kWardPictureStage[ward];
    steps.mStartToGreeting(driver);
    driver.AddStep({"the main menu: the ward and its stage unlocked, to the level map",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [ward, stage](TProgramDriver& d) {
                        const auto profiles = d.Application().GetGameProfileManager();
                        const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr;
                        if (!profile) {
                            d.Fail("no player profile to unlock the ward in");
                            return;
                        }
                        profile->SetLevel(ward);
                        profile->SetStage(ward, stage);
                        SayGlTextures(d, "on the main menu before the shift");
                        d.ClickButton("NewGameButton");
                    }});
    driver.AddStep({"the level map, to pick the ward",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [ward](TProgramDriver& d) { d.ClickButton(Numbered("Level%02dButton", ward)); }});
    driver.AddStep({"the level map, to pick the stage",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [stage](TProgramDriver& d) { d.ClickButton(Numbered("Stage%02dButton", stage)); }});
    driver.AddStep({"the briefing", [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("briefing: " + d.ClipText("Panel.LevelStageText") + " / " +
                              d.ClipText("Panel.GoalPanel.Goal.Value"));
                        d.StartReplayableShift(kWardPictureSeed);
                        d.ClickButton("StartButton");
                    }});
    const auto player = std::make_shared<TShiftPlayer>();
    const auto screenshotStep = steps.mScreenshot;
    const int frames = kWardPictureFrames[ward];
    driver.AddStep({"the ward played for a while",
                    [player, frames](TProgramDriver& d) {
                        TInfirmaryImpl* world = WardPictureWorld(d);
                        if (world)
                            player->OnFrame(d, *world);
                        return world && d.FramesInStep() >= frames && !d.HasPendingInput();
                    },
                    [screenshot, screenshotStep](TProgramDriver& d) {
                        d.Say("ward points: " + d.ClipText("HUD.PointCount") + " time: " + d.ClipText("HUD.TimeLeft"));
                        SayGlTextures(d, "mid-shift");
                        if (!screenshot.empty())
                            screenshotStep(d, screenshot);
                        d.ClickButton("PauseButton");
                    },
                    frames + 600, false});
    driver.AddStep({"the pause menu, to leave the shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                    [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
    // A few frames on: textures released off the drawing thread are deleted at a frame end.
    driver.AddStep({"the main menu, to close the window",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 3; },
                    [](TProgramDriver& d) {
                        SayGlTextures(d, "on the main menu after the shift");
                        d.CloseWindow();
                    }});
    return true;
}
