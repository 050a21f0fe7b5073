/*
 * Tests drive the whole shell through ShellHarness, which runs start-up, the frame loop and
 * shutdown. Each test's configure callback installs onUpdate (and sometimes onTimer) handlers on
 * the TestApplication. These handlers act at chosen frame numbers: they inject window messages,
 * advance the virtual clock, read loop or zoom state and then request a quit. After Run returns,
 * the tests check the exit code, the counters and steps the application and its first screen
 * recorded, the shared event log and the stored settings. Loop and MainWindow reach the running
 * WinMainLoop through System, so they return something only while a run holds one.
 */
#include "App/IMainLoop.h"
#include "Scene/Resources/ResourceManagerService.h"
#include "App/System.h"
#include "App/WinMainLoop.h"
#include "Widgets/IZoomManager.h"
#include "Platform/Clock.h"
#include "Platform/MessageQueue.h"
#include "Platform/SingleInstance.h"
#include "Platform/TestInput.h"
#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererLock.h"
#include "Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace TestSupport;
using namespace Platform;

namespace {

// Null when no main loop is installed or it is not a WinMainLoop.
std::shared_ptr<Vela::WinMainLoop> Loop()
{
    return std::dynamic_pointer_cast<Vela::WinMainLoop>(Vela::System::GetMainLoop());
}

HWND MainWindow()
{
    auto loop = Loop();
    return loop ? loop->GetWindow() : nullptr;
}

// Gives the position of the first matching entry, or -1. Order checks compare these positions, so
// only an entry's first occurrence counts.
std::ptrdiff_t IndexOf(const EventLog& log, const std::string& entry)
{
    const auto found = std::find(log->begin(), log->end(), entry);
    return found == log->end() ? -1 : found - log->begin();
}

// Quits at frame 300 whatever else happens, so a broken quit path cannot hang the test.
void QuitLate(TestApplication& app, int frame)
{
    if (frame >= 300)
        app.RequestQuitNow();
}

// A named way of ending a run, applied once at frame 120.
struct QuitPath {
    const char* name;
    std::function<void(TestApplication&)> trigger;
};

class FrameLoopQuit : public ::testing::TestWithParam<QuitPath> {};

} // namespace

TEST_P(FrameLoopQuit, EndsTheRunCleanly)
{
    ShellHarness shell;
    // Copied out of the parameter so that both lambdas hold their own copy.
    const auto trigger = GetParam().trigger;
    shell.configure = [trigger](TestApplication& app) {
        app.onUpdate = [trigger](TestApplication& a, int frame) {
            if (frame == 120)
                trigger(a);
            QuitLate(a, frame);
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    ASSERT_TRUE(shell.app);
    // The quit is seen at the end of the frame that asked, or (deferred) one or two frames later.
    EXPECT_GE(shell.app->updateFrames, 120);
    // A bound this far below 300 shows the run ended through the trigger and not through QuitLate.
    EXPECT_LE(shell.app->updateFrames, 123);
    // After Run, neither the main loop nor the application is still installed in System.
    EXPECT_FALSE(Vela::System::GetMainLoop());
    EXPECT_FALSE(Vela::System::GetApp());
}

// The three paths are a close message to the main window, popping the only screen, and an ordinary
// quit request.
INSTANTIATE_TEST_SUITE_P(
    Paths, FrameLoopQuit,
    ::testing::Values(QuitPath{"CloseBox", [](TestApplication&) { InjectCloseRequest(MainWindow()); }},
                      QuitPath{"EmptyScreenStack", [](TestApplication& app) { app.PopScreen(); }},
                      QuitPath{"QuitRequest", [](TestApplication& app) { app.RequestQuit(); }}),
    [](const ::testing::TestParamInfo<QuitPath>& testInfo) { return testInfo.param.name; });

TEST(FrameLoop, RunsHundredsOfFramesWithCappedScaledSteps)
{
    ShellHarness shell;
    bool programResources = false;
    shell.configure = [&](TestApplication& app) {
        // A factor of 2 doubles every step the application sees, so the bounds below are 2 × 16 ms
        // and 2 × 17 ms.
        app.SetTimeFactor(2.0f);
        app.onUpdate = [&](TestApplication& a, int frame) {
            // At frame 1 the test records whether System's resource manager is a
            // ResourceManagerService.
            if (frame == 1)
                programResources = std::dynamic_pointer_cast<Vela::ResourceManagerService>(
                                       Vela::System::GetResourceManager()) != nullptr;
            if (frame == 150)
                AdvanceVirtualClock(350); // one long frame
            if (frame == 300)
                a.RequestQuit();
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    // Exactly 300 updates: a quit requested at frame 300 runs no further update.
    ASSERT_EQ(shell.app->updateFrames, 300);
    // The screen is activated once, and its counts may fall one short of the application's 300
    // frames.
    EXPECT_EQ(shell.app->firstScreen->activations, 1);
    EXPECT_GE(shell.app->firstScreen->updates, 299);
    EXPECT_GE(shell.app->firstScreen->draws, 299);
    // Paced to about 60 frames a second on the virtual clock: 16 or 17 ms a frame.
    for (int i = 1; i < 150; ++i) {
        EXPECT_GE(shell.app->steps[i], 2 * 0.016f - 1e-4f) << i;
        EXPECT_LE(shell.app->steps[i], 2 * 0.017f + 1e-4f) << i;
    }
    EXPECT_FLOAT_EQ(shell.app->steps[150], 2 * 0.1f);
    // Frames of 16 or 17 ms give a rate of about 60 per second.
    EXPECT_NEAR(shell.app->GetFps(), 60, 1);
    EXPECT_TRUE(programResources);
}

// The paced frames are 16 or 17 ms long in a fixed cycle. After a restart of
// the pacing the frames follow the cycle from its start, whatever point of it
// the loop stood at: runs restarted one frame apart go on with the same frame
// lengths (without the restart they would run one step of the cycle apart).
TEST(FrameLoop, RestartedPacingRunsTheSameFramesWhereverTheCycleStood)
{
    // The number of frames compared after each restart.
    constexpr int kCompared = 30;
    std::vector<std::vector<float>> afterRestart;
    // Three runs restart one frame apart, so each restart lands on a different point of the 16/17
    // ms cycle.
    for (const int restartFrame : {50, 51, 52}) {
        ShellHarness shell;
        shell.configure = [restartFrame](TestApplication& app) {
            app.onUpdate = [restartFrame](TestApplication& a, int frame) {
                if (frame == restartFrame)
                    Loop()->RestartPacing();
                // The quit comes one frame after the compared window, so all kCompared steps are
                // recorded.
                if (frame == restartFrame + kCompared + 1)
                    a.RequestQuit();
            };
        };
        EXPECT_EQ(shell.Run(), 0);
        const std::vector<float>& steps = shell.app->steps;
        ASSERT_GE(steps.size(), static_cast<std::size_t>(restartFrame + kCompared));
        // steps[restartFrame] is the first frame paced after the restart.
        afterRestart.emplace_back(steps.begin() + restartFrame, steps.begin() + restartFrame + kCompared);
    }
    // The cycle starts with a 16 ms frame.
    EXPECT_FLOAT_EQ(afterRestart[0][0], 0.016f);
    // Exact equality holds because the same cycle yields the same float values.
    EXPECT_EQ(afterRestart[1], afterRestart[0]);
    EXPECT_EQ(afterRestart[2], afterRestart[0]);
}

TEST(FrameLoop, ServicesAreMadeAndReleasedInOrder)
{
    ShellHarness shell;
    // The renderer and every factory capture this log, so all services write into one list in the
    // order things happen.
    const EventLog log = shell.log;
    class LoggingRenderer : public Vela::NullRenderer {
    public:
        explicit LoggingRenderer(EventLog events) : mEvents(std::move(events)) {}
        // Records whether sound, the main loop or the application is still installed. The expected
        // "others=no" therefore requires the renderer to be shut down after all of them are
        // released.
        bool Shutdown() override
        {
            mEvents->push_back(std::string("renderer.shutdown others=") +
                               (Vela::System::GetSound() || Vela::System::GetMainLoop() || Vela::System::GetApp()
                                    ? "yes"
                                    : "no"));
            return true;
        }

    private:
        EventLog mEvents;
    };
    // Replaces the renderer that the test system installs with the logging one, once the platform
    // services exist.
    shell.system->afterPlatformServices = [log](TestSystem& system) {
        system.mRenderer = std::make_shared<LoggingRenderer>(log);
    };
    // The factories make music, sound and resources. Each fake logs what was already installed
    // when it was created, so "sound.create renderer=no music=yes" means sound comes after music
    // and before the renderer.
    Vela::System::SetServiceFactories({[log] { return std::make_shared<RecordingMusic>(log); },
                                       [log] { return std::make_shared<FakeSoundManager>(log); },
                                       [log] { return std::make_shared<FakeResourceManager>(log); }});
    shell.configure = [](TestApplication& app) {
        app.onUpdate = [](TestApplication& a, int frame) {
            if (frame == 5)
                a.RequestQuit();
        };
    };
    EXPECT_EQ(shell.Run(), 0);

    // Only presence and relative order are checked; other log entries may fall between these.
    const std::vector<std::string> expected = {
        "music.create loop=yes sound=no",
        "sound.create renderer=no music=yes",
        "resources.create renderer=yes app=no",
        "sound.init",
        "app.ShowFirstScreen",
        "resources.stop loader",
        "app.Shutdown loop=yes",
        "music.stop",
        "resources.release",
        "music.release",
        "sound.release",
        "renderer.shutdown others=no",
    };
    // Positions must rise strictly from entry to entry.
    std::ptrdiff_t previous = -1;
    for (const std::string& entry : expected) {
        const std::ptrdiff_t at = IndexOf(log, entry);
        ASSERT_NE(at, -1) << entry;
        EXPECT_GT(at, previous) << entry;
        previous = at;
    }
    // The renderer itself is gone from System after shutdown.
    EXPECT_FALSE(Vela::System::GetRendererShared());
}

// The loading thread looks the renderer up for every texture it makes, while
// the main thread installs the started renderer and releases every service at
// shutdown: a lookup from another thread at any moment of a run sees either a
// whole renderer or none.
TEST(FrameLoop, ServicesLookedUpFromAnotherThreadThroughoutARun)
{
    ShellHarness shell;
    shell.configure = [](TestApplication& app) {
        app.onUpdate = [](TestApplication& a, int frame) {
            if (frame == 20)
                a.RequestQuit();
        };
    };
    // Set only after Run returns, so lookups go on through start-up, the frames and shutdown.
    std::atomic<bool> stop{false};
    std::thread loader([&stop] {
        while (!stop) {
            // The lookup happens under RendererLock, as the loading thread does it.
            const Vela::RendererLock lock;
            // The result is dropped. The test checks that the run ends normally while lookups keep
            // going.
            const auto resources = Vela::System::GetResourceManager();
        }
    });
    const int exitCode = shell.Run();
    stop = true;
    // Joined before the checks, so the thread stops looking up services before the test ends.
    loader.join();
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(Vela::System::GetRendererShared());
}

TEST(FrameLoop, NoApplicationEndsWithMinusOneAndReleasesEverything)
{
    ShellHarness shell;
    // Without an application, Run ends with kExitNoApplication after releasing what it made.
    shell.makeApplication = false;
    const EventLog log = shell.log;
    // There is no resource factory, so only music and sound are made and logged.
    Vela::System::SetServiceFactories({[log] { return std::make_shared<RecordingMusic>(log); },
                                       [log] { return std::make_shared<FakeSoundManager>(log); }, nullptr});
    EXPECT_EQ(shell.Run(), Vela::System::kExitNoApplication);
    EXPECT_NE(IndexOf(log, "sound.release"), -1);
    EXPECT_NE(IndexOf(log, "music.release"), -1);
    // Each service must be gone after the failed start; the flags are gathered first so one loop
    // checks them all.
    for (bool present : {!!Vela::System::GetMainLoop(), !!Vela::System::GetRendererShared(),
                         !!Vela::System::GetOsServices(), !!Vela::System::GetInputManager(),
                         !!Vela::System::GetCursorManager()})
        EXPECT_FALSE(present);
    // A depth of 0 shows every raised timer period was given back.
    EXPECT_EQ(GetTimerPeriodDepth(), 0);
}

TEST(FrameLoop, FirstStartIsFullScreenLetterboxedAndStoresTheMode)
{
    ShellHarness shell;
    shell.system->UseDesktop(1920, 1080);
    Vela::ZoomRect screen;
    bool fullscreen = false;
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            if (frame != 3)
                return;
            fullscreen = Loop()->IsFullscreen();
            screen = Vela::System::GetZoomManager()->GetScreenArea();
            a.RequestQuit();
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_TRUE(fullscreen);
    // 1024 x 768 scaled by 1080 / 768 and centred between two bars.
    EXPECT_DOUBLE_EQ(screen.width, 1440.0);
    EXPECT_DOUBLE_EQ(screen.height, 1080.0);
    EXPECT_DOUBLE_EQ(screen.x, 240.0);
    EXPECT_DOUBLE_EQ(screen.y, 0.0);
    // Full screen is stored as 1; the windowed test below expects 0.
    EXPECT_EQ(shell.StoredSetting("ScreenMode"), 1);
}

TEST(FrameLoop, WindowedRunReopensAtTheStoredPositionInsideTheWorkArea)
{
    struct Case {
        int preferredX, preferredY;
        int expectedX, expectedY;
    };
    // Work area 1920 x 1040; the window is 1024 x 768.
    const Case cases[] = {
        {30, 40, 30, 40},
        {0, 1, 4, 4},          // kept 4 pixels inside
        {5000, 900, 892, 268}, // right and bottom edges 4 pixels inside
        {-1, -1, 448, 103},    // centred, 0.382 of the free height down
    };
    for (const Case& c : cases) {
        ShellHarness shell;
        shell.system->UseDesktop(1920, 1080);
        // Each case starts windowed from a stored position.
        shell.WriteGlobalSettings({{"ScreenMode", 0}, {"PreferredX", c.preferredX}, {"PreferredY", c.preferredY}});
        RECT placed;
        bool fullscreen = true;
        Vela::ZoomRect screen;
        shell.configure = [&](TestApplication& app) {
            app.onUpdate = [&](TestApplication& a, int frame) {
                if (frame != 3)
                    return;
                fullscreen = Loop()->IsFullscreen();
                GetWindowRect(MainWindow(), placed);
                screen = Vela::System::GetZoomManager()->GetScreenArea();
                a.RequestQuit();
            };
        };
        EXPECT_EQ(shell.Run(), 0);
        EXPECT_FALSE(fullscreen);
        EXPECT_EQ(placed.left, c.expectedX) << c.preferredX;
        EXPECT_EQ(placed.top, c.expectedY) << c.preferredY;
        EXPECT_DOUBLE_EQ(screen.width, 1024.0);
        EXPECT_DOUBLE_EQ(screen.height, 768.0);
        EXPECT_EQ(shell.StoredSetting("ScreenMode"), 0);
        // The position stored at the end is where the window actually stood, so the next start
        // reopens there.
        EXPECT_EQ(shell.StoredSetting("PreferredX"), placed.left);
        EXPECT_EQ(shell.StoredSetting("PreferredY"), placed.top);
    }
}

TEST(FrameLoop, AScreenTooSmallForAWindowForcesFullScreen)
{
    ShellHarness shell;
    // The desktop is no larger than the 1024 x 768 game.
    shell.system->UseDesktop(1024, 768);
    // The stored windowed mode is overridden.
    shell.WriteGlobalSettings({{"ScreenMode", 0}});
    bool fullscreen = false;
    bool windowedAvailable = true;
    shell.configure = [&](TestApplication& app) {
        // The mode is read on the first frame, and that frame ends the run.
        app.onUpdate = [&](TestApplication& a, int) {
            fullscreen = Loop()->IsFullscreen();
            windowedAvailable = a.IsWindowedModeAvailable();
            a.RequestQuit();
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_TRUE(fullscreen);
    EXPECT_FALSE(windowedAvailable);
}

TEST(FrameLoop, AltEnterSwitchesTheDisplayModeBetweenFrames)
{
    ShellHarness shell;
    shell.system->UseDesktop(1920, 1080);
    shell.WriteGlobalSettings({{"ScreenMode", 0}});
    std::vector<bool> modes;
    // The value -5 marks the answer as never set; the expected 0 shows the loop answered the
    // Alt+Enter character itself.
    Platform::LRESULT sysChar = -5;
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            modes.push_back(Loop()->IsFullscreen());
            if (frame == 2) {
                // Left Alt goes down, then Enter; the context bit in the WM_SYSCHAR lParam marks
                // Alt as held.
                InjectKey(MainWindow(), VK_LMENU, true);
                InjectKey(MainWindow(), VK_RETURN, true);
                sysChar = Loop()->WindowProc(MainWindow(), WM_SYSCHAR, 13, kKeyContextBit);
            }
            if (frame == 6)
                a.RequestQuit();
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    // One entry per frame: frame 2 (modes[1]) is still windowed and frame 4 (modes[3]) is full
    // screen, so the switch fell between frames.
    ASSERT_EQ(modes.size(), 6u);
    EXPECT_FALSE(modes[1]);
    EXPECT_TRUE(modes[3]);
    EXPECT_EQ(sysChar, 0);
    // The new mode is stored as full screen.
    EXPECT_EQ(shell.StoredSetting("ScreenMode"), 1);
}

TEST(FrameLoop, WindowMessagesAreDeferredAndCoalesced)
{
    ShellHarness shell;
    std::vector<std::size_t> queued;
    Platform::LRESULT closeAnswer = 0;
    bool windowSurvivedClose = false;
    int ticksBefore = -1;
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            QuitLate(a, frame);
            if (frame != 3)
                return;
            auto loop = Loop();
            const HWND window = MainWindow();
            ticksBefore = a.timerTicks;
            // Two timer messages make a single queued entry (count 1). The five further messages
            // below raise the count only to 3.
            loop->WindowProc(window, WM_TIMER, 100, 0);
            loop->WindowProc(window, WM_TIMER, 100, 0);
            queued.push_back(loop->GetQueuedCount());
            loop->WindowProc(window, WM_MOVE, 0, 0);
            // The close is answered with -1 at once and only queued; the window is not destroyed.
            closeAnswer = loop->WindowProc(window, WM_CLOSE, 0, 0);
            loop->WindowProc(window, WM_TIMER, 100, 0);
            loop->WindowProc(window, WM_SIZE, SIZE_RESTORED, 0);
            queued.push_back(loop->GetQueuedCount());
            windowSurvivedClose = IsWindow(window);
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_EQ(queued, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(closeAnswer, -1);
    EXPECT_TRUE(windowSurvivedClose);
    // The queued close reached the application at the start of the next frame,
    // which still ran; then the loop ended.
    EXPECT_NE(IndexOf(shell.log, "app.close"), -1);
    // The queued close reached the application at the start of frame 4, and the loop ended after
    // that frame.
    EXPECT_EQ(shell.app->updateFrames, 4);
    // The three WM_TIMER calls reached the application as one tick.
    EXPECT_EQ(shell.app->timerTicks, ticksBefore + 1);
}

TEST(FrameLoop, AnInactiveWindowOnlySleepsUntilActivatedAgain)
{
    ShellHarness shell;
    int framesWhenDeactivated = 0;
    int framesWhenReactivated = 0;
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            QuitLate(a, frame);
            if (frame == 5) {
                // Long after the last activation change: a real deactivation.
                AdvanceVirtualClock(20);
                PostMessage(MainWindow(), WM_ACTIVATEAPP, 0, 0);
                framesWhenDeactivated = frame;
            }
            if (frame == framesWhenReactivated + 3 && framesWhenReactivated > 0)
                a.RequestQuit();
        };
        // Timer ticks still arrive while the window is inactive. The first one records the frame
        // count and posts the reactivation, and the guard makes sure this happens only once.
        app.onTimer = [&](TestApplication& a) {
            if (a.IsActive() || framesWhenReactivated > 0)
                return;
            framesWhenReactivated = a.updateFrames;
            PostMessage(MainWindow(), WM_ACTIVATEAPP, 1, 0);
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    // No update ran while the window was inactive, only the timer.
    EXPECT_EQ(framesWhenReactivated, framesWhenDeactivated);
    EXPECT_EQ(shell.app->updateFrames, framesWhenDeactivated + 3);
    // The first step after the pause is capped.
    EXPECT_FLOAT_EQ(shell.app->steps[framesWhenDeactivated], 0.1f);
    // The automatic mute of the pause is gone again.
    EXPECT_EQ(shell.app->GetMuteCount(), 0);
}

TEST(FrameLoop, ADeactivationRightAfterAnActivationKeepsTheGameActive)
{
    ShellHarness shell;
    bool activeAfter = false;
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            if (frame == 2) {
                auto loop = Loop();
                loop->WindowProc(MainWindow(), WM_ACTIVATEAPP, 1, 0);
                // Only 2 ms separate activation from deactivation, so the deactivation is ignored
                // and both flags stay active.
                AdvanceVirtualClock(2);
                loop->WindowProc(MainWindow(), WM_ACTIVATEAPP, 0, 0);
                activeAfter = loop->IsWindowActive() && a.IsActive();
                a.RequestQuit();
            }
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_TRUE(activeAfter);
}

TEST(FrameLoop, AResolutionChangeInFullScreenReturnsToFullScreenAtTheNewSize)
{
    ShellHarness shell;
    shell.system->UseDesktop(1920, 1080);
    std::vector<bool> modes;
    Vela::ZoomRect screen;
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            modes.push_back(Loop()->IsFullscreen());
            if (frame == 2)
                PostMessage(MainWindow(), WM_DISPLAYCHANGE, 32, MakeLParam(1600, 900));
            if (frame == 5) {
                screen = Vela::System::GetZoomManager()->GetScreenArea();
                a.RequestQuit();
            }
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    ASSERT_EQ(modes.size(), 5u);
    EXPECT_TRUE(modes[1]);
    // The frame after the change ran windowed; the next pass went back to full screen.
    EXPECT_FALSE(modes[2]);
    EXPECT_TRUE(modes[3]);
    EXPECT_DOUBLE_EQ(screen.width, 1200.0);
    EXPECT_DOUBLE_EQ(screen.x, 200.0);
}

TEST(FrameLoop, ASecondCopyIsRefusedAndRaisesTheFirst)
{
    ShellHarness shell;
    bool secondStarted = true;
    bool firstRaised = false;
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            QuitLate(a, frame);
            if (frame == 2) {
                // The first window is minimised so that raising it can be observed.
                ShowWindow(MainWindow(), SW_MINIMIZE);
                // A second loop in the same process tries to take the single-instance lock of the
                // same user folder.
                Vela::WinMainLoop second;
                secondStarted = second.TakeSingleInstance(shell.UserFolder());
            }
            if (frame == 4) {
                // Two frames later, the first window must be active and no longer minimised.
                firstRaised = GetActiveWindow() == MainWindow() && !IsIconic(MainWindow());
                a.RequestQuit();
            }
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_FALSE(secondStarted);
    EXPECT_TRUE(firstRaised);
}

TEST(FrameLoop, AProgramStartedWhileAnotherCopyRunsEndsWithoutAWindow)
{
    ShellHarness shell;
    Vela::MakeUserFolder("CorvelleTests", "ShellTest");
    TSingleInstance running;
    // Another owner holds the single-instance lock before the run starts.
    ASSERT_EQ(running.Acquire(shell.UserFolder(), "NotifyShellTest"), TSingleInstance::Result::Owned);
    EXPECT_EQ(shell.Run(), 0);
    // The refused start runs no frame and leaves no window.
    EXPECT_EQ(shell.app->updateFrames, 0);
    EXPECT_EQ(GetWindowCount(), 0u);
    // A refused copy leaves the stored window settings alone.
    EXPECT_FALSE(shell.StoredSetting("ScreenMode"));
}

TEST(FrameLoop, MouseInputReachesTheScreenInGamePixels)
{
    ShellHarness shell;
    shell.system->UseDesktop(1920, 1080);
    shell.configure = [&](TestApplication& app) {
        app.onUpdate = [&](TestApplication& a, int frame) {
            QuitLate(a, frame);
            if (frame == 2) {
                // Full screen 1920 x 1080: the game sits at x 240, scaled by 1.40625.
                InjectMouseButton(MainWindow(), 1, true, 240 + 281, 562);
                InjectMouseButton(MainWindow(), 1, false, 240 + 281, 562);
            }
            if (frame == 4)
                a.RequestQuit();
        };
    };
    EXPECT_EQ(shell.Run(), 0);
    const auto& screen = *shell.app->firstScreen;
    ASSERT_EQ(screen.mouseDowns.size(), 1u);
    // Game positions are whole game pixels.
    EXPECT_NEAR(screen.mouseDowns[0].first, 281 / 1.40625, 1.0);
    EXPECT_NEAR(screen.mouseDowns[0].second, 562 / 1.40625, 1.0);
    // The screen sees one release, and it is of button 1.
    EXPECT_EQ(screen.mouseUps, std::vector<int>{1});
}
