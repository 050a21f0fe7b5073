// The numbering shared by the engine, the world and the game's characters:
// animation states, facing directions and tint indexes, with the texts that
// name animation clips ("Anim" + state name + direction name).
#pragma once

#include "Renderer/Color.h"

#include <string>

enum ECharacterState {
    kStateNone = 0,
    kStateIdle = 1,
    kStateWalk = 2,
    kStateDeny = 3,
    kStateClean = 4,
    kStateHit = 5,
    kStateReception = 6,
    kStatePick = 7,
    kStateJoy = 8,
    kStateSorrow = 9,
    kStateWheelchair = 10,
    kStateRoom = 11,
    kStateGoOut = 12,
    kStateSpecial = 13,
    kStateSpecialEnd = 14,
    kStateRing = 15,
    kStateWash = 16,
    kStateGetOut = 17,
    kStateBad = 18,
};

// Bits; screen y grows downward, so Up is toward smaller y.
enum EDirection { kDirectionRight = 1, kDirectionLeft = 2, kDirectionUp = 4, kDirectionDown = 8 };

extern const char* const kAnimationPrefix;

// Empty for a value without a name.
const std::string& GetAnimationStateName(int state);
const std::string& GetDirectionName(int direction);
// Indexes 1 to 5 are the customer colours; every other index is white.
Vela::Color ColorFromIndex(int index);
