#include "Engine/PointCounts.h"

#include <algorithm>

int ClampPointCount(long long count)
{
    return static_cast<int>(std::clamp<long long>(count, -kMostPointCount, kMostPointCount));
}

int AddPointCounts(int count, int added)
{
    return ClampPointCount(static_cast<long long>(count) + added);
}

int MultiplyPointCounts(int count, int factor)
{
    // Two ints multiply within a long long without overflow.
    return ClampPointCount(static_cast<long long>(count) * factor);
}
