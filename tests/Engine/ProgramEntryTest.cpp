/*
 * Tests the program entry, which reads the first line of game.ini, selects the first registered
 * game description with exactly that name, and then either calls the runner with that
 * description's profile section or shows an error box and returns 1. Each test's SetUp registers
 * the three test games (only the first call registers them) and clears any current selection. It
 * also routes message boxes to RecordBox, which stores them in gShownBoxes; TearDown removes that
 * hook. Run passes a one-argument argument list and a runner that records its section and answers
 * 7, so a result of 7 proves the runner was reached.
 */
#include "Engine/ProgramEntry.h"
#include "Engine/TGameDescription.h"
#include "Platform/MessageBox.h"
#include "Support/MountedScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using TestSupport::MountedScratchFolder;

namespace {

// Registered once for the whole test program: the registry only grows.
TGameDescription& Described(const char* name, const char* title, int section)
{
    // The vector owns each description on the heap, so the raw pointer handed to
    // RegisterGameDescription keeps pointing at the same object when the vector reallocates.
    static std::vector<std::unique_ptr<TGameDescription>> descriptions;
    descriptions.push_back(std::make_unique<TGameDescription>());
    TGameDescription& description = *descriptions.back();
    description.mName = name;
    description.mTitle = title;
    description.mProfileSection = section;
    RegisterGameDescription(&description);
    return description;
}

void RegisterTestGames()
{
    // A function-local static runs its initializer once per program, so SetUp can call this before
    // every test without registering duplicates. Two "Ward Game" entries, with sections 3 and 4,
    // let the tests check that the first one registered wins.
    static const bool registered = [] {
        Described("Ward Game", "first ward", 3);
        Described("Ward Game", "second ward", 4);
        Described("Night Shift Game", "night shift", 5);
        return true;
    }();
    // The flag exists only to force the one-time initializer; the cast marks it as used.
    static_cast<void>(registered);
}

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned style = 0;
};
// RecordBox has no state of its own, so the boxes it records land here. SetUp empties the list for
// each test.
std::vector<ShownBox> gShownBoxes;

int RecordBox(const std::string& text, const std::string& caption, Platform::UINT style)
{
    gShownBoxes.push_back({text, caption, style});
    // Answers as if OK had been pressed, so the entry goes on without waiting for input.
    return Platform::IDOK;
}

class ProgramEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestGames();
        // A failed selection leaves no current description (the later tests check this). Each test
        // therefore starts with GetCurrentGameDescription() returning null.
        SelectGameDescription("no game has this name");
        gShownBoxes.clear();
        Platform::SetMessageBoxResponder(RecordBox);
        // Without the mounted folder, game.ini would be written nowhere, so the test stops here.
        ASSERT_TRUE(folder.IsMounted());
    }
    void TearDown() override { Platform::SetMessageBoxResponder(nullptr); }

    void WriteGameIni(const std::string& content) const
    {
        // The content is copied byte by byte, so embedded NUL bytes and byte-order-mark bytes
        // reach the file unchanged.
        folder.Write("game.ini", std::vector<std::uint8_t>(content.begin(), content.end()));
    }

    // Runs the entry with a runner that records its section and answers 7.
    int Run()
    {
        // The argument list must be writable char arrays because the entry takes char**.
        char program[] = "corvelle";
        char* arguments[] = {program, nullptr};
        // runnerSection is set only inside the runner, so it stays empty whenever the entry fails
        // before calling it.
        return RunProgramEntry(1, arguments, [this](int count, char** list, int section) {
            runnerSection = section;
            EXPECT_EQ(count, 1);
            EXPECT_STREQ(list[0], "corvelle");
            return 7;
        });
    }

    MountedScratchFolder folder;
    std::optional<int> runnerSection;
};

struct SelectingCase {
    const char* label;
    std::string content;
    const char* title;
    int section;
};

TEST_F(ProgramEntry, FirstLineSelectsTheFirstDescriptionOfThatName)
{
    // Each case expects the title and section chosen. "Ward Game" yields section 3, not 4, and
    // only the first line counts. A leading byte-order mark, surrounding blanks and tabs, and a
    // lone carriage return as the line end are all handled.
    const std::vector<SelectingCase> cases = {
        {"second line ignored", "Ward Game\r\nNight Shift Game\r\n", "first ward", 3},
        {"byte-order mark, no line break", "\xEF\xBB\xBFNight Shift Game", "night shift", 5},
        {"blanks and tabs around", " \t Night Shift Game\t \n", "night shift", 5},
        {"lone carriage return", "Ward Game\rrest", "first ward", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case leaves a description selected, so the selection is cleared before each
        // run.
        SelectGameDescription("no game has this name");
        runnerSection.reset();
        WriteGameIni(c.content);
        EXPECT_EQ(Run(), 7);
        ASSERT_NE(GetCurrentGameDescription(), nullptr);
        EXPECT_EQ(GetCurrentGameDescription()->mTitle, c.title);
        EXPECT_EQ(runnerSection, c.section);
        EXPECT_TRUE(gShownBoxes.empty());
    }
}

TEST_F(ProgramEntry, UnknownOrDamagedNameShowsTheMessageAndEndsWithOne)
{
    // Every case must fail. Matching is case-sensitive, and a double blank inside the name is not
    // collapsed. A leading line break makes the first line empty, and only one byte-order mark is
    // removed. The explicit length 13 (three bytes, nine letters, one byte) keeps the leading NUL,
    // which would otherwise end the literal.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"other letter case", "ward game"},
        {"blank inside the name", "Ward  Game"},
        {"empty file", ""},
        {"only a line break", "\r\nWard Game"},
        {"binary bytes", std::string("\x00\xFF\xFEWard Game\x01", 13)},
        {"byte-order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFWard Game"},
    };
    for (const auto& [label, content] : cases) {
        SCOPED_TRACE(label);
        // Each failing case records exactly one box, so the list is emptied before each run.
        gShownBoxes.clear();
        runnerSection.reset();
        WriteGameIni(content);
        EXPECT_EQ(Run(), 1);
        EXPECT_FALSE(runnerSection.has_value());
        EXPECT_EQ(GetCurrentGameDescription(), nullptr);
        ASSERT_EQ(gShownBoxes.size(), 1u);
        EXPECT_EQ(gShownBoxes[0].text, "Game data files were corrupted. Please reinstall the game.");
        EXPECT_EQ(gShownBoxes[0].caption, "Playgate");
        // Only the error-icon bit is compared, so other style bits may also be set.
        EXPECT_EQ(gShownBoxes[0].style & Platform::MB_ICONERROR, Platform::MB_ICONERROR);
    }
}

TEST_F(ProgramEntry, MissingGameIniShowsTheMessageAndEndsWithOne)
{
    // Nothing is written to the folder here, so the entry finds no game.ini and takes the error
    // path.
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(runnerSection.has_value());
    ASSERT_EQ(gShownBoxes.size(), 1u);
    EXPECT_EQ(gShownBoxes[0].caption, "Playgate");
}

TEST_F(ProgramEntry, ReadFirstLineKeepsBlanksInsideAndReportsMissingFiles)
{
    // The bytes are a leading tab, "a", two blanks, "b", a trailing blank, then a line break and
    // "c".
    folder.Write("names.txt", {'\t', 'a', ' ', ' ', 'b', ' ', '\n', 'c'});
    std::string line = "untouched";
    ASSERT_TRUE(ReadFirstLine("names.txt", line));
    EXPECT_EQ(line, "a  b");
    line = "untouched";
    // A missing file returns false and leaves the output string as it was.
    EXPECT_FALSE(ReadFirstLine("absent.txt", line));
    EXPECT_EQ(line, "untouched");
}

TEST_F(ProgramEntry, RegistryKeepsOrderAndFindsOnlyWholeExactNames)
{
    const auto& list = GetGameDescriptionList();
    // Other tests may register descriptions too, and the registry only grows, so only a lower
    // bound is checked.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(FindGameDescription("Ward Game")->mTitle, "first ward");
    // Lookup does no trimming or case folding; a trailing blank, other case, a prefix or an empty
    // name all find nothing.
    for (const char* name : {"Ward", "Ward Game ", "WARD GAME", ""})
        EXPECT_EQ(FindGameDescription(name), nullptr) << name;
    // A failed selection also leaves no current description.
    EXPECT_EQ(SelectGameDescription("Ward"), nullptr);
    EXPECT_EQ(GetCurrentGameDescription(), nullptr);
}

} // namespace
