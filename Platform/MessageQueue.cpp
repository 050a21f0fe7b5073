/*
 * Implements the main thread's message queue on one process-wide QueueState. Posting appends MSG
 * records under a mutex. PeekMessage first runs every registered source, then takes the oldest
 * matching posted record, then a pending quit, then a due timer. Retrieving with removal updates
 * the key table, extra info and time that GetKeyState, GetMessageExtraInfo and GetMessageTime
 * report. Each registered name owns a notify channel: PumpSources turns what arrives on it into
 * broadcast posts, and broadcasting a registered id sends through the channel when this copy is
 * not listening on it.
 */
#include "Platform/MessageQueue.h"

#include "Platform/Clock.h"
#include "Platform/NotifyChannel.h"
#include "Platform/PlatformLog.h"
#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

// due is an absolute time on the GetTimeMs clock; TakeTimer compares it by signed difference, so
// it keeps working across the clock's wraparound.
struct TimerRecord {
    HWND hwnd;
    std::uintptr_t id;
    std::uint32_t period;
    std::uint32_t due;
};

// id is kFirstRegisteredMessage plus the list size at registration, so ids follow registration
// order.
struct RegisteredName {
    std::string name;
    UINT id;
    std::unique_ptr<TNotifyChannel> channel;
};

struct QueueState {
    std::mutex lock; // guards posted and quit; the rest is main-thread only
    std::deque<MSG> posted;
    bool quitPending = false;
    int quitCode = 0;

    std::vector<TimerRecord> timers;
    std::vector<RegisteredName> registered;
    // Sources are keyed by ids from nextSourceId, so PumpSources runs them in the order they were
    // added.
    std::map<int, std::function<void()>> sources;
    int nextSourceId = 1;
    std::function<void(std::uint32_t)> waiter;

    // Indexed by virtual key: bit 0x80 while down, bit 0x01 flipped on each press.
    std::array<std::uint8_t, kVirtualKeyCount> keys{};
    std::uintptr_t lastExtraInfo = 0;
    std::uint32_t lastTime = 0;
};

// A function-local static, built on first use and shared by every function here.
QueueState& Queue()
{
    static QueueState state;
    return state;
}

// A null window matches any window, and a 0..0 filter accepts any message; otherwise the range is
// inclusive, so 0x100..0x108 takes WM_KEYDOWN and WM_SYSCHAR but not WM_TIMER (0x113).
bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd && msg.hwnd != hwnd)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;

// Codes outside 1..kVirtualKeyCount-1 are ignored. The toggle flips only on an up-to-down change,
// so auto-repeat downs leave it alone: from 0 a press gives 0x81, a release 0x01, and the next
// press 0x80.
void SetKey(int vk, bool down)
{
    auto& keys = Queue().keys;
    if (vk <= 0 || vk >= kVirtualKeyCount)
        return;
    if (down && !(keys[vk] & kDown))
        keys[vk] ^= kToggled;
    keys[vk] = static_cast<std::uint8_t>(down ? (keys[vk] | kDown) : (keys[vk] & ~kDown));
}

// The generic Shift, Ctrl and Alt codes stand for either side; the side is
// carried by the extended bit of the message.
void TrackKey(const MSG& msg)
{
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (!down && !up)
        return;
    const int vk = static_cast<int>(msg.wParam);
    const bool right = (msg.lParam & kKeyExtendedBit) != 0;
    // Updates the side-specific key first, then holds the generic key down while either side is
    // down; releasing right Shift with left Shift still held keeps VK_SHIFT down.
    const auto sided = [&](int left, int rightKey) {
        SetKey(right ? rightKey : left, down);
        auto& keys = Queue().keys;
        SetKey(vk, ((keys[left] | keys[rightKey]) & kDown) != 0);
    };
    if (vk == VK_SHIFT)
        sided(VK_LSHIFT, VK_RSHIFT);
    else if (vk == VK_CONTROL)
        sided(VK_LCONTROL, VK_RCONTROL);
    else if (vk == VK_MENU)
        sided(VK_LMENU, VK_RMENU);
    else
        SetKey(vk, down);
}

// Only called for messages that were removed, so peeking never changes the key state or the last
// time.
void NoteRetrieved(const MSG& msg)
{
    TrackKey(msg);
    Queue().lastExtraInfo = msg.extraInfo;
    Queue().lastTime = msg.time;
}

void PumpSources()
{
    auto& state = Queue();
    // Copy: a source may add or remove sources while it runs.
    std::vector<std::function<void()>> sources;
    for (auto& entry : state.sources)
        sources.push_back(entry.second);
    for (auto& source : sources)
        source();
    // Each value pair received on a channel is re-posted as a broadcast of the registered id, so
    // every window of this copy gets its own record.
    for (auto& reg : state.registered) {
        if (!reg.channel)
            continue;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        while (reg.channel->Receive(wParam, lParam))
            PostMessage(HWND_BROADCAST, reg.id, wParam, lParam);
    }
}

// Takes the first match in FIFO order; older records that do not match stay queued ahead of it.
// Without remove the record is copied and left in place.
bool TakePosted(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    auto& state = Queue();
    std::lock_guard<std::mutex> guard(state.lock);
    const auto found = std::find_if(state.posted.begin(), state.posted.end(),
                                    [&](const MSG& m) { return Matches(m, hwnd, filterMin, filterMax); });
    if (found == state.posted.end())
        return false;
    msg = *found;
    if (remove)
        state.posted.erase(found);
    return true;
}

// A quit has no window, so it passes any hwnd filter; only the message range is checked, as in
// Matches. Several PostQuitMessage calls before retrieval give a single WM_QUIT carrying the last
// code.
bool TakeQuit(MSG& msg, UINT filterMin, UINT filterMax, bool remove)
{
    auto& state = Queue();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.quitPending)
        return false;
    if (!(filterMin == 0 && filterMax == 0) && (WM_QUIT < filterMin || WM_QUIT > filterMax))
        return false;
    msg = MSG{};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(state.quitCode);
    msg.time = GetTimeMs();
    if (remove)
        state.quitPending = false;
    return true;
}

bool TakeTimer(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    const std::uint32_t now = GetTimeMs();
    for (auto& timer : Queue().timers) {
        // The signed difference counts as due across wraparound: with due 0xFFFFFFF0 and now 5,
        // now - due is 21.
        if (static_cast<std::int32_t>(now - timer.due) < 0)
            continue;
        MSG candidate;
        candidate.hwnd = timer.hwnd;
        candidate.message = WM_TIMER;
        candidate.wParam = timer.id;
        candidate.time = now;
        if (!Matches(candidate, hwnd, filterMin, filterMax))
            continue;
        msg = candidate;
        // The next due time counts from now, not from the old due time, so missed periods
        // collapse: a 100 ms timer due at 1000 and taken at 1350 next fires at 1450, with one
        // message for the gap.
        if (remove)
            timer.due = now + timer.period;
        return true;
    }
    return false;
}

RegisteredName* FindRegistered(UINT id)
{
    for (auto& reg : Queue().registered) {
        if (reg.id == id)
            return &reg;
    }
    return nullptr;
}

} // namespace

// pt and extraInfo keep their zero defaults; PostMessageRecord is the path for setting them.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTimeMs();
    return msg;
}

void PostMessageRecord(const MSG& msg)
{
    auto& state = Queue();
    std::lock_guard<std::mutex> guard(state.lock);
    state.posted.push_back(msg);
}

// Goes ahead of everything queued, though a filtered retrieval that it does not match still passes
// over it.
void PostMessageFront(const MSG& msg)
{
    auto& state = Queue();
    std::lock_guard<std::mutex> guard(state.lock);
    state.posted.push_front(msg);
}

// A null window is accepted as a thread message; any other handle must belong to a live window.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd != HWND_BROADCAST) {
        if (hwnd && !IsWindow(hwnd)) {
            PLATFORM_LOG_WARNING("message %u posted to a window that does not exist", message);
            return false;
        }
        PostMessageRecord(MakeMessage(hwnd, message, wParam, lParam));
        return true;
    }
    // One record for each window GetWindows lists; the call succeeds even when there are none.
    for (HWND window : GetWindows())
        PostMessageRecord(MakeMessage(window, message, wParam, lParam));
    RegisteredName* reg = FindRegistered(message);
    // Only registered ids travel to other copies, and only when this copy's channel is not the
    // listener.
    if (reg && reg->channel && !reg->channel->IsListening())
        reg->channel->Send(wParam, lParam);
    return true;
}

void PostQuitMessage(int exitCode)
{
    auto& state = Queue();
    std::lock_guard<std::mutex> guard(state.lock);
    state.quitPending = true;
    state.quitCode = exitCode;
}

bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT flags)
{
    PumpSources();
    const bool remove = (flags & PM_REMOVE) != 0;
    // Posted records come before the quit and the quit before timers, so messages already queued
    // are still delivered before WM_QUIT. Of the flags, only PM_REMOVE counts.
    const bool found = TakePosted(msg, hwnd, filterMin, filterMax, remove)
                       || TakeQuit(msg, filterMin, filterMax, remove)
                       || TakeTimer(msg, hwnd, filterMin, filterMax, remove);
    if (found && remove)
        NoteRetrieved(msg);
    return found;
}

bool GetMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    while (!PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
        // On the virtual clock waiting must move time, or a timer would never come.
        if (Queue().waiter && !IsVirtualClock())
            Queue().waiter(1);
        else
            SleepMs(1);
    }
    // WM_QUIT is removed like any other message before this returns false.
    return msg.message != WM_QUIT;
}

bool TranslateMessage(const MSG& msg)
{
    const bool keyDown = msg.message == WM_KEYDOWN;
    const bool sysKeyDown = msg.message == WM_SYSKEYDOWN;
    if (!keyDown && !sysKeyDown)
        return false;
    const int vk = static_cast<int>(msg.wParam);
    // The key state read here is the one NoteRetrieved left, so the key message must have been
    // retrieved with removal first.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool letter = vk >= VK_A && vk <= VK_A + 25;
    WPARAM character = 0;
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        character = static_cast<WPARAM>(vk);
    else if (letter && ctrl && !alt)
        character = static_cast<WPARAM>(vk - VK_A + 1);
    else if (letter && sysKeyDown)
        character = static_cast<WPARAM>(shift ? vk : vk - VK_A + 'a');
    if (character == 0)
        return false;
    MSG made = msg;
    made.message = sysKeyDown ? WM_SYSCHAR : WM_CHAR;
    made.wParam = character;
    PostMessageFront(made);
    return true;
}

UINT RegisterWindowMessage(const std::string& name)
{
    if (name.empty())
        return 0;
    auto& registered = Queue().registered;
    for (const auto& reg : registered) {
        if (reg.name == name)
            return reg.id;
    }
    // A new name gets the next id in order: the third name registered gets 0xC002. This allows
    // 16384 names, up to 0xFFFF.
    const UINT id = kFirstRegisteredMessage + static_cast<UINT>(registered.size());
    if (id > kLastRegisteredMessage) {
        PLATFORM_LOG_ERROR("no registered message id left for \"%s\"", name.c_str());
        return 0;
    }
    RegisteredName reg{name, id, std::make_unique<TNotifyChannel>(name)};
    // The first copy to register a name receives what later copies broadcast.
    reg.channel->Listen();
    registered.push_back(std::move(reg));
    return id;
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, std::uint32_t periodMs)
{
    if (hwnd && !IsWindow(hwnd)) {
        PLATFORM_LOG_ERROR("timer %lu set on a window that does not exist", static_cast<unsigned long>(id));
        return 0;
    }
    // A zero period becomes 1 ms; with 0 the timer would be due on every retrieval.
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    const std::uint32_t due = GetTimeMs() + period;
    for (auto& timer : Queue().timers) {
        // Matching is by the (window, id) pair, so the same id on two windows makes two timers.
        if (timer.hwnd == hwnd && timer.id == id) {
            timer.period = period;
            timer.due = due;
            return id;
        }
    }
    Queue().timers.push_back(TimerRecord{hwnd, id, period, due});
    return id;
}

bool KillTimer(HWND hwnd, std::uintptr_t id)
{
    auto& timers = Queue().timers;
    const auto found = std::find_if(timers.begin(), timers.end(),
                                    [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
    if (found == timers.end())
        return false;
    // Only the first matching record is erased; SetTimer never adds a second one for the same
    // pair.
    timers.erase(found);
    return true;
}

std::int16_t GetKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= kVirtualKeyCount)
        return 0;
    const std::uint8_t key = Queue().keys[virtualKey];
    // Bit 15 makes the int16 result negative while the key is down, which is why callers test < 0;
    // 0x81 gives 0x8001, read as -32767.
    std::uint16_t result = (key & kDown) ? 0x8000 : 0;
    if (key & kToggled)
        result |= 1;
    return static_cast<std::int16_t>(result);
}

std::uintptr_t GetMessageExtraInfo()
{
    return Queue().lastExtraInfo;
}

std::uint32_t GetMessageTime()
{
    return Queue().lastTime;
}

void DiscardMessages()
{
    auto& state = Queue();
    std::lock_guard<std::mutex> guard(state.lock);
    // A pending quit and the timers are kept.
    state.posted.clear();
}

std::size_t GetQueuedMessageCount()
{
    auto& state = Queue();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.posted.size();
}

void ResetMessageQueue()
{
    auto& state = Queue();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.posted.clear();
        state.quitPending = false;
        state.quitCode = 0;
    }
    // Clearing the names destroys their channels, and ids start again at 0xC000. Sources, the
    // waiter and nextSourceId are kept.
    state.timers.clear();
    state.registered.clear();
    state.keys.fill(0);
    state.lastExtraInfo = 0;
    state.lastTime = 0;
}

// Called by DestroyWindow through the window registry.
void ForgetWindowMessages(HWND hwnd)
{
    auto& state = Queue();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.posted.erase(std::remove_if(state.posted.begin(), state.posted.end(),
                                          [&](const MSG& m) { return m.hwnd == hwnd; }),
                           state.posted.end());
    }
    // Messages for other windows and a pending quit are left alone.
    state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                      [&](const TimerRecord& t) { return t.hwnd == hwnd; }),
                       state.timers.end());
}

int AddMessageSource(std::function<void()> source)
{
    // Ids start at 1 and are never reused.
    const int id = Queue().nextSourceId++;
    Queue().sources[id] = std::move(source);
    return id;
}

void RemoveMessageSource(int id)
{
    // An unknown id is ignored. A source removed while PumpSources runs still runs in that round,
    // from the copy.
    Queue().sources.erase(id);
}

void SetMessageWaiter(std::function<void(std::uint32_t)> waiter)
{
    // With an empty waiter, GetMessage sleeps 1 ms between polls.
    Queue().waiter = std::move(waiter);
}

} // namespace Platform
