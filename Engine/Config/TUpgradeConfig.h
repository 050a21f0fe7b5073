// Base of the records that carry upgrade levels (characters, elevators, items,
// rooms and the game's own such kinds). It reads the level list of its
// section, keeps which level is bought (an index into the list, -1 for none),
// prices the current and next level, tells whether the upgrade may be offered
// in the running stage, and shows the bought level's clips.
//
// Level list: entries `price,(key=value,...)` separated by commas, with the
// options value (repeatable), clip (repeatable), group, title, hint and icon.
// A price is read as every price of a level file is (ReadPriceText: decimal
// or "0x" hexadecimal).
// "GlobalUpgrades" makes the upgrade shared by all levels; otherwise
// "Upgrades" gives per-level upgrades. The stored index may lie outside the
// list (it comes from the player profile as it is); the index operations only
// ever answer indices inside it.
#pragma once

#include "Engine/Config/TBaseConfig.h"
#include "Engine/TUpgrade.h"

#include <memory>
#include <string>
#include <vector>

class IGame;
class TConfig;

struct TUpgradeConfig : TBaseConfig {
    // A level's values scale speeds and times: beyond this a character would
    // cross the ward in a frame. Prices are counts of points (or hearts);
    // a price below 0 makes a level free (TUpgrade::Payment), and is told
    // as it is read on any level but the first, where it also means bought
    // from the start.
    static constexpr float kMostUpgradeFactor = 100.0f;

    bool Load(const std::shared_ptr<Vela::Variable>& section) override;

    int GetCurrentIndex() const;
    // Stores the index when it names a level, else -1; returns what it stored.
    int SetCurrentIndex(int index);
    // Level 0 when the first level is free (negative price), else none.
    void ResetCurrentIndex();
    int GetNextIndex() const;
    int GetCurrentCost() const;
    int GetNextCost() const;
    std::shared_ptr<TUpgrade> GetCurrentUpgrade() const;
    std::shared_ptr<TUpgrade> GetNextUpgrade() const;
    bool HasUpgrades() const { return !mLevels.empty(); }

    // The first value of the bought level, 1 when there is none.
    float GetUpgradeFactor() const;

    // Hides the clips of every level, then shows those of the bought one.
    void Apply(const std::shared_ptr<Vela::Scene>& scene);
    // The same on the scene of the game's screen; nothing without a game.
    void Apply(const std::shared_ptr<IGame>& game);
    // Whether the upgrade may be offered in the configuration's scene: every
    // level's clips exist and its stage mask meets the scene's layer mask, and
    // the dependency (followed along its chain) exists, is available and is
    // bought. A chain that comes back to an upgrade already met is unavailable.
    bool IsAvailable(const std::shared_ptr<TConfig>& config) const;
    // The same in the game's configuration; false without a game.
    bool IsAvailable(const std::shared_ptr<IGame>& game) const;

    int mCurrentIndex = -1;
    std::vector<std::shared_ptr<TUpgrade>> mLevels;
    std::shared_ptr<Vela::Variable> mSection;
    std::string mDependency;
    bool mGlobal = false;
    std::string mIcon;
    std::string mTitle;
    std::string mHint;

private:
    std::shared_ptr<TUpgrade> LevelAt(int index) const;
    bool LevelsFitScene(const Vela::Scene& scene) const;
    void ReadLevels(const std::string& list);
    std::shared_ptr<TUpgrade> ReadLevel(const std::string& entry) const;
};
