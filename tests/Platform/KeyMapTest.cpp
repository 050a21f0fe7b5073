/*
 * Checks the two-way mapping in KeyMap between Windows virtual-key codes and SDL keycodes.
 * MappedKeys lists the keys that must survive a round trip: editing, navigation, modifiers,
 * Windows keys, numeric pad operators, some punctuation, letters, digits, numeric pad digits and
 * F1 to F24. Sided modifiers come back as their generic code, so they are tested apart, and values
 * with no mapping give zero both ways.
 */
#include "Platform/KeyMap.h"
#include "Platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

namespace {

// Letters, digits and pad digits are consecutive codes, so they are added by offset: 26 from VK_A,
// 10 each from VK_0 and VK_NUMPAD0.
std::vector<int> MappedKeys()
{
    std::vector<int> keys = {VK_BACK,   VK_TAB,      VK_RETURN,   VK_SHIFT,    VK_CONTROL,  VK_MENU,
                             VK_ESCAPE, VK_SPACE,    VK_PRIOR,    VK_NEXT,     VK_END,      VK_HOME,
                             VK_LEFT,   VK_UP,       VK_RIGHT,    VK_DOWN,     VK_INSERT,   VK_DELETE,
                             VK_LWIN,   VK_RWIN,     VK_ADD,      VK_SUBTRACT, VK_MULTIPLY, VK_DIVIDE,
                             VK_OEM_PLUS, VK_OEM_MINUS, VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_7};
    for (int i = 0; i < 26; ++i)
        keys.push_back(VK_A + i);
    for (int i = 0; i < 10; ++i) {
        keys.push_back(VK_0 + i);
        keys.push_back(VK_NUMPAD0 + i);
    }
    // Inclusive of F24.
    for (int f = VK_F1; f <= VK_F24; ++f)
        keys.push_back(f);
    return keys;
}

TEST(KeyMap, EveryMappedVirtualKeySurvivesTheRoundTrip)
{
    for (int vk : MappedKeys()) {
        const std::int32_t sdl = SdlKeycodeFromVirtualKey(vk);
        // Stops at the first key with no SDL code, since a zero would make the reverse check
        // meaningless.
        ASSERT_NE(sdl, 0) << "virtual key " << vk;
        EXPECT_EQ(VirtualKeyFromSdlKeycode(sdl), vk) << "virtual key " << vk;
    }
}

TEST(KeyMap, SidedModifiersBecomeTheGenericCode)
{
    // Right-hand and left-hand modifiers come back as the generic code, which is why they are kept
    // out of MappedKeys.
    EXPECT_EQ(VirtualKeyFromSdlKeycode(SdlKeycodeFromVirtualKey(VK_RCONTROL)), VK_CONTROL);
    EXPECT_EQ(VirtualKeyFromSdlKeycode(SdlKeycodeFromVirtualKey(VK_RSHIFT)), VK_SHIFT);
    EXPECT_EQ(VirtualKeyFromSdlKeycode(SdlKeycodeFromVirtualKey(VK_LMENU)), VK_MENU);
    // Only the right-hand control is an extended key.
    EXPECT_TRUE(IsExtendedSdlKeycode(SdlKeycodeFromVirtualKey(VK_RCONTROL)));
    EXPECT_FALSE(IsExtendedSdlKeycode(SdlKeycodeFromVirtualKey(VK_LCONTROL)));
}

TEST(KeyMap, LettersAreUpperCaseCodesAndUnknownKeysAreZero)
{
    EXPECT_EQ(VirtualKeyFromSdlKeycode('s'), 83); // the screenshot shortcut tests key 83
    // Return maps to 13 through its character.
    EXPECT_EQ(VirtualKeyFromSdlKeycode('\r'), 13);
    // A value with no mapping gives 0, in either direction.
    EXPECT_EQ(VirtualKeyFromSdlKeycode(0x7FFFFFFF), 0);
    EXPECT_EQ(SdlKeycodeFromVirtualKey(0), 0);
    EXPECT_EQ(SdlKeycodeFromVirtualKey(0xFF), 0);
}

} // namespace
