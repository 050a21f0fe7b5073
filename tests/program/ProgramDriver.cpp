// corvelle_driver: runs the real program on a built data pack, on the virtual
// clock, through a script of steps (see TProgramDriver.h), and prints a
// transcript, the start-up time and the peak memory.
//
//   corvelle_driver --pack <folder> --script <first|again|again-unasked|quick|start|shift|shift-killed|
//                   first-shift-killed|named-then-killed|after-kill|nameless-career|
//                   nameless-career-cancelled|nameless-career-chosen|shift-returning|
//                   refused-shift|ward|clinic|cutscene|endless|tutorial|shop|career|endless-shop|clinic-visits|
//                   wardpicture-N|grab>
//                   [--name <player>] [--screenshot <file.png>] [--intro-screenshot <file.png>]
//                   [--desktop <W>x<H>] [--skip-intro yes] [--menu-frames <N>]
//                   [--kill-at-replace <N>] [-- <game arguments>]
//
// Scripts:
//   first   first start: intro, loading, main menu, the mandatory profile
//           creation (types the name), the difficulty question (expert),
//           the greeting, the settings (both volumes dragged, full screen
//           toggled, OK), the exit dialog
//   again   a later start: the main menu greets the player straight away
//           (a creation dialog fails the run), then the exit dialog
//   quick   first start up to the greeting, then the exit dialog
//   shift   first start (normal difficulty), then the first stage played by
//           the scripted player to its summary, Continue to the stage's
//           closing cutscene, skipped, the next stage's briefing, the pause
//           menu to the main menu, the level map, exit
//   shift-killed
//           the same shift to its summary, and the program killed with
//           SIGKILL on the first frame that shows it filled in
//   first-shift-killed
//           first start (normal difficulty), the first stage played for ten
//           seconds of its clock, and the program killed with SIGKILL
//   again-unasked
//           a later start: the main menu greets the player with no question
//           (the creation or the difficulty dialog fails the run), the
//           profile list shows the profiles' names, Back, the first stage
//           for three seconds of its clock (the tips question fails the
//           run), the pause menu to the main menu, the exit dialog
//   named-then-killed
//           first start (normal difficulty) up to the greeting, and the
//           program killed with SIGKILL
//   after-kill
//           a later start: the main menu, a name or difficulty question it
//           asks answered as a new player would, the greeting, the profile
//           list with the profiles' names, Back, the exit dialog
//   shift-returning
//           the same shift for a player whose profile is there already
//           (a creation dialog fails the run); an upgrade break that its
//           points pay for is left before play
//   ward    first start (normal difficulty), then the first stage played by
//           the scripted player for forty seconds; --screenshot writes
//           the ward then; the pause menu to the main menu, the close box
//   cutscene first start up to the greeting, then the first stage's closing
//           cutscene played to its second slide, back, skipped with a press
//           held across the first slide's end, and the exit;
//           --screenshot writes its first slide once picture and caption show
//   start   first start up to the main menu after the profile creation (its
//           layout need not be there), then the window's close box
//   clinic  first start up to the greeting; the player is given 30 hearts
//           and the clinic opens (as after a shift), its tutorial already
//           seen; the sofa's button, the first grade in the buy dialog,
//           back to the main menu, the exit dialog
//   tutorial first start (normal difficulty), the first stage with its tips:
//           Yes to the question, each step followed (TutorialScript.cpp),
//           play on, then the stage again without the question, tips
//           skipped; --screenshot <name.png> writes <name>-NN-<Step>.png
//   endless first start up to the greeting, then "Endless shift", Play on the
//           level map, the briefing, and the endless shift played by the
//           scripted player for one simulated hour or until its summary
//           (a line with time, points, health and memory every ten
//           minutes), then the window's close box
//   endless-continue
//           first start up to the greeting, the first ward's endless shift for
//           five seconds (its clock), ended, and Continue on its summary
//   shop, career, endless-shop, clinic-visits
//           the upgrade shop, the career step between stages and the clinic
//           after each of three shifts: see ShopScripts.h
//   grab    first start (normal difficulty), then the first stage until a
//           patient waits at the desk, pressed where it is drawn: see
//           PatientGrabScript.h (with -gl)
//   nameless-career, nameless-career-cancelled
//           a later start with a kept career whose stored name is its id or
//           empty (the test seeds its file): the creation dialog asks its
//           name (a second ask fails the run); the name typed and Create, or
//           Cancel; the main menu's greeting, the profile list with its
//           names, Back (the dialog asked again fails the run), the level
//           map, the exit dialog
//   nameless-career-chosen
//           the same with another player current at the start (asked
//           nothing): the profile list, its second slot chosen, Select; then
//           as nameless-career
//   layouts-menus, layouts-N, layouts-tips
//           every menu layout and the clinic, every stage of ward N, the first
//           stage's tips, measured where they are drawn: see LayoutScripts.h;
//           --screenshot names a folder for pictures
// --skip-intro presses the space bar (the intro's skip key) on each slide as
// soon as it shows, so that the start-up time is that of a player who skips it.
// --desktop pretends a desktop of that size (the off-screen driver's own is
// the game's size, which leaves no room for a window).
// --screenshot writes the main menu with the greeting (the clinic after its
// purchase, with the clinic script) as a PNG (renderers
// with a back render target: -gl, -dx9 and -dx8). Before it, the pointer
// leaves the buttons and the menu's sparkles start again from a fixed seed,
// so that the picture is the same in every run and with every renderer. The
// reference picture of the program tests is made this way:
//   corvelle_driver --pack build/dev/pack --script quick
//       --screenshot tests/data/program/MainMenuGreeting.png -- -gl
// run with XDG_DATA_HOME set to an empty folder and SDL_VIDEODRIVER=offscreen;
// the story slide's reference picture the same way with --script cutscene
// --screenshot tests/data/program/StorySlide.png.
// --menu-frames times N frames of the main menu with the greeting (after the
// screenshot when one is asked for) and prints their mean wall time and
// main-thread CPU time per frame: the frame cost of the menu as drawn.
// --intro-screenshot writes the first intro slide halfway through its hold,
// when the fader leaves it fully visible.
// --kill-at-replace kills the program (SIGKILL) in place of the N-th file
// replace of its saves, with the new file written beside the old one.
//
// Exit code: the program's own; 3 when a step timed out; 4 when the program
// ended with 0 before the script was done.
#include "LayoutScripts.h"
#include "PatientGrabScript.h"
#include "ProcessMemory.h"
#include "ScreenImage.h"
#include "ShopScripts.h"
#include "StageScripts.h"
#include "TDriverApplication.h"
#include "TProgramDriver.h"
#include "TShiftPlayer.h"
#include "TutorialScript.h"
#include "WardPictureScripts.h"

#include "Base/Text/TextEncoding.h"
#include "Engine/Menus/TMenuCreateProfileDialog.h"
#include "Engine/Menus/TMenuCutscene.h"
#include "Engine/Menus/TMenuIntro.h"
#include "Engine/ProgramEntry.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "World/TPatience.h"
#include "Engine/Profiles/TProfileManager.h"
#include "App/IMainLoop.h"
#include "Base/Math/Random.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/TimeAnimation.h"
#include "App/System.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/EditWidget.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryImpl.h"
#include "Platform/Clock.h"
#include "Platform/Display.h"
#include "Platform/Folders.h"
#include "Platform/SafeFile.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageLib.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TOptions {
    std::string mPack;
    std::string mScript;
    std::string mName = "Nora";
    std::string mScreenshot;
    std::string mIntroScreenshot;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    bool mSkipIntro = false;
    int mMenuFrames = 0;
    int mKillAtReplace = 0;
    std::vector<std::string> mGameArguments;
};

constexpr int kStartupFrameLimit = 20000;
// The settings sliders' knob travel in the settings layout.
constexpr float kSliderTrack = 320.0f;
constexpr float kMusicVolume = 0.25f;
constexpr float kSoundVolume = 0.4f;
// The main menu's sparkles: the clip and the particle id of its layout.
constexpr char kSparklesClip[] = "Sparkles";
constexpr char kSparklesId[] = "PARTICLE_MENU_SPARKLE";
constexpr std::uint32_t kSparklesSeed = 30;
// Where the generators stand when the scripted shift starts.
constexpr std::uint32_t kShiftSeed = 26;
// A point of the main menu where no button lies.
constexpr int kRestingPointerX = 8;
constexpr int kRestingPointerY = 8;

bool ParseOptions(int argc, char** argv, TOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            options.mGameArguments.assign(argv + i + 1, argv + argc);
            break;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (argument == "--pack")
            options.mPack = value;
        else if (argument == "--script")
            options.mScript = value;
        else if (argument == "--name")
            options.mName = value;
        else if (argument == "--screenshot")
            options.mScreenshot = std::filesystem::absolute(value).string(); // the program changes folder
        else if (argument == "--intro-screenshot")
            options.mIntroScreenshot = std::filesystem::absolute(value).string();
        else if (argument == "--skip-intro")
            options.mSkipIntro = value == "yes";
        else if (argument == "--menu-frames") {
            if (std::sscanf(value.c_str(), "%d", &options.mMenuFrames) != 1 || options.mMenuFrames <= 0)
                return false;
        }
        else if (argument == "--kill-at-replace") {
            if (std::sscanf(value.c_str(), "%d", &options.mKillAtReplace) != 1 || options.mKillAtReplace <= 0)
                return false;
        }
        else if (argument == "--desktop") {
            if (std::sscanf(value.c_str(), "%dx%d", &options.mDesktopWidth, &options.mDesktopHeight) != 2 ||
                options.mDesktopWidth <= 0 || options.mDesktopHeight <= 0)
                return false;
        }
        else
            return false;
    }
    return !options.mPack.empty() && !options.mScript.empty();
}

// True once the slider's value is within 2% of the target.
TProgramDriver::Condition SliderAt(const std::string& name, float target)
{
    return [name, target](TProgramDriver& d) {
        const auto slider = d.FindButton(name);
        return slider && std::fabs(slider->GetSlideValue() - target) < 0.02f;
    };
}

void TakeScreenshot(TProgramDriver& driver, const std::string& path);

// The first slide in the middle of its hold, with the intro on top.
void AddIntroScreenshot(TProgramDriver& driver, const std::string& path)
{
    driver.AddStep({"the first intro slide fully shown",
                    [](TProgramDriver& d) {
                        const auto intro = std::dynamic_pointer_cast<TMenuIntro>(d.TopMenu());
                        if (!intro || intro->GetSlides().empty() || intro->GetCurrentSlide() != intro->GetSlides()[0])
                            return false;
                        const auto& slide = *intro->GetSlides()[0];
                        const float middle = slide.mFadeIn + slide.mHold / 2.0f;
                        return std::fabs(intro->GetSlideTime() - middle) < slide.mHold / 4.0f;
                    },
                    [path](TProgramDriver& d) { TakeScreenshot(d, path); }, kStartupFrameLimit});
}

// The intro has two slides; a step per slide presses its skip key once that
// slide shows (none once the main menu is up).
constexpr int kIntroSlides = 2;
constexpr int kIntroSkipKey = 32;

void AddIntroSkip(TProgramDriver& driver)
{
    for (int index = 0; index < kIntroSlides; ++index) {
        driver.AddStep({"intro slide " + std::to_string(index + 1) + " to skip",
                        [index](TProgramDriver& d) {
                            if (d.IsInStack("ID_MAIN"))
                                return true;
                            const auto intro = std::dynamic_pointer_cast<TMenuIntro>(d.TopMenu());
                            return intro && static_cast<int>(intro->GetSlides().size()) > index &&
                                   intro->GetCurrentSlide() == intro->GetSlides()[static_cast<std::size_t>(index)];
                        },
                        [](TProgramDriver& d) {
                            if (d.IsTopMenu("ID_INTRO"))
                                d.PressKey(kIntroSkipKey);
                        },
                        kStartupFrameLimit});
    }
}

void AddStartup(TProgramDriver& driver)
{
    driver.AddStep({"the main menu after the intro and the loading screen",
                    [](TProgramDriver& d) { return d.IsInStack("ID_MAIN"); }, nullptr, kStartupFrameLimit});
}

void AddProfileCreation(TProgramDriver& driver, const std::string& name, int frameLimit,
                        const std::string& difficulty = "ExpertButton")
{
    driver.AddStep({"the profile-creation dialog with its text box",
                    [](TProgramDriver& d) {
                        const auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(d.TopMenu());
                        return d.IsTopMenu("ID_CREATE_PROFILE") && dialog && dialog->GetEdit();
                    },
                    [name](TProgramDriver& d) {
                        const auto cancel = d.FindButton("CancelButton");
                        d.Say(std::string("cancel button: ") +
                              (!cancel ? "missing" : cancel->IsEnabled() ? "enabled" : "disabled"));
                        d.TypeText(name);
                    },
                    frameLimit});
    driver.AddStep({"the Create button enabled by the typed name",
                    [](TProgramDriver& d) {
                        const auto create = d.FindButton("CreateButton");
                        return create && create->IsEnabled();
                    },
                    [](TProgramDriver& d) { d.ClickButton("CreateButton"); }});
    driver.AddStep({"the difficulty question",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CHOOSE_DIFFICULTY_DIALOG"); },
                    [difficulty](TProgramDriver& d) { d.ClickButton(difficulty); }});
}

// What a start asks a player it does not know, answered once each as a new
// player would: the name typed, Create, the normal difficulty.
struct TStartAnswers {
    bool mTyped = false;
    bool mCreated = false;
    bool mChose = false;
};

void AnswerStartQuestions(TProgramDriver& d, const std::string& name, TStartAnswers& answers)
{
    if (d.HasPendingInput())
        return;
    if (d.IsTopMenu("ID_CREATE_PROFILE")) {
        const auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(d.TopMenu());
        const auto create = d.FindButton("CreateButton");
        if (!answers.mTyped && dialog && dialog->GetEdit()) {
            answers.mTyped = true;
            d.Say("asked for the name again");
            d.TypeText(name);
        } else if (answers.mTyped && !answers.mCreated && create && create->IsEnabled()) {
            answers.mCreated = true;
            d.ClickButton("CreateButton");
        }
        return;
    }
    if (d.IsTopMenu("ID_CHOOSE_DIFFICULTY_DIALOG") && !answers.mChose) {
        answers.mChose = true;
        d.Say("asked the difficulty again");
        d.ClickButton("NormalButton");
    }
}

// A later start: the main menu greets the player (whatever the name it
// greets), and the profile list, opened from it, shows the profiles by name;
// Back. askedNothing: the creation or the difficulty dialog fails the run;
// otherwise each is answered as a new player would.
void AddGreetingAndProfileList(TProgramDriver& driver, const std::string& name, bool askedNothing)
{
    const auto answers = std::make_shared<TStartAnswers>();
    const auto menuFrames = std::make_shared<int>(0);
    driver.AddStep({"the main menu greeting the player",
                    [name, askedNothing, answers, menuFrames](TProgramDriver& d) {
                        for (const char* question : {"ID_CREATE_PROFILE", "ID_CHOOSE_DIFFICULTY_DIALOG"}) {
                            if (askedNothing && d.IsInStack(question))
                                d.Fail(std::string("the start asked again: ") + question);
                        }
                        if (!askedNothing)
                            AnswerStartQuestions(d, name, *answers);
                        *menuFrames = d.IsTopMenu("ID_MAIN") ? *menuFrames + 1 : 0;
                        return *menuFrames >= 10;
                    },
                    [](TProgramDriver& d) {
                        d.Say("greeting: " + d.ClipText("WelcomeText"));
                        d.ClickButton("ProfileButton");
                    }});
    driver.AddStep({"the profile list",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CHOOSE_PROFILE") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) {
                        std::string names;
                        for (int slot = 0; d.ClipShown("List.Slot" + std::to_string(slot)); ++slot)
                            names += "[" + d.ClipText("List.Slot" + std::to_string(slot) + ".ProfileName") + "]";
                        d.Say("profile list: " + names);
                        d.ClickButton("BackButton");
                    }});
}

// The creation dialog asking the name of a kept nameless career: what it
// shows is said; then the name is typed and confirmed, or the dialog cancelled.
void AddNamingOfACareer(TProgramDriver& driver, const std::string& name, bool cancel)
{
    driver.AddStep({"the name dialog of the kept career",
                    [](TProgramDriver& d) {
                        const auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(d.TopMenu());
                        return d.IsTopMenu("ID_CREATE_PROFILE") && dialog && dialog->GetEdit();
                    },
                    [name, cancel](TProgramDriver& d) {
                        const auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(d.TopMenu());
                        const auto cancelButton = d.FindButton("CancelButton");
                        d.Say(std::string("name dialog: naming ") + (dialog->IsNamingCurrentProfile() ? "yes" : "no") +
                              ", cancel button " +
                              (!cancelButton ? "missing" : cancelButton->IsEnabled() ? "enabled" : "disabled") +
                              ", text [" + Vela::WideToUtf8(dialog->GetEdit()->GetText()) + "]");
                        if (cancel)
                            d.ClickButton("CancelButton");
                        else
                            d.TypeText(name);
                    },
                    kStartupFrameLimit});
    if (!cancel) {
        driver.AddStep({"the Create button enabled by the typed name",
                        [](TProgramDriver& d) {
                            const auto create = d.FindButton("CreateButton");
                            return create && create->IsEnabled();
                        },
                        [](TProgramDriver& d) { d.ClickButton("CreateButton"); }});
    }
    driver.AddStep({"the main menu, the name dialog closed",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && !d.IsInStack("ID_CREATE_PROFILE"); },
                    [cancel](TProgramDriver& d) { d.Say(cancel ? "name dialog cancelled" : "name given"); }});
}

// Ten frames of the main menu on top; the creation dialog fails the run.
void AddNotAskedAgain(TProgramDriver& driver)
{
    driver.AddStep({"the main menu, not asking the name again",
                    [](TProgramDriver& d) {
                        if (d.IsInStack("ID_CREATE_PROFILE"))
                            d.Fail("the name was asked again");
                        return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 10;
                    },
                    nullptr});
}

void AddGreeting(TProgramDriver& driver, const std::string& name, bool creationFails)
{
    driver.AddStep({"the main menu greeting " + name,
                    [name, creationFails](TProgramDriver& d) {
                        if (creationFails && d.IsInStack("ID_CREATE_PROFILE"))
                            d.Fail("the profile-creation dialog opened again");
                        return d.IsTopMenu("ID_MAIN") && d.ClipText("WelcomeText").find(name) != std::string::npos;
                    },
                    [](TProgramDriver& d) { d.Say("greeting: " + d.ClipText("WelcomeText")); }});
}

void TakeScreenshot(TProgramDriver& driver, const std::string& path)
{
    const auto target = driver.Application().DrawScreenIntoBackTarget();
    TScreenImage image;
    if (!target || !target->GetSizeIfLoaded(&image.mWidth, &image.mHeight)) {
        driver.Fail("no drawn frame to take a screenshot of (the renderer has no back render target)");
        return;
    }
    image.mPixels.resize(static_cast<std::size_t>(image.mWidth) * image.mHeight);
    if (!target->ReadPixels(image.mPixels.data(), image.mPixels.size() * sizeof(std::uint32_t)) ||
        !image.SavePng(path)) {
        driver.Fail("the screenshot could not be read or written to " + path);
        return;
    }
    driver.Say("screenshot: " + path);
}

// The sparkles begin again, with a new system of the layout's particle file
// fired from a fixed seed: the frames that follow hold the same particles in
// every run, whatever came before (the loading thread's pace, earlier draws
// of random numbers).
void RestartSparkles(TProgramDriver& driver)
{
    const auto top = driver.TopMenu();
    const auto scene = top ? top->GetScene() : nullptr;
    const auto clip = scene && scene->GetRoot() ? scene->GetRoot()->FindChild(kSparklesClip) : nullptr;
    const auto sparkles = clip ? std::dynamic_pointer_cast<Vela::TParticleControler>(clip->GetContent()) : nullptr;
    const auto fresh = Vela::SceneCreateParticleSystem(kSparklesId);
    if (!clip || !sparkles || !sparkles->GetSystem() || !fresh) {
        driver.Fail("the main menu has no sparkles to start again");
        return;
    }
    fresh->SetInfinite(sparkles->GetSystem()->IsInfinite());
    clip->SetContent(std::make_shared<Vela::TParticleControler>(fresh, sparkles->IsFollowing()));
    Vela::SeedFastRandom(kSparklesSeed);
    fresh->Fire();
    driver.Say("sparkles started again");
}

void AddScreenshot(TProgramDriver& driver, const std::string& path)
{
    driver.AddStep({"the main menu, to rest the pointer and start the sparkles again",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) {
                        d.MovePointer(kRestingPointerX, kRestingPointerY);
                        RestartSparkles(d);
                    }});
    // Button fades settle and the sparkles rise in a few frames.
    driver.AddStep({"30 quiet frames on the main menu",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 30; },
                    [path](TProgramDriver& d) { TakeScreenshot(d, path); }});
}

// The step's condition runs once per frame: the span from its first call to
// its (count + 1)-th holds `count` whole frames of the main loop.
void AddMenuFrameTiming(TProgramDriver& driver, int count)
{
    struct TSpan {
        std::chrono::steady_clock::time_point mWallStart;
        double mCpuStart = 0.0;
    };
    auto span = std::make_shared<TSpan>();
    driver.AddStep({"the main menu for the timed frames",
                    [span, count](TProgramDriver& d) {
                        if (!d.IsTopMenu("ID_MAIN"))
                            return false;
                        if (d.FramesInStep() <= 1) {
                            span->mWallStart = std::chrono::steady_clock::now();
                            span->mCpuStart = ThreadCpuSeconds();
                            return false;
                        }
                        return d.FramesInStep() > count;
                    },
                    [span, count](TProgramDriver& d) {
                        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                          span->mWallStart).count();
                        const double cpu = ThreadCpuSeconds() - span->mCpuStart;
                        char line[160];
                        std::snprintf(line, sizeof line,
                                      "main-menu frame: %.3f ms main-thread CPU, %.3f ms wall with the driver's"
                                      " 1 ms wait (mean of %d frames)",
                                      cpu * 1e3 / count, wall * 1e3 / count, count);
                        d.Say(line);
                    },
                    TProgramDriver::kStepFrameLimit + count});
}

// The level map of a new career: what it offers, then Back to the main menu.
void AddLevelMapVisit(TProgramDriver& driver)
{
    driver.AddStep({"the main menu, to open the level map", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("NewGameButton"); }});
    driver.AddStep({"the level map",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) {
                        std::string levels;
                        std::string stages;
                        for (int i = 0; i < 10; ++i) {
                            const std::string number = "0" + std::to_string(i);
                            const auto level = i < 5 ? d.FindButton("Level" + number + "Button") : nullptr;
                            const auto stage = d.FindButton("Stage" + number + "Button");
                            levels += level ? (level->IsChecked() ? "x" : level->IsEnabled() ? "o" : "-") : "";
                            stages += stage ? (stage->IsChecked() ? "x" : stage->IsEnabled() ? "o" : "-") : "?";
                        }
                        d.Say("level map levels: " + levels + " stages: " + stages);
                        d.ClickButton("BackButton");
                    }});
}

void AddSettings(TProgramDriver& driver)
{
    auto fullscreenAtOpening = std::make_shared<bool>(false);
    driver.AddStep({"the main menu, to open the settings", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("SettingsButton"); }});
    driver.AddStep({"the settings dialog",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SETTINGS_DIALOG"); },
                    [fullscreenAtOpening](TProgramDriver& d) {
                        const auto fullscreen = d.FindButton("FullscreenButton");
                        *fullscreenAtOpening = fullscreen && fullscreen->IsChecked();
                        d.Say("music slider text: " + d.ClipText("Music.Text"));
                        d.DragSlider("MusicVolumeButton", kMusicVolume, kSliderTrack);
                    }});
    driver.AddStep({"the music slider at 25%", SliderAt("MusicVolumeButton", kMusicVolume),
                    [](TProgramDriver& d) {
                        d.Say("music slider text: " + d.ClipText("Music.Text"));
                        d.DragSlider("SoundVolumeButton", kSoundVolume, kSliderTrack);
                    }});
    driver.AddStep({"the sound slider at 40%", SliderAt("SoundVolumeButton", kSoundVolume),
                    [](TProgramDriver& d) {
                        const auto fullscreen = d.FindButton("FullscreenButton");
                        d.Say(std::string("full-screen box: ") +
                              (fullscreen && fullscreen->IsEnabled() ? "enabled" : "disabled"));
                        d.ClickButton("FullscreenButton");
                    }});
    driver.AddStep({"the full-screen box toggled",
                    [fullscreenAtOpening](TProgramDriver& d) {
                        const auto fullscreen = d.FindButton("FullscreenButton");
                        return fullscreen && fullscreen->IsChecked() != *fullscreenAtOpening;
                    },
                    [fullscreenAtOpening](TProgramDriver& d) {
                        d.Say(std::string("full screen: ") + (*fullscreenAtOpening ? "off" : "on"));
                    }});
    // The window changes its mode a few frames later; the buttons move with it.
    driver.AddStep({"the display mode following the box",
                    [fullscreenAtOpening](TProgramDriver& d) {
                        const auto loop = Vela::System::GetMainLoop();
                        return loop && loop->IsFullscreen() != *fullscreenAtOpening && d.FramesInStep() > 10;
                    },
                    [](TProgramDriver& d) { d.ClickButton("YesButton"); }});
}

void AddExit(TProgramDriver& driver)
{
    driver.AddStep({"the main menu, to quit", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("QuitButton"); }});
    driver.AddStep({"the exit dialog", [](TProgramDriver& d) { return d.IsTopMenu("ID_EXIT_DIALOG"); },
                    [](TProgramDriver& d) { d.ClickButton("YesButton"); }});
}

// The world of the level screen on top; null elsewhere.
TInfirmaryImpl* WardOnTop(TProgramDriver& driver)
{
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(driver.TopMenu());
    return screen && screen->GetWorld() ? screen->GetWorld().get() : nullptr;
}

// One shift of the first stage of a new career, played by the scripted
// player from the level map to the summary; then Continue opens the next
// stage's briefing, the shift is left through the pause menu, and the level
// map shows what the career now offers.
// From the main menu to the first stage's ward: the level map, the stage,
// the briefing (with the level's load time), and the shift's fixed seed.
void AddShiftStart(TProgramDriver& driver)
{
    auto clicked = std::make_shared<std::chrono::steady_clock::time_point>();
    driver.AddStep({"the main menu, to open the level map", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("NewGameButton"); }});
    driver.AddStep({"the level map, to pick the first stage",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [clicked](TProgramDriver& d) {
                        d.ClickButton("Stage00Button");
                        *clicked = std::chrono::steady_clock::now();
                    }});
    driver.AddStep({"the briefing",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [clicked](TProgramDriver& d) {
                        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - *clicked)
                                            .count();
                        // From the click to the briefing over the built ward, ten frames included.
                        d.Say("level-load-ms: " + std::to_string(ms));
                        d.Say("briefing: " + d.ClipText("Panel.LevelStageText") + " / " +
                              d.ClipText("Panel.GoalPanel.Goal.Value"));
                        // The shift's chances (pairing, roaming, request weights) from a fixed seed.
                        d.StartReplayableShift(kShiftSeed);
                        d.ClickButton("StartButton");
                    }});
}

// A stage whose level file the ward cannot be built from: the first stage is
// picked on the level map; the player is told and is back on the main menu,
// whose window is then closed.
void AddRefusedShift(TProgramDriver& driver)
{
    driver.AddStep({"the main menu, to open the level map", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("NewGameButton"); }});
    driver.AddStep({"the level map, to pick the first stage",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) { d.ClickButton("Stage00Button"); }});
    driver.AddStep({"the main menu again, the shift refused",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("back on the main menu");
                        d.CloseWindow();
                    }});
}

// The first stage's ward forty seconds into the shift, played by the
// scripted player, as a picture; then the pause menu back to the main menu,
// and the window's close box.
void AddWardScreenshot(TProgramDriver& driver, const std::shared_ptr<TShiftPlayer>& player,
                       const std::string& path)
{
    constexpr int kWardScreenshotFrame = 2400;
    driver.AddStep({"the ward after forty seconds of play",
                    [player](TProgramDriver& d) {
                        TInfirmaryImpl* world = WardOnTop(d);
                        if (world)
                            player->OnFrame(d, *world);
                        return world && d.FramesInStep() >= kWardScreenshotFrame && !d.HasPendingInput();
                    },
                    [path](TProgramDriver& d) {
                        d.Say("ward points: " + d.ClipText("HUD.PointCount") + " time: " + d.ClipText("HUD.TimeLeft"));
                        if (!path.empty())
                            TakeScreenshot(d, path);
                        d.ClickButton("PauseButton");
                    },
                    kWardScreenshotFrame + 600, false});
    driver.AddStep({"the pause menu, to leave the shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                    [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
    driver.AddStep({"the main menu, to close the window", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.CloseWindow(); }});
}

// Points that pay for an upgrade open the upgrade break before play; this
// player buys nothing and goes back to work.
void LeaveUpgradeBreak(TProgramDriver& d)
{
    if (d.IsTopMenu("ID_UPGRADE_DIALOG") && d.FramesInStep() % 30 == 10 && !d.HasPendingInput()) {
        d.Say("upgrade break: " + d.ClipText("PointCount") + " points, back to work");
        d.ClickButton("BackButton");
    }
}

// The summary on top, as its numbers and pictures show it.
void SaySummary(TProgramDriver& d)
{
    d.Say("summary: score " + d.ClipText("Panel.Stats.Score.Value") + " goal " + d.ClipText("Panel.Stats.Goal.Value") +
          " expert " + d.ClipText("Panel.Stats.ExpertGoal.Value") + " healed " +
          d.ClipText("Panel.Stats.PatientsHealed.Value") + " lost " + d.ClipText("Panel.Stats.PatientsMoved.Value") +
          " won " +
          (d.ClipShown("Panel.WinImage") && d.ClipShown("Panel.WinButtons") && !d.ClipShown("Panel.FailImage")
               ? "yes"
               : "no"));
}

// A career shift lasts a few minutes of game time, one frame every 16 ms.
constexpr int kShiftFrameLimit = 60000;

// One frame of a shift: an upgrade break is left, the ward played.
void PlayShiftFrame(TProgramDriver& d, TShiftPlayer& player)
{
    LeaveUpgradeBreak(d);
    if (TInfirmaryImpl* world = WardOnTop(d))
        player.OnFrame(d, *world);
}

// The first stage played to its summary, and the program killed (SIGKILL,
// which nothing can catch or clean up after) on the first frame that shows
// the summary filled in: what the player won must already be on disk.
void AddShiftKilledAtSummary(TProgramDriver& driver, const std::shared_ptr<TShiftPlayer>& player)
{
    AddShiftStart(driver);
    driver.AddStep({"the shift played to its summary, filled in",
                    [player](TProgramDriver& d) {
                        PlayShiftFrame(d, *player);
                        return d.IsTopMenu("ID_SUMMARY") &&
                               (d.ClipShown("Panel.WinImage") || d.ClipShown("Panel.FailImage"));
                    },
                    [](TProgramDriver& d) {
                        SaySummary(d);
                        d.Say("killed on the summary");
                        std::raise(SIGKILL);
                    },
                    kShiftFrameLimit, false});
}

// The first stage played for some seconds of its clock, and the program
// killed (SIGKILL) in the middle of the shift: what the new player chose
// before it (the name, the difficulty) must already be on disk.
void AddShiftKilledEarly(TProgramDriver& driver, const std::shared_ptr<TShiftPlayer>& player)
{
    constexpr float kPlayedSeconds = 10.0f;
    AddShiftStart(driver);
    driver.AddStep({"the first shift played for some seconds",
                    [player](TProgramDriver& d) {
                        PlayShiftFrame(d, *player);
                        const TInfirmaryImpl* world = WardOnTop(d);
                        return world && world->mElapsedTime >= kPlayedSeconds;
                    },
                    [](TProgramDriver& d) {
                        d.Say("killed in the first shift");
                        std::raise(SIGKILL);
                    },
                    kShiftFrameLimit, false});
}

// The first stage started again by a player who answered the tips question
// before a kill: some seconds of its clock pass with no question (one fails
// the run), and the pause menu leads back to the main menu.
void AddFirstShiftWithoutTipsQuestion(TProgramDriver& driver)
{
    constexpr float kWatchedSeconds = 3.0f;
    AddShiftStart(driver);
    driver.AddStep({"the first shift for some seconds with no tips question",
                    [](TProgramDriver& d) {
                        if (d.IsInStack("ID_SKIP_TUTORIAL_DIALOG")) {
                            d.Fail("the tips question was asked again");
                            return false;
                        }
                        const TInfirmaryImpl* world = WardOnTop(d);
                        return world && world->mElapsedTime >= kWatchedSeconds;
                    },
                    [](TProgramDriver& d) {
                        d.Say("first shift again: no tips question");
                        d.ClickButton("PauseButton");
                    },
                    kShiftFrameLimit, false});
    driver.AddStep({"the pause menu, to leave the shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                    [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
}

void AddShift(TProgramDriver& driver, const std::shared_ptr<TShiftPlayer>& player)
{
    AddShiftStart(driver);
    driver.AddStep({"the shift played to its summary",
                    [player](TProgramDriver& d) {
                        PlayShiftFrame(d, *player);
                        return d.IsTopMenu("ID_SUMMARY") && d.FramesInStep() >= 10;
                    },
                    [player](TProgramDriver& d) {
                        d.Say("orders: " + std::to_string(player->Orders()));
                        SaySummary(d);
                        // The won and the lost row each have their own Continue.
                        d.ClickButton(d.ClipShown("Panel.WinButtons") ? "ContinueButton" : "Continue2Button");
                    },
                    kShiftFrameLimit, false});
    // The first stage's closing cutscene, left at once.
    driver.AddStep({"the stage's closing cutscene",
                    [](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        return cutscene && cutscene->GetCurrentSlide() >= 0 && !cutscene->IsFinished();
                    },
                    [](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        d.Say("cutscene: " + cutscene->GetCutsceneFile());
                        const bool last = cutscene->GetCurrentSlide() + 1 == cutscene->GetSlideCount();
                        d.ClickButton(last ? "PlayButton" : "SkipButton");
                    }});
    // The hearts of a won first stage pay for the clinic, which Continue
    // opens first: the tips were declined on the ward, so its tutorial is
    // skipped without a question, and Back leads on to the next stage.
    driver.AddStep({"the clinic, to go back to work",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CLINIC_GAME") && d.FramesInStep() >= 5; },
                    [](TProgramDriver& d) {
                        d.Say("clinic hearts: " + d.ClipText("HeartCount"));
                        d.ClickButton("BackButton");
                    }});
    driver.AddStep({"the next stage's briefing",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("next briefing: " + d.ClipText("Panel.LevelStageText"));
                        d.ClickButton("StartButton");
                    }});
    // The won stage's points pay for an upgrade: the upgrade break opens
    // before play; this player buys nothing and goes back to work.
    driver.AddStep({"the next shift (after its upgrade break), to pause it",
                    [](TProgramDriver& d) {
                        LeaveUpgradeBreak(d);
                        return WardOnTop(d) && d.FramesInStep() >= 10;
                    },
                    [](TProgramDriver& d) { d.ClickButton("PauseButton"); }});
    driver.AddStep({"the pause menu", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                    [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
}

// The closing cutscene of the first stage, opened from the main menu the way
// the ward opens it after a shift: it plays on to its second slide by itself,
// steps back to the first, is skipped, and the main menu is back.
// The story slide's picture is taken when its first slide's timeline reaches
// this frame: its picture and caption have faded in and stand still.
constexpr int kStorySlideShotFrame = 90;

std::shared_ptr<Vela::TTimeAnimation> FirstSlideTimeline(TProgramDriver& d)
{
    const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
    const auto scene = cutscene ? cutscene->GetScene() : nullptr;
    return TMenuCutscene::FindTimeline(scene && scene->GetRoot() ? scene->GetRoot()->FindChild("Slides.Slide00")
                                                                 : nullptr);
}

// The centre of the cutscene's Skip button in game units; false without it.
bool SkipCentre(TProgramDriver& d, int& x, int& y)
{
    const auto skip = d.FindButton("SkipButton");
    if (!skip || !skip->GetWidget())
        return false;
    const auto& widget = skip->GetWidget();
    const Vela::WidgetPoint at = widget->GetAbsolutePos();
    x = at.x + widget->GetWidth() / 2;
    y = at.y + widget->GetHeight() / 2;
    return true;
}

void AddCutscene(TProgramDriver& driver, const std::string& screenshot)
{
    driver.AddStep({"the main menu, to play the first stage's closing cutscene",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) {
                        TDriverApplication& application = d.Application();
                        application.SetCurrentLevel(0);
                        application.SetCurrentStage(0);
                        const std::string path = application.GetPostCutscenePath();
                        const auto menus = application.GetMenuManager();
                        if (path.empty() || !menus) {
                            d.Fail("the pack has no closing cutscene for the first stage");
                            return;
                        }
                        application.SetNextScreenId(kMenuIdMain);
                        menus->ChangeMenu(kMenuIdCutscene);
                        const auto player = std::dynamic_pointer_cast<TCutscenePlayer>(menus->GetTopMenu());
                        if (!player) {
                            d.Fail("the cutscene screen is no cutscene player");
                            return;
                        }
                        player->SetCutscene(path, TCutscenePlayer::kModeClosing);
                    }});
    driver.AddStep({"the cutscene's first slide, its picture and caption shown",
                    [](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        const auto scene = cutscene ? cutscene->GetScene() : nullptr;
                        const auto slide = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("Slides.Slide00")
                                                                     : nullptr;
                        const auto timeline = TMenuCutscene::FindTimeline(slide);
                        return cutscene && cutscene->GetCurrentSlide() == 0 && timeline &&
                               timeline->GetFrame() >= kStorySlideShotFrame;
                    },
                    [screenshot](TProgramDriver& d) {
                        if (!screenshot.empty())
                            TakeScreenshot(d, screenshot);
                    }});
    // A slide stays long enough to be read: the second comes by itself after some seconds.
    constexpr int kLongestSlideFrames = 1200;
    // Counted from the picture on: the slide's own frames before it are at least as many.
    auto firstSlideFrames = std::make_shared<int>(kStorySlideShotFrame);
    driver.AddStep({"the cutscene's second slide, reached by itself",
                    [firstSlideFrames](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        if (cutscene && cutscene->GetCurrentSlide() == 1)
                            return true;
                        ++*firstSlideFrames;
                        return false;
                    },
                    [firstSlideFrames](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        d.Say("cutscene: " + cutscene->GetCutsceneFile() + ", " +
                              std::to_string(cutscene->GetSlideCount()) + " slides");
                        d.Say("cutscene first slide frames: " + std::to_string(*firstSlideFrames));
                        d.Say("cutscene text: " + d.ClipText("Slides.Slide01.Show.PIVOT_caption.caption"));
                        d.ClickButton("PreviousButton");
                    },
                    kLongestSlideFrames, false});
    // Skip is pressed as the slide runs out (it is wound to a few frames
    // before its end) and let go after: the click skips, the last slide
    // (which has no Skip) does not come in between.
    constexpr int kFramesBeforeTheSlideEnds = 5;
    driver.AddStep({"the cutscene's first slide again",
                    [](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        return cutscene && cutscene->GetCurrentSlide() == 0 && d.FramesInStep() >= 10;
                    },
                    [](TProgramDriver& d) {
                        d.Say("cutscene text: " + d.ClipText("Slides.Slide00.Show.PIVOT_caption.caption"));
                        const auto timeline = FirstSlideTimeline(d);
                        int x = 0;
                        int y = 0;
                        if (!timeline || !SkipCentre(d, x, y)) {
                            d.Fail("the first slide has no timeline or no Skip button");
                            return;
                        }
                        timeline->GotoFrame(timeline->GetNamedFrame("finish", 0) - kFramesBeforeTheSlideEnds);
                        d.PressPointer(x, y);
                    }});
    driver.AddStep({"the first slide's end passed with Skip held",
                    [](TProgramDriver& d) {
                        const auto timeline = FirstSlideTimeline(d);
                        return !d.HasPendingInput() && timeline && !timeline->IsPlaying() &&
                               d.FramesInStep() >= 2 * kFramesBeforeTheSlideEnds;
                    },
                    [](TProgramDriver& d) {
                        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
                        d.Say("slide when Skip is let go: " + std::to_string(cutscene ? cutscene->GetCurrentSlide() : -1));
                        int x = 0;
                        int y = 0;
                        if (SkipCentre(d, x, y))
                            d.ReleasePointer(x, y);
                    }});
    driver.AddStep({"the main menu after the skipped cutscene",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && !d.IsInStack("ID_CUTSCENE"); },
                    [](TProgramDriver& d) { d.Say("after the cutscene: " + d.TopMenuName()); }});
}

// The clinic entered with hearts to spend: one purchase through the buy dialog, then back.
void AddClinicPurchase(TProgramDriver& driver, const std::string& screenshot)
{
    driver.AddStep({"the main menu, to enter the clinic", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) {
                        const auto profiles = d.Application().GetGameProfileManager();
                        const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr;
                        const auto menus = d.Application().GetMenuManager();
                        if (!profile || !menus) {
                            d.Fail("no current profile or menu manager to enter the clinic with");
                            return;
                        }
                        profile->SetSpecialPointCount(30);
                        profile->SetInt("Clinic.TutorialDone", 1);
                        menus->ChangeMenu(kClinicGameScreenId);
                    }});
    driver.AddStep({"the clinic with its sofa for sale",
                    [](TProgramDriver& d) {
                        return d.IsTopMenu("ID_CLINIC_GAME") && d.FindButton("Sofa") && d.FramesInStep() >= 2;
                    },
                    [](TProgramDriver& d) {
                        d.Say("clinic hearts: " + d.ClipText("HeartCount"));
                        d.ClickButton("Sofa");
                    }});
    driver.AddStep({"the buy dialog with the first grade payable",
                    [](TProgramDriver& d) {
                        const auto grade = d.FindButton("Upgrade1Button");
                        return d.IsTopMenu("ID_BUY_ITEM_DIALOG") && grade && grade->IsEnabled() &&
                               d.FramesInStep() >= 2;
                    },
                    [](TProgramDriver& d) {
                        d.Say("first grade costs: " + d.ClipText("Panel.UpgradeButtons.Cost1"));
                        d.ClickButton("Upgrade1Button");
                    }});
    driver.AddStep({"the clinic again after the purchase",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CLINIC_GAME") && d.FramesInStep() >= 2; },
                    [screenshot](TProgramDriver& d) {
                        d.Say("clinic hearts after: " + d.ClipText("HeartCount"));
                        if (!screenshot.empty())
                            TakeScreenshot(d, screenshot);
                        d.ClickButton("BackButton");
                    }});
}

// The heap's bytes in use now (allocated, not yet freed), in KiB: unlike the
// resident memory it does not keep pages the allocator holds on to.
long HeapInUseKib()
{
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// An endless shift from the main menu: "Endless shift" opens the level map in
// endless mode (no unlocking needed: the first level is open to every
// profile), Play starts the first level's endless record, and the scripted
// player plays it for up to one simulated hour. Every ten simulated minutes a
// line gives the time, points, health and resident memory; the run stops at
// the summary (the ward's health ran out) or when the hour has passed, then
// the window's close box.
void AddEndlessRun(TProgramDriver& driver, const std::shared_ptr<TShiftPlayer>& player)
{
    driver.AddStep({"the main menu, to start an endless shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("NewEndlessButton"); }});
    driver.AddStep({"the level map in endless mode",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) {
                        d.Say(std::string("endless mode: ") + (d.Application().IsEndlessMode() ? "on" : "off"));
                        d.ClickButton("PlayButton");
                    }});
    driver.AddStep({"the endless shift's briefing",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("briefing: " + d.ClipText("Panel.LevelStageText"));
                        d.StartReplayableShift(kShiftSeed);
                        d.ClickButton("StartButton");
                    }});
    // The hour and its ten-minute marks are game time summed over the shifts
    // played; at 16 ms of game time a frame, the hour is 225000 frames.
    constexpr float kEndlessHour = 3600.0f;
    constexpr float kEndlessMark = 600.0f;
    constexpr int kEndlessHourFrames = 225000;
    constexpr int kSummaryFrames = 10; // frames a menu shows before the script answers it
    struct TEndlessWatch {
        int mPlayFrames = 0;
        int mMarks = 0;
        int mShifts = 0;
        // Frames the same menu has been on top.
        std::string mTop;
        int mTopFrames = 0;
        // Game time of the shifts that have ended, and of the one under way.
        float mEndedShiftsTime = 0.0f;
        float mShiftTime = 0.0f;
        int mHealth = -1;
        long mFirstTenMinutesRss = -1;
        long mPeakRss = 0;
    };
    auto watch = std::make_shared<TEndlessWatch>();
    // A shift that ends shows its summary; Retry plays the endless record
    // again, through the level map's Play and the briefing's Start.
    const auto onSummary = [player](TProgramDriver& d, TEndlessWatch& w) {
        ++w.mShifts;
        w.mEndedShiftsTime += w.mShiftTime;
        w.mShiftTime = 0.0f;
        d.Say("endless shift " + std::to_string(w.mShifts) + " ended: game seconds " +
              std::to_string(static_cast<int>(w.mEndedShiftsTime)) + " health " + std::to_string(w.mHealth) +
              " score " + d.ClipText("Panel.Stats.Score.Value") + " healed " +
              d.ClipText("Panel.Stats.PatientsHealed.Value") + " lost " +
              d.ClipText("Panel.Stats.PatientsMoved.Value") + " orders " + std::to_string(player->Orders()) +
              " heap-kib " + std::to_string(HeapInUseKib()));
        d.ClickButton(d.ClipShown("Panel.WinButtons") ? "Retry2Button" : "RetryButton");
    };
    driver.AddStep({"the endless shift played for an hour",
                    [player, watch, onSummary](TProgramDriver& d) {
                        TEndlessWatch& w = *watch;
                        const std::string top = d.TopMenuName();
                        w.mTopFrames = top == w.mTop ? w.mTopFrames + 1 : 0;
                        w.mTop = top;
                        if (w.mTopFrames == kSummaryFrames) {
                            if (top == "ID_SUMMARY")
                                onSummary(d, w);
                            else if (top == "ID_SELECT_LEVEL")
                                d.ClickButton("PlayButton");
                            else if (top == "ID_BREIFING")
                                d.ClickButton("StartButton");
                        }
                        TInfirmaryImpl* world = WardOnTop(d);
                        if (!world)
                            return false;
                        ++w.mPlayFrames;
                        player->OnFrame(d, *world);
                        w.mShiftTime = world->mElapsedTime;
                        w.mHealth = world->mHealthMeter ? world->mHealthMeter->GetLevel() : -1;
                        const float played = w.mEndedShiftsTime + w.mShiftTime;
                        if (played < kEndlessMark * static_cast<float>(w.mMarks + 1))
                            return false;
                        ++w.mMarks;
                        const long rss = CurrentRssKib();
                        w.mPeakRss = std::max(w.mPeakRss, rss);
                        if (w.mFirstTenMinutesRss < 0)
                            w.mFirstTenMinutesRss = rss;
                        d.Say("endless minute " + std::to_string(w.mMarks * 10) + ": shift " +
                              std::to_string(w.mShifts + 1) + " frames " + std::to_string(w.mPlayFrames) +
                              " points " + std::to_string(world->GetTotalPoints()) + " health " +
                              std::to_string(w.mHealth) + " rss-kib " + std::to_string(rss) + " heap-kib " +
                              std::to_string(HeapInUseKib()));
                        return played >= kEndlessHour;
                    },
                    [watch](TProgramDriver& d) {
                        const long rss = CurrentRssKib();
                        watch->mPeakRss = std::max(watch->mPeakRss, rss);
                        d.Say("endless hour passed in shift " + std::to_string(watch->mShifts + 1) + ", health " +
                              std::to_string(watch->mHealth));
                        d.Say("endless rss-kib first ten minutes " + std::to_string(watch->mFirstTenMinutesRss) +
                              " end " + std::to_string(rss) + " peak " + std::to_string(watch->mPeakRss));
                        d.CloseWindow();
                    },
                    kEndlessHourFrames * 3 / 2, false});
}

// An endless shift of the first ward, ended after a few seconds as when its
// health runs out: the HUD's clock while it runs, then Continue on the
// summary and where it leads (the second ward is still locked on the map).
void AddEndlessContinue(TProgramDriver& driver)
{
    driver.AddStep({"the main menu, to start an endless shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.ClickButton("NewEndlessButton"); }});
    driver.AddStep({"the level map in endless mode",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) { d.ClickButton("PlayButton"); }});
    driver.AddStep({"the endless shift's briefing",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) {
                        d.Say("briefing title: " + d.ClipText("Panel.LevelStageText"));
                        d.Say(std::string("briefing goals: ") + (d.ClipShown("Panel.GoalPanel") ? "shown" : "hidden"));
                        d.ClickButton("StartButton");
                    }});
    constexpr int kEndlessSeconds = 5;
    driver.AddStep({"the endless shift played for a few seconds",
                    [](TProgramDriver& d) {
                        TInfirmaryImpl* world = WardOnTop(d);
                        return world && world->mElapsedTime >= static_cast<float>(kEndlessSeconds);
                    },
                    [](TProgramDriver& d) {
                        d.Say("endless clock: " + d.ClipText("HUD.TimeLeftLabel") + " " + d.ClipText("HUD.TimeLeft"));
                        d.Say(std::string("endless goal boxes: ") +
                              (d.ClipShown("HUD.GoalTextContainer") || d.ClipShown("HUD.ExpertTextContainer")
                                   ? "shown"
                                   : "hidden"));
                        WardOnTop(d)->SetState(EInfirmaryState::kShiftEnd);
                    },
                    TProgramDriver::kStepFrameLimit, false});
    driver.AddStep({"the endless shift's summary",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SUMMARY") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) { d.ClickButton("Continue2Button"); }});
    driver.AddStep({"the screen after Continue",
                    [](TProgramDriver& d) {
                        return !d.IsInStack("ID_SUMMARY") && d.TopMenu() && d.TopMenu()->IsLayoutLoaded() &&
                               d.FramesInStep() >= 30;
                    },
                    [](TProgramDriver& d) {
                        d.Say("after Continue: " + d.TopMenuName() + ", endless " +
                              (d.Application().IsEndlessMode() ? "on" : "off") + ", ward " +
                              std::to_string(d.Application().GetCurrentLevel() + 1));
                        d.CloseWindow();
                    }});
}

bool BuildScript(TProgramDriver& driver, const TOptions& options)
{
    if (options.mScript.rfind("stages-", 0) == 0)
        return AddStageScript(driver, options.mScript, options.mName);
    // A damaged saved profile: the dialog that reports it, then the first start.
    if (options.mScript == "damaged") {
        driver.AddStep({"the damaged-profile report",
                        [](TProgramDriver& d) { return d.IsTopMenu("ID_REPORT_PROFILE_CORRUPTION_DIALOG"); },
                        [](TProgramDriver& d) {
                            d.Say("damaged-profile message: " + d.ClipText("Message"));
                            d.ClickButton("OKButton");
                        },
                        kStartupFrameLimit});
    }
    if (options.mScript == "start" || options.mScript == "damaged") {
        AddProfileCreation(driver, options.mName, kStartupFrameLimit);
        driver.AddStep({"the main menu back on top", [](TProgramDriver& d) { return d.TopMenuName() == "ID_MAIN"; },
                        [](TProgramDriver& d) { d.CloseWindow(); }});
        return true;
    }
    if (options.mScript == "cutscene") {
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        AddCutscene(driver, options.mScreenshot);
        AddExit(driver);
        return true;
    }
    if (options.mScript == "shift") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        AddShift(driver, std::make_shared<TShiftPlayer>());
        AddLevelMapVisit(driver);
        AddExit(driver);
        return true;
    }
    if (options.mScript == "shift-killed" || options.mScript == "first-shift-killed") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        if (options.mScript == "shift-killed")
            AddShiftKilledAtSummary(driver, std::make_shared<TShiftPlayer>());
        else
            AddShiftKilledEarly(driver, std::make_shared<TShiftPlayer>());
        return true;
    }
    if (options.mScript == "again-unasked") {
        AddStartup(driver);
        AddGreetingAndProfileList(driver, options.mName, true);
        AddFirstShiftWithoutTipsQuestion(driver);
        AddExit(driver);
        return true;
    }
    if (options.mScript == "named-then-killed") {
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        driver.AddStep({"the greeting, to kill the program", [](TProgramDriver&) { return true; },
                        [](TProgramDriver& d) {
                            d.Say("killed after the naming");
                            std::raise(SIGKILL);
                        }});
        return true;
    }
    if (options.mScript == "nameless-career" || options.mScript == "nameless-career-cancelled" ||
        options.mScript == "nameless-career-chosen") {
        AddStartup(driver);
        if (options.mScript == "nameless-career-chosen") {
            AddNotAskedAgain(driver);
            driver.AddStep({"the main menu, to open the profile list",
                            [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                            [](TProgramDriver& d) {
                                d.Say("greeting before: " + d.ClipText("WelcomeText"));
                                d.ClickButton("ProfileButton");
                            }});
            driver.AddStep({"the profile list, to choose its second slot",
                            [](TProgramDriver& d) { return d.IsTopMenu("ID_CHOOSE_PROFILE") && d.FramesInStep() >= 2; },
                            [](TProgramDriver& d) {
                                std::string names;
                                for (int slot = 0; d.ClipShown("List.Slot" + std::to_string(slot)); ++slot)
                                    names += "[" + d.ClipText("List.Slot" + std::to_string(slot) + ".ProfileName") +
                                             "]";
                                d.Say("profile list before: " + names);
                                d.ClickButton("SelectSlot1Button");
                            }});
            driver.AddStep({"the second slot selected",
                            [](TProgramDriver& d) {
                                const auto slot = d.FindButton("SelectSlot1Button");
                                return d.IsTopMenu("ID_CHOOSE_PROFILE") && slot && slot->IsChecked();
                            },
                            [](TProgramDriver& d) { d.ClickButton("SelectButton"); }});
        }
        AddNamingOfACareer(driver, options.mName, options.mScript == "nameless-career-cancelled");
        AddGreetingAndProfileList(driver, options.mName, true);
        AddNotAskedAgain(driver);
        AddLevelMapVisit(driver);
        AddNotAskedAgain(driver);
        AddExit(driver);
        return true;
    }
    if (options.mScript == "after-kill") {
        AddStartup(driver);
        AddGreetingAndProfileList(driver, options.mName, false);
        AddExit(driver);
        return true;
    }
    // The same shift for a player whose profile is already there (the test
    // may have changed what the file holds).
    if (options.mScript == "shift-returning") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddGreeting(driver, options.mName, true);
        AddShift(driver, std::make_shared<TShiftPlayer>());
        AddLevelMapVisit(driver);
        AddExit(driver);
        return true;
    }
    if (options.mScript == "endless-continue") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        AddEndlessContinue(driver);
        return true;
    }
    if (options.mScript == "endless") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        AddEndlessRun(driver, std::make_shared<TShiftPlayer>());
        return true;
    }
    if (options.mScript == "shop" || options.mScript == "career" || options.mScript == "endless-shop" ||
        options.mScript == "clinic-visits") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        return AddShopScript(driver, options.mScript, options.mScreenshot);
    }
    if (options.mScript == "tutorial") {
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        const std::string& shot = options.mScreenshot;
        AddTutorialScript(driver, {AddShiftStart, TakeScreenshot, nullptr, false},
                          shot.size() > 4 && shot.compare(shot.size() - 4, 4, ".png") == 0 ? shot.substr(0, shot.size() - 4)
                                                                                             : shot);
        return true;
    }
    if (BuildLayoutScript(driver, options.mScript, options.mScreenshot,
                          {[&options](TProgramDriver& d) {
                               AddStartup(d);
                               AddProfileCreation(d, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
                               AddGreeting(d, options.mName, false);
                           },
                           &TakeScreenshot, AddShiftStart}))
        return true;
    if (BuildWardPictureScript(driver, options.mScript, options.mScreenshot,
                               {[&options](TProgramDriver& d) {
                                    d.AnswerTutorialQuestion("NoButton");
                                    AddStartup(d);
                                    AddProfileCreation(d, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
                                    AddGreeting(d, options.mName, false);
                                },
                                &TakeScreenshot}))
        return true;
    if (options.mScript == "refused-shift") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        AddRefusedShift(driver);
        return true;
    }
    if (options.mScript == "grab") {
        driver.AnswerTutorialQuestion("NoButton");
        AddPatientGrabScript(driver, [&options](TProgramDriver& d) {
            AddStartup(d);
            AddProfileCreation(d, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
            AddGreeting(d, options.mName, false);
            AddShiftStart(d);
        });
        return true;
    }
    if (options.mScript == "ward") {
        driver.AnswerTutorialQuestion("NoButton");
        AddStartup(driver);
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit, "NormalButton");
        AddGreeting(driver, options.mName, false);
        AddShiftStart(driver);
        AddWardScreenshot(driver, std::make_shared<TShiftPlayer>(), options.mScreenshot);
        return true;
    }
    const bool firstStart = options.mScript == "first" || options.mScript == "quick" || options.mScript == "clinic";
    if (!firstStart && options.mScript != "again")
        return false;
    if (!options.mIntroScreenshot.empty())
        AddIntroScreenshot(driver, options.mIntroScreenshot);
    if (options.mSkipIntro)
        AddIntroSkip(driver);
    AddStartup(driver);
    if (firstStart)
        AddProfileCreation(driver, options.mName, TProgramDriver::kStepFrameLimit);
    AddGreeting(driver, options.mName, !firstStart);
    if (!options.mScreenshot.empty() && options.mScript != "clinic")
        AddScreenshot(driver, options.mScreenshot);
    if (options.mMenuFrames > 0)
        AddMenuFrameTiming(driver, options.mMenuFrames);
    if (options.mScript == "first") {
        AddLevelMapVisit(driver);
        AddSettings(driver);
    }
    if (options.mScript == "clinic")
        AddClinicPurchase(driver, options.mScreenshot);
    AddExit(driver);
    return true;
}


// How many picture files the run decoded and how often, with each file
// decoded more than once named.
void SayPictureDecodes(TProgramDriver& driver)
{
    std::size_t decodes = 0;
    const std::map<std::string, int> counts = Vela::ImageLib::DecodeCounts();
    for (const auto& [path, count] : counts) {
        decodes += static_cast<std::size_t>(count);
        if (count > 1)
            driver.Say("picture-decoded-again: " + path + " " + std::to_string(count));
    }
    driver.Say("picture-decodes: " + std::to_string(counts.size()) + " files, " + std::to_string(decodes) +
               " decodes");
}

} // namespace

int main(int argc, char** argv)
{
    const auto processStart = std::chrono::steady_clock::now();
    if (!gInfirmaryGameRegistered)
        return 1;
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: corvelle_driver --pack <folder> --script"
                     " <first|again|quick|start|damaged|shift|refused-shift|ward|clinic|cutscene|endless|tutorial>"
                     " [--name <player>] [--screenshot <file.png>] [--intro-screenshot <file.png>]"
                     " [--desktop <W>x<H>] [--skip-intro yes] [--menu-frames <N>]"
                     " [-- <game arguments>]\n";
        return 2;
    }
    TProgramDriver driver(processStart);
    if (!BuildScript(driver, options)) {
        std::cerr << "unknown script \"" << options.mScript << "\"\n";
        return 2;
    }
    // The program runs as if it were the pack's own executable: the pack's
    // folder becomes its working folder.
    const std::string program = std::filesystem::absolute(options.mPack).string() + "/corvelle";
    Platform::SetExecutablePathOverride(program);
    Platform::UseVirtualClock(true, 1000);
    Vela::KillAtFileReplace(options.mKillAtReplace);
    // The off-screen video driver's desktop is exactly the game's size, where
    // the program must run full screen; a larger pretend desktop lets it open
    // a window and offer the full-screen switch.
    if (options.mDesktopWidth > 0) {
        const Platform::RECT workArea{0, 0, options.mDesktopWidth, options.mDesktopHeight};
        Platform::SetDisplayOverride(options.mDesktopWidth, options.mDesktopHeight, 32, workArea);
    }

    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.mGameArguments.begin(), options.mGameArguments.end());
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments)
        argumentPointers.push_back(argument.data());

    const ProgramRunner runner = [&driver](int count, char** list, int section) {
        Vela::System::SetApplicationFactory([&driver]() -> std::shared_ptr<Vela::IApplication> {
            return TDriverApplication::Create([&driver](TDriverApplication& app) { driver.OnFrame(app); },
                                              [&driver](const std::string& menu) { driver.NoteScreen(menu); });
        });
        return Vela::RunSystem(count, list, section);
    };
    const int exitCode = RunProgramEntry(static_cast<int>(argumentPointers.size()), argumentPointers.data(), runner);

    driver.Say("exit code: " + std::to_string(exitCode));
    driver.Say("startup-ms: " + std::to_string(driver.StartupMilliseconds()));
    driver.Say("peak-rss-kib: " + std::to_string(PeakRssKib()));
    SayPictureDecodes(driver);
    if (driver.Failed())
        return 3;
    if (!driver.Finished()) {
        driver.Say("FAILED: the program ended while waiting for: " + driver.CurrentWait());
        return exitCode != 0 ? exitCode : 4;
    }
    return exitCode;
}
