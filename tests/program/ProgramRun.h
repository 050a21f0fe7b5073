// One run of the whole-program driver as a child process: an argument vector
// (no shell), a chosen environment, standard output and error captured, and a
// time limit after which the child is killed (a hang is a failure, never a
// stuck test).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct TProgramRunResult {
    bool mExited = false;   // ended by itself with an exit code
    int mExitCode = -1;
    int mSignal = 0;        // the signal that ended it, 0 when none
    bool mTimedOut = false;
    std::string mOutput;    // standard output and error, interleaved
};

struct TProgramRun {
    std::vector<std::string> mArguments; // program first
    // Variables set (a value) or removed (no value) on top of this process's environment.
    std::map<std::string, std::optional<std::string>> mEnvironment;
    // A hang detector: several times a run's time on two quiet cores, for a
    // machine whose every core is busy (where a ward drawn for forty seconds
    // through a software rasteriser took over three minutes).
    int mTimeLimitSeconds = 600;

    TProgramRunResult Run() const;
};

// The full path of a program found on PATH; empty when there is none.
std::string FindOnPath(const std::string& name);
