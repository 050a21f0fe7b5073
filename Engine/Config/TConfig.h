// The configuration of a level: typed records built from the "struct"
// variables of the level file whose names end in "Cfg", kept in maps by key,
// and the owner of the player's bought upgrade levels while the level is open.
//
// Sections are read in ascending name order; the key (the name without "Cfg")
// decides the kind, tried in this order: the game's own kinds (IsGameSection),
// "Elevator" + number, "Character", "Item", "Level" + stage number, rooms
// (IsRoomSection), then characters of the game (IsCharacterSection). A record
// that fails to load is dropped, and the first record under a map key wins.
//
// Upgrade levels live in the current player profile, under "Common." + key for
// global upgrades and "Level_NN." + key for per-level ones. They are read at
// the end of Load and written back when the configuration is destroyed, into
// the profile they were read from only: if another profile has become current
// meanwhile, nothing is written into it.
#pragma once

#include "Engine/Config/TConfigContext.h"

#include <map>
#include <memory>
#include <string>

class IGame;

namespace Vela {
class PlayerProfile;
class Scene;
class Variable;
}

struct TBaseConfig;
struct TCharacterConfig;
struct TCustomerConfig;
struct TElevatorConfig;
struct TItemConfig;
struct TLevelConfig;
struct TRoomConfig;
struct TUpgradeConfig;

class TConfig {
public:
    using ElevatorMap = std::map<int, std::shared_ptr<TElevatorConfig>>;
    using CharacterMap = std::map<std::string, std::shared_ptr<TCharacterConfig>>;
    using ItemMap = std::map<std::string, std::shared_ptr<TItemConfig>>;
    using StageMap = std::map<std::string, std::shared_ptr<TLevelConfig>>;
    using RoomMap = std::map<std::string, std::shared_ptr<TRoomConfig>>;
    using UpgradeMap = std::map<std::string, std::shared_ptr<TUpgradeConfig>>;
    using RecordMap = std::map<std::string, std::shared_ptr<TBaseConfig>>;

    TConfig();
    virtual ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    // The game's factory calls this once: the sections come from the scene of
    // the game's screen; level, stage and endless mode from its application.
    virtual void Load(const std::shared_ptr<TConfig>& self, const std::shared_ptr<IGame>& game);
    // The same from a context filled by the caller.
    void LoadWith(const std::shared_ptr<TConfig>& self, const TConfigContext& context);

    // Hooks by which a game adds record kinds, in pairs: a key the test accepts
    // is turned into an unloaded record by its creator.
    virtual bool IsCharacterSection(const std::string& key) const;
    virtual std::shared_ptr<TCharacterConfig> CreateCharacterConfig(const std::string& key) const;
    virtual bool IsRoomSection(const std::string& key) const;
    virtual std::shared_ptr<TRoomConfig> CreateRoomConfig(const std::string& key) const;
    virtual bool IsGameSection(const std::string& key) const;
    virtual std::shared_ptr<TBaseConfig> CreateGameRecord(const std::string& key) const;

    bool IsLoaded() const { return mLoaded; }
    // Nothing is written back into the profile on destruction: for a level
    // that is refused before it is played.
    void KeepProfileUntouched() { mName.clear(); }
    bool IsEndless() const { return mEndless; }
    // "Level_NN" of the current level once the upgrade levels were read; empty before.
    const std::string& GetName() const { return mName; }

    // The stage map entry of the application's current stage (10 in endless mode).
    std::shared_ptr<TLevelConfig> GetCurrentStageConfig() const;
    std::shared_ptr<TCharacterConfig> FindCharacterConfig(const std::string& key) const;
    std::shared_ptr<TCustomerConfig> FindCustomerConfig(const std::string& key) const;
    std::shared_ptr<TItemConfig> FindItemConfig(const std::string& key) const;
    std::shared_ptr<TRoomConfig> FindRoomConfig(const std::string& key) const;
    std::shared_ptr<TElevatorConfig> FindElevatorConfig(int number) const;
    std::shared_ptr<TBaseConfig> FindRecord(const std::string& key) const;

    const UpgradeMap& GetUpgradeMap() const { return mUpgradeMap; }
    const RoomMap& GetRoomMap() const { return mRoomMap; }
    const RecordMap& GetRecordMap() const { return mRecordMap; }
    const StageMap& GetStageMap() const { return mStageMap; }
    const CharacterMap& GetCharacterMap() const { return mCharacterMap; }
    const ItemMap& GetItemMap() const { return mItemMap; }
    const ElevatorMap& GetElevatorMap() const { return mElevatorMap; }

    std::shared_ptr<IGame> GetGame() const { return mGame.lock(); }
    std::shared_ptr<Vela::Scene> GetScene() const { return mScene.lock(); }
    // The profile key of an upgrade stored under `key` in the upgrade map.
    std::string GetProfileKey(const std::string& key, const TUpgradeConfig& upgrade) const;

private:
    void LoadSection(const std::string& key, const std::shared_ptr<Vela::Variable>& section);
    template <class Map, class Record>
    void Store(Map& kindMap, const typename Map::key_type& kindKey, const std::string& key,
               const std::shared_ptr<Record>& record, const std::shared_ptr<Vela::Variable>& section);
    void ReadUpgradeLevels();
    void WriteUpgradeLevels();
    void SaveProfile() const;

    std::weak_ptr<TConfig> mSelf;
    std::weak_ptr<IGame> mGame;
    std::weak_ptr<Vela::Scene> mScene;
    // The profile the upgrade levels were read from; they go back only into it.
    std::weak_ptr<Vela::PlayerProfile> mProfile;
    std::weak_ptr<TProfileManager> mProfileManager;
    int mCurrentStage = 0;
    std::string mName;
    ElevatorMap mElevatorMap;
    CharacterMap mCharacterMap;
    ItemMap mItemMap;
    StageMap mStageMap;
    RoomMap mRoomMap;
    UpgradeMap mUpgradeMap;
    RecordMap mRecordMap;
    bool mEndless = false;
    bool mLoaded = false;
};
