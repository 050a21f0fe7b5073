// The lock of every shared owner (console, log writers, loading queue,
// resource manager, renderers). Re-entrant on the thread that holds it, so a
// locked function may call another that takes the same lock. Usable with
// std::lock_guard; CritSecEnter / CritSecLeave are the explicit forms.
#pragma once

#include <mutex>

namespace Vela {

class CriticalSection {
public:
    void lock() { mMutex.lock(); }
    bool try_lock() { return mMutex.try_lock(); }
    void unlock() { mMutex.unlock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a section for a scope.
using CriticalSectionLock = std::lock_guard<CriticalSection>;

inline void CritSecEnter(CriticalSection& section)
{
    section.lock();
}

inline void CritSecLeave(CriticalSection& section)
{
    section.unlock();
}

} // namespace Vela
