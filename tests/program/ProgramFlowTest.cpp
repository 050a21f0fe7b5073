// Whole-program runs of the real program on the built data pack: the driver
// (corvelle_driver) is started as a child process with a scratch per-user
// folder and headless video and audio, and the test reads its transcript,
// exit code, the files it wrote and, for the OpenGL run, its screenshot.
#include "ProgramRun.h"
#include "ScreenImage.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr char kUserFolder[] = "Corvelle/Infirmary Scurry/";
constexpr char kPlayer[] = "Nora";
// A desktop larger than the game, so that the program may run in a window
// and the settings offer the full-screen switch.
constexpr char kDesktop[] = "1920x1080";

// The stored integer of a profile key ("1.MusicVolume"), or -1.
int StoredValue(const std::string& profile, const std::string& key)
{
    const std::regex pattern("<first>" + key + "</first>\\s*<second>(-?[0-9]+)</second>");
    std::smatch match;
    return std::regex_search(profile, match, pattern) ? std::stoi(match[1]) : -1;
}

std::string ErrorLines(const std::string& log)
{
    std::stringstream lines(log);
    std::string line;
    std::string errors;
    while (std::getline(lines, line)) {
        if (line.find("]:E:") != std::string::npos)
            errors += line + "\n";
    }
    return errors;
}

// The start-up time and peak memory the driver measured, shown in the test's
// output and its XML report (measured, never asserted).
void ReportMeasurements(const std::string& run, const std::string& output)
{
    for (const char* key : {"startup-ms", "peak-rss-kib"}) {
        const std::regex pattern(std::string(key) + ": (-?[0-9]+)");
        std::smatch match;
        if (!std::regex_search(output, match, pattern))
            continue;
        std::cout << run << " " << key << ": " << match[1] << "\n";
        ::testing::Test::RecordProperty(run + "-" + key, match[1].str());
    }
}

class ProgramFlowTest : public ::testing::Test {
protected:
    // Runs the driver on `pack` with the script; every run of one test shares the per-user folder.
    TProgramRunResult RunDriver(const std::string& script, const std::vector<std::string>& extraOptions,
                                const std::vector<std::string>& gameArguments,
                                const std::string& pack = CORVELLE_PACK_DIR) const
    {
        TProgramRun run;
        run.mArguments = {CORVELLE_DRIVER, "--pack", pack, "--script", script, "--name", kPlayer};
        run.mArguments.insert(run.mArguments.end(), extraOptions.begin(), extraOptions.end());
        run.mArguments.push_back("--");
        run.mArguments.insert(run.mArguments.end(), gameArguments.begin(), gameArguments.end());
        run.mEnvironment = {{"XDG_DATA_HOME", mHome.Path().string()},
                            {"SDL_VIDEODRIVER", std::string("offscreen")},
                            {"SDL_AUDIODRIVER", std::string("dummy")},
                            // The single-instance lock then lives in the scratch per-user folder.
                            {"XDG_RUNTIME_DIR", std::nullopt}};
        return run.Run();
    }

    // A file the program wrote into its per-user folder; empty when missing.
    std::string UserText(const std::string& name) const { return mHome.Read(kUserFolder + name); }

    static void ExpectCleanRun(const TProgramRunResult& result)
    {
        EXPECT_FALSE(result.mTimedOut) << result.mOutput;
        EXPECT_EQ(result.mSignal, 0) << result.mOutput;
        EXPECT_TRUE(result.mExited) << result.mOutput;
        EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
    }

    TestSupport::ScratchFolder mHome;
};

TEST_F(ProgramFlowTest, FirstStartCreatesThePlayerKeepsTheSettingsAndTheSecondStartGreetsThem)
{
    const TProgramRunResult first = RunDriver("first", {"--desktop", kDesktop}, {"-null_renderer"});
    ExpectCleanRun(first);
    ReportMeasurements("first start, null renderer", first.mOutput);
    const std::string& out = first.mOutput;
    for (const char* line : {"screen: ID_INTRO", "screen: ID_LOADING", "screen: ID_CREATE_PROFILE",
                             "cancel button: disabled", "screen: ID_CHOOSE_DIFFICULTY_DIALOG",
                             "greeting: Good to see you, Nora!", "screen: ID_SETTINGS_DIALOG",
                             "music slider text: 25%", "full screen: off", "screen: ID_EXIT_DIALOG",
                             "startup-ms: ", "peak-rss-kib: "})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    // The intro comes before the main menu, and the creation dialog after it.
    EXPECT_LT(out.find("screen: ID_INTRO"), out.find("screen: ID_MAIN"));
    EXPECT_LT(out.find("screen: ID_MAIN"), out.find("screen: ID_CREATE_PROFILE"));

    const std::string profile = UserText("Profile_01.xml");
    EXPECT_NE(profile.find("<second>Nora</second>"), std::string::npos) << profile;
    EXPECT_EQ(StoredValue(profile, "1.DifficultySelected"), 1) << profile;
    EXPECT_EQ(StoredValue(profile, "1.ExpertMode"), 1) << profile;

    const std::string settings = UserText("globalcfg.xml");
    EXPECT_NEAR(StoredValue(settings, "1.MusicVolume"), 25, 2) << settings;
    EXPECT_NEAR(StoredValue(settings, "1.SfxVolume"), 40, 2) << settings;
    // The first start ran full screen; the box switched it off.
    EXPECT_EQ(StoredValue(settings, "1.ScreenMode"), 0) << settings;

    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");

    const TProgramRunResult second = RunDriver("again", {"--desktop", kDesktop}, {"-null_renderer"});
    ExpectCleanRun(second);
    EXPECT_NE(second.mOutput.find("greeting: Good to see you, Nora!"), std::string::npos) << second.mOutput;
    EXPECT_EQ(second.mOutput.find("screen: ID_CREATE_PROFILE"), std::string::npos) << second.mOutput;
    EXPECT_EQ(StoredValue(UserText("globalcfg.xml"), "1.ScreenMode"), 0);
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// The OpenGL program on llvmpipe, with two screenshots in one run:
// - the first intro slide in the middle of its hold: the fader leaves the
//   slide's picture fully visible, so the frame is that picture but for the
//   caption and the skip button (a fader the intro cannot tint leaves a white
//   or black screen, which differs in most pixels);
// - the main menu with the greeting, against the stored picture (regenerate it
//   with the driver's --screenshot, see ProgramDriver.cpp). A channel may
//   differ by 24, and 2% of the pixels more (rasteriser versions); a missing
//   text, button or picture changes far more than that.
TEST_F(ProgramFlowTest, OpenGlIntroAndMainMenuShowTheirPictures)
{
    const std::string intro = (mHome.Path() / "IntroSlide.png").string();
    const std::string menu = (mHome.Path() / "MainMenu.png").string();
    const TProgramRunResult run =
        RunDriver("quick", {"--intro-screenshot", intro, "--screenshot", menu}, {"-gl"});
    ExpectCleanRun(run);
    ReportMeasurements("first start, OpenGL", run.mOutput);
    const struct {
        const std::string& mShot;
        std::string mExpected;
        int mTolerance;
        double mDifferentFraction;
    } pictures[] = {
        {intro, CORVELLE_PACK_GENERATED "/images/intro/slide_ward.png", 8, 0.05},
        {menu, CORVELLE_TEST_DATA "/program/MainMenuGreeting.png", 24, 0.02},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.mShot);
        TScreenImage actual;
        ASSERT_TRUE(actual.LoadPng(picture.mShot)) << run.mOutput;
        TScreenImage expected;
        ASSERT_TRUE(expected.LoadPng(picture.mExpected));
        const TImageDifference difference = CompareImages(actual, expected, picture.mTolerance);
        ASSERT_TRUE(difference.mSameSize) << actual.mWidth << "x" << actual.mHeight;
        EXPECT_LT(difference.DifferentFraction(), picture.mDifferentFraction);
    }
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

TEST_F(ProgramFlowTest, RealWindowUnderXvfbReachesTheMainMenu)
{
    const std::string xvfb = FindOnPath("xvfb-run");
    if (xvfb.empty())
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
    TProgramRun run;
    run.mArguments = {xvfb, "-a", "-s", "-screen 0 1280x1024x24", CORVELLE_DRIVER, "--pack", CORVELLE_PACK_DIR,
                      "--script", "quick", "--name", kPlayer};
    run.mEnvironment = {{"XDG_DATA_HOME", mHome.Path().string()},
                        {"SDL_VIDEODRIVER", std::nullopt},
                        {"SDL_AUDIODRIVER", std::string("dummy")},
                        {"XDG_RUNTIME_DIR", std::nullopt}};
    const TProgramRunResult result = run.Run();
    ExpectCleanRun(result);
    EXPECT_NE(result.mOutput.find("greeting: Good to see you, Nora!"), std::string::npos) << result.mOutput;
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// A pack with one entry taken out. Either the program stops with exit code 1
// and names the missing file in its log and message box, or it carries on
// where a missing thing is skipped (and says so in the log); never a crash or
// a hang. The runs go through the profile creation to the main menu and close
// the window.
struct TMissingEntry {
    const char* mArchive;  // "Game" or "Game_en"
    const char* mEntry;    // path inside the archive
    const char* mRenderer; // images are only read by a real renderer
    bool mCarriesOn;
    const char* mLogged;   // text the log must hold
};

std::ostream& operator<<(std::ostream& out, const TMissingEntry& entry)
{
    return out << entry.mArchive << ":" << entry.mEntry;
}

class BadPackTest : public ProgramFlowTest, public ::testing::WithParamInterface<TMissingEntry> {
protected:
    // A copy of the built pack whose archive lacks the entry, rebuilt by the pack tool.
    std::string MakePack(const TMissingEntry& missing) const
    {
        const fs::path pack = mHome.Path() / "pack";
        fs::create_directories(pack);
        for (const char* file : {"Game.pak", "Game_en.pak", "game.ini"})
            fs::copy_file(fs::path(CORVELLE_PACK_DIR) / file, pack / file);
        const std::string archive = std::string(missing.mArchive) + ".pak";
        const fs::path data = fs::path(CORVELLE_SOURCE_DIR) / "data" / missing.mArchive;
        const std::vector<fs::path> folders = std::string(missing.mArchive) == "Game"
                                                  ? std::vector<fs::path>{data, CORVELLE_PACK_GENERATED}
                                                  : std::vector<fs::path>{data};
        TProgramRun build;
        build.mArguments = {CORVELLE_PACK_BUILDER, (pack / archive).string()};
        const fs::path sources = mHome.Path() / "sources";
        fs::create_directories(sources);
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const fs::path copy = sources / std::to_string(i);
            fs::copy(folders[i], copy, fs::copy_options::recursive);
            fs::remove(copy / missing.mEntry);
            build.mArguments.push_back(copy.string());
        }
        fs::remove(pack / archive);
        const TProgramRunResult built = build.Run();
        EXPECT_EQ(built.mExitCode, 0) << built.mOutput;
        return pack.string();
    }
};

TEST_P(BadPackTest, NamesTheMissingFileOrCarriesOn)
{
    const TMissingEntry& missing = GetParam();
    const std::string pack = MakePack(missing);
    const TProgramRunResult result = RunDriver("start", {}, {missing.mRenderer}, pack);
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    EXPECT_EQ(result.mSignal, 0) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    const std::string log = UserText("log.txt");
    EXPECT_NE(log.find(missing.mLogged), std::string::npos) << log;
    if (missing.mCarriesOn) {
        EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
        EXPECT_NE(result.mOutput.find("close the window"), std::string::npos) << result.mOutput;
        return;
    }
    EXPECT_EQ(result.mExitCode, 1) << result.mOutput;
    EXPECT_NE(log.find("message box"), std::string::npos) << log;
    EXPECT_NE(log.find("Please reinstall the game"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    MissingEntries, BadPackTest,
    ::testing::Values(
        // A layout that cannot be read leaves its menu empty; the dialogs above it still work.
        TMissingEntry{"Game", "properties/menu/MenuMain.xml", "-null_renderer", true,
                      "Menu layout 'properties/menu/MenuMain.xml' could not be loaded"},
        // A missing string table is skipped: texts show as their keys.
        TMissingEntry{"Game_en", "properties/localized/Text.xml", "-null_renderer", true,
                      "string table \"Text\" is missing"},
        TMissingEntry{"Game", "fonts/regular.txt", "-null_renderer", false, "fonts/regular.txt"},
        TMissingEntry{"Game", "images/menu/background.png", "-gl", false, "images/menu/background.png"},
        TMissingEntry{"Game", "properties/ResourceManifest.xml", "-null_renderer", false,
                      "properties/ResourceManifest.xml"}));

} // namespace
