// The ward game's player profile. Every stored profile of this game is one; it
// keeps the engine's game-profile keys and behaviour unchanged (hearts are the
// special points), and the clinic writes its upgrade keys through it.
#pragma once

#include "Engine/Profiles/TGameProfile.h"

#include <memory>
#include <string>

class TApplication;

class TInfirmaryProfile : public TGameProfile {
public:
    // The profile factory of the game description: constructs, then Init with the
    // profile's own shared pointer, the application and the id.
    static std::shared_ptr<TGameProfile> Create(const std::shared_ptr<TApplication>& application,
                                                const std::wstring& id);
};
