// Points, hearts and prices are counts within [-kMostPointCount,
// kMostPointCount]: far beyond anything a player earns, and two of them still
// add up inside an int. A count beyond the bound (from a damaged level file
// or profile) is taken as the bound, and sums and products of counts saturate
// there, so a score never wraps.
#pragma once

constexpr int kMostPointCount = 999999999;

// count held within the bounds of a count.
int ClampPointCount(long long count);
// count + added, held within the bounds.
int AddPointCounts(int count, int added);
// count * factor, held within the bounds.
int MultiplyPointCounts(int count, int factor);
