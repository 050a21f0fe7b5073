// Color: construction, packing and modulation.
#include "Renderer/Color.h"

#include <gtest/gtest.h>

using namespace Vela;

// The default colour is opaque black; a packed value reads as ARGB, so 0x80FF0000 has alpha 0x80 =
// 128 and red 0xFF.
TEST(ColorTest, Construction)
{
    const Color black;
    EXPECT_EQ(black, Color(0, 0, 0, 255));
    const Color c(0x80FF0000u);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0);
    EXPECT_EQ(c.alpha, 128);
    EXPECT_EQ(c.GetRed(), 255);
    // The three-channel constructor makes the colour opaque.
    EXPECT_EQ(Color(1, 2, 3).alpha, 255);
    EXPECT_EQ(Color(0x12345678u), Color(0x34, 0x56, 0x78, 0x12));
}

// Only the low byte of each channel is packed: 256 wraps to 0 and -1 to 0xFF.
TEST(ColorTest, PackedFormTakesChannelsModulo256)
{
    EXPECT_EQ(Color(256, 0, 0, 255).ToARGB(), 0xFF000000u);
    EXPECT_EQ(Color(0x34, 0x56, 0x78, 0x12).ToARGB(), 0x12345678u);
    EXPECT_EQ(Color(-1, 0, 0, 0).ToARGB(), 0x00FF0000u);
    EXPECT_EQ(Color(0xFFFFFFFFu).ToARGB(), 0xFFFFFFFFu);
}

// Modulate scales one colour's channels by the other's, so white changes no value on either side,
// and half times half gives 64.
TEST(ColorTest, ModulateWithWhiteIsIdentity)
{
    const Color white(255, 255, 255, 255);
    for (int v = 0; v <= 255; ++v) {
        const Color c(v, 255 - v, v / 2, v);
        EXPECT_EQ(Color::Modulate(white, c), c) << v;
        EXPECT_EQ(Color::Modulate(c, white), c) << v;
    }
    EXPECT_EQ(Color::Modulate(Color(128, 0, 0, 255), white).red, 128);
    EXPECT_EQ(Color::Modulate(Color(128, 128, 128, 128), Color(128, 128, 128, 128)).red, 64);
}

// Every channel takes part in the comparison, including alpha.
TEST(ColorTest, Inequality)
{
    EXPECT_FALSE(Color(1, 2, 3, 4) != Color(1, 2, 3, 4));
    EXPECT_TRUE(Color(1, 2, 3, 4) != Color(1, 2, 3, 5));
    EXPECT_TRUE(Color(0, 2, 3, 4) != Color(1, 2, 3, 4));
}
