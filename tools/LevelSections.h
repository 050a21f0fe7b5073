// The parts of a level file, each written by its own function from the ward's
// description: level_generator writes the library, the root and the variables
// in that order, and the root's parts in the order the scene draws them.
#pragma once

#include "tools/LevelWriter.h"

#include <cstddef>
#include <string>

namespace Ward {
struct Layout;
struct Upgrade;
} // namespace Ward

namespace LevelXml {

// The characters (LevelCharacters.cpp).
void Nurse(Writer& w, const Ward::Layout& ward);
void Paramedics(Writer& w, const Ward::Layout& ward);
void Doctor(Writer& w, const Ward::Layout& ward);
void Visitors(Writer& w, const Ward::Layout& ward);
void Intruders(Writer& w, const Ward::Layout& ward);

// The rooms, elevators, surgery room and departments (LevelRooms.cpp).
void Rooms(Writer& w, const Ward::Layout& ward);
void Elevators(Writer& w, const Ward::Layout& ward);
void SurgeryRoom(Writer& w, const Ward::Layout& ward);
void Departments(Writer& w, const Ward::Layout& ward);

// The item sources' counters and the reception desk (LevelCounters.cpp).

// A counter: its picture's size, and where it and its spot stand below the
// source's walking node. The spot's button covers the counter and its label.
constexpr float kCounterWidth = 100.0f;
constexpr float kCounterHeight = 64.0f;
constexpr float kCounterBelowNode = 52.0f;
constexpr float kCounterLabelBelow = 40.0f;
constexpr float kCounterLabelHeight = 20.0f;
constexpr float kCounterSpotTop = kCounterBelowNode - kCounterHeight / 2.0f;
constexpr float kCounterSpotHeight = kCounterBelowNode + kCounterLabelBelow + kCounterLabelHeight / 2.0f - kCounterSpotTop;
// Free floor between neighbouring counters, so that neither a counter nor its
// spot reaches into the next one.
constexpr float kCounterGap = 6.0f;

float CounterWidth(const Ward::Layout& ward);
void Sources(Writer& w, const Ward::Layout& ward);
void LaundryBubbles(Writer& w, const Ward::Layout& ward);
void Reception(Writer& w, const Ward::Layout& ward);
// Whether a source of the ward hands the item out.
bool HandsOut(const Ward::Layout& ward, const std::string& item);

// The templates below the library (LevelLibrary.cpp).
void Library(Writer& w, const Ward::Layout& ward);

// The HUD, the upgrades' badges and the tutorial (LevelHud.cpp).
void Health(Writer& w, float x, float y);
void Hud(Writer& w);
std::string BadgeClip(const Ward::Upgrade& upgrade, std::size_t level);
void UpgradeBadges(Writer& w, const Ward::Layout& ward);
void Tutorial(Writer& w, const Ward::Layout& ward);

// The configuration records (LevelVariables.cpp).
void Variables(Writer& w, const Ward::Layout& ward);

} // namespace LevelXml
