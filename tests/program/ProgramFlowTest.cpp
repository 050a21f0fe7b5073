// Whole-program runs of the real program on the built data pack: the driver
// (corvelle_driver) is started as a child process with a scratch per-user
// folder and headless video and audio, and the test reads its transcript,
// exit code, the files it wrote and, for the OpenGL run, its screenshot.
#include "ProgramMeasurements.h"
#include "ProgramRun.h"
#include "ScreenImage.h"

#include "Support/ImageEncoders.h"
#include "Support/ScratchFolder.h"
#include "Platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include <sys/stat.h>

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

class ProgramFlowTest : public ::testing::Test {
protected:
    // Runs the driver on `pack` with the script; every run of one test shares the per-user folder.
    TProgramRunResult RunDriver(const std::string& script, const std::vector<std::string>& extraOptions,
                                const std::vector<std::string>& gameArguments,
                                const std::string& pack = CORVELLE_PACK_DIR,
                                const std::map<std::string, std::optional<std::string>>& environment = {}) const
    {
        return RunDriverIn(mHome.Path(), script, extraOptions, gameArguments, pack, environment);
    }

    // The same with the per-user folders under `home`.
    static TProgramRunResult RunDriverIn(const fs::path& home, const std::string& script,
                                         const std::vector<std::string>& extraOptions,
                                         const std::vector<std::string>& gameArguments,
                                         const std::string& pack = CORVELLE_PACK_DIR,
                                         const std::map<std::string, std::optional<std::string>>& environment = {},
                                         int timeLimitSeconds = TProgramRun().mTimeLimitSeconds)
    {
        TProgramRun run;
        run.mTimeLimitSeconds = timeLimitSeconds;
        run.mArguments = {CORVELLE_DRIVER, "--pack", pack, "--script", script, "--name", kPlayer};
        run.mArguments.insert(run.mArguments.end(), extraOptions.begin(), extraOptions.end());
        run.mArguments.push_back("--");
        run.mArguments.insert(run.mArguments.end(), gameArguments.begin(), gameArguments.end());
        run.mEnvironment = {{"XDG_DATA_HOME", home.string()},
                            {"SDL_VIDEODRIVER", std::string("offscreen")},
                            {"SDL_AUDIODRIVER", std::string("dummy")},
                            // The single-instance lock then lives in the scratch per-user folder.
                            {"XDG_RUNTIME_DIR", std::nullopt}};
        for (const auto& [name, value] : environment)
            run.mEnvironment[name] = value;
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

    // The same picture drawn by OpenGL, Direct3D 9 and Direct3D 8 (the
    // stand-in on Mesa), each run on a first start of its own with the script
    // and the driver's options (the screenshot's path is added): the frames
    // are width x height and agree pixel for pixel within the renderers'
    // parity tolerance, 3 of 255 per channel. `checkRun` looks at each run's transcript.
    void ExpectTheSameThroughEveryRenderer(const std::string& script, const std::vector<std::string>& options,
                                           int width, int height,
                                           const std::function<void(const TProgramRunResult&)>& checkRun) const;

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
                             "greeting: Good to see you, Nora!", "screen: ID_SELECT_LEVEL",
                             // A new career offers its first stage only, selected.
                             "level map levels: x---- stages: x---------", "screen: ID_SETTINGS_DIALOG",
                             "music slider text: 25%", "full screen: off", "screen: ID_EXIT_DIALOG",
                             "startup-ms: ", "peak-rss-kib: "})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    // The intro comes before the main menu, and the creation dialog after it.
    EXPECT_LT(out.find("screen: ID_INTRO"), out.find("screen: ID_MAIN"));
    EXPECT_LT(out.find("screen: ID_MAIN"), out.find("screen: ID_CREATE_PROFILE"));
    // Back on the level map returns to the main menu, where the settings open.
    EXPECT_LT(out.find("level map levels: "), out.find("screen: ID_SETTINGS_DIALOG"));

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

// The text after `key` up to the end of its transcript line; empty when absent.
std::string TranscriptLine(const std::string& output, const std::string& key)
{
    const std::size_t at = output.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + key.size();
    return output.substr(from, output.find('\n', from) - from);
}

// The first stage of the first ward played by the scripted player (it drags
// waiting patients into free rooms, serves the requests it sees from their
// sources and carries the laundry away), from the level map to the summary
// and on: the goal is reached, the profile holds the points and the stage,
// the level map offers the next stage, and a second run on a fresh per-user
// folder, from the same seed on the virtual clock, ends with the same summary.
TEST_F(ProgramFlowTest, ScriptedShiftWinsTheFirstStageAndRepeatsItsSummary)
{
    std::vector<std::string> summaries;
    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        const fs::path home = mHome.Path() / run;
        fs::create_directories(home);
        const TProgramRunResult result = RunDriverIn(home, "shift", {"--desktop", kDesktop}, {"-null_renderer"});
        ExpectCleanRun(result);
        ReportMeasurements(std::string("shift, ") + run + " run", result.mOutput);
        const std::string& out = result.mOutput;
        // The won shift's hearts open the clinic on the way to the next stage.
        for (const char* line : {"briefing: Shift 1 / ", "screen: ID_SUMMARY", "screen: ID_CLINIC_GAME",
                                 "clinic hearts: ", "next briefing: Shift 2", "screen: ID_IN_GAME", "level-load-ms: "})
            EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
        // The stage just won stays open; the next one is offered, selected.
        EXPECT_EQ(TranscriptLine(out, "level map levels: "), "x---- stages: ox--------") << out;

        const std::string summary = TranscriptLine(out, "summary: ");
        std::smatch numbers;
        ASSERT_TRUE(std::regex_match(summary, numbers,
                                     std::regex("score ([0-9]+) goal ([0-9]+) expert ([0-9]+) healed ([0-9]+) "
                                                "lost ([0-9]+) won (yes|no)")))
            << summary;
        const int score = std::stoi(numbers[1]);
        const int goal = std::stoi(numbers[2]);
        EXPECT_GE(score, goal) << summary;
        EXPECT_EQ(numbers[6], "yes") << summary;
        EXPECT_GT(std::stoi(numbers[4]), 0) << summary;
        summaries.push_back(summary);

        const std::string profile = mHome.Read((fs::path(run) / kUserFolder / "Profile_01.xml").string());
        EXPECT_EQ(StoredValue(profile, "1.Level_00.PointCount"), score) << profile;
        EXPECT_EQ(StoredValue(profile, "1.Level0Stage0Complete"), 1) << profile;
        EXPECT_EQ(StoredValue(profile, "1.Level0Stage"), 1) << profile;
        EXPECT_EQ(ErrorLines(mHome.Read((fs::path(run) / kUserFolder / "log.txt").string())), "");
    }
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0], summaries[1]);
}

// The program killed (SIGKILL) on the first frame of a won shift's summary,
// before any Continue: the profile on disk holds the won stage, the next one
// open and the banked points. The win lived only in memory until Continue
// let the level screen go.
TEST_F(ProgramFlowTest, AWonShiftIsOnDiskWhenTheProgramIsKilledAtItsSummary)
{
    const TProgramRunResult run = RunDriver("shift-killed", {"--desktop", kDesktop}, {"-null_renderer"});
    EXPECT_EQ(run.mSignal, SIGKILL) << run.mOutput;
    EXPECT_NE(run.mOutput.find("killed on the summary"), std::string::npos) << run.mOutput;
    const std::string summary = TranscriptLine(run.mOutput, "summary: ");
    std::smatch numbers;
    ASSERT_TRUE(std::regex_match(summary, numbers, std::regex("score ([0-9]+) goal .* won (yes|no)"))) << run.mOutput;
    ASSERT_EQ(numbers[2], "yes") << summary;

    const std::string profile = UserText("Profile_01.xml");
    EXPECT_EQ(StoredValue(profile, "1.Level0Stage0Complete"), 1) << profile;
    EXPECT_EQ(StoredValue(profile, "1.Level0Stage"), 1) << profile;
    EXPECT_EQ(StoredValue(profile, "1.Level_00.PointCount"), std::stoi(numbers[1])) << profile;
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// A new player's run killed (SIGKILL) ten seconds into the first shift, long
// before a summary or the exit writes the profile: the name, the difficulty
// and the tips answer (No) given before the shift were written as they were
// made, so the next start greets the player by name, lists the profile under
// it, does not ask the difficulty again, and starts the first shift without
// asking about tips. Before, the file held none of them (the tips answer
// was the last to be kept only in memory).
TEST_F(ProgramFlowTest, ANewPlayersNameDifficultyAndTipsAnswerOutliveAKillInTheFirstShift)
{
    const TProgramRunResult killed = RunDriver("first-shift-killed", {"--desktop", kDesktop}, {"-null_renderer"});
    EXPECT_EQ(killed.mSignal, SIGKILL) << killed.mOutput;
    EXPECT_NE(killed.mOutput.find("tutorial question answered: NoButton"), std::string::npos) << killed.mOutput;
    EXPECT_NE(killed.mOutput.find("killed in the first shift"), std::string::npos) << killed.mOutput;
    const std::string profile = UserText("Profile_01.xml");
    EXPECT_NE(profile.find("<second>Nora</second>"), std::string::npos) << profile;
    EXPECT_EQ(StoredValue(profile, "1.DifficultySelected"), 1) << profile;
    EXPECT_EQ(StoredValue(profile, "1.ExpertMode"), 0) << profile;
    EXPECT_TRUE(std::regex_search(profile, std::regex("<first>1\\.Tutorial\\.[A-Za-z0-9_.]*Asked</first>\\s*"
                                                      "<second>1</second>")))
        << profile;

    const TProgramRunResult again = RunDriver("again-unasked", {"--desktop", kDesktop}, {"-null_renderer"});
    ExpectCleanRun(again);
    EXPECT_EQ(TranscriptLine(again.mOutput, "greeting: "), "Good to see you, Nora!") << again.mOutput;
    EXPECT_EQ(TranscriptLine(again.mOutput, "profile list: "), "[Nora]") << again.mOutput;
    EXPECT_NE(again.mOutput.find("first shift again: no tips question"), std::string::npos) << again.mOutput;
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// A new player's first start killed (SIGKILL) in place of each file replace
// in turn, from the first save of the start through the naming and the
// difficulty, each on a fresh per-user folder, then started again: the
// restart greets the typed name and lists it alone, whether it knew the
// profile or asked for the name again (only while no profile file was
// written), and never the profile's id or an empty name. Before, the profile was made current and written before it was
// named: a kill at its or the settings' first writes left a nameless profile
// that the next start greeted by its id (or by nothing) and kept so.
TEST_F(ProgramFlowTest, AKillAtAnyWriteOfAFirstStartLeavesNoNamelessPlayer)
{
    // Far more than a first start makes; only a bound on the loop.
    constexpr int kMostReplaces = 16;
    int kills = 0;
    for (int replace = 1; replace <= kMostReplaces; ++replace) {
        SCOPED_TRACE("killed at file replace " + std::to_string(replace));
        const fs::path home = mHome.Path() / std::to_string(replace);
        fs::create_directories(home);
        const TProgramRunResult killed =
            RunDriverIn(home, "named-then-killed",
                        {"--desktop", kDesktop, "--skip-intro", "yes", "--kill-at-replace", std::to_string(replace)},
                        {"-null_renderer"});
        ASSERT_EQ(killed.mSignal, SIGKILL) << killed.mOutput;
        const bool named = killed.mOutput.find("killed after the naming") != std::string::npos;
        const bool profileWritten = fs::exists(home / kUserFolder / "Profile_01.xml");

        const TProgramRunResult again =
            RunDriverIn(home, "after-kill", {"--desktop", kDesktop, "--skip-intro", "yes"}, {"-null_renderer"});
        ExpectCleanRun(again);
        EXPECT_EQ(TranscriptLine(again.mOutput, "greeting: "), "Good to see you, Nora!") << again.mOutput;
        EXPECT_EQ(TranscriptLine(again.mOutput, "profile list: "), "[Nora]") << again.mOutput;
        // A profile file, once written, holds the typed name.
        if (profileWritten) {
            EXPECT_EQ(again.mOutput.find("asked for the name again"), std::string::npos) << again.mOutput;
        }
        EXPECT_EQ(ErrorLines(mHome.Read((fs::path(std::to_string(replace)) / kUserFolder / "log.txt").string())), "");
        // Every replace of the naming and the difficulty was reached and passed.
        if (named)
            break;
        ++kills;
    }
    // The settings' and the profile's writes of the naming and the difficulty each had their kill.
    EXPECT_GE(kills, 5);
    EXPECT_LT(kills, kMostReplaces);
}

// The profile with the stored integer of a profile key replaced.
std::string WithStoredValue(const std::string& profile, const std::string& key, const std::string& value)
{
    const std::regex pattern("<first>" + key + "</first>\\s*<second>(-?[0-9]+)</second>");
    std::smatch match;
    if (!std::regex_search(profile, match, pattern)) {
        ADD_FAILURE() << key << " missing in\n" << profile;
        return profile;
    }
    return std::string(profile).replace(static_cast<std::size_t>(match.position(1)),
                                        static_cast<std::size_t>(match.length(1)), value);
}

// A saved profile holding the largest int of hearts and of points (an edited
// or damaged file) plays the first stage to a win: both counts stay at their
// bound through the shift's banking, the clinic shows it, and the save holds
// it. Before, both wrapped to about -2147483600.
TEST_F(ProgramFlowTest, CountsAtTheLargestIntDoNotWrapThroughAWonShift)
{
    ExpectCleanRun(RunDriver("quick", {"--desktop", kDesktop}, {"-null_renderer"}));
    std::string profile = UserText("Profile_01.xml");
    profile = WithStoredValue(profile, "1.ExpertMode", "0");
    profile = WithStoredValue(profile, "1.SpecialPointCount", "2147483647");
    profile = WithStoredValue(profile, "1.Level_00.PointCount", "2147483647");
    mHome.Write(std::string(kUserFolder) + "Profile_01.xml", profile);

    const TProgramRunResult result = RunDriver("shift-returning", {"--desktop", kDesktop}, {"-null_renderer"});
    ExpectCleanRun(result);
    const std::string& out = result.mOutput;
    EXPECT_NE(TranscriptLine(out, "summary: ").find(" won yes"), std::string::npos) << out;
    EXPECT_EQ(TranscriptLine(out, "clinic hearts: "), "999999999") << out;
    // The upgrade break before the next stage shows the points banked by the shift.
    const std::size_t lastBreak = out.rfind("upgrade break: ");
    ASSERT_NE(lastBreak, std::string::npos) << out;
    EXPECT_GT(lastBreak, out.find("summary: ")) << out;
    EXPECT_EQ(TranscriptLine(out.substr(lastBreak), "upgrade break: "), "999999999 points, back to work") << out;
    const std::string saved = UserText("Profile_01.xml");
    EXPECT_EQ(StoredValue(saved, "1.SpecialPointCount"), 999999999) << saved;
    EXPECT_EQ(StoredValue(saved, "1.Level_00.PointCount"), 999999999) << saved;
    // Mended and told once a start, though the start reads the profile twice (listing and selecting it).
    const std::string log = UserText("log.txt");
    const std::string told = "Profile count 'SpecialPointCount' of 2147483647 is beyond any a player reaches";
    const std::size_t first = log.find(told);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(told, first + 1), std::string::npos) << log;
    EXPECT_EQ(ErrorLines(log), "");
}

// Endless mode from the main menu, played by the scripted player on the
// virtual clock for one simulated hour of shifts: an endless shift ends only
// when the ward's health runs out (then its summary's Retry starts the next),
// so every shift that ended did so with no health left, and the one under way
// when the hour passes still has some. Memory is shown every ten minutes; only
// a generous bound on its growth after the first ten minutes is asserted (a
// leaked world per shift grows far beyond it in an hour).
TEST_F(ProgramFlowTest, EndlessShiftsRunAnHourOnTheirHealthWithFlatMemory)
{
    // An hour of play takes about a minute of wall time: a longer limit than a menu run's.
    constexpr int kEndlessTimeLimitSeconds = 280;
    const TProgramRunResult run = RunDriverIn(mHome.Path(), "endless", {"--desktop", kDesktop}, {"-null_renderer"},
                                              CORVELLE_PACK_DIR, {}, kEndlessTimeLimitSeconds);
    ExpectCleanRun(run);
    ReportMeasurements("endless hour", run.mOutput);
    const std::string& out = run.mOutput;
    for (const char* line : {"endless mode: on", "screen: ID_INFIRMARY_GAME", "endless minute 10: ",
                             "endless minute 60: "})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    const std::regex ended("endless shift [0-9]+ ended: .* health (-?[0-9]+) ");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), ended); it != std::sregex_iterator(); ++it)
        EXPECT_EQ((*it)[1], "0") << it->str();
    std::smatch passed;
    ASSERT_TRUE(std::regex_search(out, passed, std::regex("endless hour passed in shift [0-9]+, health (-?[0-9]+)")))
        << out;
    EXPECT_GT(std::stoi(passed[1]), 0) << out;
    std::smatch memory;
    ASSERT_TRUE(std::regex_search(out, memory,
                                  std::regex("endless rss-kib first ten minutes ([0-9]+) end ([0-9]+) peak ([0-9]+)")))
        << out;
    const long first = std::stol(memory[1]);
    const long end = std::stol(memory[2]);
    std::cout << "endless rss-kib after ten minutes " << first << ", at the end " << end << ", peak " << memory[3]
              << "\n";
    EXPECT_LT(end, first * 3 / 2 + 8 * 1024) << out;
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// A returning player who skips the intro, with the null renderer and with
// OpenGL: the start-up figures of these runs are the ones the start-up goals
// speak of (shown, never asserted).
TEST_F(ProgramFlowTest, ReturningPlayerSkipsTheIntroToTheMainMenu)
{
    ExpectCleanRun(RunDriver("quick", {"--desktop", kDesktop}, {"-null_renderer"}));
    for (const std::string renderer : {"-null_renderer", "-gl"}) {
        SCOPED_TRACE(renderer);
        const TProgramRunResult run = RunDriver("again", {"--desktop", kDesktop, "--skip-intro", "yes"}, {renderer});
        ExpectCleanRun(run);
        const std::string& out = run.mOutput;
        EXPECT_LT(out.find("screen: ID_INTRO"), out.find("press key 32")) << out;
        EXPECT_NE(out.find("greeting: Good to see you, Nora!"), std::string::npos) << out;
        ReportMeasurements("second start, intro skipped, " + renderer.substr(1), out);
    }
}

// The first ward's endless shift: its briefing is titled as the endless
// shift of that ward (it read "Shift 1", the career's first shift), its clock
// counts the time on duty (it stood at "10:00"), neither the briefing nor the
// bottom bar shows a goal (the goal and expert boxes lay on each other), and
// Continue after the shift ends does not enter the second ward, which the
// level map shows locked: the map opens.
TEST_F(ProgramFlowTest, EndlessShiftCountsItsTimeAndContinueStaysOnOpenWards)
{
    const TProgramRunResult run = RunDriver("endless-continue", {"--desktop", kDesktop}, {"-null_renderer"});
    ExpectCleanRun(run);
    const std::string& out = run.mOutput;
    for (const char* line : {"briefing title: Endless shift: Ward 1\n", "briefing goals: hidden",
                             "endless goal boxes: hidden", "screen: ID_SUMMARY",
                             "after Continue: ID_SELECT_LEVEL, endless on, ward 1"})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("endless clock: On duty 00:0[4-5]"))) << out;
    EXPECT_EQ(out.find("screen: ID_INFIRMARY_GAME", out.find("screen: ID_SUMMARY")), std::string::npos) << out;
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// A story cutscene of the real pack: it moves on to its second slide by
// itself, after long enough to read the first (ten seconds at least; it
// went on after two and a half), shows its texts, steps back, is skipped by
// a click pressed as the first slide runs out (which showed the last slide
// instead), and the main menu returns.
TEST_F(ProgramFlowTest, AClosingCutscenePlaysOnAndIsSkipped)
{
    const TProgramRunResult run = RunDriver("cutscene", {"--desktop", kDesktop}, {"-null_renderer"});
    ExpectCleanRun(run);
    const std::string& out = run.mOutput;
    for (const char* line : {"screen: ID_CUTSCENE", "cutscene: properties\\cutscene\\PostCutscene_00_00.xml, 2 slides",
                             "cutscene text: Tomorrow a fourth room opens", "cutscene text: Your first shift is over",
                             "slide when Skip is let go: 0", "after the cutscene: ID_MAIN", "screen: ID_EXIT_DIALOG"})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(out, frames, std::regex("cutscene first slide frames: ([0-9]+)"))) << out;
    EXPECT_GE(std::stoi(frames[1]), 10 * 60);
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// A story slide drawn by OpenGL, once its picture and caption have faded in,
// against the stored picture (made with the driver's --screenshot, see
// ProgramDriver.cpp): the picture fills the screen and the caption lies on it
// (the picture filled only the bottom-right quarter, and the caption's left
// half lay dark on the dark backdrop).
TEST_F(ProgramFlowTest, OpenGlStorySlideShowsItsPicture)
{
    const std::string shot = (mHome.Path() / "StorySlide.png").string();
    const TProgramRunResult run = RunDriver("cutscene", {"--screenshot", shot}, {"-gl"});
    ExpectCleanRun(run);
    TScreenImage actual;
    ASSERT_TRUE(actual.LoadPng(shot)) << run.mOutput;
    TScreenImage expected;
    ASSERT_TRUE(expected.LoadPng(CORVELLE_TEST_DATA "/program/StorySlide.png"));
    const TImageDifference difference = CompareImages(actual, expected, 24);
    ASSERT_TRUE(difference.mSameSize) << actual.mWidth << "x" << actual.mHeight;
    EXPECT_LT(difference.DifferentFraction(), 0.02);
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
// Hearts buy furniture: the clinic opens on the real data pack, the sofa's
// first grade is bought through the buy dialog, and the profile keeps it.
TEST_F(ProgramFlowTest, ClinicSellsTheSofaForHeartsAndTheProfileKeepsIt)
{
    const TProgramRunResult run = RunDriver("clinic", {"--desktop", kDesktop}, {"-null_renderer"});
    ExpectCleanRun(run);
    const std::string& out = run.mOutput;
    for (const char* line : {"screen: ID_CLINIC_GAME", "clinic hearts: 30", "screen: ID_BUY_ITEM_DIALOG",
                             "first grade costs: 10", "clinic hearts after: 20"})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    const std::string profile = UserText("Profile_01.xml");
    EXPECT_EQ(StoredValue(profile, "1.Clinic.Lounge.Sofa"), 1) << profile;
    EXPECT_EQ(StoredValue(profile, "1.Common.Sofa"), 0) << profile;
    EXPECT_EQ(StoredValue(profile, "1.SpecialPointCount"), 20) << profile;
}

// A new player's first move: a patient waiting at the desk is pressed where
// it is drawn (OpenGL), on its chest and on its legs, and each press takes
// hold of it; the scripted player's own press point lies on the figure's
// drawn pixels too (see PatientGrabScript.h).
TEST_F(ProgramFlowTest, AWaitingPatientIsTakenByItsChestAndByItsLegsWhereItIsDrawn)
{
    const TProgramRunResult run = RunDriver("grab", {"--desktop", kDesktop}, {"-gl"});
    ExpectCleanRun(run);
    const std::string& out = run.mOutput;
    for (const char* pattern : {"grab: patient drawn in [0-9]+ pixels",
                                "grab: scripted press at [0-9]+,[0-9]+ on the patient's drawn pixels: yes",
                                "grab: chest press at [0-9]+,[0-9]+ took hold: yes",
                                "grab: legs press at [0-9]+,[0-9]+ took hold: yes"})
        EXPECT_TRUE(std::regex_search(out, std::regex(pattern))) << "missing \"" << pattern << "\" in:\n" << out;
}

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

// Each ward forty seconds into a shift, drawn by OpenGL against its stored
// picture: tests/program/WardPictureFlowTest.cpp.

void ProgramFlowTest::ExpectTheSameThroughEveryRenderer(
    const std::string& script, const std::vector<std::string>& options, int width, int height,
    const std::function<void(const TProgramRunResult&)>& checkRun) const
{
    constexpr int kParityTolerance = 3;
    std::map<std::string, TScreenImage> frames;
    for (const std::string renderer : {"gl", "dx9", "dx8"}) {
        SCOPED_TRACE(renderer);
        const fs::path home = mHome.Path() / renderer;
        fs::create_directories(home);
        const std::string shot = (home / "Shot.png").string();
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--screenshot", shot});
        const TProgramRunResult run = RunDriverIn(home, script, arguments, {"-" + renderer});
        ExpectCleanRun(run);
        checkRun(run);
        ASSERT_TRUE(frames[renderer].LoadPng(shot)) << run.mOutput;
        EXPECT_EQ(frames[renderer].mWidth, width);
        EXPECT_EQ(frames[renderer].mHeight, height);
        EXPECT_EQ(ErrorLines(mHome.Read(renderer + "/" + kUserFolder + "log.txt")), "");
    }
    for (const std::string renderer : {"dx9", "dx8"}) {
        const TImageDifference difference = CompareImages(frames["gl"], frames[renderer], kParityTolerance);
        ASSERT_TRUE(difference.mSameSize) << renderer;
        EXPECT_EQ(difference.mDifferentPixels, 0u)
            << "-" << renderer << " differs from -gl in " << difference.mDifferentPixels
            << " pixels; compare the two with the driver's --screenshot";
    }
}

// The main menu with the greeting. The menu's centred texts fall on half
// pixels in full screen, where a glyph's edges lie on pixel centres; its
// sparkles are blended quads at any fraction of a pixel. The driver rests the
// pointer and starts the sparkles again from a fixed seed before the picture
// is taken.
TEST_F(ProgramFlowTest, MainMenuIsTheSameThroughEveryRenderer)
{
    ExpectTheSameThroughEveryRenderer("quick", {}, 1024, 768, [](const TProgramRunResult& run) {
        EXPECT_NE(run.mOutput.find("sparkles started again"), std::string::npos) << run.mOutput;
    });
}

// The ward forty seconds into a shift, in full screen on a desktop smaller
// than the game (1280 x 720: the game's 1024 x 768 back target is scaled down
// into it): the same picture of the target, the bottom HUD (hearts, goal,
// progress bar) below its row 720 included.
TEST_F(ProgramFlowTest, WardOnASmallerDesktopIsTheSameThroughEveryRenderer)
{
    ExpectTheSameThroughEveryRenderer("ward", {"--desktop", "1280x720"}, 1024, 768, [](const TProgramRunResult&) {});
}

TEST_F(ProgramFlowTest, RealWindowUnderXvfbReachesTheMainMenuAndPlaysAShift)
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

    // A short shift in the real window: the level map, the briefing and forty
    // seconds of play with the mouse, then the window's close box.
    // A new player of its own, so that the first start asks for a name again.
    const fs::path wardHome = mHome.Path() / "ward";
    fs::create_directories(wardHome);
    run.mArguments = {xvfb, "-a", "-s", "-screen 0 1280x1024x24", CORVELLE_DRIVER, "--pack", CORVELLE_PACK_DIR,
                      "--script", "ward", "--name", kPlayer};
    run.mEnvironment["XDG_DATA_HOME"] = wardHome.string();
    const TProgramRunResult shift = run.Run();
    ExpectCleanRun(shift);
    EXPECT_NE(shift.mOutput.find("ward points: "), std::string::npos) << shift.mOutput;
    EXPECT_EQ(ErrorLines(mHome.Read((fs::path("ward") / kUserFolder / "log.txt").string())), "");
}

// A pack with one entry taken out. Either the program stops with exit code 1
// and names the missing file in its log and message box, or it carries on
// where a missing thing is skipped (and says so in the log); never a crash or
// a hang. The runs go through the profile creation to the main menu and close
// the window.
struct TMissingEntry {
    const char* mArchive;  // "Game" or "Game_en"
    const char* mEntry;    // path inside the archive; "" for the whole archive
    const char* mRenderer; // images are only read by a real renderer
    bool mCarriesOn;
    const char* mLogged;   // text the log must hold
    // Instead of leaving the entry out: replace it by this many blanks (a
    // file that inflates far beyond what its reader takes, from a few kB in
    // the archive). For the whole archive: replace it by damaged bytes.
    std::size_t mReplacementBytes = 0;
};

std::ostream& operator<<(std::ostream& out, const TMissingEntry& entry)
{
    return out << entry.mArchive << ":" << entry.mEntry << " " << entry.mReplacementBytes;
}

// A copy of the built pack in `home`.
fs::path CopiedPack(const fs::path& home)
{
    const fs::path pack = home / "pack";
    fs::create_directories(pack);
    for (const char* file : {"Game.pak", "Game_en.pak", "game.ini"})
        fs::copy_file(fs::path(CORVELLE_PACK_DIR) / file, pack / file);
    return pack;
}

// A copy of the built pack in `home`, its archive `name` ("Game" or
// "Game_en") rebuilt by the pack tool from copies of its source folders, each
// changed by `edit` first.
std::string RebuiltPack(const fs::path& home, const std::string& name, const std::function<void(const fs::path&)>& edit)
{
    const fs::path pack = CopiedPack(home);
    const fs::path archive = pack / (name + ".pak");
    const fs::path data = fs::path(CORVELLE_SOURCE_DIR) / "data" / name;
    const std::vector<fs::path> folders =
        name == "Game" ? std::vector<fs::path>{data, CORVELLE_PACK_GENERATED} : std::vector<fs::path>{data};
    TProgramRun build;
    build.mArguments = {CORVELLE_PACK_BUILDER, archive.string()};
    const fs::path sources = home / "sources";
    fs::create_directories(sources);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const fs::path copy = sources / std::to_string(i);
        fs::copy(folders[i], copy, fs::copy_options::recursive);
        edit(copy);
        build.mArguments.push_back(copy.string());
    }
    fs::remove(archive);
    const TProgramRunResult built = build.Run();
    EXPECT_EQ(built.mExitCode, 0) << built.mOutput;
    return pack.string();
}

class BadPackTest : public ProgramFlowTest, public ::testing::WithParamInterface<TMissingEntry> {
protected:
    // A copy of the built pack whose archive lacks the entry, rebuilt by the pack tool.
    std::string MakePack(const TMissingEntry& missing) const
    {
        if (!std::string(missing.mEntry).empty())
            return RebuiltPack(mHome.Path(), missing.mArchive, [&missing](const fs::path& copy) {
                if (missing.mReplacementBytes > 0 && fs::exists(copy / missing.mEntry))
                    std::ofstream(copy / missing.mEntry, std::ios::binary)
                        << std::string(missing.mReplacementBytes, ' ');
                else
                    fs::remove(copy / missing.mEntry);
            });
        const fs::path pack = CopiedPack(mHome.Path());
        const fs::path archive = pack / (std::string(missing.mArchive) + ".pak");
        fs::remove(archive);
        if (missing.mReplacementBytes > 0)
            std::ofstream(archive, std::ios::binary) << std::string(missing.mReplacementBytes, '\x5A');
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
        // A menu without its layout would take all input with nothing to
        // show: it closes, and with nothing to go back to the run ends.
        TMissingEntry{"Game", "properties/menu/MenuMain.xml", "-null_renderer", false,
                      "Menu layout 'properties/menu/MenuMain.xml' could not be loaded"},
        // A missing string table is skipped (texts show as their keys), and the player is told.
        TMissingEntry{"Game_en", "properties/localized/Text.xml", "-null_renderer", true,
                      "The game's texts could not be read (string table \"Text\")"},
        TMissingEntry{"Game_en", "", "-null_renderer", true,
                      "The game's texts could not be read (string table \"Text\")"},
        TMissingEntry{"Game_en", "", "-null_renderer", true,
                      "The game's texts could not be read (string table \"Text\")", 3000},
        // A table of blanks holds no root element: not a table read with no texts.
        TMissingEntry{"Game_en", "properties/localized/Text.xml", "-null_renderer", true,
                      "The game's texts could not be read (string table \"Text\")", 1},
        // Entries far larger than any file of their kind are refused unread.
        TMissingEntry{"Game_en", "properties/localized/Text.xml", "-null_renderer", true,
                      "a file of its kind may hold", 5u << 20},
        TMissingEntry{"Game", "fonts/regular.txt", "-null_renderer", false, "a file of its kind may hold", 2u << 20},
        TMissingEntry{"Game", "properties/ResourceManifest.xml", "-null_renderer", false,
                      "a file of its kind may hold", 5u << 20},
        TMissingEntry{"Game", "properties/menu/MenuMain.xml", "-null_renderer", false,
                      "a file of its kind may hold", 9u << 20},
        TMissingEntry{"Game", "fonts/regular.txt", "-null_renderer", false, "fonts/regular.txt"},
        TMissingEntry{"Game", "images/menu/background.png", "-gl", false, "images/menu/background.png"},
        TMissingEntry{"Game", "properties/ResourceManifest.xml", "-null_renderer", false,
                      "properties/ResourceManifest.xml"}));

// The pictures of a group of the resource manifest, as paths in the archive.
std::vector<std::string> GroupPictures(const std::string& group)
{
    std::ifstream file(CORVELLE_SOURCE_DIR "/data/Game/properties/ResourceManifest.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string manifest = text.str();
    const std::size_t start = manifest.find("<Resources id=\"" + group + "\">");
    const std::string section = manifest.substr(start, manifest.find("</Resources>", start) - start);
    std::smatch defaults;
    std::regex_search(section, defaults, std::regex("<SetDefaults path=\"([^\"]*)\""));
    std::vector<std::string> pictures;
    const std::regex image("<Image id=\"[^\"]*\" path=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), image); it != std::sregex_iterator(); ++it)
        pictures.push_back(defaults.str(1) + (*it)[1].str());
    return pictures;
}

// Pictures that are small files but large pictures, each 8192 x 8192.
constexpr int kHugeSide = 8192;

// 8 KB of PNG: one bit a pixel, every pixel black.
std::vector<std::uint8_t> HugeOneBitPng()
{
    TestSupport::PngSpec spec;
    spec.width = kHugeSide;
    spec.height = kHugeSide;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.bitDepth = 1;
    spec.compression = 9;
    spec.rows.assign(std::size_t(kHugeSide) * kHugeSide / 8, 0);
    return TestSupport::EncodePng(spec);
}

// A progressive flat picture of side x side whose last scan is repeated
// until the file has `scans` scans: each repeat walks every block of its
// component again.
std::vector<std::uint8_t> HugeProgressiveJpeg(int components, int scans, int side = kHugeSide)
{
    const std::vector<std::uint8_t> samples(std::size_t(side) * side * std::size_t(components), 0x80);
    const std::vector<std::uint8_t> file = TestSupport::EncodeJpeg(samples.data(), side, side, components, 50, true);
    int own = 0;
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
        own += file[i] == 0xFF && file[i + 1] == 0xDA;
    return TestSupport::WithLastScanRepeated(file, scans - own);
}

// Every picture of the menus' group an 8 KB file that decodes to 8192 x 8192:
// each within its own cap, together gigabytes. The pictures beyond the budget
// of decoded pictures are refused, each by name, the log tells of the budget
// once, and the start ends with the one message for damaged game data instead
// of taking the memory.
TEST_F(ProgramFlowTest, PicturesBeyondTheBudgetOfDecodedPicturesAreRefusedByName)
{
    const std::vector<std::uint8_t> huge = HugeOneBitPng();
    ASSERT_LT(huge.size(), 16u * 1024);
    const std::vector<std::string> pictures = GroupPictures("Menu");
    ASSERT_GE(pictures.size(), 12u);
    const std::string pack = RebuiltPack(mHome.Path(), "Game", [&](const fs::path& copy) {
        for (const std::string& picture : pictures)
            if (fs::exists(copy / picture))
                std::ofstream(copy / picture, std::ios::binary)
                    .write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));
    });
    const TProgramRunResult result = RunDriver("start", {}, {"-gl"}, pack);
    ReportMeasurements("menu pictures beyond the budget", result.mOutput);
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    EXPECT_EQ(result.mSignal, 0) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    EXPECT_EQ(result.mExitCode, 1) << result.mOutput;
    const std::string log = UserText("log.txt");
    const auto count = [&log](const std::string& pattern) {
        const std::regex found(pattern);
        return std::distance(std::sregex_iterator(log.begin(), log.end(), found), std::sregex_iterator());
    };
    EXPECT_EQ(count("decoded pictures have reached their budget of 1024 MiB"), 1) << log;
    EXPECT_EQ(count("message box"), 1) << log;
    EXPECT_NE(log.find("Please reinstall the game"), std::string::npos) << log;
    // A budget of four such pictures, part of it held by the pictures before them.
    std::size_t refused = 0;
    for (const std::string& picture : pictures)
        refused += count("image '" + picture + "' not decoded: image of 8192 x 8192 refused") == 1;
    EXPECT_GE(refused, pictures.size() - 4) << log;
}

struct THugePicture {
    const char* mName;
    const char* mExtension; // the replacement's: a JPEG replaces the picture's PNG under its own extension
    std::vector<std::uint8_t> (*mMake)();
};

std::ostream& operator<<(std::ostream& out, const THugePicture& huge)
{
    return out << huge.mName;
}

class HugePictureTest : public ProgramFlowTest, public ::testing::WithParamInterface<THugePicture> {
protected:
    // The run with its wall-clock seconds.
    TProgramRunResult TimedStart(const std::string& pack, double& seconds) const
    {
        const auto start = std::chrono::steady_clock::now();
        TProgramRunResult result = RunDriver("start", {}, {"-null_renderer"}, pack);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
};

// Every picture of the pack, of every group (the title screen, the loading
// screen, the cursors, the menus, the ward, the fonts), replaced by a small
// file of a huge picture: the budget of decoded pictures (which holds the
// decoder's working memory and the pictures kept) refuses one, its group
// fails at once, and the start ends with the one message for damaged game
// data, within a minute of the plain start in the same test and far below the
// memory that decoding every picture would take. Before, the title screen's
// pictures and the cursors took no notice of a refusal: the loading screen
// stayed for minutes, decoding every picture several times over, and the
// JPEG library's memory took gigabytes outside the budget.
TEST_P(HugePictureTest, EveryPictureReplacedEndsWithTheOneMessageSoon)
{
    const THugePicture& huge = GetParam();
    const std::vector<std::uint8_t> bytes = huge.mMake();
    ASSERT_FALSE(bytes.empty());
    std::size_t replaced = 0;
    const std::string pack = RebuiltPack(mHome.Path(), "Game", [&](const fs::path& copy) {
        for (const auto& entry : fs::recursive_directory_iterator(copy)) {
            if (entry.path().extension() != ".png")
                continue;
            fs::path target = entry.path();
            if (target.extension() != huge.mExtension) {
                fs::remove(target);
                target.replace_extension(huge.mExtension);
            }
            std::ofstream(target, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            ++replaced;
        }
    });
    ASSERT_GT(replaced, 150u);

    double plainSeconds = 0.0;
    const TProgramRunResult plain = TimedStart(CORVELLE_PACK_DIR, plainSeconds);
    ExpectCleanRun(plain);
    ReportMeasurements(std::string("plain start beside ") + huge.mName, plain.mOutput);
    double hugeSeconds = 0.0;
    const TProgramRunResult result = TimedStart(pack, hugeSeconds);
    ReportMeasurements(huge.mName, result.mOutput);
    std::cout << huge.mName << " start-s: " << hugeSeconds << " (plain " << plainSeconds << ")\n";
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    EXPECT_EQ(result.mSignal, 0) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    EXPECT_EQ(result.mExitCode, 1) << result.mOutput;
    EXPECT_LT(hugeSeconds - plainSeconds, 60.0);
    std::smatch peak;
    ASSERT_TRUE(std::regex_search(result.mOutput, peak, std::regex("peak-rss-kib: ([0-9]+)"))) << result.mOutput;
    EXPECT_LT(std::stol(peak[1]), 1536L * 1024) << "KiB";
    const std::string log = UserText("log.txt");
    const std::regex box("message box");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), box), std::sregex_iterator()), 1) << log;
    EXPECT_NE(log.find("The game data could not be read (Failed to load "), std::string::npos) << log;
    EXPECT_NE(log.find("Please reinstall the game"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    EveryPicture, HugePictureTest,
    ::testing::Values(THugePicture{"OneBitPng", ".png", HugeOneBitPng},
                      // 32 scans that walk the picture's blocks 32 times: within the bound of the scans' work.
                      THugePicture{"GreyProgressiveJpeg", ".jpg", [] { return HugeProgressiveJpeg(1, 32); }},
                      THugePicture{"CmykJpegOfAHundredScans", ".jpg", [] { return HugeProgressiveJpeg(4, 100); }},
                      // A thousand scans that each walk the picture again: refused from its scan headers, before
                      // anything is decoded, and once for all its loaders.
                      THugePicture{"JpegOfAThousandScans", ".jpg", [] { return HugeProgressiveJpeg(1, 1000); }}),
    [](const ::testing::TestParamInfo<THugePicture>& testCase) { return std::string(testCase.param.mName); });

// The driver's count of the run's picture decodes: files, decodes, and the
// lines naming each file decoded more than once.
struct TPictureDecodes {
    long mFiles = -1;
    long mDecodes = -1;
    std::string mRepeats;
};

TPictureDecodes PictureDecodes(const std::string& output)
{
    TPictureDecodes decodes;
    std::smatch match;
    if (std::regex_search(output, match, std::regex("picture-decodes: ([0-9]+) files, ([0-9]+) decodes"))) {
        decodes.mFiles = std::stol(match[1]);
        decodes.mDecodes = std::stol(match[2]);
    }
    const std::regex again("picture-decoded-again: [^\n]*\n");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), again); it != std::sregex_iterator(); ++it)
        decodes.mRepeats += it->str();
    return decodes;
}

// Every picture of the start is decoded once, with either kind of renderer: a
// picture that many buttons show (each with a hit mask from its pixels) and a
// font's picture (its own alpha file) are not decoded again for them. Before,
// the start made 151 decodes of 133 pictures: the buttons' pictures up to
// eight times, each font's twice.
TEST_F(ProgramFlowTest, EveryPictureOfTheStartIsDecodedOnce)
{
    for (const char* renderer : {"-null_renderer", "-gl"}) {
        SCOPED_TRACE(renderer);
        const TProgramRunResult result = RunDriverIn(mHome.Path() / renderer, "start", {}, {renderer});
        ExpectCleanRun(result);
        const TPictureDecodes decodes = PictureDecodes(result.mOutput);
        EXPECT_GT(decodes.mFiles, 100) << result.mOutput;
        EXPECT_EQ(decodes.mDecodes, decodes.mFiles) << decodes.mRepeats;
    }
}

// The buttons' two pictures replaced by a 4096 x 4096 progressive JPEG of 64
// scans, a picture the bounds of decoding admit, that costs seconds to decode:
// the start decodes each file once, for its texture and for every button's
// hit mask, so that it takes about two decodes of the picture more than the
// plain start (ButtonImageBench has the figures); before, sixteen decodes, 81
// times the plain start.
TEST_F(ProgramFlowTest, ButtonsShowingALargePictureDecodeItOnce)
{
    const std::vector<std::uint8_t> bytes = HugeProgressiveJpeg(1, 64, 4096);
    int replaced = 0;
    const std::string pack = RebuiltPack(mHome.Path(), "Game", [&](const fs::path& copy) {
        for (const char* picture : {"images/buttons/button_normal", "images/buttons/small_normal"}) {
            if (!fs::remove(copy / (std::string(picture) + ".png")))
                continue;
            std::ofstream(copy / (std::string(picture) + ".jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            ++replaced;
        }
    });
    ASSERT_EQ(replaced, 2);
    const TProgramRunResult result = RunDriver("start", {}, {"-null_renderer"}, pack);
    ReportMeasurements("buttons of a large picture", result.mOutput);
    ExpectCleanRun(result);
    const TPictureDecodes decodes = PictureDecodes(result.mOutput);
    EXPECT_GT(decodes.mFiles, 100) << result.mOutput;
    EXPECT_EQ(decodes.mDecodes, decodes.mFiles) << decodes.mRepeats;
    const std::string log = UserText("log.txt");
    EXPECT_EQ(log.find(":W: image not loaded"), std::string::npos) << log;
}

// An archive of the pack that cannot be mounted, or that holds one bad entry.
// A FIFO in the place of an archive is refused without being opened (opening
// it would wait for a writer for ever), as a damaged archive is: the player
// gets the one message for a damaged installation, and the game carries on
// where it does for a missing language archive. A bad entry is named in the log with its
// reason, and every other entry reads as usual: no picture beside it goes
// missing. Each run goes through the profile creation to the main menu, or
// stops at the message; none hangs.
struct TBrokenArchive {
    const char* mName;
    const char* mArchive;     // "Game.pak" or "Game_en.pak"
    std::vector<std::string> mDamage; // arguments of tests/data/zip/DamageArchive.py; empty: a FIFO
    const char* mRenderer;    // images are only read by a real renderer
    bool mCarriesOn;
    std::vector<std::string> mLogged; // "%s" stands for the archive's path
    const char* mRefusedPicture = nullptr; // the one picture that may be reported as not loaded
};

std::ostream& operator<<(std::ostream& out, const TBrokenArchive& broken)
{
    return out << broken.mName;
}

class BrokenArchiveTest : public ProgramFlowTest, public ::testing::WithParamInterface<TBrokenArchive> {};

TEST_P(BrokenArchiveTest, IsNamedAndNeitherHangsNorHidesTheRest)
{
    const TBrokenArchive& broken = GetParam();
    const fs::path pack = mHome.Path() / "pack";
    fs::create_directories(pack);
    for (const char* file : {"Game.pak", "Game_en.pak", "game.ini"}) {
        if (file != std::string(broken.mArchive) || !broken.mDamage.empty())
            fs::copy_file(fs::path(CORVELLE_PACK_DIR) / file, pack / file);
    }
    const fs::path archive = pack / broken.mArchive;
    if (broken.mDamage.empty()) {
        ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0);
    } else {
        TProgramRun damage;
        damage.mArguments = {FindOnPath("python3"), CORVELLE_TEST_DATA "/zip/DamageArchive.py", archive.string()};
        damage.mArguments.insert(damage.mArguments.end(), broken.mDamage.begin(), broken.mDamage.end());
        const TProgramRunResult damaged = damage.Run();
        ASSERT_EQ(damaged.mExitCode, 0) << damaged.mOutput;
    }
    const TProgramRunResult result = RunDriver("start", {}, {broken.mRenderer}, pack.string());
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    EXPECT_EQ(result.mSignal, 0) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    const std::string log = UserText("log.txt");
    for (const std::string& logged : broken.mLogged) {
        const std::string line = std::regex_replace(logged, std::regex("%s"), fs::absolute(archive).string());
        EXPECT_NE(log.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << log;
    }
    // Beside a bad entry, every picture is read.
    std::stringstream lines(broken.mDamage.empty() ? std::string() : log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(":W: image not loaded") != std::string::npos) {
            EXPECT_TRUE(broken.mRefusedPicture && line.find(broken.mRefusedPicture) != std::string::npos) << line;
        }
    }
    if (broken.mCarriesOn) {
        EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
        EXPECT_NE(result.mOutput.find("close the window"), std::string::npos) << result.mOutput;
        return;
    }
    EXPECT_EQ(result.mExitCode, 1) << result.mOutput;
    // One message, not one for each file that is then missing.
    const std::regex box("message box");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), box), std::sregex_iterator()), 1) << log;
    EXPECT_NE(log.find("Please reinstall the game"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    BrokenArchives, BrokenArchiveTest,
    ::testing::Values(
        TBrokenArchive{"MainArchiveIsAFifo", "Game.pak", {}, "-null_renderer", false,
                       {"Could not mount '%s': it is not a regular file",
                        "The game data could not be read (Game.pak). Please reinstall the game."}},
        TBrokenArchive{"LanguageArchiveIsAFifo", "Game_en.pak", {}, "-null_renderer", true,
                       {"Could not mount '%s': it is not a regular file",
                        "The game's texts could not be read (string table \"Text\")"}},
        // Every picture of the menus is read, with an entry beside them that
        // no look-up reaches.
        TBrokenArchive{"EntryNamedFromTheRoot", "Game.pak", {"add-root-slash"}, "-gl", true,
                       {"'/readme.txt' in '%s' is left out: its name starts with '/'"}},
        // One picture whose headers disagree: it alone is refused, by name,
        // and the start ends as it does for a missing picture.
        TBrokenArchive{"EntryWithAnotherMethodInTheDirectory", "Game.pak",
                       {"central-method", "images/menu/title_plate.png", "9"}, "-gl", false,
                       {"'images/menu/title_plate.png' in '%s' is packed with Deflate64, which the game cannot unpack",
                        "The game data could not be read (Failed to load image: images/menu/title_plate.png)"},
                       "images/menu/title_plate"}),
    [](const ::testing::TestParamInfo<TBrokenArchive>& testInfo) { return std::string(testInfo.param.mName); });

// Damages the entry of a copy of a built archive with tests/data/zip/DamageArchive.py.
void DamageArchive(const fs::path& archive, const std::vector<std::string>& damage)
{
    TProgramRun run;
    run.mArguments = {FindOnPath("python3"), CORVELLE_TEST_DATA "/zip/DamageArchive.py", archive.string()};
    run.mArguments.insert(run.mArguments.end(), damage.begin(), damage.end());
    const TProgramRunResult damaged = run.Run();
    ASSERT_EQ(damaged.mExitCode, 0) << damaged.mOutput;
}

// The menu background's optional alpha companion ("background_.png" beside a
// sound "background.png"), damaged, refused for its size, or with its bytes
// zeroed in the archive: the picture is drawn as it is, without the
// companion, and the start goes on to the main menu, which looks as it does
// on the plain pack. The log names the companion in one warning line (and,
// for the zeroed bytes, in the archive's error lines), and no other file.
// Before, the companion's refusal refused the picture, and the start ended
// with the message for damaged game data.
TEST_F(ProgramFlowTest, AnAlphaCompanionThatCannotBeUsedLeavesThePictureAsItIs)
{
    constexpr char kCompanion[] = "images/menu/background_.png";
    const auto tooWide = [] {
        TestSupport::PngSpec spec;
        spec.width = 8193;
        spec.colourType = PNG_COLOR_TYPE_GRAY;
        spec.bitDepth = 1;
        spec.rows.assign(1025, 0);
        const std::vector<std::uint8_t> png = TestSupport::EncodePng(spec);
        return std::string(png.begin(), png.end());
    };
    const auto sound = [] {
        TestSupport::PngSpec spec;
        spec.colourType = PNG_COLOR_TYPE_GRAY;
        spec.rows = {0x80};
        const std::vector<std::uint8_t> png = TestSupport::EncodePng(spec);
        return std::string(png.begin(), png.end());
    };
    const struct {
        const char* name;
        std::string bytes;
        bool zeroedInArchive;
    } cases[] = {
        {"damaged", "\x89PNG\r\n\x1a\n and nothing that a picture holds", false},
        {"too-wide", tooWide(), false},
        {"zeroed-in-the-archive", sound(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = mHome.Path() / c.name;
        const std::string pack = RebuiltPack(home, "Game", [&](const fs::path& copy) {
            if (fs::exists(copy / "images/menu/background.png"))
                std::ofstream(copy / kCompanion, std::ios::binary) << c.bytes;
        });
        if (c.zeroedInArchive)
            DamageArchive(fs::path(pack) / "Game.pak", {"zero-data", kCompanion});
        const std::string shot = (home / "MainMenu.png").string();
        const TProgramRunResult run = RunDriverIn(home, "quick", {"--screenshot", shot}, {"-gl"}, pack);
        ExpectCleanRun(run);
        TScreenImage actual;
        ASSERT_TRUE(actual.LoadPng(shot)) << run.mOutput;
        TScreenImage expected;
        ASSERT_TRUE(expected.LoadPng(CORVELLE_TEST_DATA "/program/MainMenuGreeting.png"));
        const TImageDifference difference = CompareImages(actual, expected, 24);
        ASSERT_TRUE(difference.mSameSize) << actual.mWidth << "x" << actual.mHeight;
        EXPECT_LT(difference.DifferentFraction(), 0.02);

        const std::string log = mHome.Read(std::string(c.name) + "/" + kUserFolder + "log.txt");
        EXPECT_EQ(log.find("message box"), std::string::npos) << log;
        int warnings = 0;
        std::stringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            const bool named = line.find(kCompanion) != std::string::npos;
            warnings += named && line.find("]:W:") != std::string::npos;
            if (line.find("]:E:") != std::string::npos) {
                EXPECT_TRUE(c.zeroedInArchive && named) << line;
            }
        }
        EXPECT_EQ(warnings, 1) << log;
    }
}

// A picture of Game.pak whose packed bytes are zeros, its headers as they
// were: the archive cannot give its bytes, so the picture is damaged game
// data, and the start ends with the one message, naming it, whichever the
// renderer (the null renderer once went on without the picture, saying
// nothing). The player's save from the start before stays as it was, but for
// the playing time that every run adds and the time it was saved.
TEST_F(ProgramFlowTest, APictureZeroedInTheArchiveEndsTheStartWithTheOneMessageAndKeepsTheSave)
{
    const TProgramRunResult first = RunDriver("start", {}, {"-null_renderer"});
    ExpectCleanRun(first);
    const auto saved = [this] {
        const std::regex clock("(<first>1\\.(PlayingTime|LastSaveTime)</first>\\s*<second>)[0-9]+");
        return std::regex_replace(UserText("Profile_01.xml"), clock, "$1");
    };
    const std::string profile = saved();
    ASSERT_NE(profile.find("<second>Nora</second>"), std::string::npos) << profile;
    const fs::path pack = CopiedPack(mHome.Path());
    DamageArchive(pack / "Game.pak", {"zero-data", "images/menu/title_plate.png"});
    for (const char* renderer : {"-null_renderer", "-gl"}) {
        SCOPED_TRACE(renderer);
        const TProgramRunResult result = RunDriver("start", {}, {renderer}, pack.string());
        EXPECT_FALSE(result.mTimedOut) << result.mOutput;
        EXPECT_EQ(result.mSignal, 0) << result.mOutput;
        ASSERT_TRUE(result.mExited) << result.mOutput;
        EXPECT_EQ(result.mExitCode, 1) << result.mOutput;
        const std::string log = UserText("log.txt");
        const std::regex box("message box");
        EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), box), std::sregex_iterator()), 1) << log;
        EXPECT_NE(log.find("The game data could not be read (Failed to load image: images/menu/title_plate.png). "
                           "Please reinstall the game."),
                  std::string::npos)
            << log;
        EXPECT_EQ(saved(), profile);
    }
}

// The start on a copy of the pack whose Game.pak holds a hostile directory,
// against the plain pack's start in the same test: 400 names of 4 kB, 255
// folders deep, each left out for its name (PhysicsFS once spent about a
// minute on their folders), and 100,000 valid names each in its own folder
// (minutes in PhysicsFS's mount), of which the first 8192 entries are mounted
// and the rest left out with one line. Either start reaches the
// main menu within a few times the plain start and about its memory; the
// figures are shown.
TEST_F(ProgramFlowTest, HostileArchiveDirectoriesStartLikeThePlainPack)
{
    const TProgramRunResult plain = RunDriver("start", {}, {"-null_renderer"});
    ExpectCleanRun(plain);
    ReportMeasurements("plain pack", plain.mOutput);
    const auto figure = [](const TProgramRunResult& run, const char* key) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(run.mOutput, match, std::regex(std::string(key) + ": ([0-9]+)"))) << run.mOutput;
        return match.empty() ? 0.0 : std::stod(match[1]);
    };
    const struct {
        const char* damage;
        const char* count;
        const char* logged;
    } cases[] = {
        {"left-out-names", "400", "380 more entries of '%s' are left out"},
        {"many-names", "100000", "'%s' holds more than the 8192 entries and 16384 folders the game mounts of one archive: "
                                 "9[0-9]{4} entries beyond them are left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        const fs::path home = mHome.Path() / c.damage;
        const fs::path archive = CopiedPack(home) / "Game.pak";
        TProgramRun damage;
        damage.mArguments = {FindOnPath("python3"), CORVELLE_TEST_DATA "/zip/DamageArchive.py", archive.string(),
                             c.damage, c.count};
        const TProgramRunResult damaged = damage.Run();
        ASSERT_EQ(damaged.mExitCode, 0) << damaged.mOutput;
        const TProgramRunResult run = RunDriverIn(home, "start", {}, {"-null_renderer"}, archive.parent_path().string());
        ExpectCleanRun(run);
        ReportMeasurements(c.damage, run.mOutput);
        const double startRatio = figure(run, "startup-ms") / std::max(1.0, figure(plain, "startup-ms"));
        const double extraMemoryKib = figure(run, "peak-rss-kib") - figure(plain, "peak-rss-kib");
        std::cout << c.damage << " start against the plain start: " << startRatio << " times, peak memory "
                  << extraMemoryKib / 1024 << " MiB more\n";
        // Before the bounds: 25 times and more.
        EXPECT_LT(startRatio, 5.0);
        EXPECT_LT(extraMemoryKib, 100.0 * 1024);
        const std::string log = mHome.Read(std::string(c.damage) + "/" + kUserFolder + "log.txt");
        const std::string line = std::regex_replace(c.logged, std::regex("%s"), fs::absolute(archive).string());
        EXPECT_TRUE(std::regex_search(log, std::regex(line))) << "missing \"" << line << "\" in:\n"
                                                              << log.substr(0, 4000);
    }
}

// A text table that reads as XML but gives no text a key (no rows at all, or
// rows without ids) is told like a missing one, and the game goes on to the
// main menu as it does then.
struct TRowlessTable {
    const char* mName;
    const char* mXml;
};

std::ostream& operator<<(std::ostream& out, const TRowlessTable& table)
{
    return out << table.mName;
}

class RowlessTextTableTest : public ProgramFlowTest, public ::testing::WithParamInterface<TRowlessTable> {};

TEST_P(RowlessTextTableTest, IsToldLikeAMissingTable)
{
    const fs::path pack = mHome.Path() / "pack";
    fs::create_directories(pack);
    for (const char* file : {"Game.pak", "game.ini"})
        fs::copy_file(fs::path(CORVELLE_PACK_DIR) / file, pack / file);
    const fs::path sources = mHome.Path() / "sources";
    fs::copy(fs::path(CORVELLE_SOURCE_DIR) / "data" / "Game_en", sources, fs::copy_options::recursive);
    std::ofstream(sources / "properties" / "localized" / "Text.xml", std::ios::binary) << GetParam().mXml;
    TProgramRun build;
    build.mArguments = {CORVELLE_PACK_BUILDER, (pack / "Game_en.pak").string(), sources.string()};
    const TProgramRunResult built = build.Run();
    ASSERT_EQ(built.mExitCode, 0) << built.mOutput;

    const TProgramRunResult result = RunDriver("start", {}, {"-null_renderer"}, pack.string());
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_NE(result.mOutput.find("close the window"), std::string::npos) << result.mOutput;
    const std::string log = UserText("log.txt");
    EXPECT_NE(log.find("holds no row with a key"), std::string::npos) << log;
    EXPECT_NE(log.find("message box"), std::string::npos) << log;
    EXPECT_NE(log.find("The game's texts could not be read (string table \"Text\")"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RowlessTextTableTest,
    ::testing::Values(TRowlessTable{"EmptyRowList", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataroot/>\n"},
                      TRowlessTable{"RowsWithoutIds", "<Dataroot><Row><String>Play</String></Row><Row><Id></Id>"
                                                      "<String>Quit</String></Row></Dataroot>"}),
    [](const ::testing::TestParamInfo<TRowlessTable>& table) { return std::string(table.param.mName); });

// The first stage's level file in a copy of the pack, damaged so that a
// patient could not finish its stay: one of its graph's links names a node
// that does not exist. Picking the stage refuses the ward with the message
// every unreadable level gives, and the player is back on the main menu with
// the profile as it was; the run then ends normally.
TEST_F(ProgramFlowTest, ALevelWhoseWayOutIsBrokenIsRefusedWhenItIsRead)
{
    const fs::path pack = mHome.Path() / "pack";
    fs::create_directories(pack);
    for (const char* file : {"Game_en.pak", "game.ini"})
        fs::copy_file(fs::path(CORVELLE_PACK_DIR) / file, pack / file);
    const fs::path generated = mHome.Path() / "generated";
    fs::copy(CORVELLE_PACK_GENERATED, generated, fs::copy_options::recursive);
    const fs::path level = generated / "properties" / "level" / "Level_00.xml";
    std::ifstream in(level, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    in.close();
    const std::string link = "<neighbour name=\"";
    const std::size_t at = text.find(link);
    ASSERT_NE(at, std::string::npos) << "no link in " << level;
    text.insert(at + link.size(), "NoSuchNode");
    std::ofstream(level, std::ios::binary | std::ios::trunc) << text;
    TProgramRun build;
    build.mArguments = {CORVELLE_PACK_BUILDER, (pack / "Game.pak").string(),
                        (fs::path(CORVELLE_SOURCE_DIR) / "data" / "Game").string(), generated.string()};
    const TProgramRunResult built = build.Run();
    ASSERT_EQ(built.mExitCode, 0) << built.mOutput;

    const TProgramRunResult result = RunDriver("refused-shift", {}, {"-null_renderer"}, pack.string());
    ExpectCleanRun(result);
    EXPECT_NE(result.mOutput.find("back on the main menu"), std::string::npos) << result.mOutput;
    const std::string log = UserText("log.txt");
    EXPECT_NE(log.find("Level_00 cannot be played: the ward could not be built"), std::string::npos) << log;
    EXPECT_NE(log.find("links to \"NoSuchNode"), std::string::npos) << log;
    EXPECT_NE(log.find("message box \"2D Game Message\": This shift could not be loaded (Level_00)"),
              std::string::npos)
        << log;
    EXPECT_EQ(StoredValue(UserText("Profile_01.xml"), "1.Level0Stage0Complete"), -1);
}

// Hostile files and folders around the program: planted links and FIFOs in
// the per-user folder, leftovers of killed saves, a copy already running,
// per-user folders that cannot be used, no video at all. Each run ends by
// itself with the expected code, writes nothing through a planted link or
// into the program's folder, and tells the player what went wrong.
struct THostileCase {
    const char* mName;
    // Prepares the scratch home (the per-user folder is home/kUserFolder).
    std::function<void(const fs::path& home)> mPrepare;
    std::map<std::string, std::optional<std::string>> mEnvironment; // home/ is put before values starting with '@'
    const char* mScript;
    std::vector<std::string> mGameArguments;
    int mExitCode;
    std::vector<std::string> mOutputHas;   // texts the transcript (and stderr) must hold
    std::vector<std::string> mOutputLacks; // texts it must not hold
    // Further checks of the home after the run.
    std::function<void(const fs::path& home)> mCheck;
};

std::ostream& operator<<(std::ostream& out, const THostileCase& hostile)
{
    return out << hostile.mName;
}

fs::path UserFolderIn(const fs::path& home)
{
    return home / kUserFolder;
}

void MakeUserFolder(const fs::path& home)
{
    fs::create_directories(UserFolderIn(home));
    fs::permissions(home / "Corvelle", fs::perms::owner_all);
    fs::permissions(UserFolderIn(home), fs::perms::owner_all);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExpectPrivateRegularFile(const fs::path& path)
{
    const fs::file_status status = fs::symlink_status(path);
    EXPECT_EQ(status.type(), fs::file_type::regular) << path;
    EXPECT_EQ(status.permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << path;
}

// A profile whose name reads but whose values are cut short.
const char kDamagedProfile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<!DOCTYPE boost_serialization>\r\n"
    "<boost_serialization signature=\"serialization::archive\" version=\"5\">\r\n<name>a1b2</name>\r\n"
    "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n\t<Name>a1b2</Name>\r\n"
    "\t<Vars class_id=\"1\" tracking_level=\"0\" version=\"0\">\r\n\t\t<count>zz</count>";

// The same file with its first item, the name, misnamed.
std::string UnnamedProfile()
{
    std::string bytes = kDamagedProfile;
    return bytes.replace(bytes.find("<name>a1b2</name>"), 17, "<nome>a1b2</nome>");
}

const THostileCase kHostileCases[] = {
    {"PlantedLinksFifosAndLeftovers",
     [](const fs::path& home) {
         MakeUserFolder(home);
         std::ofstream(home / "victim.txt") << "precious";
         fs::create_symlink(home / "victim.txt", UserFolderIn(home) / "log.txt");
         ASSERT_EQ(mkfifo((UserFolderIn(home) / "log.html").c_str(), 0666), 0);
         ASSERT_EQ(mkfifo((UserFolderIn(home) / "globalcfg.xml").c_str(), 0666), 0);
         std::ofstream(UserFolderIn(home) / "Profile_01.xml.k3Jq9Z") << "<?xml version=\"1.0\"";
         std::ofstream(UserFolderIn(home) / "globalcfg.xml.Tt5Rr2") << "<?xml";
     },
     {},
     "start",
     {"-null_renderer"},
     0,
     {"close the window"},
     {"ID_REPORT_PROFILE_CORRUPTION_DIALOG"},
     [](const fs::path& home) {
         EXPECT_EQ(ReadAll(home / "victim.txt"), "precious");
         ExpectPrivateRegularFile(UserFolderIn(home) / "log.txt");
         ExpectPrivateRegularFile(UserFolderIn(home) / "log.html");
         ExpectPrivateRegularFile(UserFolderIn(home) / "Profile_01.xml");
         EXPECT_FALSE(fs::exists(UserFolderIn(home) / "Profile_01.xml.k3Jq9Z"));
         EXPECT_FALSE(fs::exists(UserFolderIn(home) / "globalcfg.xml.Tt5Rr2"));
     }},
    // An empty or relative XDG_DATA_HOME is ignored: ~/.local/share is used.
    {"EmptyDataHome",
     [](const fs::path& home) { fs::create_directories(home / "h"); },
     {{"XDG_DATA_HOME", std::string()}, {"HOME", std::string("@h")}},
     "start",
     {"-null_renderer"},
     0,
     {"close the window"},
     {},
     [](const fs::path& home) {
         EXPECT_TRUE(fs::exists(home / "h/.local/share" / kUserFolder / "Profile_01.xml"));
     }},
    {"RelativeDataHome",
     [](const fs::path& home) { fs::create_directories(home / "h"); },
     {{"XDG_DATA_HOME", std::string("relative/data")}, {"HOME", std::string("@h")}},
     "start",
     {"-null_renderer"},
     0,
     {"close the window"},
     {},
     [](const fs::path& home) {
         EXPECT_TRUE(fs::exists(home / "h/.local/share" / kUserFolder / "Profile_01.xml"));
         EXPECT_FALSE(fs::exists(fs::path(CORVELLE_PACK_DIR) / "relative"));
     }},
    // No usable per-user folder: the player is told and plays on; nothing is
    // saved, and nothing lands in the program's folder.
    {"DataHomeIsAFile",
     [](const fs::path& home) { std::ofstream(home / "plain") << "x"; },
     {{"XDG_DATA_HOME", std::string("@plain")}, {"HOME", std::string("@plain")}},
     "start",
     {"-null_renderer"},
     0,
     {"close the window", "found no private folder"},
     {},
     [](const fs::path& home) {
         EXPECT_EQ(ReadAll(home / "plain"), "x");
         for (const char* name : {"globalcfg.xml", "Profile_01.xml", "log.txt", "Corvelle"})
             EXPECT_FALSE(fs::exists(fs::path(CORVELLE_PACK_DIR) / name)) << name;
     }},
    // A saved profile that cannot be read: the report says what happens to
    // its file, and the file is indeed left as it was.
    {"DamagedProfile",
     [](const fs::path& home) {
         MakeUserFolder(home);
         std::ofstream(UserFolderIn(home) / "Profile_01.xml") << kDamagedProfile;
     },
     {},
     "damaged",
     {"-null_renderer"},
     0,
     {"damaged-profile message: A saved nurse could not be read. Its file stays untouched", "close the window"},
     {},
     [](const fs::path& home) {
         EXPECT_EQ(ReadAll(UserFolderIn(home) / "Profile_01.xml"), kDamagedProfile);
         EXPECT_TRUE(fs::exists(UserFolderIn(home) / "Profile_02.xml"));
     }},
    // A saved profile whose header reads but whose name does not: it is told
    // the same way, and the new profile that takes its slot sets it aside.
    {"UnnamedProfile",
     [](const fs::path& home) {
         MakeUserFolder(home);
         std::ofstream(UserFolderIn(home) / "Profile_01.xml") << UnnamedProfile();
     },
     {},
     "damaged",
     {"-null_renderer"},
     0,
     {"damaged-profile message: A saved nurse could not be read.", "close the window"},
     {},
     [](const fs::path& home) {
         EXPECT_EQ(ReadAll(UserFolderIn(home) / "Profile_01.xml.damaged"), UnnamedProfile());
         EXPECT_TRUE(fs::exists(UserFolderIn(home) / "Profile_01.xml"));
     }},
    {"NoVideo",
     [](const fs::path&) {},
     {{"SDL_VIDEODRIVER", std::string("no-such-video")}},
     "start",
     {"-null_renderer"},
     1,
     {"game window could not be opened"},
     {},
     [](const fs::path&) {}},
};

class HostileFolderTest : public ProgramFlowTest, public ::testing::WithParamInterface<THostileCase> {};

TEST_P(HostileFolderTest, EndsByItselfAndWritesOnlyWhereItShould)
{
    const THostileCase& hostile = GetParam();
    hostile.mPrepare(mHome.Path());
    std::map<std::string, std::optional<std::string>> environment;
    for (const auto& [name, value] : hostile.mEnvironment)
        environment[name] = value && !value->empty() && value->front() == '@'
                                ? std::optional<std::string>((mHome.Path() / value->substr(1)).string())
                                : value;
    const TProgramRunResult result = RunDriver(hostile.mScript, {}, hostile.mGameArguments, CORVELLE_PACK_DIR,
                                               environment);
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    EXPECT_EQ(result.mSignal, 0) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    EXPECT_EQ(result.mExitCode, hostile.mExitCode) << result.mOutput;
    for (const std::string& text : hostile.mOutputHas)
        EXPECT_NE(result.mOutput.find(text), std::string::npos) << "missing \"" << text << "\" in:\n" << result.mOutput;
    for (const std::string& text : hostile.mOutputLacks)
        EXPECT_EQ(result.mOutput.find(text), std::string::npos) << "unexpected \"" << text << "\" in:\n" << result.mOutput;
    hostile.mCheck(mHome.Path());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolderTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<THostileCase>& testCase) { return testCase.param.mName; });

// A profile file as the store writes it (and as earlier builds wrote it):
// the store's name of the profile, its id, then its values in key order, each
// under the key section 1.
std::string ProfileFileOf(const std::string& id, const std::map<std::string, std::string>& values)
{
    std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                       "<!DOCTYPE boost_serialization>\r\n"
                       "<boost_serialization signature=\"serialization::archive\" version=\"5\">\r\n"
                       "<name>" + id + "</name>\r\n"
                       "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n"
                       "\t<Name>" + id + "</Name>\r\n"
                       "\t<Vars class_id=\"1\" tracking_level=\"0\" version=\"0\">\r\n"
                       "\t\t<count>" + std::to_string(values.size()) + "</count>\r\n"
                       "\t\t<item_version>0</item_version>\r\n";
    bool first = true;
    for (const auto& [key, value] : values) {
        file += first ? "\t\t<item class_id=\"2\" tracking_level=\"0\" version=\"0\">\r\n" : "\t\t<item>\r\n";
        file += "\t\t\t<first>1." + key + "</first>\r\n\t\t\t<second>" + value + "</second>\r\n\t\t</item>\r\n";
        first = false;
    }
    return file + "\t</Vars>\r\n</profile>\r\n</boost_serialization>\r\n\r\n";
}

// The stored text of a profile key ("1.Name"); "<missing>" when absent.
std::string StoredText(const std::string& profile, const std::string& key)
{
    const std::regex pattern("<first>" + key + "</first>\\s*<second>([^<]*)</second>");
    std::smatch match;
    return std::regex_search(profile, match, pattern) ? match[1].str() : "<missing>";
}

constexpr char kCareerId[] = "{3f6c2a91-0b7e-4d15-9c88-5e2a71d0c4b3}";
const std::vector<std::string> kLaterStart = {"--desktop", kDesktop, "--skip-intro", "yes"};

// The values a new player's profile holds in an earlier build, after the
// difficulty question: `name` is stored as its name (no name without one).
std::map<std::string, std::string> NewPlayerValues(const std::optional<std::string>& name)
{
    std::map<std::string, std::string> values = {
        {"CreationTime", "1790000000"}, {"LastSaveTime", "1790003600"}, {"PlayingTime", "3600"},
        {"ProfileKind", "0"}, {"DifficultySelected", "1"}, {"ExpertMode", "0"},
        {"Level_00.PointCount", "0"}, {"SpecialPointCount", "0"}, {"Progress", "0"},
        {"MusicVolume", "0.699999988"}, {"SoundVolume", "0.699999988"}, {"UseGameCursors", "1"}};
    if (name)
        values["Name"] = *name;
    return values;
}

// The same, with a career's progress: three shifts of the first ward won,
// their points and hearts.
std::map<std::string, std::string> CareerValues(const std::optional<std::string>& name)
{
    std::map<std::string, std::string> values = NewPlayerValues(name);
    for (const auto& [key, value] : std::map<std::string, std::string>{
             {"Level0Stage", "3"}, {"Level0Stage0Complete", "1"}, {"Level0Stage1Complete", "1"},
             {"Level0Stage2Complete", "1"}, {"Level_00.PointCount", "4321"}, {"SpecialPointCount", "12"}})
        values[key] = value;
    return values;
}

// The level map of the career above: the first ward, its first four shifts
// open, the fourth selected.
constexpr char kCareerLevelMap[] = "x---- stages: ooox------";

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A user folder in `home` whose one profile is the career above stored under
// `name`; answers the profile file's path.
fs::path SeedCareer(const fs::path& home, const std::string& name)
{
    MakeUserFolder(home);
    const fs::path file = UserFolderIn(home) / "Profile_01.xml";
    std::ofstream(file, std::ios::binary) << ProfileFileOf(kCareerId, CareerValues(name));
    return file;
}

// A played career that an earlier build saved under its id, or with an empty
// name, started on this build: the start lists it and asks its player for a
// name in the creation dialog (empty, with Cancel), the name typed and
// confirmed is greeted and listed, the level map opens on the same shifts,
// and the file on disk holds the name and still the progress; the next start
// greets the player with no question. Before, the file was set aside as
// Profile_01.xml.damaged without a word, and the start asked for a new player.
TEST_F(ProgramFlowTest, APlayedCareerWithoutANameIsKeptAndItsPlayerGivesItOne)
{
    for (const std::string& name : {std::string(kCareerId), std::string()}) {
        SCOPED_TRACE(name.empty() ? "an empty name" : "its id as its name");
        const fs::path home = mHome.Path() / (name.empty() ? "empty" : "id");
        const fs::path file = SeedCareer(home, name);

        const TProgramRunResult run = RunDriverIn(home, "nameless-career", kLaterStart, {"-null_renderer"});
        ExpectCleanRun(run);
        const std::string& out = run.mOutput;
        EXPECT_EQ(TranscriptLine(out, "name dialog: "), "naming yes, cancel button enabled, text []") << out;
        EXPECT_EQ(CountOf(out, "screen: ID_CREATE_PROFILE"), 1u) << out;
        EXPECT_EQ(out.find("ID_REPORT_PROFILE_CORRUPTION_DIALOG"), std::string::npos) << out;
        EXPECT_EQ(out.find("ID_CHOOSE_DIFFICULTY_DIALOG"), std::string::npos) << out;
        EXPECT_EQ(TranscriptLine(out, "greeting: "), "Good to see you, Nora!") << out;
        EXPECT_EQ(TranscriptLine(out, "profile list: "), "[Nora]") << out;
        EXPECT_EQ(TranscriptLine(out, "level map levels: "), kCareerLevelMap) << out;

        const std::string profile = ReadAll(file);
        EXPECT_EQ(StoredText(profile, "1.Name"), kPlayer) << profile;
        for (const auto& [key, value] : CareerValues(name)) {
            if (key == "Level0Stage" || key.find("Complete") != std::string::npos ||
                key.find("Count") != std::string::npos) {
                EXPECT_EQ(StoredText(profile, "1." + key), value) << key << "\n" << profile;
            }
        }
        EXPECT_NE(profile.find("<name>" + std::string(kCareerId) + "</name>"), std::string::npos) << profile;
        EXPECT_FALSE(fs::exists(UserFolderIn(home) / "Profile_01.xml.damaged"));
        EXPECT_FALSE(fs::exists(UserFolderIn(home) / "Profile_02.xml"));
        EXPECT_EQ(ErrorLines(ReadAll(UserFolderIn(home) / "log.txt")), "");

        const TProgramRunResult again = RunDriverIn(home, "again", kLaterStart, {"-null_renderer"});
        ExpectCleanRun(again);
        EXPECT_EQ(TranscriptLine(again.mOutput, "greeting: "), "Good to see you, Nora!") << again.mOutput;
    }
}

// The name dialog of such a career cancelled: the career stays as it was,
// listed without a name and not greeted, its file neither set aside nor
// given its id (or anything) for a name, its progress kept; the dialog is
// not forced on the player again in that run (not after the profile list's
// Back either), and the next start asks again.
TEST_F(ProgramFlowTest, ACancelledNameLeavesTheCareerAsItWas)
{
    for (const std::string& name : {std::string(kCareerId), std::string()}) {
        SCOPED_TRACE(name.empty() ? "an empty name" : "its id as its name");
        const fs::path home = mHome.Path() / (name.empty() ? "empty" : "id");
        const fs::path file = SeedCareer(home, name);

        const TProgramRunResult run = RunDriverIn(home, "nameless-career-cancelled", kLaterStart, {"-null_renderer"});
        ExpectCleanRun(run);
        const std::string& out = run.mOutput;
        EXPECT_EQ(TranscriptLine(out, "name dialog: "), "naming yes, cancel button enabled, text []") << out;
        EXPECT_NE(out.find("name dialog cancelled"), std::string::npos) << out;
        EXPECT_EQ(CountOf(out, "screen: ID_CREATE_PROFILE"), 1u) << out;
        EXPECT_EQ(out.find("ID_REPORT_PROFILE_CORRUPTION_DIALOG"), std::string::npos) << out;
        EXPECT_EQ(TranscriptLine(out, "greeting: "), "") << out;
        EXPECT_EQ(TranscriptLine(out, "profile list: "), "[]") << out;
        EXPECT_EQ(TranscriptLine(out, "level map levels: "), kCareerLevelMap) << out;

        const std::string profile = ReadAll(file);
        EXPECT_EQ(StoredText(profile, "1.Name"), name) << profile;
        EXPECT_EQ(StoredText(profile, "1.Level0Stage"), "3") << profile;
        EXPECT_EQ(StoredText(profile, "1.Level0Stage2Complete"), "1") << profile;
        EXPECT_EQ(StoredText(profile, "1.Level_00.PointCount"), "4321") << profile;
        EXPECT_EQ(StoredText(profile, "1.SpecialPointCount"), "12") << profile;
        EXPECT_FALSE(fs::exists(UserFolderIn(home) / "Profile_01.xml.damaged"));
        EXPECT_FALSE(fs::exists(UserFolderIn(home) / "Profile_02.xml"));
        EXPECT_EQ(ErrorLines(ReadAll(UserFolderIn(home) / "log.txt")), "");

        const TProgramRunResult named = RunDriverIn(home, "nameless-career", kLaterStart, {"-null_renderer"});
        ExpectCleanRun(named);
        EXPECT_EQ(TranscriptLine(named.mOutput, "greeting: "), "Good to see you, Nora!") << named.mOutput;
        EXPECT_EQ(StoredText(ReadAll(file), "1.Name"), kPlayer);
        EXPECT_EQ(StoredText(ReadAll(file), "1.Level_00.PointCount"), "4321");
    }
}

// The same career listed while another player is current at the start: no
// question then, and the list shows it without a name beside the other; once
// it is chosen there, its player is asked for the name, which is greeted and
// saved with the progress.
TEST_F(ProgramFlowTest, APlayedCareerWithoutANameIsAskedItsNameWhenChosen)
{
    MakeUserFolder(mHome.Path());
    std::ofstream(UserFolderIn(mHome.Path()) / "Profile_01.xml", std::ios::binary)
        << ProfileFileOf("{0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}", NewPlayerValues(std::string("Bob")));
    const fs::path file = UserFolderIn(mHome.Path()) / "Profile_02.xml";
    std::ofstream(file, std::ios::binary) << ProfileFileOf(kCareerId, CareerValues(std::string(kCareerId)));

    const TProgramRunResult run = RunDriver("nameless-career-chosen", kLaterStart, {"-null_renderer"});
    ExpectCleanRun(run);
    const std::string& out = run.mOutput;
    EXPECT_EQ(TranscriptLine(out, "greeting before: "), "Good to see you, Bob!") << out;
    EXPECT_EQ(TranscriptLine(out, "profile list before: "), "[Bob][]") << out;
    EXPECT_LT(out.find("screen: ID_CHOOSE_PROFILE"), out.find("screen: ID_CREATE_PROFILE")) << out;
    EXPECT_EQ(TranscriptLine(out, "name dialog: "), "naming yes, cancel button enabled, text []") << out;
    EXPECT_EQ(CountOf(out, "screen: ID_CREATE_PROFILE"), 1u) << out;
    EXPECT_EQ(TranscriptLine(out, "greeting: "), "Good to see you, Nora!") << out;
    EXPECT_EQ(TranscriptLine(out, "profile list: "), "[Bob][Nora]") << out;
    EXPECT_EQ(TranscriptLine(out, "level map levels: "), kCareerLevelMap) << out;
    const std::string profile = ReadAll(file);
    EXPECT_EQ(StoredText(profile, "1.Name"), kPlayer) << profile;
    EXPECT_EQ(StoredText(profile, "1.Level0Stage"), "3") << profile;
    EXPECT_EQ(StoredText(profile, "1.Level_00.PointCount"), "4321") << profile;
    EXPECT_EQ(StoredText(ReadAll(UserFolderIn(mHome.Path()) / "Profile_01.xml"), "1.Name"), "Bob");
    EXPECT_EQ(ErrorLines(UserText("log.txt")), "");
}

// A nameless profile that holds nothing (a first start of an earlier build
// cut short, then saved under its id) is no career: the start sets its file
// aside, bytes kept, and tells the player with the damaged-profile notice;
// the player is then asked for a name as a new player, whose profile takes
// the freed slot. Before, the file was set aside without a word.
TEST_F(ProgramFlowTest, ANeverPlayedNamelessProfileIsSetAsideAndTold)
{
    for (const std::optional<std::string>& name :
         {std::optional<std::string>(kCareerId), std::optional<std::string>(""), std::optional<std::string>()}) {
        SCOPED_TRACE(!name ? "no name" : name->empty() ? "an empty name" : "its id as its name");
        const fs::path home = mHome.Path() / (!name ? "none" : name->empty() ? "empty" : "id");
        MakeUserFolder(home);
        const fs::path file = UserFolderIn(home) / "Profile_01.xml";
        const std::string bytes = ProfileFileOf(kCareerId, NewPlayerValues(name));
        std::ofstream(file, std::ios::binary) << bytes;

        const TProgramRunResult run = RunDriverIn(home, "damaged", {"--desktop", kDesktop}, {"-null_renderer"});
        ExpectCleanRun(run);
        const std::string& out = run.mOutput;
        EXPECT_NE(out.find("damaged-profile message: A saved nurse could not be read."), std::string::npos) << out;
        EXPECT_LT(out.find("screen: ID_REPORT_PROFILE_CORRUPTION_DIALOG"), out.find("screen: ID_CREATE_PROFILE"))
            << out;
        EXPECT_NE(out.find("cancel button: disabled"), std::string::npos) << out;
        EXPECT_EQ(ReadAll(UserFolderIn(home) / "Profile_01.xml.damaged"), bytes);
        EXPECT_EQ(StoredText(ReadAll(file), "1.Name"), kPlayer);
        EXPECT_EQ(ErrorLines(ReadAll(UserFolderIn(home) / "log.txt")), "");
    }
}

// A second copy started while the first runs is refused before it touches
// the first copy's logs or settings.
TEST_F(ProgramFlowTest, ASecondCopyLeavesTheRunningCopysLogsAlone)
{
    MakeUserFolder(mHome.Path());
    const fs::path user = UserFolderIn(mHome.Path());
    std::ofstream(user / "log.txt") << "the running copy's lines\n";
    std::ofstream(user / "globalcfg.xml") << "the running copy's settings";
    Platform::TSingleInstance running;
    ASSERT_EQ(running.Acquire(user.string(), "NotifyInfirmary Scurry"), Platform::TSingleInstance::Result::Owned);
    const TProgramRunResult second = RunDriver("start", {}, {"-null_renderer"});
    EXPECT_TRUE(second.mExited) << second.mOutput;
    EXPECT_EQ(second.mExitCode == 0 || second.mExitCode == 4, true) << second.mOutput;
    EXPECT_NE(second.mOutput.find("another copy"), std::string::npos) << second.mOutput;
    EXPECT_EQ(UserText("log.txt"), "the running copy's lines\n");
    EXPECT_EQ(UserText("globalcfg.xml"), "the running copy's settings");
}

// The default renderer (the Direct3D 9 stand-in) switches full screen off and
// on: every device reset succeeds, the back render target drawn to the screen
// every frame included.
TEST_F(ProgramFlowTest, DefaultRendererSwitchesFullScreenWithoutAFailedReset)
{
    const TProgramRunResult run = RunDriver("first", {"--desktop", kDesktop}, {});
    ExpectCleanRun(run);
    EXPECT_NE(run.mOutput.find("full screen: off"), std::string::npos) << run.mOutput;
    const std::string log = UserText("log.txt");
    EXPECT_EQ(log.find("device reset"), std::string::npos) << log;
    EXPECT_EQ(ErrorLines(log), "");
}

} // namespace
