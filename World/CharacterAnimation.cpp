/*
 * Gives the texts for animation states and facing directions, which build clip names from
 * kAnimationPrefix, and maps tint indexes to colours.
 */
#include "World/CharacterAnimation.h"

#include <array>

const char* const kAnimationPrefix = "Anim";

namespace {

// Out-of-range look-ups return a reference to this static empty string, which stays valid for the
// caller.
const std::string kNoName;

} // namespace

const std::string& GetAnimationStateName(int state)
{
    static const std::array<std::string, 19> kNames = {
        "None", "Idle",  "Walk",   "Deny",       "Clean", "Hit",  "Reception", "Pick",   "Joy", "Sorrow",
        "Wheelchair", "Room", "GoOut", "Special", "SpecialEnd", "Ring", "Wash", "GetOut", "Bad"};
    // Any state outside 0 to 18 gets the empty name. State 0 is named "None".
    if (state < 0 || state >= static_cast<int>(kNames.size()))
        return kNoName;
    return kNames[static_cast<std::size_t>(state)];
}

const std::string& GetDirectionName(int direction)
{
    // Indexed by the bits; combinations without a name stay empty.
    static const std::array<std::string, 11> kNames = {
        "", "Right", "Left", "", "Up", "UpRight", "UpLeft", "", "Down", "DownRight", "DownLeft"};
    if (direction < 0 || direction >= static_cast<int>(kNames.size()))
        return kNoName;
    return kNames[static_cast<std::size_t>(direction)];
}

Vela::Color ColorFromIndex(int index)
{
    switch (index) {
    case 1:
        return {220, 15, 0, 255};
    case 2:
        return {25, 180, 0, 255};
    case 3:
        return {0, 50, 190, 255};
    case 4:
        return {255, 200, 0, 255};
    case 5:
        return {0, 218, 255, 255};
    default:
        // Index 0, negatives and anything above 5 fall to opaque white.
        return {255, 255, 255, 255};
    }
}
