/*
 * Maps the ward's section keys to record types by key prefix. Keys that match none of the ward's
 * prefixes go to the engine's TConfig for game and room sections. For characters there is no
 * fallback: only "Patient" keys count, and each becomes a patient record.
 */
#include "Game/TInfirmaryConfig.h"

#include "Game/TInfirmaryDepartmentConfig.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoomConfig.h"

namespace {

// rfind starting at position 0 can only match at the start, so this is true exactly when text
// begins with prefix.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

std::shared_ptr<TInfirmaryConfig> TInfirmaryConfig::Create(const std::shared_ptr<IGame>& game)
{
    auto config = std::make_shared<TInfirmaryConfig>();
    config->Load(config, game);
    return config;
}

bool TInfirmaryConfig::IsGameSection(const std::string& key) const
{
    return StartsWith(key, "Department") || TConfig::IsGameSection(key);
}

std::shared_ptr<TBaseConfig> TInfirmaryConfig::CreateGameRecord(const std::string& key) const
{
    if (StartsWith(key, "Department"))
        return std::make_shared<TInfirmaryDepartmentConfig>();
    return TConfig::CreateGameRecord(key);
}

bool TInfirmaryConfig::IsRoomSection(const std::string& key) const
{
    return StartsWith(key, "SurgeryRoom") || StartsWith(key, "Room") || TConfig::IsRoomSection(key);
}

std::shared_ptr<TRoomConfig> TInfirmaryConfig::CreateRoomConfig(const std::string& key) const
{
    // Surgery rooms get the engine's plain room record; "Room..." keys get the ward's patient-room
    // record.
    if (StartsWith(key, "SurgeryRoom"))
        return std::make_shared<TRoomConfig>();
    if (StartsWith(key, "Room"))
        return std::make_shared<TInfirmaryRoomConfig>();
    return TConfig::CreateRoomConfig(key);
}

// The engine's own character sections are not consulted here.
bool TInfirmaryConfig::IsCharacterSection(const std::string& key) const
{
    return StartsWith(key, "Patient");
}

// The key is ignored: every character section becomes a patient record.
std::shared_ptr<TCharacterConfig> TInfirmaryConfig::CreateCharacterConfig(const std::string&) const
{
    return std::make_shared<TInfirmaryPatientConfig>();
}
