/*
 * Checks the gameplay log file kept in the app-data folder. Each line gets a
 * minutes:seconds.hundredths stamp counted from the first line since the log clock was last reset.
 * Lines are appended after whatever the file already holds, texts are cut to kGameplayLogMaxText
 * characters, and a line is dropped when the folder is missing. The fixture points the app-data
 * folder at a scratch folder and runs a virtual clock. It resets the log clock in both set-up and
 * tear-down, so no test sees another's start time.
 */
#include "Base/Files/Paths.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/GameplayLog.h"
#include "Platform/Clock.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using TestSupport::ScratchFolder;

namespace {

class GameplayLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock starts at 123456 ms, a value that never shows because stamps count from the
        // first line.
        Platform::UseVirtualClock(true, 123456);
        Vela::SetAppDataFolder(Vela::Utf8ToWide(scratch.Folder()));
        ResetGameplayLogClock();
    }
    void TearDown() override
    {
        Vela::SetAppDataFolder(L"");
        Platform::UseVirtualClock(false);
        ResetGameplayLogClock();
    }

    std::vector<std::string> Lines() const
    {
        std::istringstream text(scratch.Read(kGameplayLogName));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    ScratchFolder scratch;
};

TEST_F(GameplayLogFile, StampsCountFromTheFirstLineOfTheRun)
{
    struct Step {
        std::uint32_t advanceMs;
        const char* expected;
    };
    // Trace: 125370 ms is 2 min 5.37 s. 9 more gives 125379, still 2:05.37, as hundredths are cut
    // rather than rounded, and 1 more gives 2:05.38. The last step brings the total to 60000000
    // ms, 1000 minutes, wider than the three-character minutes field.
    const std::vector<Step> steps = {
        {0, "[  0:00.00]: :  START Level: 0, Stage: 1"},
        {125370, "[  2:05.37]: :  START Level: 0, Stage: 1"},
        {9, "[  2:05.37]: :  START Level: 0, Stage: 1"},
        {1, "[  2:05.38]: :  START Level: 0, Stage: 1"},
        {60000000 - 125380, "[1000:00.00]: :  START Level: 0, Stage: 1"},
    };
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        Platform::AdvanceVirtualClock(step.advanceMs);
        GameplayLog(" START Level: %d, Stage: %d", 0, 1);
        expected.push_back(step.expected);
    }
    EXPECT_EQ(Lines(), expected);
}

TEST_F(GameplayLogFile, AppendsAcrossRunsAndRestartsTheClock)
{
    scratch.Write(kGameplayLogName, "earlier run\n");
    AppendGameplayLogLine(" CLINIC: ENTER");
    Platform::AdvanceVirtualClock(61000);
    // After the reset the next line counts from zero again, even though 61 s passed. The null line
    // and the null format then write nothing.
    ResetGameplayLogClock();
    AppendGameplayLogLine(" CLINIC: EXIT");
    AppendGameplayLogLine(nullptr);
    GameplayLog(nullptr);
    const std::vector<std::string> expected = {"earlier run", "[  0:00.00]: :  CLINIC: ENTER",
                                               "[  0:00.00]: :  CLINIC: EXIT"};
    EXPECT_EQ(Lines(), expected);
}

TEST_F(GameplayLogFile, LongLinesAreCutAndPercentSignsInTextsStay)
{
    const std::string longText(5000, 'x');
    GameplayLog("%s", longText.c_str());
    // Text given to AppendGameplayLogLine is written as it is, so "%" and "%s" are not read as a
    // format.
    AppendGameplayLogLine("100% done %s");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string prefix = "[  0:00.00]: : ";
    // The 5000-character text keeps only kGameplayLogMaxText characters after the prefix.
    EXPECT_EQ(lines[0], prefix + std::string(kGameplayLogMaxText, 'x'));
    EXPECT_EQ(lines[1], prefix + "100% done %s");
}

TEST_F(GameplayLogFile, MissingFolderDropsTheLine)
{
    // The path names folders that do not exist; no folder is created for the log and no file
    // appears.
    Vela::SetAppDataFolder(Vela::Utf8ToWide(scratch.Folder() + "no/such/folder/"));
    AppendGameplayLogLine("lost");
    EXPECT_FALSE(scratch.Exists("no"));
    EXPECT_FALSE(scratch.Exists(kGameplayLogName));
}

} // namespace
