/*
 * Reads an upgrade's level list from its config section and tracks which level is bought. Load
 * hands the list to ReadLevels, which cuts it into entries, and ReadLevel turns each entry into a
 * TUpgrade or skips it with a warning. Every index query goes through LevelAt, so a stored
 * mCurrentIndex outside the list reads as no level. Apply shows the bought level's clips in a
 * scene. IsAvailable checks the levels against a scene and follows the dependency chain through
 * the configuration's upgrade map.
 */
#include "Engine/Config/TUpgradeConfig.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Engine/Config/ConfigText.h"
#include "Engine/Config/TConfig.h"
#include "Engine/IGame.h"
#include "Engine/PointCounts.h"
#include "Engine/TGameBase.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"

#include <set>

bool TUpgradeConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TBaseConfig::Load(section))
        return false;
    mSection = section;
    mGlobal = false;
    std::string list;
    section->GetString("GlobalUpgrades", list, "");
    // When both keys are present, GlobalUpgrades wins; Upgrades is read only when GlobalUpgrades
    // is empty.
    if (!list.empty())
        mGlobal = true;
    else
        section->GetString("Upgrades", list, "");
    // Without a list the upgrade has no levels, and its dependency, icon, title and hint are left
    // as they were.
    if (list.empty())
        return true;
    section->GetString("Dependency", mDependency, "");
    section->GetString("Icon", mIcon, "");
    section->GetString("Title", mTitle, "");
    section->GetString("Hint", mHint, "");
    ReadLevels(list);
    return true;
}

void TUpgradeConfig::ReadLevels(const std::string& list)
{
    // Each entry runs up to its closing parenthesis; the comma after it separates entries.
    std::string rest = Vela::Trim(list);
    // Example: in "10,(value=1.5),20,(value=2)" the first ')' is at 13, so the entry is
    // "10,(value=1.5)". The comma is at 14, so 15 characters are erased and "20,(value=2)" is left
    // for the next turn. Text after the last ')' is never read.
    for (std::size_t close = rest.find(')'); close != std::string::npos; close = rest.find(')')) {
        const std::string entry = Vela::Trim(rest.substr(0, close + 1));
        const std::size_t comma = rest.find(',', close);
        rest.erase(0, comma == std::string::npos ? close + 1 : comma + 1);
        // A level that fails to read is dropped and later entries are still read, so those levels
        // move down one index.
        if (auto level = ReadLevel(entry))
            mLevels.push_back(std::move(level));
    }
}

std::shared_ptr<TUpgrade> TUpgradeConfig::ReadLevel(const std::string& entry) const
{
    // The price runs up to the comma before the options; without that comma
    // the options stand in the price's text, and the level is not read.
    const std::string priceText = entry.substr(0, entry.find(','));
    int price = 0;
    // An entry with '(' before its first comma, such as "10(value=1)" or "(value=1)", counts as
    // having no price.
    const TPriceText read =
        priceText.find('(') == std::string::npos ? ReadPriceText(priceText, price) : TPriceText::kNoNumber;
    if (read == TPriceText::kNoNumber) {
        LOG_WARNING("Upgrade \"%s\": level \"%s\" has no readable price; skipped", mName.c_str(), entry.c_str());
        return nullptr;
    }
    if (read == TPriceText::kTextAfter)
        LOG_WARNING("Upgrade \"%s\": level \"%s\" has text after its price; %d is used", mName.c_str(),
                    entry.c_str(), price);
    price = ClampConfigInt(price, -kMostPointCount, kMostPointCount, "price", mName);
    // mLevels holds only the levels accepted so far. If the first entry was skipped, the next
    // accepted one counts as first and draws no warning.
    if (price < 0 && !mLevels.empty())
        LOG_WARNING("Upgrade \"%s\": level \"%s\" after the first has a price below 0; it is free", mName.c_str(),
                    entry.c_str());
    const std::size_t open = entry.find('(');
    if (open == std::string::npos) {
        LOG_WARNING("Upgrade \"%s\": level \"%s\" has no options; skipped", mName.c_str(), entry.c_str());
        return nullptr;
    }
    std::vector<std::string> options;
    // The options are the text between '(' and the entry's only ')', which ReadLevels left as its
    // last character.
    Vela::SplitString(entry.substr(open + 1, entry.find(')') - open - 1), options, ",", true);
    std::vector<float> values;
    std::vector<std::string> clips;
    // A start of -1 sets every bit, so a level without a group option meets any scene whose layer
    // mask is nonzero.
    int mask = -1;
    std::string title, hint, icon;
    for (const std::string& option : options) {
        const std::size_t equals = option.find('=');
        // Options without '=' and unknown keys are ignored. For a repeated title, hint or icon,
        // the last one is kept.
        if (equals == std::string::npos)
            continue;
        const std::string key = Vela::Trim(option.substr(0, equals));
        const std::string value = Vela::Trim(option.substr(equals + 1));
        if (key == "value") {
            float number = 0.0f;
            if (!ReadWholeFloat(value, number)) {
                LOG_WARNING("Upgrade \"%s\": level value \"%s\" is not a number; level skipped", mName.c_str(),
                            value.c_str());
                return nullptr;
            }
            // Each value is clamped to [0, kMostUpgradeFactor] and kept in order, and
            // GetUpgradeFactor reads the first. A single unreadable value above drops the whole
            // level.
            values.push_back(ClampConfigNumber(number, 0.0f, kMostUpgradeFactor, "value", mName));
        } else if (key == "clip") {
            clips.push_back(value);
        } else if (key == "group") {
            if (!ParseGroupMask(value, mask, -1))
                LOG_WARNING("Upgrade \"%s\": stage mask \"%s\" is not a mask; all stages", mName.c_str(),
                            value.c_str());
        } else if (key == "title") {
            title = value;
        } else if (key == "hint") {
            hint = value;
        } else if (key == "icon") {
            icon = value;
        }
    }
    return TUpgrade::Create(price, mask, title, hint, icon, TValueSet::Create(std::move(values)),
                            TClipSet::Create(std::move(clips)));
}

std::shared_ptr<TUpgrade> TUpgradeConfig::LevelAt(int index) const
{
    // This is the only bounds check, so -1 or a profile index past the end yields no level for
    // every query and for Apply.
    if (index < 0 || static_cast<std::size_t>(index) >= mLevels.size())
        return nullptr;
    return mLevels[static_cast<std::size_t>(index)];
}

int TUpgradeConfig::GetCurrentIndex() const
{
    return LevelAt(mCurrentIndex) ? mCurrentIndex : -1;
}

int TUpgradeConfig::SetCurrentIndex(int index)
{
    mCurrentIndex = LevelAt(index) ? index : -1;
    return mCurrentIndex;
}

void TUpgradeConfig::ResetCurrentIndex()
{
    mCurrentIndex = !mLevels.empty() && mLevels.front()->mPrice < 0 ? 0 : -1;
}

int TUpgradeConfig::GetNextIndex() const
{
    // With nothing bought the current index is -1, so the next is level 0. With 3 levels and index
    // 2 bought, the next would be 3, and the answer is -1.
    const int next = GetCurrentIndex() + 1;
    return LevelAt(next) ? next : -1;
}

int TUpgradeConfig::GetCurrentCost() const
{
    const auto level = GetCurrentUpgrade();
    return level ? level->mPrice : -1;
}

int TUpgradeConfig::GetNextCost() const
{
    const auto level = GetNextUpgrade();
    return level ? level->mPrice : -1;
}

std::shared_ptr<TUpgrade> TUpgradeConfig::GetCurrentUpgrade() const
{
    return LevelAt(GetCurrentIndex());
}

std::shared_ptr<TUpgrade> TUpgradeConfig::GetNextUpgrade() const
{
    return LevelAt(GetNextIndex());
}

float TUpgradeConfig::GetUpgradeFactor() const
{
    const auto level = GetCurrentUpgrade();
    if (!level || !level->GetValueSet() || level->GetValueSet()->mValues.empty())
        return 1.0f;
    return level->GetValueSet()->mValues.front();
}

void TUpgradeConfig::Apply(const std::shared_ptr<Vela::Scene>& scene)
{
    if (!scene)
        return;
    // Every level is removed before the bought one is applied, so the bought level's Apply decides
    // any clip the levels share. A stored index outside the list leaves every level removed.
    for (const auto& level : mLevels)
        level->Remove(scene);
    if (const auto bought = LevelAt(mCurrentIndex))
        bought->Apply(scene);
}

void TUpgradeConfig::Apply(const std::shared_ptr<IGame>& game)
{
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (screen)
        Apply(screen->GetScene());
}

bool TUpgradeConfig::IsAvailable(const std::shared_ptr<IGame>& game) const
{
    return game && IsAvailable(game->GetConfig());
}

bool TUpgradeConfig::LevelsFitScene(const Vela::Scene& scene) const
{
    // Example: a level with group mask 0b0101 in a scene with layer mask 0b0010 gives 0, so the
    // upgrade is not offered.
    const int layers = static_cast<int>(scene.GetLayerMask());
    for (const auto& level : mLevels)
        if (!level->GetClipSet()->AllClipsPresent(scene) || (level->mGroupMask & layers) == 0)
            return false;
    return true;
}

bool TUpgradeConfig::IsAvailable(const std::shared_ptr<TConfig>& config) const
{
    if (!config)
        return false;
    const auto scene = config->GetScene();
    if (!scene)
        return false;
    // Walked as a loop with the upgrades met so far: a cycle in the file ends the
    // walk as unavailable instead of recursing without end.
    std::set<const TUpgradeConfig*> met;
    for (const TUpgradeConfig* upgrade = this; upgrade;) {
        // insert fails on an upgrade already visited. Example: if A depends on A, A passes its own
        // checks, the walk moves to A again, and it stops here with an error.
        if (!met.insert(upgrade).second) {
            LOG_ERROR("Upgrade \"%s\": its dependencies come back to \"%s\"; not offered", mName.c_str(),
                      upgrade->mName.c_str());
            return false;
        }
        if (!upgrade->LevelsFitScene(*scene))
            return false;
        if (upgrade->mDependency.empty())
            return true;
        const auto& upgrades = config->GetUpgradeMap();
        const auto found = upgrades.find(upgrade->mDependency);
        if (found == upgrades.end() || !found->second) {
            LOG_WARNING("Upgrade \"%s\" depends on \"%s\", which the level does not have", upgrade->mName.c_str(),
                        upgrade->mDependency.c_str());
            return false;
        }
        // The raw stored index is tested, so any negative value means the dependency is not bought
        // and the chain fails.
        if (found->second->mCurrentIndex < 0)
            return false;
        upgrade = found->second.get();
    }
    return true;
}
