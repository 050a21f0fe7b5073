// The program's random numbers. Three generators, each with its own use:
// - the global MersenneRandom (seed 4357 until SeedRandom): Random and the ranges;
// - the fast generator of the particle engine (FastRandomRange), a cheap LCG;
// - Rand15, the 0..32767 generator that formulas written for the C library's
//   rand() use (r / 32766, r mod n). Never call the C library's rand(): on
//   this system it is not 15 bits wide.
// All of them are unguarded: the global and fast generators belong to the
// main thread; the 15-bit generator has one state per thread.
#pragma once

#include "Base/Math/MersenneRandom.h"

#include <cstdint>

namespace Vela {

MersenneRandom& GlobalRandom();
void SeedRandom(std::uint32_t seed);
int Random();
// From the smaller to the larger bound, both included, in either order.
int RandomIntRange(int a, int b);
float RandomFloatRange(float a, float b);

// Seed 0 is replaced by Random().
void SeedFastRandom(std::uint32_t seed);
// a + (b - a) * t with t from 0 to 1, both included.
float FastRandomRange(float a, float b);

constexpr int kRand15Max = 32767;
// The same seed gives the same sequence; a thread that never seeds starts as
// if seeded with 1.
void SeedRand15(std::uint32_t seed);
int Rand15();

} // namespace Vela
