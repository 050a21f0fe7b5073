#include "Base/Threads/Thread.h"

#include "Base/Log.h"

#include <exception>
#include <future>
#include <system_error>

namespace Vela {

int MapThreadPriority(int requested)
{
    if (requested < -2)
        return kThreadPriorityIdle;
    if (requested >= 2)
        return kThreadPriorityHighest;
    return requested;
}

Thread::Thread(std::thread thread, int priority)
    : mThread(std::move(thread))
    , mPriority(priority)
{
}

Thread::~Thread()
{
    if (mThread.joinable())
        mThread.detach();
}

std::unique_ptr<Thread> StartThread(ThreadFunction function, void* argument, int priority)
{
    // The promise lives in the new thread's own copy; the starter keeps only the
    // future, so neither side touches state the other may already have released.
    std::promise<void> started;
    std::future<void> running = started.get_future();
    std::thread thread;
    try {
        thread = std::thread(
            [function = std::move(function), argument](std::promise<void> signal) {
                signal.set_value();
                // An exception leaving a thread would end the process.
                try {
                    function(argument);
                } catch (const std::exception& error) {
                    LOG_ERROR("A thread ended on an exception: %s", error.what());
                }
            },
            std::move(started));
    } catch (const std::system_error& error) {
        LOG_ERROR("Could not start a thread: %s", error.what());
        return nullptr;
    }
    running.wait();
    return std::make_unique<Thread>(std::move(thread), MapThreadPriority(priority));
}

bool StartThreadOk(ThreadFunction function, void* argument, int priority)
{
    return StartThread(std::move(function), argument, priority) != nullptr;
}

bool WaitForever(Thread& thread)
{
    if (!thread.mThread.joinable())
        return true;
    if (thread.mThread.get_id() == std::this_thread::get_id()) {
        LOG_ERROR("A thread cannot wait for its own end");
        return false;
    }
    thread.mThread.join();
    return true;
}

} // namespace Vela
