/*
 * Tests thread start and join, the mapping of requested priorities, the reentrant critical section
 * and the atomic exchange helpers. Each thread test passes a pointer argument to StartThread, or
 * to StartThreadOk, which returns no handle. It joins with WaitForever before that argument's
 * storage leaves scope. Shared atomic counters confirm how many thread bodies really ran. The
 * critical-section tests check ownership from a second thread started through std::async.
 */
#include "Base/Threads/Atomic.h"
#include "Base/Threads/CriticalSection.h"
#include "Base/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

using namespace Vela;

namespace {

// Thread body shared by several tests. The argument must point to a std::atomic<int>, which it
// increments once so the caller can count finished runs.
int CountUp(void* argument)
{
    static_cast<std::atomic<int>*>(argument)->fetch_add(1);
    return 0;
}

// A function that returns at once must not leave the starter touching
// released start state; AddressSanitizer catches it when it does.
TEST(ThreadTest, ImmediatelyReturningFunctionStillGivesItsHandle)
{
    std::atomic<int> runs{0};
    // Repeated so that some runs hit the case where the body ends before StartThread returns. The
    // final count of 100 confirms that every body ran.
    for (int i = 0; i < 100; ++i) {
        std::unique_ptr<Thread> thread = StartThread(CountUp, &runs, 0);
        ASSERT_NE(thread, nullptr);
        EXPECT_TRUE(WaitForever(*thread));
        EXPECT_TRUE(WaitForever(*thread)) << "a second wait answers at once";
    }
    EXPECT_EQ(runs.load(), 100);
}

TEST(ThreadTest, PrioritiesAreMappedToIdleNormalRangeOrHighest)
{
    // Each pair is a requested priority and the one Priority() should report. Values below -2
    // become idle, -2 through 1 pass through unchanged, and 2 or more become highest. For example,
    // -3 gives kThreadPriorityIdle while -2 stays -2.
    const std::pair<int, int> cases[] = {{-100, kThreadPriorityIdle}, {-7, kThreadPriorityIdle},
                                         {-3, kThreadPriorityIdle},   {-2, -2},
                                         {-1, -1},                    {0, 0},
                                         {1, 1},                      {2, kThreadPriorityHighest},
                                         {5, kThreadPriorityHighest}};
    std::atomic<int> runs{0};
    for (const auto& [requested, applied] : cases) {
        std::unique_ptr<Thread> thread = StartThread(CountUp, &runs, requested);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->Priority(), applied) << requested;
        // Joined on each iteration, so runs reaches 9 only if every case's body ran.
        WaitForever(*thread);
    }
    EXPECT_EQ(runs.load(), 9);
}

TEST(ThreadTest, ThreadStartedWithoutHandleRunsToItsEnd)
{
    std::promise<int> done;
    std::future<int> result = done.get_future();
    // The lambda captures done by reference, so the test must not return before set_value runs.
    // result.get() blocks until it has.
    const auto function = [&done](void* argument) {
        done.set_value(*static_cast<int*>(argument));
        return 0;
    };
    int value = 42;
    ASSERT_TRUE(StartThreadOk(function, &value, 0));
    EXPECT_EQ(result.get(), 42);
}

TEST(ThreadTest, ExceptionInAThreadIsLoggedNotFatal)
{
    // The body only throws. The test still expects WaitForever to succeed, so the exception must
    // not escape the thread.
    const auto function = [](void*) -> int { throw std::runtime_error("broken loader"); };
    std::unique_ptr<Thread> thread = StartThread(function, nullptr, 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(WaitForever(*thread));
}

TEST(ThreadTest, ThreadCannotWaitForItself)
{
    // The handle exists only after StartThread returns, so it reaches the body through a promise.
    // The body blocks in self.get() until set_value below.
    std::promise<Thread*> handle;
    std::promise<bool> answer;
    std::future<bool> result = answer.get_future();
    std::shared_future<Thread*> self = handle.get_future().share();
    const auto function = [self, &answer](void*) {
        answer.set_value(WaitForever(*self.get()));
        return 0;
    };
    std::unique_ptr<Thread> thread = StartThread(function, nullptr, 0);
    ASSERT_NE(thread, nullptr);
    handle.set_value(thread.get());
    // A thread waiting on its own handle must get false back instead of blocking forever. The
    // outer wait afterwards still succeeds.
    EXPECT_FALSE(result.get());
    EXPECT_TRUE(WaitForever(*thread));
}

TEST(CriticalSectionTest, OwnerMayEnterAgainWhileOthersWait)
{
    CriticalSection section;
    // Entered twice by this thread, so another thread can take the section only after two matching
    // leaves.
    CritSecEnter(section);
    CritSecEnter(section);
    // Probes from a fresh thread through std::async and unlocks at once if try_lock succeeded, so
    // the probe never leaves the section held.
    const auto otherEnters = [&section] {
        return std::async(std::launch::async, [&section] {
                   const bool entered = section.try_lock();
                   if (entered)
                       section.unlock();
                   return entered;
               })
            .get();
    };
    EXPECT_FALSE(otherEnters());
    CritSecLeave(section);
    EXPECT_FALSE(otherEnters()) << "still held once";
    CritSecLeave(section);
    EXPECT_TRUE(otherEnters());
}

struct SharedCounter {
    CriticalSection mSection;
    long mValue = 0;
};

int AddUnderLock(void* argument)
{
    auto* counter = static_cast<SharedCounter*>(argument);
    for (int i = 0; i < 20000; ++i) {
        // Each increment is a separate read and write under the lock. Without the lock, concurrent
        // threads would lose updates and the total would fall short of 4 x 20000 = 80000.
        std::lock_guard<CriticalSection> hold(counter->mSection);
        counter->mValue = counter->mValue + 1;
    }
    return 0;
}

TEST(CriticalSectionTest, IncrementsFromSeveralThreadsAreNotLost)
{
    SharedCounter counter;
    std::vector<std::unique_ptr<Thread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(StartThread(AddUnderLock, &counter, 0));
    // All four threads are joined before mValue is read, since counter lives on this stack frame.
    for (auto& thread : threads) {
        ASSERT_NE(thread, nullptr);
        WaitForever(*thread);
    }
    EXPECT_EQ(counter.mValue, 80000);
}

TEST(AtomicTest, ExchangeAndCompareExchangeAnswerThePreviousValue)
{
    struct Case {
        long initial;
        long comparand;
        long value;
        long after;
    };
    // Fields are initial value, comparand, new value and expected value afterward. The swap
    // happens only when the comparand equals the current value, so {5, 4, 9, 5} leaves 5. Every
    // case expects the return to be the value held before the call.
    const Case cases[] = {{5, 5, 9, 9}, {5, 4, 9, 5}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    for (const Case& item : cases) {
        std::atomic<long> target{item.initial};
        EXPECT_EQ(AtomicCompareExchange(target, item.comparand, item.value), item.initial);
        EXPECT_EQ(target.load(), item.after) << item.initial << " " << item.comparand;
    }
    std::atomic<long> flag{0};
    EXPECT_EQ(AtomicExchange(flag, 1), 0);
    EXPECT_EQ(AtomicExchange(flag, 0), 1);
    EXPECT_EQ(flag.load(), 0);
}

} // namespace
