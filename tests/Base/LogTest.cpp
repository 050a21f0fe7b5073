/*
 * Tests the logger, which writes each line to a text file and an HTML page in the app data folder
 * and copies it to a console on stderr. The fixture replaces the clock with mNow so that elapsed
 * times are exact, and it points the folder at a new scratch folder for each test. The checks
 * cover the line layout in each output, HTML escaping, text limits and replacement of invalid
 * bytes, the buffering of lines logged before the folder is known, writes from several threads,
 * lines held back and replayed later, and limits on file size. They also cover files planted in
 * place of the logs, which must be replaced and never written through.
 */
#include "Base/Console.h"
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/Threads/Thread.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace Vela;
using TestSupport::ScratchFolder;

namespace {

// The text log has to begin with exactly these bytes, once.
const std::string kBom = "\xEF\xBB\xBF";
// Every complete HTML page ends with this, so its presence at the end shows the page is whole
// after each line.
const std::string kTrailer = "</table></body></html>";

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes exactly as written, so the comparisons with "\n" and with the
    // leading marker are exact.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Counts matches that do not overlap, because the search restarts past each one; for example,
    // "aa" is found twice in "aaaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lines kept from earlier tests of this process go to a folder of their own.
        mSavedFolder = GetAppDataFolder();
        // One line is logged while mEarlier is the folder, before the fake clock is set, so
        // anything still pending lands there and not in mFolder.
        SetAppDataFolder(mEarlier.Path().wstring());
        LogMessage("x.cpp", 0, "f", LogDebug, "log test starts");
        // The fake clock reads 5000 at the test's first line, which shows as 0:00.00; each later
        // time is the difference from that value.
        mNow = 5000;
        SetLogClock([this] { return mNow.load(); });
        SetAppDataFolder(mFolder.Path().wstring());
    }
    void TearDown() override
    {
        SetLogClock(nullptr);
        SetAppDataFolder(mSavedFolder);
    }

    std::string Text() const { return ReadFile(mFolder.Path() / "log.txt"); }
    std::string Html() const { return ReadFile(mFolder.Path() / "log.html"); }

    ScratchFolder mEarlier;
    ScratchFolder mFolder;
    std::atomic<uint64_t> mNow{0};
    std::wstring mSavedFolder;
};

// Files planted under the logs' names, before the first line or in place of
// a log kept open: a link is replaced, never written through; a FIFO is
// replaced without blocking; the logs are owner-only whatever the umask.
TEST_F(LogTest, PlantedLinksAndFifosAreReplacedAndTheLogsAreOwnerOnly)
{
    ScratchFolder elsewhere;
    elsewhere.Write("victim.txt", "precious");
    std::filesystem::create_symlink(elsewhere.Path() / "victim.txt", mFolder.Path() / "log.txt");
    ASSERT_EQ(mkfifo((mFolder.Path() / "log.html").c_str(), 0666), 0);
    // With the umask at zero, the 0600 checked below can come only from the logger itself.
    const mode_t oldMask = umask(0);
    LogMessage("a.cpp", 1, "f", LogInfo, "first");
    std::filesystem::remove(mFolder.Path() / "log.txt");
    // A link planted again after the first line tests a log file that was already open.
    std::filesystem::create_symlink(elsewhere.Path() / "victim.txt", mFolder.Path() / "log.txt");
    LogMessage("a.cpp", 2, "f", LogInfo, "second");
    umask(oldMask);
    EXPECT_EQ(elsewhere.Read("victim.txt"), "precious");
    for (const char* name : {"log.txt", "log.html"}) {
        struct stat info;
        ASSERT_EQ(lstat((mFolder.Path() / name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    // The text log planted after the first line replaces the earlier file, so it holds only the
    // "second" line.
    EXPECT_EQ(Count(Text(), "]:I: "), 1u);
    EXPECT_EQ(Count(Html(), "second"), 1u);
}

TEST_F(LogTest, FirstLineRewritesTheTextLogWithAByteOrderMarkLaterLinesAppend)
{
    mFolder.Write("log.txt", "left over from the last run\n");
    // The directory is cut for both separator styles, fields are padded to fixed widths, a line
    // number wider than its field (12345) is shown whole, and an empty message still ends its
    // line.
    LogMessage("/src/Game/Ward.cpp", 42, "Update", LogWarning, "bed %d is free", 3);
    LogMessage("C:\\src\\Common\\Menu.cpp", 7, "Show", LogInfo, "menu");
    LogMessage("Plain.cpp", 12345, "Draw", LogError, "%s", "");
    // The leftover text is gone: the first line rewrites the file, and the lines after it are
    // appended.
    EXPECT_EQ(Text(), kBom +
                          "[Ward.cpp                           ][  42][Update                                       ]"
                          "[  0:00.00]:W: bed 3 is free\n"
                          "[Menu.cpp                           ][   7][Show                                         ]"
                          "[  0:00.00]:I: menu\n"
                          "[Plain.cpp                          ][12345][Draw                                         ]"
                          "[  0:00.00]:E: \n");
}

TEST_F(LogTest, HtmlLogIsACompletePageAfterEveryLine)
{
    mFolder.Write("log.html", "an old page");
    for (int i = 1; i <= 3; ++i) {
        LogMessage("a/Loader.cpp", i, "Load", LogDebug, "line %d", i);
        const std::string page = Html();
        EXPECT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC", 0), 0u);
        ASSERT_GE(page.size(), kTrailer.size());
        EXPECT_EQ(page.substr(page.size() - kTrailer.size()), kTrailer);
        EXPECT_EQ(Count(page, kTrailer), 1u);
        // One row per logged line: the old page is replaced and the trailer is moved down after
        // each line, not repeated.
        EXPECT_EQ(Count(page, "<tr>"), static_cast<std::size_t>(i));
    }
    EXPECT_NE(Html().find("<tr><td id=\"symbol\">[</td><td id=\"file\">Loader.cpp</td><td id=\"symbol\">][</td>"
                          "<td id=\"line\">2</td><td id=\"symbol\">][</td><td id=\"function\">Load</td>"
                          "<td id=\"symbol\">][</td><td id=\"time\">0<span id=\"symbol\">:</span>00"
                          "<span id=\"symbol\">.</span>00</td><td id=\"symbol\">]:</td>"
                          "<td id=\"kind-debug\">D</td><td id=\"symbol\">:</td><td id=\"message-debug\">line 2"
                          "</td></tr>"),
              std::string::npos);
}

TEST_F(LogTest, HtmlLogIsStartedAgainWhenItWentMissing)
{
    LogMessage("a.cpp", 1, "f", LogInfo, "first");
    std::filesystem::remove(mFolder.Path() / "log.html");
    LogMessage("a.cpp", 2, "f", LogInfo, "second");
    const std::string page = Html();
    EXPECT_EQ(page.rfind("<!DOCTYPE", 0), 0u);
    EXPECT_EQ(Count(page, "<tr>"), 1u);
    EXPECT_NE(page.find("second"), std::string::npos);
}

TEST_F(LogTest, MarkupIsEscapedInTheHtmlLogOnly)
{
    LogMessage("x.cpp", 1, "f", LogError, "a<b & \"c\" 'd' caf\xC3\xA9\t!");
    EXPECT_NE(Text().find(":E: a<b & \"c\" 'd' caf\xC3\xA9\t!\n"), std::string::npos);
    // Only the HTML escapes markup, the tab and the non-ASCII letter, which become numeric
    // character references; the text log keeps the bytes as given.
    EXPECT_NE(Html().find("a&lt;b &amp; &quot;c&quot; &#39;d&#39; caf&#233;&#9;!</td>"), std::string::npos);
}

TEST_F(LogTest, LevelsPrintTheirLetterOrABlank)
{
    const struct {
        int level;
        const char* text;
        const char* html;
    } cases[] = {
        {LogDebug, ":D: m\n", "<td id=\"kind-debug\">D</td><td id=\"symbol\">:</td><td id=\"message-debug\">m</td>"},
        {LogInfo, ":I: m\n", "<td id=\"kind-info\">I</td><td id=\"symbol\">:</td><td id=\"message-info\">m</td>"},
        {LogWarning, ":W: m\n",
         "<td id=\"kind-warning\">W</td><td id=\"symbol\">:</td><td id=\"message-warning\">m</td>"},
        {LogError, ":E: m\n", "<td id=\"kind-error\">E</td><td id=\"symbol\">:</td><td id=\"message-error\">m</td>"},
        {7, ": : m\n", "]:</td><td></td><td id=\"symbol\">:</td><td>m</td></tr>"},
        {-1, ": : m\n", "]:</td><td></td><td id=\"symbol\">:</td><td>m</td></tr>"},
    };
    // Each level gets a new folder, so each case is the first line of fresh files.
    for (const auto& item : cases) {
        ScratchFolder folder;
        SetAppDataFolder(folder.Path().wstring());
        LogMessage("x.cpp", 1, "f", item.level, "m");
        EXPECT_NE(ReadFile(folder.Path() / "log.txt").find(item.text), std::string::npos) << item.level;
        EXPECT_NE(ReadFile(folder.Path() / "log.html").find(item.html), std::string::npos) << item.level;
    }
}

TEST_F(LogTest, ElapsedTimeCountsFromTheFirstLine)
{
    LogMessage("x.cpp", 1, "f", LogInfo, "start");
    // 61234 ms is 61.234 s, shown as 1:01.23; adding another hour gives 61:01.23, so the minutes
    // are not wrapped into hours.
    mNow += 61234;
    LogMessage("x.cpp", 2, "f", LogInfo, "later");
    mNow += 60 * 60000;
    LogMessage("x.cpp", 3, "f", LogInfo, "an hour on");
    EXPECT_NE(Text().find("[  1:01.23]:I: later\n"), std::string::npos);
    EXPECT_NE(Text().find("[ 61:01.23]:I: an hour on\n"), std::string::npos);
    EXPECT_NE(Html().find("<td id=\"time\">1<span id=\"symbol\">:</span>01<span id=\"symbol\">.</span>23</td>"),
              std::string::npos);
}

TEST_F(LogTest, LongTextsAreCutAtACharacterBoundary)
{
    const std::string longText(3000, 'x');
    testing::internal::CaptureStderr();
    LogMessage("x.cpp", 1, "f", LogInfo, "%s", longText.c_str());
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(Text().find(":I: " + std::string(kLogMaxText, 'x') + "\n"), std::string::npos);
    // The files cut at kLogMaxText bytes and the console cuts at Console::kMaxText, each
    // separately.
    EXPECT_EQ(Text().find(std::string(kLogMaxText + 1, 'x')), std::string::npos);
    EXPECT_NE(Html().find(">" + std::string(kLogMaxText, 'x') + "</td>"), std::string::npos);
    EXPECT_NE(console.find(":I: " + std::string(Console::kMaxText, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(console.find(std::string(Console::kMaxText + 1, 'x')), std::string::npos);

    // An e with acute accent (two bytes) straddling the limit is dropped whole.
    const std::string straddling = std::string(kLogMaxText - 1, 'y') + "\xC3\xA9" + "tail";
    LogMessage("x.cpp", 2, "f", LogInfo, "%s", straddling.c_str());
    EXPECT_NE(Text().find(":I: " + std::string(kLogMaxText - 1, 'y') + "\n"), std::string::npos);
}

TEST_F(LogTest, InvalidUtf8IsReplacedInEverySink)
{
    LogMessage("x.cpp", 1, "f", LogInfo, "bad \xFF byte");
    // The bad byte becomes a replacement character in each output, written as bytes in the text
    // and as &#65533; in the HTML.
    EXPECT_NE(Text().find(":I: bad \xEF\xBF\xBD byte\n"), std::string::npos);
    EXPECT_NE(Html().find("bad &#65533; byte"), std::string::npos);
}

TEST_F(LogTest, LinesBeforeTheFolderIsKnownReachTheFilesOnceItIs)
{
    ScratchFolder working;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(working.Path());
    // Not set yet, then set to folders that would land in the working folder.
    SetAppDataFolder(L"");
    LogMessage("x.cpp", 1, "f", LogInfo, "early one");
    mNow += 1500;
    SetAppDataFolder(L"C:\\Users\\nurse\\");
    LogMessage("x.cpp", 2, "f", LogInfo, "early two");
    SetAppDataFolder(L"relative");
    LogMessage("x.cpp", 2, "f", LogInfo, "early three");
    const bool nothingInWorkingFolder = std::filesystem::is_empty(working.Path());
    std::filesystem::current_path(previous);
    EXPECT_TRUE(nothingInWorkingFolder);

    ScratchFolder user;
    user.Write("log.txt", "previous run");
    SetAppDataFolder(user.Path().wstring() + L"/");
    mNow += 1000;
    LogMessage("x.cpp", 3, "f", LogInfo, "after");
    const std::string text = ReadFile(user.Path() / "log.txt");
    // The buffered lines are written into the new folder with one leading marker, replacing what
    // the file held before, in their order and with their original times (1500 ms shows as
    // 0:01.50).
    EXPECT_EQ(text.rfind(kBom + "[x.cpp", 0), 0u);
    EXPECT_EQ(Count(text, kBom), 1u);
    const std::size_t one = text.find("[  0:00.00]:I: early one\n");
    const std::size_t two = text.find("[  0:01.50]:I: early two\n");
    const std::size_t three = text.find("[  0:01.50]:I: early three\n");
    const std::size_t after = text.find("[  0:02.50]:I: after\n");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    ASSERT_NE(three, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_LT(three, after);
    // The HTML page gets all four lines too.
    EXPECT_EQ(Count(ReadFile(user.Path() / "log.html"), "<tr>"), 4u);
}

TEST_F(LogTest, EarlyLinesBeyondTheLimitAreCountedInANote)
{
    SetAppDataFolder(L"");
    // Five lines more than the buffer holds.
    for (std::size_t i = 0; i < kLogEarlyLines + 5; ++i)
        LogMessage("x.cpp", 1, "f", LogDebug, "early %zu", i);
    SetAppDataFolder(mFolder.Path().wstring());
    LogMessage("x.cpp", 2, "f", LogInfo, "folder known");
    const std::string text = Text();
    EXPECT_EQ(Count(text, ":D: early "), kLogEarlyLines);
    // The lines that did not fit are not written; a warning with their count comes before the
    // lines logged once the folder is known.
    const std::size_t note = text.find(":W: 5 lines logged before the log folder was known are missing here\n");
    ASSERT_NE(note, std::string::npos);
    EXPECT_LT(note, text.find(":I: folder known\n"));
}

struct Writer {
    int mIndex;
};

// Matches the entry function that StartThread takes; each thread writes 50 lines tagged with its
// index.
int WriteLines(void* argument)
{
    const int index = static_cast<Writer*>(argument)->mIndex;
    for (int i = 0; i < 50; ++i)
        LogMessage("thread.cpp", index, "Worker", LogInfo, "thread %d line %d", index, i);
    return 0;
}

TEST_F(LogTest, LinesFromSeveralThreadsAreAllWrittenWhole)
{
    std::vector<Writer> writers{{0}, {1}, {2}, {3}};
    std::vector<std::unique_ptr<Thread>> threads;
    for (Writer& writer : writers)
        threads.push_back(StartThread(WriteLines, &writer, 0));
    for (auto& thread : threads) {
        ASSERT_NE(thread, nullptr);
        WaitForever(*thread);
    }
    const std::string text = Text();
    // Four threads of 50 lines give 200 newlines and 200 function fields, so no line was split or
    // merged with another.
    EXPECT_EQ(Count(text, "\n"), 200u);
    EXPECT_EQ(Count(text, "][Worker"), 200u);
    const std::string page = Html();
    EXPECT_EQ(Count(page, "<tr>"), 200u);
    EXPECT_EQ(page.substr(page.size() - kTrailer.size()), kTrailer);
}

TEST(ConsoleTest, OneConsoleIsCreatedAndItsShowFlagFollowsTheWish)
{
    const std::shared_ptr<Console> console = GetConsole();
    ASSERT_NE(console, nullptr);
    // GetConsole hands out the same console every time.
    EXPECT_EQ(GetConsole(), console);
    ShowConsole(true);
    EXPECT_TRUE(console->IsShown());
    ShowConsole(false);
    EXPECT_FALSE(console->IsShown());
}

TEST(ConsoleTest, LinesShowTimeLevelAndText)
{
    // The console takes 1000 as its start time; times are measured from it.
    Console console(1000);
    testing::internal::CaptureStderr();
    console.Append(LogWarning, 1000 + 61234, L"caf\u00E9");
    // A time before the start shows as 0:00.00, and an unknown level shows a blank letter; wide
    // text reaches stderr as UTF-8.
    console.Append(9, 500, L"before the start");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[  1:01.23]:W: caf\xC3\xA9\n[  0:00.00]: : before the start\n");
}

} // namespace

// Lines logged under a hold are kept, in order, off the files, and written
// when replayed, on the replaying thread; a hold ends with its scope, and
// other threads log as usual meanwhile.
TEST_F(LogTest, HeldLinesAreWrittenOnlyWhenReplayed)
{
    // Receives the lines logged on this thread while a LogHold on it is alive.
    HeldLogLines held;
    {
        const LogHold hold(held);
        LogMessage("a.cpp", 1, "f", LogWarning, "held %d", 1);
        LogMessage("a.cpp", 2, "f", LogDebug, "held %d", 2);
        // Another thread logs while the hold is active; its line goes straight to the files.
        std::thread other([] { LogMessage("b.cpp", 3, "g", LogInfo, "not held"); });
        other.join();
    }
    LogMessage("a.cpp", 4, "f", LogInfo, "after the hold");
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].mText, "held 1");
    EXPECT_EQ(held[0].mLevel, LogWarning);
    EXPECT_EQ(Count(Text(), "held "), 0u);
    EXPECT_EQ(Count(Text(), "not held"), 1u);
    // Replaying writes the held lines now, after the later "after the hold" line, at their own
    // level and in the order they were held.
    ReplayLogLines(held);
    const std::string text = Text();
    EXPECT_LT(text.find("after the hold"), text.find("held 1"));
    EXPECT_LT(text.find("held 1"), text.find("held 2"));
    EXPECT_NE(text.find(":W: held 1"), std::string::npos) << text;
}

// A long session must not fill the disk: each file stops taking debug lines
// past kLogDebugBytes and every line past kLogFileBytes, with one note for
// each in the file; the HTML page stays complete.
TEST_F(LogTest, EachLogFileIsBoundedWithANoteWhereLinesStop)
{
    const std::string filler(2000, 'x');
    // The console's copy of these lines goes to stderr; it is not looked at here.
    testing::internal::CaptureStderr();
    const auto size = [this](const char* name) {
        return static_cast<long long>(std::filesystem::file_size(mFolder.Path() / name));
    };
    // Lines enough for twice the bound.
    const long long lines = 2 * kLogDebugBytes / static_cast<long long>(filler.size());
    for (long long i = 0; i < lines; ++i)
        LogMessage("x.cpp", 1, "f", LogDebug, "debug %s", filler.c_str());
    LogMessage("x.cpp", 2, "f", LogInfo, "still told");
    const std::string debugNote = "debug lines are no longer written to it";
    for (const std::string& log : {Text(), Html()}) {
        EXPECT_EQ(Count(log, debugNote), 1u);
        EXPECT_NE(log.find("still told"), std::string::npos);
        // Nothing of the debug lines after the note.
        EXPECT_EQ(log.find("debug xx", log.find(debugNote)), std::string::npos);
    }
    // Once past kLogDebugBytes each file takes no more debug lines, so it stays near that size
    // while info lines still get through.
    EXPECT_LT(size("log.txt"), kLogDebugBytes + 10000);
    EXPECT_LT(size("log.html"), kLogDebugBytes + 10000);

    // Error lines enough to make twice kLogFileBytes, to reach the limit for all lines.
    for (long long i = 0; i < 2 * kLogFileBytes / static_cast<long long>(filler.size()); ++i)
        LogMessage("x.cpp", 3, "f", LogError, "error %s", filler.c_str());
    const std::string fullNote = "has reached its size limit; later lines are not written to it";
    for (const std::string& log : {Text(), Html()}) {
        EXPECT_EQ(Count(log, fullNote), 1u);
        EXPECT_EQ(log.find("error xx", log.find(fullNote)), std::string::npos);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_LT(size("log.txt"), kLogFileBytes + 10000);
    EXPECT_LT(size("log.html"), kLogFileBytes + 10000);
    const std::string html = Html();
    // Even after it stops taking lines, the HTML file still ends with the trailer.
    EXPECT_EQ(html.compare(html.size() - kTrailer.size(), kTrailer.size(), kTrailer), 0);
}
