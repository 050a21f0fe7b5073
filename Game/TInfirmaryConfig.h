// The ward's configuration of a level: the engine's configuration with the
// game's section kinds. "Department..." sections become department records
// (game records), "SurgeryRoom..." plain rooms, "Room..." the ward's patient
// rooms, and "Patient..." the kinds of patients (characters, where the
// schedule finds them by name).
#pragma once

#include "Engine/Config/TConfig.h"

class TInfirmaryConfig : public TConfig {
public:
    // Loaded from the scene of the game's screen; returned whatever loaded.
    static std::shared_ptr<TInfirmaryConfig> Create(const std::shared_ptr<IGame>& game);

    bool IsCharacterSection(const std::string& key) const override;
    std::shared_ptr<TCharacterConfig> CreateCharacterConfig(const std::string& key) const override;
    bool IsRoomSection(const std::string& key) const override;
    std::shared_ptr<TRoomConfig> CreateRoomConfig(const std::string& key) const override;
    bool IsGameSection(const std::string& key) const override;
    std::shared_ptr<TBaseConfig> CreateGameRecord(const std::string& key) const override;
};
