/*
 * Tests the application base class against a TestSystem whose sound, music, resources, profile,
 * cursor, input and zoom services are either fakes or real managers held by the fixture. A virtual
 * clock makes frame timing exact. Each test gets a fresh TestApplication, created only after the
 * system is registered globally. Tests that need a display swap in a renderer through Display
 * before calling Start. Stored settings are checked by reading the scratch folder back through a
 * separate profile manager. The renderer subclasses count frame calls or record the transform, so
 * drawing, letterboxing and screenshot bytes can be checked by value.
 */
#include "App/System.h"
#include "Base/Profiles/ProfileManager.h"
#include "Platform/Clock.h"
#include "Renderer/Renderer.h"
#include "Renderer/SimpleFont.h"
#include "Support/FakeTrackMusic.h"
#include "Support/MountedScratchFolder.h"
#include "Support/RecordingRenderer.h"
#include "Support/ScratchFolder.h"
#include "Support/TestApplication.h"
#include "Support/TestImage.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinCursorManager.h"
#include "Widgets/WinZoomManager.h"

#include "Base/Files/Paths.h"
#include "Base/Text/TextEncoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using namespace TestSupport;

namespace {

// The profile section used by both the fixture's profile manager and Stored, so both read and
// write the same settings.
constexpr int kSection = 1;

// A recording renderer that can draw into textures.
class TargetRenderer : public RecordingRenderer {
public:
    // Reporting render-target support is what makes the application create a back render target;
    // the screenshot and frame tests rely on that target existing.
    bool SupportsRenderTargets() override { return true; }
};

// A renderer that refuses to begin frames while told to, counting begins and ends.
template <class Base>
class RefusingRenderer : public Base {
public:
    // Every attempt is counted, refused or not, so a test can see how many frames were tried.
    // While refuse is set, the call fails without reaching the base renderer.
    bool BeginFrame() override
    {
        ++begins;
        return !refuse && Base::BeginFrame();
    }
    // Ends are counted separately so a test can prove that a refused frame was never ended.
    bool EndFrame() override
    {
        ++ends;
        return Base::EndFrame();
    }
    bool refuse = false;
    int begins = 0;
    int ends = 0;
};

// A screen that notes the renderer's transform while it draws.
class ProbeScreen : public TestScreen {
public:
    ProbeScreen() : TestScreen("probe") {}
    // The renderer is fetched from System at draw time, so the probe sees the scale and world
    // transform set for the screen pass. Elements 12 and 13 of the world matrix hold the x and y
    // translation.
    void Draw(Vela::Graphics&) override
    {
        auto renderer = Vela::System::GetRendererShared();
        scale = renderer->GetDisplayScale();
        const Vela::Matrix4x4* world = renderer->GetWorldMatrix();
        translateX = world->m[12];
        translateY = world->m[13];
    }
    Vela::VelaVector2 scale;
    // Starting at -1 tells a probe that never drew apart from one drawn at a zero offset.
    float translateX = -1.0f;
    float translateY = -1.0f;
};

class AppBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual clock starts at 5000 ms and moves only when a test advances it, so each
        // frame's elapsed time is exact.
        Platform::UseVirtualClock(true, 5000);
        // Settings and screenshots are written under the scratch folder, so each test starts with
        // an empty profile.
        Vela::SetAppDataFolder(Vela::Utf8ToWide(scratch.Folder()));
        system = std::make_shared<TestSystem>();
        system->mSound = sound;
        system->mMusic = music;
        system->mResourceManager = resources;
        system->mProfileManager = std::make_shared<Vela::ProfileManager>(kSection, scratch.Folder());
        system->mProfileManager->LoadGlobalProfile();
        system->mCursorManager = cursors;
        // This input manager is built without touch. The touch test builds one with (false, true),
        // which is what gives the tap effect and a third listener.
        system->mInputManager = std::make_shared<Vela::Win32InputManager>(true, false);
        system->mZoomManager = zoom;
        // The system is registered before Create, so the new application can reach these services
        // through System while the fakes keep their records in the fixture.
        Vela::System::SetGlobal(system);
        app = TestApplication::Create(log);
    }
    void TearDown() override
    {
        // The application is released while the global system is still set, and only then are the
        // global state, the folder and the clock restored.
        app.reset();
        Vela::System::SetGlobal(nullptr);
        Vela::SetAppDataFolder(L"");
        Platform::UseVirtualClock(false);
    }

    // A separate manager loads the scratch folder, so this sees what the application's manager has
    // stored there. It returns nullopt when the key is absent.
    std::optional<int> Stored(const std::string& key)
    {
        Vela::ProfileManager store(kSection, scratch.Folder());
        store.LoadGlobalProfile();
        int value = 0;
        if (!store.GetInt(key, value, 0))
            return std::nullopt;
        return value;
    }
    // Values go into the application's own profile manager, which ReadSettings and
    // StartInputAndSettings then read from.
    void Store(const std::vector<std::pair<std::string, int>>& values)
    {
        for (const auto& [key, value] : values)
            system->mProfileManager->SetInt(key, value);
    }
    // A renderer in the registry showing the game on a display of the given size.
    template <class R>
    std::shared_ptr<R> Display(int width, int height, bool fullscreen)
    {
        // The renderer, the OS services and the zoom manager all get the same size, and zoom is
        // recomputed, so Start sees a consistent display. Start must come after this, because that
        // is where it chooses between a render target and the letterbox.
        auto renderer = std::make_shared<R>();
        renderer->Init(nullptr, width, height);
        renderer->SetDisplayMode(fullscreen, width, height);
        system->mRenderer = renderer;
        system->mOsServices = std::make_shared<SizedScreenServices>(width, height);
        zoom->SetWindowSize(width, height, fullscreen);
        zoom->Recompute();
        return renderer;
    }

    ScratchFolder scratch;
    EventLog log = MakeEventLog();
    std::shared_ptr<FakeSoundManager> sound = std::make_shared<FakeSoundManager>();
    std::shared_ptr<RecordingMusic> music = std::make_shared<RecordingMusic>();
    std::shared_ptr<FakeResourceManager> resources = std::make_shared<FakeResourceManager>(log);
    std::shared_ptr<Vela::WinCursorManager> cursors = std::make_shared<Vela::WinCursorManager>();
    std::shared_ptr<Vela::WinZoomManager> zoom = std::make_shared<Vela::WinZoomManager>();
    std::shared_ptr<TestSystem> system;
    std::shared_ptr<TestApplication> app;
};

} // namespace

TEST_F(AppBase, TheApplicationIsTheLoadingHost)
{
    // The resource manager holds the host only weakly; locking it must give back this same
    // application.
    EXPECT_EQ(resources->loadHost.lock(), app);
}

TEST_F(AppBase, TheFrameStepIsTheClockDifferenceCappedAndScaled)
{
    struct Case {
        std::uint32_t elapsedMs;
        float factor;
        float last;
        float step;
    };
    // Each row gives the ms advanced, the time factor, the expected raw frame seconds and the
    // expected step. The raw time is capped at 0.1 s before scaling: 350 ms at factor 0.5 gives
    // min(0.35, 0.1) × 0.5 = 0.05. 20 ms at factor 3 gives 0.06, above the cap, because scaling
    // comes after capping.
    const Case cases[] = {
        {350, 1.0f, 0.35f, 0.1f},
        {50, 1.0f, 0.05f, 0.05f},
        {100, 1.0f, 0.1f, 0.1f},
        {350, 0.5f, 0.35f, 0.05f},
        {20, 3.0f, 0.02f, 0.06f},
        {0, 1.0f, 0.0f, 0.0f},
    };
    // The first Update only takes the reference clock reading, so the first case measures from
    // here.
    app->Update();
    for (const Case& c : cases) {
        app->SetTimeFactor(c.factor);
        Platform::AdvanceVirtualClock(c.elapsedMs);
        EXPECT_FLOAT_EQ(app->Update(), c.step) << c.elapsedMs;
        EXPECT_FLOAT_EQ(app->GetLastFrameSeconds(), c.last) << c.elapsedMs;
    }
}

TEST_F(AppBase, AClockWrappingBetweenFramesGivesASmallPositiveStep)
{
    // The clock starts 16 ms before the 32-bit counter wraps, so 32 ms later it reads 16. Unsigned
    // subtraction still yields 32 ms.
    Platform::UseVirtualClock(true, 0xFFFFFFF0u);
    app->Update();
    Platform::AdvanceVirtualClock(32);
    EXPECT_FLOAT_EQ(app->Update(), 0.032f);
}

TEST_F(AppBase, TheFrameRateIsSampledOncePerAccumulatedSecond)
{
    app->Update();
    for (int i = 0; i < 3; ++i)
        app->Draw();
    // After three draws, 900 ms has accumulated. That is under a second, so no frame rate is
    // sampled yet.
    Platform::AdvanceVirtualClock(900);
    app->Update();
    EXPECT_EQ(app->GetFps(), 0);
    // At 2500 ms the three frames are sampled and one second is taken off the accumulator.
    Platform::AdvanceVirtualClock(2500 - 900);
    app->Update();
    EXPECT_EQ(app->GetFps(), 3);
    app->Draw();
    // 1.5 s remain accumulated, so the next frame samples again.
    app->Update();
    EXPECT_EQ(app->GetFps(), 1);
    // The accumulator now holds 0.5 s, under a second, so this update keeps the last sample of 1.
    app->Update();
    EXPECT_EQ(app->GetFps(), 1);
}

TEST_F(AppBase, AnInactiveApplicationMeasuresTimeButRunsNoUpdate)
{
    auto screen = std::make_shared<TestScreen>("screen");
    app->PushScreen(screen, true);
    app->SetActive(false);
    app->Update();
    Platform::AdvanceVirtualClock(40);
    // The step is still measured and returned, but the pushed screen is never added and no service
    // is updated.
    EXPECT_FLOAT_EQ(app->Update(), 0.04f);
    EXPECT_EQ(app->GetScreenCount(), 0);
    EXPECT_TRUE(app->steps.empty());
    EXPECT_EQ(sound->updates, 0);
}

TEST_F(AppBase, AMinimisedApplicationRunsOnlyTheScreenStep)
{
    auto screen = std::make_shared<TestScreen>("screen");
    app->PushScreen(screen, true);
    app->SetMinimized(true);
    EXPECT_FALSE(app->IsRunning());
    app->Update();
    // The screen step adds the pending screen, but no screen, sound or music update runs until the
    // application is restored.
    EXPECT_EQ(app->GetScreenCount(), 1);
    EXPECT_EQ(screen->updates, 0);
    EXPECT_EQ(sound->updates, 0);
    EXPECT_EQ(music->updates, 0);
    app->SetMinimized(false);
    app->Update();
    EXPECT_EQ(screen->updates, 1);
    EXPECT_EQ(sound->updates, 1);
    EXPECT_EQ(music->updates, 1);
}

TEST_F(AppBase, ASlowedGameDoesNotUseUpTheMusicSetTrack)
{
    // A set of one ten-second track, played by an application at half speed:
    // the track's time runs on the frame time before the time factor.
    MountedScratchFolder files;
    ASSERT_TRUE(files.IsMounted());
    const std::string setList = R"(<?xml version="1.0" encoding="utf-8"?>
<scene><root><clip name="Game"><clip name="nofade"/><clip name="MUSIC_a"/></clip></root></scene>)";
    files.Write("properties/Sets.xml", std::vector<std::uint8_t>(setList.begin(), setList.end()));
    auto setMusic = std::make_shared<FakeTrackMusic>();
    setMusic->mFiles = {{"a", 10000}};
    setMusic->LoadSets("properties/Sets.xml");
    // The application is recreated so it takes the replacement music service from the system.
    app.reset();
    system->mMusic = setMusic;
    app = TestApplication::Create(log);
    setMusic->SelectSet("Game");
    const float before = setMusic->GetSetTrackRemaining();
    app->SetTimeFactor(0.5f);
    app->Update();
    Platform::AdvanceVirtualClock(100);
    // The game step is 0.1 s × 0.5, yet the track loses the full 0.1 s.
    EXPECT_FLOAT_EQ(app->Update(), 0.05f);
    EXPECT_NEAR(before - setMusic->GetSetTrackRemaining(), 0.1f, 1e-4f);
}

TEST_F(AppBase, SettingsRoundTripThroughTheGlobalProfile)
{
    // With an empty profile the defaults are master 1.0 and music and sfx 0.7. Reading marks
    // InProgress as 1, and writing clears it to 0.
    app->ReadSettings();
    EXPECT_FLOAT_EQ(app->GetMasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(app->GetMusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(app->GetSfxVolume(), 0.7f);
    EXPECT_EQ(Stored("InProgress"), 1);
    // Volumes are stored as whole percents: 0.555 is written as 56 and read back as 0.56.
    app->SetMusicVolume(0.555f);
    app->WriteSettings();
    EXPECT_EQ(Stored("MasterVolume"), 100);
    EXPECT_EQ(Stored("MusicVolume"), 56);
    EXPECT_EQ(Stored("SfxVolume"), 70);
    EXPECT_EQ(Stored("Muted"), 0);
    EXPECT_EQ(Stored("CustomCursors"), 1);
    EXPECT_EQ(Stored("InProgress"), 0);
    app->ReadSettings();
    EXPECT_FLOAT_EQ(app->GetMasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(app->GetMusicVolume(), 0.56f);
}

// A volume comes back after a restart as the settings showed it: every whole
// percent survives any number of round trips, and a slider's value just
// below a percent is kept as the rounded percent the dialog printed.
TEST_F(AppBase, EveryVolumePercentSurvivesRestarts)
{
    for (int percent = 0; percent <= 100; ++percent) {
        SCOPED_TRACE(percent);
        Store({{"MusicVolume", percent}});
        // Three read-write cycles per percent show that no drift builds up when a stored percent
        // is read and rewritten.
        for (int restart = 0; restart < 3; ++restart) {
            app->ReadSettings();
            app->WriteSettings();
        }
        EXPECT_EQ(Stored("MusicVolume"), percent);
    }
    // 0.3099 is stored as 31, 0.3049 as 30 and 0.995 as 100, so the value is rounded to the
    // nearest percent, not truncated.
    for (const auto& [value, shown] : {std::pair{0.3099f, 31}, std::pair{0.3049f, 30}, std::pair{0.995f, 100}}) {
        app->SetMusicVolume(value);
        app->WriteSettings();
        EXPECT_EQ(Stored("MusicVolume"), shown) << value;
    }
}

TEST_F(AppBase, StoredSettingsReachTheSoundMusicAndCursors)
{
    Store({{"MasterVolume", 80}, {"MusicVolume", 30}, {"SfxVolume", 40}, {"Muted", 1}, {"CustomCursors", 0}});
    app->StartInputAndSettings();
    EXPECT_FLOAT_EQ(sound->effectsVolume, 0.4f);
    EXPECT_FLOAT_EQ(music->musicVolume, 0.3f);
    // Muted by the player: the services get silence, the stored volume stays.
    EXPECT_FLOAT_EQ(sound->masterVolume, 0.0f);
    EXPECT_FLOAT_EQ(music->masterVolume, 0.0f);
    EXPECT_FLOAT_EQ(app->GetMasterVolume(), 0.8f);
    // A stored CustomCursors of 0 leaves custom cursors off.
    EXPECT_FALSE(cursors->AreCustomCursorsActive());
    // Without touch input there are two listeners; the touch test shows a third.
    EXPECT_EQ(system->mInputManager->GetListenerCount(), 2u);
}

// The tap effect exists only with touch input, as the input manager's third
// listener, after the widgets' and the application's own.
TEST_F(AppBase, TouchInputGetsTheTapEffectAfterTheOtherListeners)
{
    app->StartInputAndSettings();
    EXPECT_FALSE(app->GetTapEffect());

    app.reset();
    // A touch-capable manager replaces the default one, and the application is recreated so it
    // registers with it.
    auto touch = std::make_shared<Vela::Win32InputManager>(false, true);
    system->mInputManager = touch;
    app = TestApplication::Create(log);
    app->StartInputAndSettings();
    ASSERT_TRUE(app->GetTapEffect());
    EXPECT_EQ(touch->GetListenerCount(), 3u);
}

TEST_F(AppBase, AutomaticMutesNeverReachTheStoredSetting)
{
    // Losing focus adds one automatic mute and pauses the music, yet WriteSettings then stores
    // Muted as 0. Only the player's mute is persisted.
    app->SetActive(false);
    EXPECT_EQ(app->GetMuteCount(), 1);
    EXPECT_FLOAT_EQ(sound->masterVolume, 0.0f);
    EXPECT_EQ(music->pauses, 1);
    app->WriteSettings();
    EXPECT_EQ(Stored("Muted"), 0);
    // Regaining focus removes the automatic mute, restores full volume and resumes the music once.
    app->SetActive(true);
    EXPECT_EQ(app->GetMuteCount(), 0);
    EXPECT_FLOAT_EQ(sound->masterVolume, 1.0f);
    EXPECT_EQ(music->resumes, 1);

    // Muted by the player, then focus lost and regained: 1 -> 2 -> 1.
    app->Mute(false);
    app->SetActive(false);
    EXPECT_EQ(app->GetMuteCount(), 2);
    app->SetActive(true);
    EXPECT_EQ(app->GetMuteCount(), 1);
    // The player's mute outlives the focus change, so the services stay silent and Muted is stored
    // as 1.
    EXPECT_FLOAT_EQ(sound->masterVolume, 0.0f);
    app->WriteSettings();
    EXPECT_EQ(Stored("Muted"), 1);
}

TEST_F(AppBase, SoundsPlayByResourceId)
{
    resources->sounds = {{"SOUND_BELL", 7}};
    app->PlaySample("SOUND_BELL", -2000, 0.5f, true);
    ASSERT_EQ(sound->instances.size(), 1u);
    const auto& bell = *sound->instances[0];
    EXPECT_TRUE(bell.playing);
    EXPECT_TRUE(bell.looping);
    EXPECT_TRUE(bell.autoRelease);
    EXPECT_EQ(bell.pan, -2000);
    EXPECT_FLOAT_EQ(bell.volume, 0.5f);
    app->PlaySampleSimple("SOUND_BELL");
    ASSERT_EQ(sound->instances.size(), 2u);
    EXPECT_FALSE(sound->instances[1]->looping);
    // An unknown name is requested as id -1, and no instance is created for it.
    app->PlaySampleSimple("SOUND_NONE");
    EXPECT_EQ(sound->requested, (std::vector<int>{7, 7, -1}));
    EXPECT_EQ(sound->instances.size(), 2u);
    app->ReleaseSound(sound->instances[0].get());
    EXPECT_TRUE(sound->instances[0]->released);
    // A null sound is accepted without effect.
    app->ReleaseSound(nullptr);
    system->mSound.reset();
    // Without a sound manager, playing fails instead of creating a sound.
    EXPECT_FALSE(app->PlaySound(7, false));
}

TEST_F(AppBase, StringsResolveOnceAndUnknownKeysAnswerThemselves)
{
    app->AddString("NAME", L"Nurse");
    app->AddString("GREETING", L"Hello $(NAME), $(MISSING)");
    EXPECT_EQ(app->GetString("GREETING"), L"Hello Nurse, $(MISSING)");
    // GREETING keeps "Nurse" after NAME is redefined: a string's references are resolved once, and
    // unknown references such as $(MISSING) stay as written.
    app->AddString("NAME", L"Doctor");
    EXPECT_EQ(app->GetString("GREETING"), L"Hello Nurse, $(MISSING)");
    EXPECT_EQ(app->GetString("NAME"), L"Doctor");
    // A key with no string comes back as the key itself.
    EXPECT_EQ(app->GetString("NOT_DEFINED"), L"NOT_DEFINED");
    // The fallback is UTF-8 and is converted to a wide string, so C3 A9 becomes é.
    EXPECT_EQ(app->GetStringOr("NOT_DEFINED", "fallback \xC3\xA9"), L"fallback \u00E9");
    std::wstring text = L"unchanged";
    EXPECT_FALSE(app->TryGetString("", text));
    EXPECT_TRUE(app->TryGetString("NAME", text));
    EXPECT_EQ(text, L"Doctor");
    // A missing file is an error only when the second argument is true.
    EXPECT_FALSE(app->LoadProperties(scratch.PathOf("none.xml"), true));
    EXPECT_TRUE(app->LoadProperties(scratch.PathOf("none.xml"), false));
}

TEST_F(AppBase, AQuitFromAnotherThreadOnlyStopsLoading)
{
    resources->groupSizes = {{"group", 3}};
    app->StartInputAndSettings();
    // A quit request from a thread other than the main one only aborts loading. It does not end
    // the application.
    std::thread worker([this] { app->RequestQuit(); });
    worker.join();
    EXPECT_FALSE(app->ShouldQuit());
    EXPECT_TRUE(app->IsLoadAborted());
    // After the abort, a group load fails before loading a single resource.
    EXPECT_FALSE(app->LoadResourceGroup("group"));
    EXPECT_EQ(resources->resourcesLoaded, 0);
    app->RequestQuit();
    EXPECT_TRUE(app->ShouldQuit());
}

TEST_F(AppBase, GroupsLoadOneResourceAtATimeAndAFailureStopsLaterLoads)
{
    resources->groupSizes = {{"menu", 4}, {"broken", 1}};
    resources->failingGroup = "broken";
    // The loading screen expects 4 resources, so loading the 4-resource menu group takes progress
    // from 0 to exactly 1.
    app->ShowLoadingScreen(4);
    EXPECT_DOUBLE_EQ(app->GetLoadingProgress(), 0.0);
    EXPECT_TRUE(app->LoadResourceGroup("menu"));
    EXPECT_DOUBLE_EQ(app->GetLoadingProgress(), 1.0);
    EXPECT_FALSE(app->LoadResourceGroup("broken"));
    EXPECT_TRUE(app->IsLoadAborted());
    const int loaded = resources->resourcesLoaded;
    // After a failure, later loads fail immediately, even for a group that loaded before, and the
    // load count does not grow.
    EXPECT_FALSE(app->LoadResourceGroup("menu"));
    EXPECT_EQ(resources->resourcesLoaded, loaded);
}

// The loading screen belongs to the main thread: a group loading on another
// thread only posts its progress, which the main thread reads meanwhile, and
// the main thread's next update marks the loading screen for redrawing.
TEST_F(AppBase, ProgressPostedByTheLoaderThreadIsAppliedByTheMainThread)
{
    // 200 resources keep the loader busy long enough for the main thread to poll progress several
    // times.
    resources->groupSizes = {{"level", 200}};
    app->StartInputAndSettings();
    ASSERT_TRUE(app->ShowLoadingScreen(200));
    // The update shows the loading screen as the top screen.
    app->Update();
    const std::shared_ptr<Vela::Widget> loading = app->GetTopScreen();
    ASSERT_TRUE(loading);
    loading->SetDirtyFlag(false);
    std::atomic<bool> loaded{false};
    std::thread loader([this, &loaded] {
        EXPECT_TRUE(app->LoadResourceGroup("level"));
        loaded = true;
    });
    double seen = 0.0;
    // Progress read while the loader runs must never go down.
    while (!loaded) {
        const double progress = app->GetLoadingProgress();
        EXPECT_GE(progress, seen);
        seen = progress;
    }
    loader.join();
    // The loader thread posted progress but marked nothing dirty; only the main thread's update
    // does.
    EXPECT_FALSE(loading->IsDirty());
    EXPECT_DOUBLE_EQ(app->GetLoadingProgress(), 1.0);
    app->Update();
    EXPECT_TRUE(loading->IsDirty());
    // Nothing new posted: the next update leaves it alone.
    loading->SetDirtyFlag(false);
    app->Update();
    EXPECT_FALSE(loading->IsDirty());
}

// A frame the renderer cannot begin holds no lock: the application neither
// draws into it nor ends it, and draws again as soon as frames begin.
TEST_F(AppBase, AFrameThatCannotBeginIsSkippedAndNeverEnded)
{
    // Start and Update put the first screen in place. A refused draw then makes framesPerDraw
    // attempts at beginning, ends none and draws nothing. The next draw succeeds, so begins totals
    // twice framesPerDraw while ends counts only the successful draw.
    const auto check = [this](auto renderer, int framesPerDraw) {
        app->Start();
        app->Update();
        ASSERT_TRUE(app->firstScreen);
        const int drawn = app->firstScreen->draws;
        renderer->refuse = true;
        app->Draw();
        EXPECT_EQ(renderer->ends, 0);
        EXPECT_EQ(app->firstScreen->draws, drawn);
        renderer->refuse = false;
        app->Draw();
        EXPECT_EQ(renderer->begins, framesPerDraw * 2);
        EXPECT_EQ(renderer->ends, framesPerDraw);
        EXPECT_EQ(app->firstScreen->draws, drawn + 1);
    };
    // With a back render target first: scaled into the full screen it takes a
    // frame of its own; a window that shows the game pixel for pixel is drawn
    // straight. A renderer without targets turns it off for good.
    check(Display<RefusingRenderer<TargetRenderer>>(1920, 1080, true), 2);
    // Each check restarts the same application with the new renderer, so counts start from that
    // renderer's zero.
    check(Display<RefusingRenderer<TargetRenderer>>(1024, 768, false), 1);
    check(Display<RefusingRenderer<RecordingRenderer>>(1024, 768, false), 1);
}

TEST_F(AppBase, AManifestThatCannotBeReadEndsTheStartWithAnError)
{
    // Manifests are read in list order.
    app->manifests = {"properties/ResourceManifest.xml", "properties/bad.xml", "properties/never.xml"};
    resources->badManifests = {"properties/bad.xml"};
    app->Start();
    EXPECT_TRUE(app->ShouldQuit());
    EXPECT_EQ(app->GetExitCode(), 1);
    EXPECT_FALSE(app->firstScreen);
    EXPECT_NE(std::find(log->begin(), log->end(), "resources.manifest properties/bad.xml"), log->end());
    // Reading stops at the bad manifest, so the one after it is never requested.
    EXPECT_EQ(std::find(log->begin(), log->end(), "resources.manifest properties/never.xml"), log->end());
}

TEST_F(AppBase, WithoutRenderTargetsTheGameIsLetterboxedAtWholePixels)
{
    struct Case {
        int width, height;
        float scaleX, translateX, translateY;
    };
    // The game is 1024×768 and is scaled by the smaller ratio. At 1920×1080 the scale is 1080/768
    // = 1.40625, the width 1440 and the offset (1920−1440)/2 = 240. At 1000×700 the scale is
    // 700/768, the width about 933.3 and the offset 33.33, kept as 33. At 1024×1000 the scale is
    // 1, the height 768 and the vertical offset (1000−768)/2 = 116.
    const Case cases[] = {
        {1920, 1080, 1.40625f, 240.0f, 0.0f},
        {1000, 700, 700.0f / 768.0f, 33.0f, 0.0f}, // 33.33 rounds to 33
        {1024, 1000, 1.0f, 0.0f, 116.0f},
    };
    for (const Case& c : cases) {
        // Each case swaps in a new renderer and restarts the same application.
        auto renderer = Display<RecordingRenderer>(c.width, c.height, true);
        app->Start();
        auto probe = std::make_shared<ProbeScreen>();
        app->PushScreen(probe, true);
        app->Update();
        renderer->Clear();
        app->Draw();
        EXPECT_FALSE(app->GetBackRenderTarget());
        EXPECT_FLOAT_EQ(probe->scale.x, c.scaleX) << c.width;
        EXPECT_FLOAT_EQ(probe->translateX, c.translateX) << c.width;
        EXPECT_FLOAT_EQ(probe->translateY, c.translateY) << c.width;
        // The probe is removed so that the next case's probe is the one drawn.
        app->RemoveScreen(probe.get());
        app->Update();
    }
}

TEST_F(AppBase, FullScreenLetterboxingDrawsTwoEqualBlackBars)
{
    struct Case {
        int width, height;
        std::vector<Vela::Rect> bars;
    };
    // The bars use the same numbers: 240 wide on each side, with the right bar at 240 + 1440 =
    // 1680. Vertically, each bar is 116 high, with the lower one starting at 116 + 768 = 884.
    const Case cases[] = {
        {1920, 1080, {{0, 0, 240, 1080}, {1680, 0, 240, 1080}}},
        {1024, 1000, {{0, 0, 1024, 116}, {0, 884, 1024, 116}}},
    };
    for (const Case& c : cases) {
        auto renderer = Display<RecordingRenderer>(c.width, c.height, true);
        app->Start();
        renderer->Clear();
        app->Draw();
        std::vector<Vela::Rect> fills;
        for (const auto& prim : renderer->prims) {
            // Only opaque black fills count as bars.
            if (prim.prim == RecordingRenderer::Prim::FillRect && prim.argb == 0xFF000000)
                fills.emplace_back(prim.x, prim.y, prim.w, prim.h);
        }
        ASSERT_EQ(fills.size(), c.bars.size()) << c.width;
        for (std::size_t i = 0; i < fills.size(); ++i) {
            EXPECT_FLOAT_EQ(fills[i].x, c.bars[i].x) << c.width;
            EXPECT_FLOAT_EQ(fills[i].y, c.bars[i].y) << c.width;
            EXPECT_FLOAT_EQ(fills[i].width, c.bars[i].width) << c.width;
            EXPECT_FLOAT_EQ(fills[i].height, c.bars[i].height) << c.width;
        }
    }
}

TEST_F(AppBase, AScreenshotIsA24BitBmpOfTheBackRenderTarget)
{
    // Without a back render target there is nothing to save, and no file is written.
    EXPECT_FALSE(app->SaveScreenshot());
    EXPECT_FALSE(scratch.Exists("Screenshot.bmp"));
    Display<TargetRenderer>(1920, 1080, true);
    app->Start();
    auto target = std::dynamic_pointer_cast<TestImage>(app->GetBackRenderTarget());
    ASSERT_TRUE(target);
    auto& pixels = target->texture()->pixels;
    // The target has the game's size, 1024×768, not the display's.
    ASSERT_EQ(pixels.size(), 1024u * 768u);
    pixels[0] = 0xFFFF0000;          // top-left red
    pixels[767 * 1024] = 0xFF0000FF; // bottom-left blue
    ASSERT_TRUE(app->SaveScreenshot());
    std::ifstream file(scratch.PathOf("Screenshot.bmp"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file is a 54-byte header plus 3 bytes per pixel. Each 3072-byte row is a multiple of 4,
    // so rows need no padding.
    ASSERT_GE(bytes.size(), 54u + 1024u * 768u * 3u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    // In the BMP header, width is at offset 18, height at 22 and bits per pixel at 28. Offset 10
    // holds where the pixel data starts.
    EXPECT_EQ(word(18), 1024u);
    EXPECT_EQ(word(22), 768u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
    // Pixels are stored blue, green, red. The bottom-left 0xFF0000FF therefore starts the data
    // with 0xFF, and the top-left red puts 0xFF in the third byte of the last row.
    const std::size_t data = word(10);
    // Rows go bottom-up: the file starts with the image's last row.
    EXPECT_EQ(static_cast<unsigned char>(bytes[data + 0]), 0xFF); // blue
    EXPECT_EQ(static_cast<unsigned char>(bytes[data + 2]), 0x00);
    // The top image row is the last of the 768 rows, 767 × 3072 bytes into the data.
    const std::size_t top = data + 767u * 1024u * 3u;
    EXPECT_EQ(static_cast<unsigned char>(bytes[top + 0]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(bytes[top + 2]), 0xFF); // red
}

TEST_F(AppBase, ARenderTargetThatCannotBeMadeFallsBackToTheLetterbox)
{
    class BrokenTargets : public TargetRenderer {
    public:
        // With no image to draw into, the back render target cannot be made.
        std::shared_ptr<Vela::Image> CreateImage() override { return nullptr; }
    };
    Display<BrokenTargets>(1920, 1080, true);
    app->Start();
    // The application falls back to the letterbox and starts normally instead of quitting.
    EXPECT_FALSE(app->UsesBackRenderTarget());
    EXPECT_FALSE(app->ShouldQuit());
    ASSERT_TRUE(app->firstScreen);
}

// Text keeps to whole pixels in full screen too while the game is drawn
// through its back render target, whose pixels are the game's own.
TEST_F(AppBase, TextIsToldWhetherTheGameIsDrawnThroughTheBackRenderTarget)
{
    Display<TargetRenderer>(1920, 1080, true);
    // The font finds the application through System, so the application is registered here.
    system->mApp = app;
    app->Start();
    ASSERT_TRUE(app->UsesBackRenderTarget());
    EXPECT_TRUE(Vela::SimpleFont::DrawsThroughBackRenderTarget());
    system->mApp.reset();
    // Once the application is unregistered, the font reports no back render target.
    EXPECT_FALSE(Vela::SimpleFont::DrawsThroughBackRenderTarget()) << "no application, no back render target";
}
