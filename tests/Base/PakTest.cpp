/*
 * Exercises the Pak file layer over PhysicsFS: which mount answers for a name, and how names match
 * in any letter case and either separator. It also covers what is refused (overlong paths, names
 * leaving a folder, FIFOs, oversized whole-file reads), the stdio-like handle calls, the read-only
 * ipakstream buffer and the layer's stop at exit. Most tests build archives through the fixture's
 * Archive and mScratch, then mount and read through the free Pak functions. A handle from PakOpen
 * is closed with PakClose, and PakDeinit drops every mount, so reads find nothing until the next
 * PakInit and mount.
 */
#include "Base/Files/Pak.h"
#include "Base/Files/PakStream.h"
#include "Base/Log.h"

#include "Support/PakArchiveTest.h"
#include "Support/ScratchFolder.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vela;
using TestSupport::ScratchFolder;
using TestSupport::ZipWriter;

namespace {

// Reads in seven-byte chunks, so chunk edges fall inside the file. The loop stops on 0 at the end
// or on a negative error, keeping only the bytes of successful reads.
std::string ReadAll(PakFile* file)
{
    std::string content;
    char chunk[7];
    int64_t got = 0;
    while ((got = PakRead(chunk, 1, sizeof chunk, file)) > 0)
        content.append(chunk, static_cast<std::size_t>(got));
    return content;
}

// Content of the named file, or "<missing>" when it does not open.
std::string Contents(const char* path)
{
    // A file that does not open, for any reason, reads as "<missing>"; one that opens must also
    // close with 0.
    PakFile* file = PakOpen(path);
    if (file == nullptr)
        return "<missing>";
    std::string content = ReadAll(file);
    EXPECT_EQ(PakClose(file), 0);
    return content;
}

using PakTest = TestSupport::PakArchiveTest;

// A mount with append false goes in front of all earlier mounts, and one with append true goes
// behind them. So the second archive, then the first, answers for "same.txt", the appended folder
// never does, and "only-first.txt" still comes from the first archive.
TEST_F(PakTest, FrontMountHidesEarlierOnesAndAppendedMountComesLast)
{
    const std::string first = Archive("first.zip", {{"same.txt", "first"}, {"only-first.txt", "1"}});
    const std::string second = Archive("second.zip", {{"same.txt", "second"}});
    mScratch.Write("folder/same.txt", "folder");

    ASSERT_TRUE(PakMount(first.c_str(), nullptr, false));
    EXPECT_EQ(Contents("same.txt"), "first");
    ASSERT_TRUE(PakMount(second.c_str(), nullptr, false));
    EXPECT_EQ(Contents("same.txt"), "second");
    ASSERT_TRUE(PakMount((mScratch.Path() / "folder").c_str(), nullptr, true));
    EXPECT_EQ(Contents("same.txt"), "second");
    EXPECT_EQ(Contents("only-first.txt"), "1");
}

// A name an archive answers for is told apart from one that a folder before
// it answers for (a file of a folder may read on another try, an archive
// entry never does), in any letter case.
TEST_F(PakTest, AnArchiveEntryIsToldFromAFileOfAFolderThatAnswersFirst)
{
    const std::string archive = Archive("art.zip", {{"art/plate.png", "archive"}, {"art/only.png", "archive"}});
    mScratch.Write("folder/art/plate.png", "folder");
    ASSERT_TRUE(PakMount(archive.c_str(), nullptr, false));
    // Checked before the folder is mounted, while the archive is the only mount answering for the
    // name.
    EXPECT_TRUE(PakIsArchiveEntry("art/plate.png"));
    ASSERT_TRUE(PakMount((mScratch.Path() / "folder").c_str(), nullptr, false));
    const struct {
        const char* name;
        bool inArchive;
    } cases[] = {
        {"art/plate.png", false}, {"Art\\ONLY.png", true}, {"art/none.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PakIsArchiveEntry(c.name), c.inArchive) << c.name;
}

TEST_F(PakTest, MountPointPrefixesTheArchiveNames)
{
    const std::string archive = Archive("music.zip", {{"theme.ogg", "notes"}});
    // The entry is reached only under its mount point; its bare name finds nothing.
    ASSERT_TRUE(PakMount(archive.c_str(), "music", true));
    EXPECT_EQ(Contents("music/theme.ogg"), "notes");
    EXPECT_EQ(Contents("theme.ogg"), "<missing>");
}

TEST_F(PakTest, DamagedOrMissingArchivesAreNotMounted)
{
    mScratch.Write("not-a-zip.pak", "this is plain text, not an archive");
    const std::string whole = Archive("whole.zip", {{"a.txt", "some content to cut"}});
    std::string bytes = mScratch.Write("unused", "");
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Keeps the first half only; a zip's central directory and end record sit at its end, so the
    // cut archive has neither.
    mScratch.Write("cut.zip", bytes.substr(0, bytes.size() / 2));

    for (const char* name : {"not-a-zip.pak", "cut.zip", "absent.zip"})
        EXPECT_FALSE(PakMount((mScratch.Path() / name).c_str(), nullptr, true)) << name;
    // A null path is refused as a failed mount.
    EXPECT_FALSE(PakMount(nullptr, nullptr, true));
}

struct NameCase {
    const char* query;
    const char* expected;
};

// The parameter goes to Archive to store the entries plain (false) or deflated (true), so every
// look-up is checked against both.
class PakNameTest : public PakTest, public ::testing::WithParamInterface<bool> {};

// Lower-case names come first; a stored name with capitals is reached through
// the name's own case or, failing that, by matching each element case-blind.
TEST_P(PakNameTest, NamesAreFoundInEitherSeparatorAndAnyLetterCase)
{
    const std::string archive = Archive("names.zip",
                                        {{"data/lower.txt", "lower"},
                                         {"readme.txt", "portable"},
                                         {"README.TXT", "capitals"},
                                         {"Images/Nurse.PNG", "nurse"}},
                                        GetParam());
    ASSERT_TRUE(PakMount(archive.c_str(), nullptr, true));

    // "readme.txt" exists in lower case, so both spellings of it give "portable".
    // "Images/Nurse.PNG" has no lower-case twin, so "IMAGES/NURSE.png" falls to the
    // element-by-element match. A leading separator is ignored, while a folder, an empty name or a
    // name below a file finds nothing.
    const NameCase cases[] = {
        {"data/lower.txt", "lower"},
        {"DATA\\LOWER.TXT", "lower"},
        {"\\data\\Lower.txt", "lower"},
        {"README.TXT", "portable"},
        {"readme.txt", "portable"},
        {"Images\\Nurse.PNG", "nurse"},
        {"images/nurse.png", "nurse"},
        {"IMAGES/NURSE.png", "nurse"},
        {"images/nurse.png/more", "<missing>"},
        {"images/absent.png", "<missing>"},
        {"data", "<missing>"},
        {"", "<missing>"},
    };
    for (const NameCase& item : cases) {
        EXPECT_EQ(Contents(item.query), item.expected) << item.query;
        // PakExists agrees with Contents: 1 for every name that reads and 0 for every "<missing>".
        EXPECT_EQ(PakExists(item.query), std::string(item.expected) == "<missing>" ? 0 : 1) << item.query;
    }
}

INSTANTIATE_TEST_SUITE_P(StoredAndDeflated, PakNameTest, ::testing::Bool());

TEST_F(PakTest, FolderNamesWithCapitalsAreFoundCaseBlind)
{
    mScratch.Write("Levels/Ward1.xml", "<level/>");
    // The case-blind match also works on a plain folder's real file names, not only on archive
    // directories.
    ASSERT_TRUE(PakMount(mScratch.Path().c_str(), nullptr, true));
    EXPECT_EQ(Contents("levels\\ward1.xml"), "<level/>");
    EXPECT_EQ(PakExists("LEVELS/WARD1.XML"), 1);
}

TEST_F(PakTest, CaseBlindLookUpSeesArchivesMountedAfterIt)
{
    const std::string first = Archive("first.zip", {{"Images/One.PNG", "one"}});
    const std::string second = Archive("second.zip", {{"Images/Two.PNG", "two"}, {"Sounds/Bell.OGG", "ding"}});
    ASSERT_TRUE(PakMount(first.c_str(), nullptr, true));
    EXPECT_EQ(Contents("images/one.png"), "one");
    // Before the second archive is mounted its names are missing; after it, the case-blind look-up
    // finds them. So any folder listing the look-up keeps must take in later mounts.
    EXPECT_EQ(Contents("images/two.png"), "<missing>");
    ASSERT_TRUE(PakMount(second.c_str(), nullptr, true));
    EXPECT_EQ(Contents("images/two.png"), "two");
    EXPECT_EQ(Contents("sounds/bell.ogg"), "ding");
    EXPECT_EQ(Contents("images/one.png"), "one");
}

TEST_F(PakTest, NamesCannotLeaveTheMountedFolder)
{
    mScratch.Write("outside.txt", "secret");
    mScratch.Write("mounted/inside.txt", "open");
    ASSERT_TRUE(PakMount((mScratch.Path() / "mounted").c_str(), nullptr, true));
    EXPECT_EQ(Contents("inside.txt"), "open");
    // Names with "." or ".." elements are refused outright, in either separator, even
    // "./inside.txt" and "sub/../inside.txt", which would stay inside.
    for (const char* name : {"../outside.txt", "..\\outside.txt", "./inside.txt", "sub/../inside.txt"})
        EXPECT_EQ(Contents(name), "<missing>") << name;
}

TEST_F(PakTest, PathsLongerThanTheLimitAreRefusedNotCut)
{
    // Builds a name of exactly kPakMaxPath bytes: kPakMaxPath - 4 letters with a '/' at every
    // hundredth byte after the first hundred, then ".txt". The slashes keep each element short, so
    // only the whole length sits at the limit.
    std::string longest(kPakMaxPath - 4, 'a');
    for (std::size_t i = 100; i < longest.size(); i += 100)
        longest[i] = '/';
    longest += ".txt";
    ASSERT_EQ(longest.size(), kPakMaxPath);
    const std::string archive = Archive("long.zip", {{longest, "fits"}});
    ASSERT_TRUE(PakMount(archive.c_str(), nullptr, true));

    EXPECT_EQ(Contents(longest.c_str()), "fits");
    // One byte over the limit is refused rather than cut back to the stored name, which it would
    // then match.
    EXPECT_EQ(Contents((longest + "x").c_str()), "<missing>");
    EXPECT_EQ(PakExists((longest + "x").c_str()), 0);
    EXPECT_EQ(PakOpen(nullptr), nullptr);
}

TEST_F(PakTest, WideNamesAreConvertedToUtf8)
{
    // The file gets a UTF-8 name; PakOpenW must convert the wide name to UTF-8 and then match it
    // case-blind.
    mScratch.Write("caf\xC3\xA9.txt", "coffee");
    ASSERT_TRUE(PakMount(mScratch.Path().c_str(), nullptr, true));
    PakFile* file = PakOpenW(L"CAF\u00E9.TXT", L"rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "coffee");
    EXPECT_EQ(PakClose(file), 0);
    EXPECT_EQ(PakOpenW(nullptr, L"rb"), nullptr);
    // A lone surrogate has no UTF-8 form, so the conversion fails and nothing is opened.
    const wchar_t invalid[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
    EXPECT_EQ(PakOpenW(invalid, L"rb"), nullptr);
}

class PakSeekTest : public PakTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        PakTest::SetUp();
        // Ten bytes, stored or deflated according to the parameter, so every seek case runs
        // against both kinds of entry.
        const std::string archive = Archive("digits.zip", {{"digits.txt", "0123456789"}}, GetParam());
        ASSERT_TRUE(PakMount(archive.c_str(), nullptr, true));
        mFile = PakOpen("digits.txt");
        ASSERT_NE(mFile, nullptr);
    }
    void TearDown() override
    {
        // The handle is closed here, before the base fixture's TearDown runs.
        EXPECT_EQ(PakClose(mFile), 0);
        PakTest::TearDown();
    }
    PakFile* mFile = nullptr;
};

TEST_P(PakSeekTest, SeekAnswersLikeTheCLibraryAndKeepsThePositionOnFailure)
{
    struct SeekCase {
        int64_t start;
        int64_t offset;
        int origin;
        int result;
        int64_t position;
    };
    // Origins 0, 1 and 2 count from the start, the current position and the end, and each row
    // first seeks to 5. Success gives 1, so -3 from the end of ten bytes lands on 7. A target
    // below 0 or past 10 gives 0 and an unknown origin gives -1, both leaving the position at 5.
    // So do offsets whose sum would overflow, such as INT64_MAX from the current position.
    const SeekCase cases[] = {
        {5, 2, 0, 1, 2},    {5, 2, 1, 1, 7},   {5, -2, 1, 1, 3},  {5, -3, 2, 1, 7},  {5, 0, 2, 1, 10},
        {5, -1, 0, 0, 5},   {5, -6, 1, 0, 5},  {5, 1, 2, 0, 5},   {5, 11, 0, 0, 5},  {5, 3, 3, -1, 5},
        {5, 0, -1, -1, 5},  {5, INT64_MAX, 1, 0, 5}, {5, INT64_MIN, 2, 0, 5},
    };
    for (const SeekCase& item : cases) {
        ASSERT_NE(PakSeek(mFile, item.start, 0), 0);
        EXPECT_EQ(PakSeek(mFile, item.offset, item.origin), item.result)
            << item.offset << " from origin " << item.origin;
        EXPECT_EQ(PakTell(mFile), item.position) << item.offset << " from origin " << item.origin;
    }
}

TEST_P(PakSeekTest, LengthIsTheWholeSizeWhereverThePositionIs)
{
    // The length stays 10 at the start, middle and end, and asking for it does not move the
    // position.
    for (const int64_t position : {0, 4, 10}) {
        ASSERT_NE(PakSeek(mFile, position, 0), 0);
        EXPECT_EQ(PakLength(mFile), 10);
        EXPECT_EQ(PakTell(mFile), position);
    }
    EXPECT_EQ(PakLength(nullptr), -1);
}

TEST_P(PakSeekTest, ReadCountsWholeItemsAndEofFollowsTheLastByte)
{
    char buffer[16] = {};
    // The count is in items, not bytes: two items of four bytes each.
    EXPECT_EQ(PakRead(buffer, 4, 2, mFile), 2);
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    EXPECT_EQ(PakEof(mFile), 0);
    EXPECT_EQ(PakRead(buffer, 1, 1, mFile), 1);
    EXPECT_EQ(PakEof(mFile), 0);
    EXPECT_EQ(PakRead(buffer, 1, 1, mFile), 1);
    EXPECT_EQ(buffer[0], '9');
    // Eof turns -1 only once the tenth byte has been read, not while one byte is left; a read past
    // the end then gives 0 items.
    EXPECT_EQ(PakEof(mFile), -1);
    EXPECT_EQ(PakRead(buffer, 1, 4, mFile), 0);

    ASSERT_NE(PakSeek(mFile, 0, 0), 0);
    // From the start, 3 items of 4 bytes need 12 of the 10 bytes, so only two whole items are
    // counted.
    EXPECT_EQ(PakRead(buffer, 4, 3, mFile), 2) << "a partial third item is not counted";
    EXPECT_EQ(PakRead(buffer, 0, 3, mFile), 0);
    EXPECT_EQ(PakRead(buffer, 1, 1, nullptr), -1);
    // A size times count that overflows 64 bits is an error, not a short read.
    EXPECT_EQ(PakRead(buffer, UINT64_MAX, 2, mFile), -1);
}

INSTANTIATE_TEST_SUITE_P(StoredAndDeflated, PakSeekTest, ::testing::Bool());

TEST_F(PakTest, NullHandlesFailWithoutCrashing)
{
    EXPECT_EQ(PakClose(nullptr), -1);
    EXPECT_EQ(PakTell(nullptr), -1);
    EXPECT_EQ(PakEof(nullptr), -1);
    // A null handle gets each call's own failure value: -1 for close, tell and eof, and 0 for
    // seek, as a failed seek gives above.
    EXPECT_EQ(PakSeek(nullptr, 0, 0), 0);
}

TEST_F(PakTest, SecondInitKeepsTheRunningFileSystemAndItsMounts)
{
    const std::string archive = Archive("kept.zip", {{"kept.txt", "still here"}});
    ASSERT_TRUE(PakMount(archive.c_str(), nullptr, true));
    // A second init succeeds and leaves the mounts in place. Only PakDeinit drops them, and an
    // init after it starts with none.
    EXPECT_TRUE(PakInit(nullptr));
    EXPECT_EQ(Contents("kept.txt"), "still here");
    PakDeinit();
    EXPECT_EQ(Contents("kept.txt"), "<missing>");
    EXPECT_TRUE(PakInit(nullptr));
    EXPECT_EQ(Contents("kept.txt"), "<missing>");
}

TEST_F(PakTest, WorkingFolderMountStaysPutWhenTheWorkingFolderChanges)
{
    // Stopped first, so the init below is a fresh one, made while the working folder is "root".
    PakDeinit();
    mScratch.Write("root/game.ini", "[game]");
    mScratch.Write("elsewhere/other.txt", "x");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(mScratch.Path() / "root");
    const bool started = PakInit(nullptr);
    // The working folder is moved away before the read, yet "game.ini" must still come from the
    // folder that was current at init.
    std::filesystem::current_path(mScratch.Path() / "elsewhere");
    const std::string content = Contents("game.ini");
    // The working folder is restored before the ASSERT, which would return early and leave the
    // process in the scratch folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(content, "[game]");
}

class PakStreamTest : public PakTest {
protected:
    void SetUp() override
    {
        PakTest::SetUp();
        // The trailing true stores both entries deflated.
        const std::string archive =
            Archive("stream.zip", {{"empty.txt", ""}, {"lines.txt", "first\nsecond\n"}}, true);
        ASSERT_TRUE(PakMount(archive.c_str(), nullptr, true));
    }
};

TEST_F(PakStreamTest, WholeFileIsReadThroughAStandardStream)
{
    ipakstream buffer;
    ASSERT_TRUE(buffer.Open(L"LINES.TXT"));
    // 13 bytes: "first\n" is six and "second\n" is seven.
    EXPECT_EQ(buffer.Size(), 13u);
    std::istream in(&buffer);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
    // The buffer is read-only: a put gives eof, a sync fails and no outside buffer is taken.
    EXPECT_EQ(buffer.sputc('x'), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.pubsync(), -1);
    EXPECT_EQ(buffer.pubsetbuf(nullptr, 0), nullptr);
}

TEST_F(PakStreamTest, EmptyFileGivesAnEmptyStream)
{
    PakFile* file = PakOpen("empty.txt");
    ASSERT_NE(file, nullptr);
    // The buffer is built from an open handle, which is closed at once, so the checks run on the
    // buffer alone.
    ipakstream buffer(file);
    EXPECT_EQ(PakClose(file), 0);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
}

TEST_F(PakStreamTest, OpeningAMissingFileDropsThePreviousContent)
{
    ipakstream buffer;
    ASSERT_TRUE(buffer.Open(L"lines.txt"));
    // A failed Open leaves the buffer empty rather than still holding lines.txt; a buffer never
    // opened also reads as empty.
    EXPECT_FALSE(buffer.Open(L"absent.txt"));
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    ipakstream none;
    EXPECT_EQ(none.sgetc(), std::char_traits<char>::eof());
}

} // namespace

namespace {

// Whole-file reads are bounded by the reader's limit: an archive entry whose
// inflated size is beyond it is refused before a byte is inflated (a few kB
// in the archive may stand for gigabytes), one at the limit is read.
TEST_F(PakTest, WholeFileReadsAreBoundedByTheLimitOfTheirKind)
{
    const std::string blanks(64 * 1024, ' ');
    const std::string archive = Archive("bomb.zip", {{"big.txt", blanks}, {"fits.txt", "abc"}}, true);
    // Checks that 64 KiB of blanks deflated to under an eighth of its size, so the limit below is
    // judged on an entry far larger inflated than packed.
    ASSERT_LT(std::filesystem::file_size(archive), blanks.size() / 8) << "the entry is stored compressed";
    ASSERT_TRUE(PakMount(archive.c_str(), nullptr, false));
    struct Case {
        const char* path;
        uint64_t limit;
        PakLoadResult expected;
        std::size_t size;
    } const cases[] = {
        {"big.txt", blanks.size() - 1, PakLoadResult::Refused, 0},
        {"big.txt", blanks.size(), PakLoadResult::Loaded, blanks.size()},
        {"fits.txt", 3, PakLoadResult::Loaded, 3},
        {"fits.txt", 2, PakLoadResult::Refused, 0},
        {"none.txt", 100, PakLoadResult::Missing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        // Prefilled with {1, 2}, so the size check shows the vector is emptied on a refusal or a
        // missing file and is not left as it was. Exactly at the limit loads, and one byte under
        // is refused.
        std::vector<uint8_t> bytes{1, 2};
        EXPECT_EQ(PakLoadFile(c.path, c.limit, bytes), c.expected);
        EXPECT_EQ(bytes.size(), c.size);
    }
    PakFile* file = PakOpen("big.txt");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes;
    std::string error;
    // The refusal names the inflated size, 65536, and the limit. A position still at 0 shows that
    // the size was judged before any byte was inflated.
    EXPECT_FALSE(PakReadAll(file, 1000, bytes, error));
    EXPECT_NE(error.find("65536 bytes, more than the 1000"), std::string::npos) << error;
    EXPECT_EQ(PakTell(file), 0) << "nothing was inflated";
    PakClose(file);
}

// A FIFO or a device in a mounted folder is no file: opening one would block
// the reader until a writer came.
TEST_F(PakTest, FifosAndDevicesInMountedFoldersAreNotOpened)
{
    // The FIFO takes a name a reader would ask for; the open, exists and load calls must all pass
    // it over.
    ASSERT_EQ(mkfifo((mScratch.Path() / "game.ini").c_str(), 0600), 0);
    ASSERT_TRUE(PakMount(mScratch.Path().c_str(), nullptr, false));
    EXPECT_EQ(PakOpen("game.ini"), nullptr);
    EXPECT_EQ(PakExists("game.ini"), 0);
    std::vector<uint8_t> bytes;
    EXPECT_NE(PakLoadFile("game.ini", 100, bytes), PakLoadResult::Loaded);
}

// A FIFO in the place of an archive is refused without being opened: reading
// it would wait for a writer for ever. The helper thread plays the writer, so
// that a mount that does wait ends all the same and the test fails instead of
// hanging.
TEST_F(PakTest, AFifoInThePlaceOfAnArchiveIsRefusedWithoutWaiting)
{
    const std::string fifo = (mScratch.Path() / "Game.pak").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> mounted{false};
    std::thread writer([&] {
        while (!mounted) {
            // Opening a FIFO for writing without blocking fails while no reader holds it. So this
            // loop only connects while the mount waits in an open, which then returns, and it
            // stops once mounted is set.
            const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    HeldLogLines lines;
    bool answer = true;
    {
        LogHold hold(lines);
        answer = PakMount(fifo.c_str(), nullptr, false);
    }
    // Set only after PakMount has returned, so the writer keeps trying for as long as the mount
    // could wait.
    mounted = true;
    writer.join();
    EXPECT_FALSE(answer);
    ASSERT_EQ(lines.size(), 1u);
    // Exactly one log line, naming the path and the reason.
    EXPECT_EQ(lines[0].mText, "Could not mount '" + fifo + "': it is not a regular file");
}

// A program whose lasting object (a benchmark's fixture, say) stops the
// layer from its destructor at exit: everything the layer made after that
// object (an archive's directory, the folder listings of a case-blind look-up)
// must still be whole for that stop, or the stop writes into freed memory,
// which the AddressSanitizer build turns into a failed exit.
TEST(PakLifetimeTest, AStopFromADestructorRunAtExitFindsTheLayerWhole)
{
    ScratchFolder scratch;
    ZipWriter zip;
    // The capitals make the lower-case open below go through the case-blind look-up, which builds
    // folder listings.
    zip.Add("Folder/Inside.txt", "x", false);
    const std::string archive = scratch.PathOf("exit.zip");
    ASSERT_TRUE(zip.Save(archive));
    // Runs in a child process, which must exit with code 0 and may print anything.
    EXPECT_EXIT(
        {
            struct StopAtExit {
                // Static objects are destroyed in reverse order of construction. Since stop is
                // made before PakInit, its PakDeinit runs after the static objects the layer
                // constructs later have been destroyed.
                ~StopAtExit() { PakDeinit(); }
            };
            static StopAtExit stop;
            const bool mounted = PakInit(nullptr) && PakMount(archive.c_str(), nullptr, false);
            PakFile* file = mounted ? PakOpen("folder/inside.txt") : nullptr;
            PakClose(file);
            std::exit(file != nullptr ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
