// How long a step of the program driver (TProgramDriver) may wait for its
// condition. A wait on the game alone is bounded by a count of frames: on the
// virtual clock a frame is the same on any machine. A wait on work in another
// thread (the loader, the window system) is bounded by wall-clock time, with
// room for a machine whose every core is busy with other work, where that
// thread gets a small share of one: such a step fails only once
// kThreadWaitSeconds have passed as well as its frames (it may need both).
// A frame that shows the loading screen, whatever the step, waits on the
// loader thread: it counts towards no frame limit, and the loading screen
// staying up for kThreadWaitSeconds fails the step.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class TStepLimit {
public:
    using Clock = std::chrono::steady_clock;

    // A load takes a few seconds on a quiet machine, a few times that with
    // the sanitizers, and many times more on a machine whose every core is
    // taken: this only ends a wait that would never end.
    static constexpr int kThreadWaitSeconds = 120;

    // A new step begins its wait.
    void Start(Clock::time_point now);
    // One more frame on which the step's condition did not hold; `loading`
    // when the loading screen is up. The reason the step fails ("timed out
    // after ..."), or empty while it may wait on.
    std::string Wait(Clock::time_point now, bool loading, int frameLimit, bool waitsOnAnotherThread);
    // The loading screen was up at the last frame.
    bool Loading() const { return mLoadingSince.has_value(); }

private:
    Clock::time_point mStart;
    // When the loading screen came up; kept from one step to the next, as a
    // load does not begin again with a step.
    std::optional<Clock::time_point> mLoadingSince;
    int mFrames = 0;
    // The frames that did not show the loading screen.
    int mGameFrames = 0;
};
