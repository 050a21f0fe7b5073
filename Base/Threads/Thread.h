// Worker threads: the debug console's thread and the background loader.
// StartThread answers only once the new thread runs; the caller owns the
// handle and joins it with WaitForever. A handle dropped without a wait lets
// its thread run on to its end, as a closed thread handle would.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace Vela {

// Takes the argument given to StartThread; the result is not used.
using ThreadFunction = std::function<int(void*)>;

constexpr int kThreadPriorityIdle = -15;
constexpr int kThreadPriorityHighest = 2;

// Requested priorities below -2 become idle, 2 and above highest; -2 to 1 stay.
int MapThreadPriority(int requested);

class Thread {
public:
    Thread(std::thread thread, int priority);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The mapped priority the thread was started with. The scheduler of this
    // platform is not asked to apply it: raising a priority needs rights a
    // game does not have, and both worker threads run at normal priority.
    int Priority() const { return mPriority; }

private:
    friend bool WaitForever(Thread& thread);

    std::thread mThread;
    int mPriority;
};

// Null when the thread could not be created (the reason is logged).
std::unique_ptr<Thread> StartThread(ThreadFunction function, void* argument, int priority);
// StartThread without keeping the handle; true when a thread was started.
bool StartThreadOk(ThreadFunction function, void* argument, int priority);
// Waits without time limit for the thread to end. False (and logged) when it
// cannot be waited for: the calling thread itself. Waiting again answers true.
bool WaitForever(Thread& thread);

} // namespace Vela
