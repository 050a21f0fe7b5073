/*
 * Checks the Platform helpers that pack coordinates, wheel deltas, key flags and sizes into WPARAM
 * and LPARAM words and read them back. Point cases run as a parameterised suite so each pair is
 * reported on its own, printed by PrintTo. Each packed value is read both with the signed getters
 * and as raw unsigned words, to show the two views agree. The last test pins the message ids the
 * input layer ranges over.
 */
#include "Platform/Messages.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Platform;

namespace {

struct PointCase {
    int x, y;
    int expectedX, expectedY;         // read back signed
    unsigned rawX, rawY;              // read back as unsigned words
};

// Found by the test framework through the parameter's namespace, so a failing case prints its
// coordinates instead of raw bytes.
void PrintTo(const PointCase& c, std::ostream* out)
{
    *out << "(" << c.x << ", " << c.y << ")";
}

class PointPacking : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointPacking, SignedAndUnsignedReadersSeeTheSameWords)
{
    const PointCase c = GetParam();
    const LPARAM packed = MakePointLParam(c.x, c.y);
    EXPECT_EQ(GetXLParam(packed), c.expectedX);
    EXPECT_EQ(GetYLParam(packed), c.expectedY);
    // The raw low word of -5 is 65536 - 5 = 65531.
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(packed)), c.rawX);
    EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(packed)), c.rawY);
}

INSTANTIATE_TEST_SUITE_P(Coordinates, PointPacking,
                         ::testing::Values(PointCase{0, 0, 0, 0, 0, 0},
                                           PointCase{1023, 767, 1023, 767, 1023, 767},
                                           // A drag left of and above the window stays negative.
                                           PointCase{-5, -1, -5, -1, 65531, 65535},
                                           PointCase{-300, 20, -300, 20, 65236, 20},
                                           // Beyond the 16-bit range the value is clamped, not wrapped.
                                           PointCase{40000, -40000, 32767, -32768, 32767, 32768},
                                           PointCase{32767, -32768, 32767, -32768, 32767, 32768}));

TEST(MessagePacking, WheelDeltaKeepsItsSignInTheHighWord)
{
    const struct {
        int delta;
        std::uint16_t keys;
    } cases[] = {{120, 0}, {-120, static_cast<std::uint16_t>(MK_SHIFT)}, {-360, static_cast<std::uint16_t>(MK_LBUTTON | MK_CONTROL)}};
    for (const auto& c : cases) {
        // The delta goes through CoordinateWord into the high word and the key flags into the low
        // word. -360 must read back with its sign.
        const WPARAM packed = MakeWParam(c.keys, CoordinateWord(c.delta));
        EXPECT_EQ(GetWheelDeltaWParam(packed), c.delta);
        EXPECT_EQ(GetKeyStateWParam(packed), c.keys);
    }
}

TEST(MessagePacking, SizeWordsAreUnsigned)
{
    // 65535 reads back unsigned, never as -1.
    const LPARAM size = MakeLParam(1920, 65535);
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(size)), 1920);
    EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(size)), 65535);
}

TEST(MessagePacking, IdsTheInputLayerRangesOver)
{
    // The window procedure hands 512..522 and 576 to the input layer.
    EXPECT_EQ(WM_MOUSEMOVE, 512u);
    EXPECT_EQ(WM_MOUSEWHEEL, 522u);
    EXPECT_EQ(WM_TOUCH, 576u);
    // Ids outside the input range are pinned as well, so any change to them shows up here.
    EXPECT_EQ(WM_TIMER, 275u);
    EXPECT_EQ(WM_DISPLAYCHANGE, 126u);
    EXPECT_EQ(WM_CLOSE, 16u);
    EXPECT_EQ(WM_SIZE, 5u);
    EXPECT_EQ(WM_MOVE, 3u);
}

} // namespace
