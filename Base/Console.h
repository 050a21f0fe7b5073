// The debug console. On this platform it has no window of its own: its lines
// go to standard error, one per log line, as
// "[  m:ss.hh]:L: text" with the time elapsed since the console was created.
// The show flag is kept for the callers that toggle it; lines are written
// whether it is set or not, since standard error is not on the player's screen.
#pragma once

#include "Base/Threads/CriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Vela {

class Console {
public:
    // Longest text of one console line, in characters.
    static constexpr std::size_t kMaxText = 1023;

    explicit Console(uint64_t startTime);

    // Writes one line; the text is cut to kMaxText characters.
    void Append(int level, uint64_t time, const std::wstring& text);

    bool IsShown() const { return mShow; }
    void Show(bool show);

private:
    CriticalSection mSection;
    uint64_t mStartTime;
    bool mShow = false;
};

// The process's console, created on the first call.
std::shared_ptr<Console> GetConsole();
// Shows or hides the console, creating it when needed.
void ShowConsole(bool show);

} // namespace Vela
