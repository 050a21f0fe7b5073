// The gameplay log: time-stamped lines about play (levels started and ended,
// upgrades bought, tutorials skipped) appended to "GameplayLog.txt" in the
// per-user folder. The file grows across runs; the stamp counts from the
// first line of this run. Main thread only.
#pragma once

constexpr char kGameplayLogName[] = "GameplayLog.txt";
// Longest line text; longer formatted lines are cut.
constexpr int kGameplayLogMaxText = 2047;

// printf-style; nothing for a null format.
void GameplayLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Appends the text as one line; nothing for a null text. A line that cannot be
// written is dropped.
void AppendGameplayLogLine(const char* text);
// The next line starts a new time base (a new run).
void ResetGameplayLogClock();
