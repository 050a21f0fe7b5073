// The first stage's tutorial through the whole program: a new player answers
// Yes to the tips and follows every step with the real input (the driver's
// "tutorial" script, TutorialScript.cpp); the steps show in the ward's order,
// the clock stands still while one shows (the driver fails the run if it
// moves), play goes on after the last step, and a second start of the stage
// does not ask again because the profile keeps the answer.
#include "ProgramRun.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

// Named: program_tests is built as one unity source with the other flow tests.
namespace TutorialFlow {
namespace {

constexpr char kUserFolder[] = "Corvelle/Infirmary Scurry/";

// The text after `key` up to the end of its transcript line; empty when absent.
std::string LineAfter(const std::string& output, const std::string& key)
{
    const std::size_t at = output.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + key.size();
    return output.substr(from, output.find('\n', from) - from);
}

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
    while (std::getline(lines, line))
        if (line.find("]:E:") != std::string::npos)
            errors += line + "\n";
    return errors;
}

TEST(TutorialFlowTest, ANewPlayerFollowsTheFirstStagesTipsAndIsAskedOnlyOnce)
{
    TestSupport::ScratchFolder home;
    TProgramRun run;
    run.mArguments = {CORVELLE_DRIVER, "--pack", CORVELLE_PACK_DIR, "--script", "tutorial", "--name", "Nora",
                      "--desktop", "1920x1080", "--", "-null_renderer"};
    run.mEnvironment = {{"XDG_DATA_HOME", home.Path().string()},
                        {"SDL_VIDEODRIVER", std::string("offscreen")},
                        {"SDL_AUDIODRIVER", std::string("dummy")},
                        {"XDG_RUNTIME_DIR", std::nullopt}};
    const TProgramRunResult result = run.Run();
    const std::string& out = result.mOutput;
    ASSERT_FALSE(result.mTimedOut) << out;
    EXPECT_TRUE(result.mExited) << out;
    EXPECT_EQ(result.mExitCode, 0) << out;

    EXPECT_EQ(LineAfter(out, "tutorial question: "), "Tips / Would you like a few tips on how to play?") << out;
    // Every step in the ward's order; the arrival ends in the frame it shows,
    // so the driver may not see it.
    const std::string seen = LineAfter(out, "tutorial steps seen: ");
    EXPECT_TRUE(seen == "Welcome,Arrival,ToRoom,ToBed,InBed,Fetch,Bring,Chart,ChartBack,Again,AgainBack,Cured,Bag,Laundry,Play" ||
                seen == "Welcome,ToRoom,ToBed,InBed,Fetch,Bring,Chart,ChartBack,Again,AgainBack,Cured,Bag,Laundry,Play")
        << out;
    // The answers the steps refuse, and the clock: the whole tutorial takes
    // no time of the shift (3:00 on the first stage).
    for (const char* line : {"a drop into room 2 is refused", "a click on the chart stand is refused",
                             "patients 0", "the laundry bag shows ", "tutorial over: the clock runs",
                             "second start: the tips show without a question", "tips skipped: step index 15 of 15"})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    // The clock shows the same time from the first step to the last.
    const std::string welcome = LineAfter(out, "welcome: time ");
    ASSERT_GE(welcome.size(), 5u) << out;
    EXPECT_EQ(LineAfter(out, "before play: time ").substr(0, 5), welcome.substr(0, 5)) << out;
    EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;

    // The guided patient earned points, and play went on: more patients came and were served.
    std::smatch before;
    ASSERT_TRUE(std::regex_search(out, before, std::regex("before play: time [0-9:]+, points ([0-9]+)"))) << out;
    std::smatch played;
    ASSERT_TRUE(std::regex_search(out, played,
                                  std::regex("played on: time [0-9:]+, points ([0-9]+), patients ([0-9]+), orders")))
        << out;
    EXPECT_GT(std::stoi(before[1]), 0) << out;
    EXPECT_GT(std::stoi(played[1]), std::stoi(before[1])) << out;

    const std::string profile = home.Read(std::string(kUserFolder) + "Profile_01.xml");
    EXPECT_EQ(StoredValue(profile, "1.Tutorial.All.Asked"), 1) << profile;
    EXPECT_EQ(StoredValue(profile, "1.Tutorial.All.Skip"), 0) << profile;
    EXPECT_EQ(ErrorLines(home.Read(std::string(kUserFolder) + "log.txt")), "");
}

} // namespace
} // namespace TutorialFlow
