// Interlocked operations on flags and counters shared between threads
// (the loader's busy flag, the screen manager's counters).
#pragma once

#include <atomic>

namespace Vela {

// Stores the value; answers the previous one.
template <typename T>
T AtomicExchange(std::atomic<T>& target, typename std::atomic<T>::value_type value)
{
    return target.exchange(value);
}

// Stores the value when the target equals the comparand; answers the previous
// target in every case. The comparand comes before the new value.
template <typename T>
T AtomicCompareExchange(std::atomic<T>& target, typename std::atomic<T>::value_type comparand,
                        typename std::atomic<T>::value_type value)
{
    target.compare_exchange_strong(comparand, value);
    return comparand;
}

} // namespace Vela
