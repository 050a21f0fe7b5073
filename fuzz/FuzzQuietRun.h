// Keeps one fuzz run's log lines from the console and the log files: each
// line is still formatted (that code is fuzzed too), then held and dropped
// with the run. Writing every line to stderr cost many runs more than their
// own work, and filled the fuzzer's output with them.
#pragma once

#include "Base/Log.h"

namespace FuzzQuietRun {

class QuietRun {
public:
    QuietRun() = default;
    QuietRun(const QuietRun&) = delete;
    QuietRun& operator=(const QuietRun&) = delete;

private:
    Vela::HeldLogLines mLines;
    Vela::LogHold mHold{mLines};
};

} // namespace FuzzQuietRun
