/*
 * Builds a level's configuration from the scene's variables whose names end in "Cfg". Each key
 * picks a record kind, the new record loads itself from its section, and Store files it in its
 * kind's map, the shared record map and, when it has upgrades, the upgrade map. Load collects
 * scene, level, stage and mode from the game and passes them to LoadWith, which reads every
 * section and then the bought upgrade levels. Those levels go back into the same profile, which is
 * then saved, when the configuration is destroyed. Lookups give null for keys that no section
 * supplied.
 */
#include "Engine/Config/TConfig.h"

#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TCustomerConfig.h"
#include "Engine/IGame.h"
#include "Engine/TApplication.h"
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/TGameBase.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/Config/TLevelConfig.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/Config/TRoomConfig.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Log.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "Base/Text/StringUtils.h"

#include <type_traits>

namespace {

const std::string& kSectionSuffix = TBaseConfig::kSectionSuffix;
const std::string kElevatorPrefix = "Elevator";
const std::string kCharacterPrefix = "Character";
const std::string kItemPrefix = "Item";
const std::string kLevelPrefix = "Level";
const std::string kRoomPrefix = "Room";
const std::string kGlobalKeyPrefix = "Common.";
// Elevator and stage numbers are read from at most this many characters after the prefix.
constexpr std::size_t kSectionNumberChars = 2;

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The number in the (at most two) characters after the prefix; digits only.
bool ReadKeyNumber(const std::string& key, const std::string& prefix, int& number)
{
    // "Elevator12x" gives "12" and "Elevator3" gives "3", while a bare "Elevator" gives an empty
    // text, which is refused. With at most two digits std::stoi stays below 100 and cannot throw.
    const std::string digits = key.substr(prefix.size(), kSectionNumberChars);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        LOG_WARNING("Configuration section \"%s%s\": \"%s\" is not a number; skipped", key.c_str(),
                    kSectionSuffix.c_str(), digits.c_str());
        return false;
    }
    number = std::stoi(digits);
    return true;
}

bool LoadRecord(const std::shared_ptr<TBaseConfig>& record, const std::shared_ptr<Vela::Variable>& section,
                const std::string& key)
{
    // The warning names the section by its own "name" field and falls back to the key plus "Cfg"
    // when the section is null.
    std::string name = key + kSectionSuffix;
    if (section)
        section->GetString("name", name, name);
    // A creator hook that declines a key returns null, which ends up here.
    if (!record) {
        LOG_WARNING("Configuration section \"%s\" made no record; skipped", name.c_str());
        return false;
    }
    if (!record->Load(section)) {
        LOG_WARNING("Configuration section \"%s\" could not be read; skipped", name.c_str());
        return false;
    }
    return true;
}

template <class Map>
typename Map::mapped_type FindIn(const Map& map, const typename Map::key_type& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

} // namespace

TConfig::TConfig() = default;

TConfig::~TConfig()
{
    // Only a configuration that went through LoadWith writes its upgrade levels back.
    if (mLoaded)
        WriteUpgradeLevels();
}

void TConfig::Load(const std::shared_ptr<TConfig>& self, const std::shared_ptr<IGame>& game)
{
    mGame = game;
    TConfigContext context;
    // Without a game or a screen the context stays empty, so LoadWith logs the missing scene and
    // loads no records.
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (screen) {
        context.mScene = screen->GetScene();
        if (const auto application = screen->GetApplication()) {
            context.mCurrentLevel = application->GetCurrentLevel();
            context.mCurrentStage = application->GetCurrentStage();
            context.mEndless = application->IsEndlessMode();
            context.mProfileManager = application->GetGameProfileManager();
        }
    }
    LoadWith(self, context);
}

void TConfig::LoadWith(const std::shared_ptr<TConfig>& self, const TConfigContext& context)
{
    mSelf = self;
    mScene = context.mScene;
    mCurrentStage = context.mCurrentStage;
    mProfileManager = context.mProfileManager;
    if (!context.mScene)
        LOG_ERROR("Level configuration has no scene to read; it stays empty");
    // With no scene the loop runs over this empty map, and the rest of loading goes on unchanged.
    const Vela::Scene::VariableMap none;
    std::string key;
    for (const auto& [name, section] : context.mScene ? context.mScene->GetVariableMap() : none)
        if (TBaseConfig::SectionKey(name, key))
            LoadSection(key, section);
    mEndless = context.mEndless;
    mLoaded = true;
    // mName is set only after this check, so without a profile it stays empty and the destructor
    // writes nothing back.
    const auto profile = Vela::GetCurrentPlayerProfile();
    if (!profile) {
        LOG_INFO("No current player profile: the level's upgrades start unbought");
        return;
    }
    mProfile = profile;
    mName = FormatLevelKey(context.mCurrentLevel);
    ReadUpgradeLevels();
}

template <class Map, class Record>
void TConfig::Store(Map& kindMap, const typename Map::key_type& kindKey, const std::string& key,
                    const std::shared_ptr<Record>& record, const std::shared_ptr<Vela::Variable>& section)
{
    if (!LoadRecord(record, section, key))
        return;
    // On a repeated kind key the earlier record stays in the kind map.
    if (!kindMap.emplace(kindKey, record).second)
        LOG_WARNING("Configuration section \"%s%s\" repeats a key of an earlier one; ignored",
                    record->mName.c_str(), kSectionSuffix.c_str());
    // The test is made at compile time because only TUpgradeConfig records have HasUpgrades;
    // records without upgrade levels stay out of the upgrade map.
    if constexpr (std::is_base_of_v<TUpgradeConfig, Record>)
        if (record->HasUpgrades())
            mUpgradeMap.emplace(key, record);
    // emplace never replaces an entry, so an earlier record under the same key keeps its place
    // here as well.
    mRecordMap.emplace(key, record);
}

void TConfig::LoadSection(const std::string& key, const std::shared_ptr<Vela::Variable>& section)
{
    int number = 0;
    // Game kinds are tried first, so a game can claim a key that would otherwise match one of the
    // prefixes below.
    if (IsGameSection(key)) {
        const auto record = CreateGameRecord(key);
        if (!LoadRecord(record, section, key))
            return;
        mRecordMap.emplace(key, record);
        // Unlike Store, this puts a game record into the upgrade map whenever it is an upgrade
        // record, without asking HasUpgrades.
        if (const auto upgrade = std::dynamic_pointer_cast<TUpgradeConfig>(record))
            mUpgradeMap.emplace(key, upgrade);
    } else if (StartsWith(key, kElevatorPrefix)) {
        if (!ReadKeyNumber(key, kElevatorPrefix, number))
            return;
        Store(mElevatorMap, number, key, std::make_shared<TElevatorConfig>(), section);
    } else if (StartsWith(key, kCharacterPrefix)) {
        // "CharacterX" is filed and looked up as "X"; items are treated the same way below.
        const std::string mapKey = key.substr(kCharacterPrefix.size());
        Store(mCharacterMap, mapKey, mapKey, std::make_shared<TCharacterConfig>(), section);
    } else if (StartsWith(key, kItemPrefix)) {
        const std::string mapKey = key.substr(kItemPrefix.size());
        Store(mItemMap, mapKey, mapKey, std::make_shared<TItemConfig>(), section);
    } else if (StartsWith(key, kLevelPrefix)) {
        if (!ReadKeyNumber(key, kLevelPrefix, number))
            return;
        // Stages are keyed by FormatLevelKey of their number, which is the form
        // GetCurrentStageConfig looks up.
        const std::string stageKey = FormatLevelKey(number);
        Store(mStageMap, stageKey, stageKey, std::make_shared<TLevelConfig>(), section);
    } else {
        // Both hooks are asked, so one key can become both a room and a character; the room is
        // stored first and keeps the key in the record and upgrade maps.
        const bool room = IsRoomSection(key);
        if (room)
            Store(mRoomMap, key, key, CreateRoomConfig(key), section);
        const bool character = IsCharacterSection(key);
        if (character)
            Store(mCharacterMap, key, key, CreateCharacterConfig(key), section);
        if (!room && !character)
            LOG_WARNING("Configuration section \"%s%s\" is of no known kind; skipped", key.c_str(),
                        kSectionSuffix.c_str());
    }
}

bool TConfig::IsCharacterSection(const std::string& /*key*/) const
{
    return false;
}

std::shared_ptr<TCharacterConfig> TConfig::CreateCharacterConfig(const std::string& /*key*/) const
{
    return nullptr;
}

bool TConfig::IsRoomSection(const std::string& key) const
{
    return StartsWith(key, kRoomPrefix);
}

std::shared_ptr<TRoomConfig> TConfig::CreateRoomConfig(const std::string& key) const
{
    // Gives null for a key that an overridden IsRoomSection accepts without the "Room" prefix, so
    // such a section is skipped with a warning.
    return StartsWith(key, kRoomPrefix) ? std::make_shared<TRoomConfig>() : nullptr;
}

bool TConfig::IsGameSection(const std::string& /*key*/) const
{
    return false;
}

std::shared_ptr<TBaseConfig> TConfig::CreateGameRecord(const std::string& /*key*/) const
{
    return nullptr;
}

std::string TConfig::GetProfileKey(const std::string& key, const TUpgradeConfig& upgrade) const
{
    // With mName "Level_NN", a per-level upgrade stored under X is kept as "Level_NN.X" and a
    // global one as "Common.X".
    return (upgrade.mGlobal ? kGlobalKeyPrefix : mName + ".") + key;
}

void TConfig::ReadUpgradeLevels()
{
    const auto profile = mProfile.lock();
    if (!profile)
        return;
    for (const auto& [key, upgrade] : mUpgradeMap) {
        // The reset index also serves as the default, so a profile without the key leaves the
        // upgrade at its starting level.
        upgrade->ResetCurrentIndex();
        // An endless game always starts from the free levels, whatever was bought.
        if (!mEndless)
            profile->GetInt(GetProfileKey(key, *upgrade), upgrade->mCurrentIndex, upgrade->mCurrentIndex);
    }
    if (mEndless)
        SaveProfile();
}

void TConfig::WriteUpgradeLevels()
{
    // The name is empty when no profile was current at load or when KeepProfileUntouched was
    // called.
    if (mName.empty())
        return;
    const auto profile = mProfile.lock();
    // The profile is compared with the current one so that levels read from one player never land
    // in another's.
    if (!profile || profile != Vela::GetCurrentPlayerProfile()) {
        LOG_WARNING("The player profile changed while level \"%s\" was open; its upgrades are not written into "
                    "another profile",
                    mName.c_str());
        return;
    }
    // Endless levels are not written back, but the profile is still saved.
    if (!mEndless)
        for (const auto& [key, upgrade] : mUpgradeMap)
            profile->SetInt(GetProfileKey(key, *upgrade), upgrade->mCurrentIndex);
    SaveProfile();
}

void TConfig::SaveProfile() const
{
    // The game's profile manager saves its own fields together with the profile; the framework
    // call is used only when there is no manager.
    if (const auto manager = mProfileManager.lock()) {
        manager->Save();
        return;
    }
    if (!Vela::SaveCurrentPlayerProfile())
        LOG_WARNING("The player profile could not be saved after level \"%s\"", mName.c_str());
}

std::shared_ptr<TLevelConfig> TConfig::GetCurrentStageConfig() const
{
    // A game's application moves on to the next stage while the level's
    // configuration stays; without one the stage given at load holds.
    int stage = mCurrentStage;
    const auto game = mGame.lock();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    // The live stage comes first; mCurrentStage from load is used only once the game or its screen
    // is gone.
    if (const auto application = screen ? screen->GetApplication() : nullptr)
        stage = application->GetCurrentStage();
    const auto found = mStageMap.find(FormatLevelKey(stage));
    return found == mStageMap.end() ? nullptr : found->second;
}

std::shared_ptr<TCharacterConfig> TConfig::FindCharacterConfig(const std::string& key) const
{
    return FindIn(mCharacterMap, key);
}

std::shared_ptr<TCustomerConfig> TConfig::FindCustomerConfig(const std::string& key) const
{
    // A character record that is not a customer gives null here, even though FindCharacterConfig
    // finds it.
    return std::dynamic_pointer_cast<TCustomerConfig>(FindIn(mCharacterMap, key));
}

std::shared_ptr<TItemConfig> TConfig::FindItemConfig(const std::string& key) const
{
    return FindIn(mItemMap, key);
}

std::shared_ptr<TRoomConfig> TConfig::FindRoomConfig(const std::string& key) const
{
    return FindIn(mRoomMap, key);
}

std::shared_ptr<TElevatorConfig> TConfig::FindElevatorConfig(int number) const
{
    return FindIn(mElevatorMap, number);
}

std::shared_ptr<TBaseConfig> TConfig::FindRecord(const std::string& key) const
{
    return FindIn(mRecordMap, key);
}
