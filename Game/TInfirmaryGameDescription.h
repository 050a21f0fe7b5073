// This game's description, registered with the engine before main runs.
#pragma once

struct TGameDescription;

// The game's screen ids: they follow the engine's menu ids without colliding.
constexpr int kClinicGameScreenId = 0x10000;
constexpr int kInfirmaryGameScreenId = 0x10001;
constexpr int kBuyItemDialogId = 0x10002;

// The one description record of this game, filled on every call.
TGameDescription* FillGameDescription();
// Adds the record to the engine's registry; answers true.
bool RegisterInfirmaryGameDescription();

// Set by the static initialiser that registers the record. The program names
// it so that the registering unit is always linked from the static library.
extern const bool gInfirmaryGameRegistered;
