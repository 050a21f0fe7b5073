// Random numbers: MT19937, ranges, the fast and 15-bit generators, identifiers.
#include "Base/Guid.h"
#include "Base/Math/MersenneRandom.h"
#include "Base/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Vela;

TEST(MersenneRandomTest, MatchesStandardMt19937WithTheTopBitCleared)
{
    // For each seed, including 1 and 0xFFFFFFFF, Next must match std::mt19937 draw for draw once
    // bit 31 of the standard output is masked off, so Next never goes negative.
    for (std::uint32_t seed : {4357u, 1u, 5489u, 0xFFFFFFFFu}) {
        MersenneRandom ours(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i) // crosses several regenerations
            ASSERT_EQ(static_cast<std::uint32_t>(ours.Next()), reference() & 0x7FFFFFFFu) << seed << " #" << i;
    }
    // The first outputs for the default seed.
    MersenneRandom first;
    // A default-constructed generator must give the standard generator's first output, masked to
    // 31 bits.
    EXPECT_EQ(first.Next(), static_cast<int>(4293858116u & 0x7FFFFFFFu));
    EXPECT_EQ(first.Next(), 699692587);
}

TEST(MersenneRandomTest, SeedZeroIsTheDefaultSeed)
{
    // Seed 0, whether given at construction or through Seed after a draw, must restart the same
    // sequence as the default constructor.
    MersenneRandom zero(0);
    MersenneRandom standard;
    MersenneRandom reseeded(99);
    reseeded.Next();
    reseeded.Seed(0);
    for (int i = 0; i < 10; ++i) {
        const int expected = standard.Next();
        EXPECT_EQ(zero.Next(), expected);
        EXPECT_EQ(reseeded.Next(), expected);
    }
}

TEST(MersenneRandomTest, IntAndFloatDraws)
{
    // Two generators share a seed: a draws raw values and b the derived ones, so each derived draw
    // can be checked against the raw draw it used.
    MersenneRandom a(7), b(7);
    for (int i = 0; i < 100; ++i) {
        // NextInt(n) is the raw draw modulo n; for example, a raw 23 gives 3 for n = 10.
        const std::uint32_t n = b.NextInt(10);
        EXPECT_EQ(n, static_cast<std::uint32_t>(a.Next()) % 10);
        const float f = b.NextFloat(2.0f);
        const int raw = a.Next();
        // NextFloat scales raw / 2147483647 in long double before the cast to float, which keeps
        // it within [0, bound].
        EXPECT_EQ(f, static_cast<float>(2.0L * (raw / 2147483647.0L)));
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 2.0f);
    }
    // A bound of 0 skips the modulo and returns the raw draw itself.
    EXPECT_EQ(b.NextInt(0), static_cast<std::uint32_t>(a.Next()));
}

TEST(MersenneRandomTest, NextFloatReachesItsBound)
{
    // 2147483647 * 1 / 2147483647 is exactly 1 in extended precision.
    EXPECT_EQ(static_cast<float>(3.5L * (2147483647.0L / 2147483647.0L)), 3.5f);
}

TEST(RandomTest, GlobalGeneratorAndRanges)
{
    // Seeding the global generator with 4357 must match the first draw of a default
    // MersenneRandom.
    SeedRandom(4357);
    MersenneRandom reference;
    EXPECT_EQ(Random(), reference.Next());

    SeedRandom(12345);
    // Reseeding with the same value between draws shows that RandomIntRange(5, 5) used no draw,
    // because the next Random equals the first one after seeding.
    const int before = Random();
    SeedRandom(12345);
    EXPECT_EQ(RandomIntRange(5, 5), 5); // draws nothing
    EXPECT_EQ(Random(), before);

    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        // The bounds may come in either order and both are inclusive, so 500 draws from 3..7 must
        // cover all five values.
        const int v = RandomIntRange(7, 3);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u); // both bounds occur
    for (int i = 0; i < 100; ++i) {
        const float f = RandomFloatRange(2.0f, 0.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 2.0f);
        EXPECT_GE(RandomIntRange(-3, -1), -3);
    }
    EXPECT_EQ(RandomFloatRange(1.0f, 1.0f), 1.0f);

    // Ranges at the ends of int do not overflow.
    std::set<int> ends;
    for (int i = 0; i < 100; ++i) {
        // Two-value ranges at INT_MAX and INT_MIN must each yield both values, and the full int
        // range must not overflow.
        ends.insert(RandomIntRange(INT_MAX, INT_MAX - 1));
        ends.insert(RandomIntRange(INT_MIN, INT_MIN + 1));
        const int any = RandomIntRange(INT_MIN, INT_MAX);
        EXPECT_LE(any, INT_MAX);
    }
    EXPECT_EQ(ends, (std::set<int>{INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX}));
}

TEST(RandomTest, FastRandomRangeReachesBothBounds)
{
    // Seeds whose next state has the upper 16 bits 0x0000 and 0xFFFF.
    SeedFastRandom(420660460u);
    EXPECT_EQ(FastRandomRange(-2.0f, 6.0f), -2.0f);
    SeedFastRandom(1880880705u);
    EXPECT_EQ(FastRandomRange(-2.0f, 6.0f), 6.0f);

    // Reseeding with 99 must replay the same 50 values, all inside [10, 20].
    SeedFastRandom(99);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) {
        first.push_back(FastRandomRange(10.0f, 20.0f));
        EXPECT_GE(first.back(), 10.0f);
        EXPECT_LE(first.back(), 20.0f);
    }
    SeedFastRandom(99);
    for (float expected : first)
        EXPECT_EQ(FastRandomRange(10.0f, 20.0f), expected);

    // Seed 0 takes a number from the global generator.
    SeedRandom(5);
    SeedFastRandom(0);
    const float fromZero = FastRandomRange(0.0f, 1.0f);
    SeedRandom(5);
    // Seeding with 0 must act like seeding with the next global draw, so both paths start right
    // after SeedRandom(5).
    SeedFastRandom(static_cast<std::uint32_t>(Random()));
    EXPECT_EQ(FastRandomRange(0.0f, 1.0f), fromZero);
}

TEST(RandomTest, Rand15IsFifteenBitsAndRepeatable)
{
    SeedRand15(1);
    // The classic 15-bit LCG sequence for seed 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(Rand15(), e);

    SeedRand15(2024);
    std::vector<int> run;
    int low = kRand15Max, high = 0;
    // 100000 draws from seed 2024 must stay within 0..kRand15Max and reach both ends. The first 20
    // are kept to check the replay.
    for (int i = 0; i < 100000; ++i) {
        const int r = Rand15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kRand15Max);
        low = std::min(low, r);
        high = std::max(high, r);
        if (i < 20)
            run.push_back(r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, kRand15Max);
    SeedRand15(2024);
    for (int r : run)
        EXPECT_EQ(Rand15(), r);

    // Each thread has its own state.
    SeedRand15(2024);
    int other = -1;
    // The thread reseeds and gets the same first value, and the main thread's next draw is
    // unchanged. Both hold only if the thread's seed and draw left this thread's state alone.
    std::thread([&other] {
        SeedRand15(2024);
        other = Rand15();
    }).join();
    EXPECT_EQ(other, run[0]);
    EXPECT_EQ(Rand15(), run[0]);
}

TEST(GuidTest, FormAndUniqueness)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string guid = MakeGuidString();
        // The form is a brace, 36 characters of lowercase hex with hyphens at positions 9, 14, 19
        // and 24, and a closing brace: 38 characters in all.
        ASSERT_EQ(guid.size(), 38u) << guid;
        EXPECT_EQ(guid.front(), '{');
        EXPECT_EQ(guid.back(), '}');
        for (std::size_t k = 1; k < 37; ++k) {
            if (k == 9 || k == 14 || k == 19 || k == 24)
                EXPECT_EQ(guid[k], '-') << guid;
            else
                EXPECT_TRUE((guid[k] >= '0' && guid[k] <= '9') || (guid[k] >= 'a' && guid[k] <= 'f')) << guid;
        }
        EXPECT_EQ(guid[15], '4') << guid; // random UUID version
        EXPECT_TRUE(IsGuidString(guid)) << guid;
        seen.insert(guid);
    }
    // Two hundred draws must give two hundred distinct strings.
    EXPECT_EQ(seen.size(), 200u);
}

// Only the drawn id's exact form is an id: a typed name never is one.
TEST(GuidTest, TextsOfTheIdForm)
{
    // Upper-case hex still counts as an id. A missing brace, one digit short, a trailing
    // character, a moved hyphen, a non-hex letter, a plain name and an empty text all do not.
    const struct {
        const char* text;
        bool id;
    } cases[] = {
        {"{19d52b76-a65d-4f1e-a0d6-9e5e15154ef5}", true},
        {"{19D52B76-A65D-4F1E-A0D6-9E5E15154EF5}", true},
        {"19d52b76-a65d-4f1e-a0d6-9e5e15154ef5", false},
        {"{19d52b76-a65d-4f1e-a0d6-9e5e15154ef}", false},
        {"{19d52b76-a65d-4f1e-a0d6-9e5e15154ef5}x", false},
        {"{19d52b76a-65d-4f1e-a0d6-9e5e15154ef5}", false},
        {"{19d52b76-a65d-4f1e-a0d6-9e5e15154eg5}", false},
        {"Nora", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsGuidString(c.text), c.id) << c.text;
}
