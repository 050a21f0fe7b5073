// Log writers: "log.txt" (UTF-8 with a byte-order mark, one formatted line per
// call) and "log.html" (a page that is complete after every line: each new row
// overwrites the closing trailer and writes it again), then the console.
// The formatted text is taken as UTF-8; invalid sequences become U+FFFD.
#include "Base/Log.h"

#include "Base/Console.h"
#include "Base/Files/Paths.h"
#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"
#include "Platform/SafeFile.h"

#include <utf8.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <deque>
#include <memory>
#include <mutex>

namespace Vela {

namespace {

const char kHtmlHead[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><title>Log</title>"
    "<style type=\"text/css\">body { background-color: #161616; color: #FF8080; "
    "font-family: Consolas,\"Courier New\",monospace; } #kind-debug { color: #36FF36; } "
    "#kind-warning { color: #FFFF2D; } #kind-error { color: #FF4719; } #kind-info { color: #3399FF; } "
    "#message-debug { color: #80FF80; } #message-warning { color: #FFFF80; } "
    "#message-error { color: #FF704D; } #message-info { color: #8AC5FF; } "
    "#time { color: #80FF00; text-align: right; } #symbol { color: #C0C0C0; } "
    "#file { color: #80C0A0; } #function { color: #D0D030; } "
    "#line { color: #FFC070; text-align: right; } "
    "table { border-top-style: none; outline: 0 none; padding: 0; } "
    "tr { border-top-style: none; outline: 0 none; padding: 0; } "
    "td { border-collapse: separate; border-spacing: 0; border-top-style: none; font-size: 10pt; "
    "line-height: 10pt; outline: 0 none; padding: 0 0 0 0; white-space: pre; }"
    "</style></head><body><table>";
const char kHtmlTrailer[] = "</table></body></html>";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Opening of the level cell, the separator and the message cell. A level
// without a name gets an empty level cell, so the row stays well formed.
const char* HtmlLevelCells(int level)
{
    static const char* const kCells[] = {
        "<td id=\"kind-debug\">D</td><td id=\"symbol\">:</td><td id=\"message-debug\">",
        "<td id=\"kind-info\">I</td><td id=\"symbol\">:</td><td id=\"message-info\">",
        "<td id=\"kind-warning\">W</td><td id=\"symbol\">:</td><td id=\"message-warning\">",
        "<td id=\"kind-error\">E</td><td id=\"symbol\">:</td><td id=\"message-error\">",
    };
    return level >= 0 && level <= 3 ? kCells[level] : "<td></td><td id=\"symbol\">:</td><td>";
}

struct LogLine {
    std::string mFile;
    int mLine = 0;
    std::string mFunction;
    int mLevel = 0;
    std::string mText;
    uint64_t mTime = 0;
};

std::string ValidUtf8(const char* text, std::size_t length)
{
    std::string valid;
    utf8::replace_invalid(text, text + length, std::back_inserter(valid));
    return valid;
}

std::string TextLine(const LogLine& line, const LogElapsed& elapsed)
{
    return StrFormat("[%-35s][%4d][%-45s][%3u:%02u.%02u]:%s: ", line.mFile.c_str(), line.mLine,
                     line.mFunction.c_str(), elapsed.minutes, elapsed.seconds, elapsed.hundredths,
                     LogLevelLetter(line.mLevel)) +
           line.mText + "\n";
}

std::string HtmlRow(const LogLine& line, const LogElapsed& elapsed)
{
    return StrFormat("<tr><td id=\"symbol\">[</td><td id=\"file\">%s</td><td id=\"symbol\">][</td>"
                     "<td id=\"line\">%d</td><td id=\"symbol\">][</td><td id=\"function\">%s</td>"
                     "<td id=\"symbol\">][</td><td id=\"time\">%u<span id=\"symbol\">:</span>%02u"
                     "<span id=\"symbol\">.</span>%02u</td><td id=\"symbol\">]:</td>",
                     XmlEscape(line.mFile).c_str(), line.mLine, XmlEscape(line.mFunction).c_str(),
                     elapsed.minutes, elapsed.seconds, elapsed.hundredths) +
           HtmlLevelCells(line.mLevel) + XmlEscape(line.mText) + "</td></tr>" + kHtmlTrailer;
}

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// One log file, open from its first line on: each line costs one write
// instead of an open, checks and a close.
struct KeptLogFile {
    FilePtr mFile{nullptr, std::fclose};
    long long mSize = 0; // bytes written so far
    long long mNext = 0; // where the next line goes
    // The file passed kLogDebugBytes, kLogFileBytes: its note is written.
    bool mDebugCut = false;
    bool mFull = false;
};

// Writes one line: the file is started anew, head first, on the first line of
// the run or when it went missing or changed size behind the log's back; each
// later line goes `backUp` bytes before the end of the last one. The files
// are the user's own (0600) and never written through a link planted in
// their place.
void WriteLogLine(KeptLogFile& log, const std::string& path, const char* head, long long backUp,
                  const std::string& line)
{
    if (log.mFile && LinkedFileSize(log.mFile.get()) != log.mSize)
        log.mFile.reset();
    if (!log.mFile) {
        std::string error;
        log.mFile.reset(OpenPrivateFile(path, true, error));
        const std::string start(head);
        if (!log.mFile || !WriteFileAt(log.mFile.get(), start, 0)) {
            log.mFile.reset();
            return;
        }
        log.mSize = static_cast<long long>(start.size());
        log.mNext = log.mSize;
    }
    if (WriteFileAt(log.mFile.get(), line, log.mNext)) {
        log.mSize = log.mNext + static_cast<long long>(line.size());
        log.mNext = log.mSize - backUp;
        return;
    }
    // A part may have been written (a full disk): the next line starts over
    // from whatever size the file has then.
    log.mSize = LinkedFileSize(log.mFile.get());
}

// The folder of the files is the per-user data folder, looked up for every
// line. Until it is known (and absolute) lines are kept in memory; the first
// line after it is set writes the kept ones first.
class LogFiles {
public:
    void Add(LogLine line)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        if (!mStartKnown) {
            mStart = line.mTime;
            mStartKnown = true;
        }
        UseFolder(CurrentFolder());
        if (mFolder.empty()) {
            if (mEarly.size() < kLogEarlyLines)
                mEarly.push_back(std::move(line));
            else
                ++mDropped;
            return;
        }
        WriteLine(line);
    }

    std::string TextPath()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        return !mFolder.empty() && mText.mFile ? mFolder + "/log.txt" : std::string();
    }

    void RestartClock()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mStartKnown = false;
    }

private:
    // Without a final separator; empty while unknown. A relative folder would
    // put the logs in the working folder, so it counts as unknown too.
    static std::string CurrentFolder()
    {
        std::string folder = WideToUtf8(GetAppDataFolder());
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
            folder.pop_back();
        return std::filesystem::path(folder).is_absolute() ? folder : std::string();
    }

    // A different folder starts both files anew there, kept lines first.
    void UseFolder(const std::string& folder)
    {
        if (folder == mFolder)
            return;
        mFolder = folder;
        mText = KeptLogFile();
        mHtml = KeptLogFile();
        if (mFolder.empty())
            return;
        if (mEarly.empty())
            return;
        for (const LogLine& line : mEarly)
            WriteLine(line);
        const uint64_t lastTime = mEarly.back().mTime;
        mEarly.clear();
        if (mDropped == 0)
            return;
        LogLine note;
        note.mFile = GetFileName(__FILE__);
        note.mLine = __LINE__;
        note.mFunction = __FUNCTION__;
        note.mLevel = LogWarning;
        note.mText = StrFormat("%zu lines logged before the log folder was known are missing here", mDropped);
        note.mTime = lastTime;
        WriteLine(note);
        mDropped = 0;
    }

    void WriteLine(const LogLine& line)
    {
        const std::string base = mFolder + "/";
        WriteBounded(mText, base + "log.txt", kByteOrderMark, 0, line, TextLine);
        const long long trailer = static_cast<long long>(sizeof kHtmlTrailer - 1);
        WriteBounded(mHtml, base + "log.html", kHtmlHead, trailer, line, HtmlRow);
    }

    // One line into one file within its bounds: past kLogDebugBytes debug
    // lines are left out, past kLogFileBytes every line; the first line left
    // out for each reason writes a note in its place.
    template <class Format>
    void WriteBounded(KeptLogFile& log, const std::string& path, const char* head, long long backUp,
                      const LogLine& line, Format format)
    {
        if (log.mFull)
            return;
        const LogElapsed elapsed = SplitLogElapsed(line.mTime >= mStart ? line.mTime - mStart : 0);
        const auto note = [&](const char* text) {
            LogLine written;
            written.mFile = GetFileName(__FILE__);
            written.mLine = __LINE__;
            written.mFunction = __FUNCTION__;
            written.mLevel = LogWarning;
            written.mText = text;
            WriteLogLine(log, path, head, backUp, format(written, elapsed));
        };
        if (log.mSize >= kLogFileBytes) {
            log.mFull = true;
            note("This log file has reached its size limit; later lines are not written to it");
            return;
        }
        if (line.mLevel == LogDebug && log.mSize >= kLogDebugBytes) {
            if (!log.mDebugCut)
                note("This log file has grown large; debug lines are no longer written to it");
            log.mDebugCut = true;
            return;
        }
        WriteLogLine(log, path, head, backUp, format(line, elapsed));
    }

    std::mutex mMutex;
    std::string mFolder;
    KeptLogFile mText;
    KeptLogFile mHtml;
    bool mStartKnown = false;
    uint64_t mStart = 0;
    std::deque<LogLine> mEarly;
    std::size_t mDropped = 0;
};

struct LogState {
    LogFiles mFiles;
    std::mutex mClockMutex;
    std::function<uint64_t()> mClock;
};

// Never destroyed: lines logged from other objects' destructors at exit still
// find the log.
LogState& State()
{
    static LogState* const state = std::make_unique<LogState>().release();
    return *state;
}

uint64_t SteadyMilliseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

LogElapsed SplitLogElapsed(uint64_t milliseconds)
{
    return LogElapsed{static_cast<unsigned>(milliseconds / 60000), static_cast<unsigned>(milliseconds / 1000 % 60),
                      static_cast<unsigned>(milliseconds / 10 % 100)};
}

const char* LogLevelLetter(int level)
{
    static const char* const kLetters[] = {"D", "I", "W", "E"};
    return level >= 0 && level <= 3 ? kLetters[level] : " ";
}

std::string GetLogFilePath() { return State().mFiles.TextPath(); }

uint64_t LogClock()
{
    LogState& state = State();
    std::lock_guard<std::mutex> hold(state.mClockMutex);
    return state.mClock ? state.mClock() : SteadyMilliseconds();
}

void SetLogClock(std::function<uint64_t()> clock)
{
    LogState& state = State();
    {
        std::lock_guard<std::mutex> hold(state.mClockMutex);
        state.mClock = std::move(clock);
    }
    state.mFiles.RestartClock();
}

namespace {

thread_local HeldLogLines* tHeldLines = nullptr;

} // namespace

LogHold::LogHold(HeldLogLines& lines) : mPrevious(tHeldLines) { tHeldLines = &lines; }

LogHold::~LogHold() { tHeldLines = mPrevious; }

void ReplayLogLines(const HeldLogLines& lines)
{
    for (const HeldLogLine& held : lines)
        LogMessage(held.mFile, held.mLine, held.mFunction, held.mLevel, "%s", held.mText.c_str());
}

void LogMessage(const char* file, int line, const char* function, int level, const char* format, ...)
{
    if (tHeldLines != nullptr) {
        HeldLogLine held;
        held.mFile = file;
        held.mLine = line;
        held.mFunction = function;
        held.mLevel = level;
        if (format != nullptr) {
            va_list args;
            va_start(args, format);
            held.mText = StrFormatV(format, args);
            va_end(args);
        }
        tHeldLines->push_back(std::move(held));
        return;
    }
    LogLine entry;
    if (file != nullptr) {
        const std::string name = GetFileName(file);
        entry.mFile = ValidUtf8(name.data(), name.size());
    }
    entry.mLine = line;
    if (function != nullptr)
        entry.mFunction = ValidUtf8(function, std::strlen(function));
    entry.mLevel = level;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        const std::string text = StrFormatV(format, args);
        entry.mText = ValidUtf8(text.data(), text.size());
        va_end(args);
    }
    entry.mTime = LogClock();

    const std::wstring wide = Utf8ToWide(entry.mText);
    const int lineLevel = entry.mLevel;
    const uint64_t time = entry.mTime;
    State().mFiles.Add(std::move(entry));
    if (const std::shared_ptr<Console> console = GetConsole())
        console->Append(lineLevel, time, wide);
}

} // namespace Vela
