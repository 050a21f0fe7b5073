// Every stage of every ward played by the scripted player through the real
// program (corvelle_driver's "stages" scripts, see StageScripts.h), once with
// the strong policy (every request served) and once with the weak one (every
// second request); GiveUpFlowTest below plays one stage of each ward with
// patients let give up. The strong player must win every stage; the weak one must
// fail at least one stage of each ward, so that the goals are not reached for
// free. A shift replays exactly from its seed on the virtual clock, so the
// outcome of each stage and policy (won or lost, and the points) is kept in
// tests/data/program/StageOutcomes.txt and compared exactly: a change to the
// simulation, the player or the pack that moves any of them fails the test,
// which says how to write the table again once the change is meant. No
// effect a shift fires may be missing from the pack.
//
// One test per ward, so that CTest runs the wards side by side.
#include "ProgramRun.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr char kStageTable[] = CORVELLE_TEST_DATA "/program/StageOutcomes.txt";
// Set to 1, the test writes its ward's rows of the table from the run instead of comparing.
constexpr char kRegenerateVariable[] = "CORVELLE_WRITE_STAGE_OUTCOMES";
constexpr int kStagesPerWard = 10;
// A shift takes a few seconds in a release build; the limit only stops a hung run.
constexpr int kStageRunSeconds = 120;
// Drawn with OpenGL on a software rasteriser a shift takes minutes (two and a
// half on two quiet cores, on the small desktop of the renderer comparison).
constexpr int kDrawnStageRunSeconds = 720;
// The desktop the runs pretend: the program opens its 1024 x 768 window in it.
constexpr char kStageDesktop[] = "1920x1080";
// The longest a shift runs past its time for patients still on the ward (seconds of its clock).
constexpr int kGiveUpOvertimeCap = 120;

struct TStageOutcome {
    bool mWon = false;
    int mPoints = 0;
    int mGoal = 0;
    int mExpert = 0;
    int mHealed = 0;
    int mLost = 0;
};

// Keyed by "<ward> <stage> <policy>".
using TStageOutcomes = std::map<std::string, TStageOutcome>;

std::string StageKey(int ward, int stage, const std::string& policy)
{
    return std::to_string(ward) + " " + std::to_string(stage) + " " + policy;
}

TStageOutcomes ParseOutcomes(const std::string& output)
{
    TStageOutcomes outcomes;
    const std::regex line("stage-outcome: ward ([0-9]+) stage ([0-9]+) policy ([a-z]+) points (-?[0-9]+) goal "
                          "([0-9]+) expert ([0-9]+) healed ([0-9]+) lost ([0-9]+) won (yes|no)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
        const std::smatch& m = *it;
        TStageOutcome outcome;
        outcome.mPoints = std::stoi(m[4]);
        outcome.mGoal = std::stoi(m[5]);
        outcome.mExpert = std::stoi(m[6]);
        outcome.mHealed = std::stoi(m[7]);
        outcome.mLost = std::stoi(m[8]);
        outcome.mWon = m[9] == "yes";
        outcomes[StageKey(std::stoi(m[1]), std::stoi(m[2]), m[3])] = outcome;
    }
    return outcomes;
}

// The table's rows: "<ward> <stage> <policy> <won|lost> <points>"; '#' starts a comment line.
std::map<std::string, std::string> ReadTable(const std::string& text)
{
    std::map<std::string, std::string> rows;
    std::istringstream lines(text);
    std::string row;
    while (std::getline(lines, row)) {
        std::istringstream fields(row);
        std::string ward;
        std::string stage;
        std::string policy;
        std::string result;
        std::string points;
        if (row.empty() || row[0] == '#' || !(fields >> ward >> stage >> policy >> result >> points))
            continue;
        rows[ward + " " + stage + " " + policy] = result + " " + points;
    }
    return rows;
}

std::string TableValue(const TStageOutcome& outcome)
{
    return std::string(outcome.mWon ? "won" : "lost") + " " + std::to_string(outcome.mPoints);
}

constexpr char kTableHeader[] =
    "# The expected outcome of every stage of every ward for the scripted player\n"
    "# (tests/program/StageFlowTest.cpp): ward stage policy won|lost points.\n"
    "# strong serves every request, weak every second one. Written by\n"
    "#   CORVELLE_WRITE_STAGE_OUTCOMES=1 ctest --test-dir build/dev -R StageFlow\n";

// Rewrites the ward's rows of the table, under a lock: the wards' tests run side by side.
bool WriteWardRows(int ward, const TStageOutcomes& outcomes)
{
    const int fd = ::open(kStageTable, O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return false;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    auto rows = ReadTable(text);
    for (auto it = rows.begin(); it != rows.end();)
        it = it->first.rfind(std::to_string(ward) + " ", 0) == 0 ? rows.erase(it) : std::next(it);
    for (const auto& [key, outcome] : outcomes)
        rows[key] = TableValue(outcome);
    // Sorted by ward, stage (as a number), then policy.
    std::vector<std::pair<std::tuple<int, int, std::string>, std::string>> sorted;
    for (const auto& [key, value] : rows) {
        std::istringstream fields(key);
        int w = 0;
        int s = 0;
        std::string policy;
        fields >> w >> s >> policy;
        sorted.push_back({{w, s, policy}, key + " " + value});
    }
    std::sort(sorted.begin(), sorted.end());
    std::string out = kTableHeader;
    for (const auto& entry : sorted)
        out += entry.second + "\n";
    const bool written = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 &&
                         ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return written;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The warning and error lines of a run's log, each once with its count.
std::string WarningAndErrorLines(const std::string& output)
{
    std::map<std::string, int> counts;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find("]:W: ") != std::string::npos ? line.find("]:W: ") : line.find("]:E: ");
        if (at != std::string::npos)
            ++counts[line.substr(at + 2)];
    }
    std::string listed;
    for (const auto& [text, count] : counts)
        listed += std::to_string(count) + " x " + text + "\n";
    return listed;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A run's last stage, when lost, is left by its Continue (StageScripts.h,
// "after-lost"): that leads back to the level map with the stage open, with
// no closing story (which would be the screen reached) and no clinic, and the
// profile, on disk and in memory, is as the shift found it: a lost shift
// records and unlocks nothing. A won stage is not followed.
void ExpectALostStageLeadsBackToTheMap(const std::string& output, const TStageOutcome& outcome)
{
    const int told = CountOf(output, "after-lost: ");
    ASSERT_EQ(told, outcome.mWon ? 0 : 1) << output;
    if (outcome.mWon)
        return;
    std::smatch after;
    ASSERT_TRUE(std::regex_search(output, after, std::regex("after-lost: [^\n]*"))) << output;
    EXPECT_NE(after.str().find(" screen ID_SELECT_LEVEL stage-open yes progress-changed none stored-progress-changed none"),
              std::string::npos)
        << after.str();
}

// The measurements of a run: start-up, each stage's load (from the last click
// before its briefing to the briefing shown over the built ward), the resident
// memory at each stage's summary and the run's peak, and each shift's
// main-thread CPU time a frame.
void ReportMeasurements(int ward, const std::string& policy, const std::string& output)
{
    const std::regex memory("stage-memory: ward [0-9]+ stage ([0-9]+) rss-kib ([0-9]+)");
    std::string resident;
    for (std::sregex_iterator it(output.begin(), output.end(), memory), end; it != end; ++it)
        resident += " " + (*it)[1].str() + ":" + (*it)[2].str();
    const std::regex load("stage-load: ward [0-9]+ stage ([0-9]+) ms ([0-9]+)");
    std::string loads;
    int slowest = 0;
    for (std::sregex_iterator it(output.begin(), output.end(), load), end; it != end; ++it) {
        loads += " " + (*it)[1].str() + ":" + (*it)[2].str();
        slowest = std::max(slowest, std::stoi((*it)[2]));
    }
    const std::regex cpu("stage-cpu: ward [0-9]+ stage ([0-9]+) [^\n]* main-thread-us-per-frame ([0-9.]+)");
    std::string frameCpu;
    for (std::sregex_iterator it(output.begin(), output.end(), cpu), end; it != end; ++it)
        frameCpu += " " + (*it)[1].str() + ":" + (*it)[2].str();
    std::smatch match;
    const std::string run = "ward " + std::to_string(ward) + " " + policy;
    if (std::regex_search(output, match, std::regex("startup-ms: (-?[0-9]+)")))
        std::cout << run << " startup-ms: " << match[1] << "\n";
    std::cout << run << " level-load-ms per stage (stage:ms):" << loads << " slowest " << slowest << "\n";
    std::cout << run << " rss-kib at each summary (stage:kib):" << resident << "\n";
    std::cout << run << " main-thread CPU a shift frame (stage:us):" << frameCpu << "\n";
    if (std::regex_search(output, match, std::regex("peak-rss-kib: (-?[0-9]+)")))
        std::cout << run << " peak-rss-kib: " << match[1] << "\n";
    ::testing::Test::RecordProperty(policy + "-slowest-level-load-ms", std::to_string(slowest));
}

// One stage in a program of its own: a stage played after others in one run
// does not always play the same (some state of the program carries over
// between shifts in a way that depends on timing), while a stage played
// first in its program does. The idle frames are spent on the main menu
// first (see StageScripts.h).
TProgramRunResult RunStage(int ward, const std::string& policy, int stage, int idleFrames = 0,
                           const std::string& renderer = "-null_renderer", const std::string& desktop = kStageDesktop)
{
    TestSupport::ScratchFolder home;
    TProgramRun run;
    run.mTimeLimitSeconds = renderer == "-gl" ? kDrawnStageRunSeconds : kStageRunSeconds;
    std::string script = "stages-" + std::to_string(ward) + "-" + policy + "-" + std::to_string(stage);
    if (idleFrames > 0)
        script += "-" + std::to_string(idleFrames);
    run.mArguments = {CORVELLE_DRIVER, "--pack", CORVELLE_PACK_DIR, "--script", script, "--name", "Nora",
                      "--desktop", desktop, "--", renderer};
    run.mEnvironment = {{"XDG_DATA_HOME", home.Path().string()},
                        {"SDL_VIDEODRIVER", std::string("offscreen")},
                        {"SDL_AUDIODRIVER", std::string("dummy")},
                        {"XDG_RUNTIME_DIR", std::nullopt}};
    return run.Run();
}

class StageFlowTest : public ::testing::TestWithParam<int> {};

TEST_P(StageFlowTest, TheStrongPlayerWinsEveryStageTheWeakOneNotAllAndTheOutcomesMatchTheTable)
{
    const int ward = GetParam();
    TStageOutcomes outcomes;
    for (const std::string policy : {"strong", "weak"}) {
        std::string transcripts;
        for (int stage = 0; stage < kStagesPerWard; ++stage) {
            const TProgramRunResult result = RunStage(ward, policy, stage);
            ASSERT_FALSE(result.mTimedOut) << result.mOutput;
            ASSERT_TRUE(result.mExited) << result.mOutput;
            ASSERT_EQ(result.mExitCode, 0) << result.mOutput;
            const TStageOutcomes played = ParseOutcomes(result.mOutput);
            ASSERT_EQ(played.size(), 1u) << result.mOutput;
            // Every effect the shift fires is in the pack: the player sees each one.
            const std::size_t missingEffect = result.mOutput.find("no particle clip");
            EXPECT_EQ(missingEffect, std::string::npos)
                << "stage " << stage << " " << policy << ": "
                << result.mOutput.substr(missingEffect == std::string::npos ? 0 : missingEffect, 160);
            // The log says a lasting condition once, and calls no switch the run reads unused.
            EXPECT_LE(CountOf(result.mOutput, "mouse capture not available"), 1) << "stage " << stage << " " << policy;
            EXPECT_EQ(CountOf(result.mOutput, "\"-null_renderer\" is not used"), 0);
            ExpectALostStageLeadsBackToTheMap(result.mOutput, played.begin()->second);
            // A stage built from the pack and played gives the log nothing to
            // warn of: a warning there is a fault of the pack or the game.
            EXPECT_EQ(WarningAndErrorLines(result.mOutput), "") << "stage " << stage << " " << policy;
            outcomes.insert(played.begin(), played.end());
            transcripts += result.mOutput;
        }
        ReportMeasurements(ward, policy, transcripts);
    }

    std::cout << "ward stage policy   points   goal expert healed lost won\n";
    int weakLosses = 0;
    for (int stage = 0; stage < kStagesPerWard; ++stage)
        for (const std::string policy : {"strong", "weak"}) {
            const auto found = outcomes.find(StageKey(ward, stage, policy));
            ASSERT_NE(found, outcomes.end()) << "no outcome for stage " << stage << " " << policy;
            const TStageOutcome& o = found->second;
            char row[128];
            std::snprintf(row, sizeof row, "%4d %5d %-6s %8d %6d %6d %6d %4d %s\n", ward, stage, policy.c_str(),
                          o.mPoints, o.mGoal, o.mExpert, o.mHealed, o.mLost, o.mWon ? "yes" : "no");
            std::cout << row;
            if (policy == "strong")
                EXPECT_TRUE(o.mWon) << "the strong player lost stage " << stage << " of ward " << ward;
            else if (!o.mWon)
                ++weakLosses;
        }
    EXPECT_GT(weakLosses, 0) << "the weak player (every second request) wins every stage of ward " << ward;

    const char* regenerate = std::getenv(kRegenerateVariable);
    if (regenerate && std::string(regenerate) == "1") {
        ASSERT_TRUE(WriteWardRows(ward, outcomes)) << "could not write " << kStageTable;
        std::cout << "wrote ward " << ward << "'s rows of " << kStageTable << "\n";
        return;
    }
    const auto table = ReadTable(ReadFile(kStageTable));
    std::string differences;
    for (const auto& [key, outcome] : outcomes) {
        const auto expected = table.find(key);
        const std::string want = expected == table.end() ? std::string("(no row)") : expected->second;
        std::istringstream fields(want);
        std::string result;
        int points = 0;
        const bool row = static_cast<bool>(fields >> result >> points);
        if (!row || points != outcome.mPoints || result != (outcome.mWon ? "won" : "lost"))
            differences += "  " + key + ": table " + want + ", played " + TableValue(outcome) + "\n";
    }
    EXPECT_TRUE(differences.empty())
        << "ward " << ward << " played differently from " << kStageTable << ":\n"
        << differences << "If the change is meant, write the table again with\n  " << kRegenerateVariable
        << "=1 ctest --test-dir build/dev -R StageFlow\nand commit it with the change.";
}

// The frames a run spends in the menus before a shift depend on how fast the
// loader works, and so on the machine and its load. The shift must not: the
// same stage reached after a few more menu frames replays frame by frame
// (the same digest of every frame's characters, clock and points). The
// frame pacing runs a 16/17/17 ms cycle, so four runs one frame apart start
// at every point of it. The stage is one where that point changed the play.
TEST(StageReplayTest, AStageReplaysFrameByFrameWhateverFramesTheMenusRanBefore)
{
    constexpr int kWard = 1;
    constexpr int kStage = 5;
    const std::regex digest("stage-digest: [^\n]*");
    std::string first;
    for (int idleFrames = 0; idleFrames < 4; ++idleFrames) {
        const TProgramRunResult result = RunStage(kWard, "strong", kStage, idleFrames);
        ASSERT_TRUE(result.mExited && result.mExitCode == 0) << result.mOutput;
        const TStageOutcomes played = ParseOutcomes(result.mOutput);
        std::smatch match;
        ASSERT_EQ(played.size(), 1u) << result.mOutput;
        ASSERT_TRUE(std::regex_search(result.mOutput, match, digest)) << result.mOutput;
        const std::string outcome = TableValue(played.begin()->second) + " " + match.str();
        if (idleFrames == 0)
            first = outcome;
        EXPECT_EQ(outcome, first) << "after " << idleFrames << " more menu frames";
    }
}

// What the scripted player presses and what the ward takes as hit do not
// depend on the renderer: hit masks come from the decoded pictures and the
// player presses where a figure is drawn. So a stage played with OpenGL
// plays frame by frame as it does headless, where the table's outcomes are
// made. The stage is the first ward's third: patients wait at the desk and
// are dragged into rooms all shift long. Both runs are full screen on a small
// desktop: the game still draws every frame at its own size, but the
// rasteriser then scales it into a screen of a tenth of the pixels of its
// window, which halves the cost of the run.
TEST(StageRendererParityTest, AStagePlaysTheSameWithOpenGlAsHeadless)
{
    constexpr int kWard = 0;
    constexpr int kStage = 2;
    constexpr char kSmallDesktop[] = "320x240";
    const std::regex digest("stage-digest: [^\n]*");
    std::string headless;
    for (const std::string renderer : {"-null_renderer", "-gl"}) {
        SCOPED_TRACE(renderer);
        const TProgramRunResult result = RunStage(kWard, "strong", kStage, 0, renderer, kSmallDesktop);
        ASSERT_TRUE(result.mExited && result.mExitCode == 0) << result.mOutput;
        const TStageOutcomes played = ParseOutcomes(result.mOutput);
        std::smatch match;
        ASSERT_EQ(played.size(), 1u) << result.mOutput;
        ASSERT_TRUE(std::regex_search(result.mOutput, match, digest)) << result.mOutput;
        const std::string outcome = TableValue(played.begin()->second) + " " + match.str();
        std::cout << renderer << ": " << outcome << "\n";
        if (renderer == "-null_renderer")
            headless = outcome;
        else
            EXPECT_EQ(outcome, headless);
    }
}

// A neglectful player ("neglect" policy, TGiveUpPlayer) on one stage of each
// ward lets a patient give up in every room, and one at the desk after she
// was dropped on a room; a later patient dropped on each room is served. No
// patient may leave without her walk out, no room may stay taken by a patient
// who has gone, and the shift ends when its last patient has left, not at the
// overtime cap. The stage of each ward is one where all of that happens.
struct TGiveUpStage {
    int mWard;
    int mStage;
    // Whether the neglectful player wins it; the lost one shows where its Continue leads.
    bool mWon;
};

void PrintTo(const TGiveUpStage& stage, std::ostream* out)
{
    *out << "ward " << stage.mWard << " stage " << stage.mStage;
}

class GiveUpFlowTest : public ::testing::TestWithParam<TGiveUpStage> {};

TEST_P(GiveUpFlowTest, PatientsWhoGiveUpLeaveByTheirWalkAndTheirRoomsServeTheNextPatient)
{
    const TGiveUpStage& played = GetParam();
    const TProgramRunResult result = RunStage(played.mWard, "neglect", played.mStage);
    ASSERT_FALSE(result.mTimedOut) << result.mOutput;
    ASSERT_TRUE(result.mExited && result.mExitCode == 0) << result.mOutput;
    const std::string& output = result.mOutput;
    EXPECT_EQ(output.find("leaves without a walk"), std::string::npos) << output;
    EXPECT_EQ(WarningAndErrorLines(output), "");
    EXPECT_EQ(output.find("past its time"), std::string::npos) << "the shift waited for its overtime cap";
    std::smatch clock;
    ASSERT_TRUE(std::regex_search(output, clock, std::regex("stage-clock: [^\n]* time-left (-?[0-9]+)"))) << output;
    EXPECT_GT(std::stoi(clock[1]), -kGiveUpOvertimeCap) << "the shift ended on its overtime cap";
    std::smatch tally;
    ASSERT_TRUE(std::regex_search(output, tally,
                                  std::regex("giveup-tally: [^\n]* rooms ([-0-9,]+) gaveup-in ([-0-9,]+) served-in "
                                             "([-0-9,]+) desk [0-9]+ desk-dropped ([0-9]+) stale ([-0-9,]+)")))
        << output;
    std::cout << tally.str() << "\n";
    EXPECT_EQ(tally[2], tally[1]) << "a patient gives up in every room";
    EXPECT_EQ(tally[3], tally[1]) << "a patient dropped on each room after that is served there";
    EXPECT_GE(std::stoi(tally[4]), 1) << "a patient dropped on a room gives up at the desk";
    EXPECT_EQ(tally[5], "-") << "rooms stay taken by patients who have left the ward";
    const TStageOutcomes outcomes = ParseOutcomes(output);
    ASSERT_EQ(outcomes.size(), 1u) << output;
    EXPECT_EQ(outcomes.begin()->second.mWon, played.mWon) << "the neglected stage is won or lost as it was";
    ExpectALostStageLeadsBackToTheMap(output, outcomes.begin()->second);
}

INSTANTIATE_TEST_SUITE_P(Ward, GiveUpFlowTest,
                         ::testing::Values(TGiveUpStage{0, 3, true}, TGiveUpStage{1, 7, false},
                                           TGiveUpStage{2, 2, true}, TGiveUpStage{3, 5, true},
                                           TGiveUpStage{4, 2, true}),
                         [](const ::testing::TestParamInfo<TGiveUpStage>& stage) {
                             return "Level_0" + std::to_string(stage.param.mWard) + "_Stage" +
                                    std::to_string(stage.param.mStage);
                         });

INSTANTIATE_TEST_SUITE_P(Ward, StageFlowTest, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& ward) {
                             return "Level_0" + std::to_string(ward.param);
                         });

} // namespace
