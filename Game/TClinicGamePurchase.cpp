// The clinic's purchases: prices, the selection of an upgrade button, buying
// a grade, cancelling the buy dialog, the reset, and the check of the grades
// a profile brings along.
#include "Base/Log.h"
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/GameplayLog.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TTutorial.h"
#include "Engine/TUpgrade.h"
#include "Game/TClinicGame.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"

#include <algorithm>
#include <charconv>

// For example, "Beds.Bed.Bed_2" gives "Bed_2" after the last dot and then "Bed" before the last
// underscore; "Beds.Bed" gives "Bed".
std::string TClinicGame::ItemNameOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    std::string item = dot == std::string::npos ? name : name.substr(dot + 1);
    const std::size_t underscore = item.rfind('_');
    return underscore == std::string::npos ? item : item.substr(0, underscore);
}

// The whole text after the last underscore must parse as a number: "Bed_2" gives 2, while "Bed_",
// "Bed_2x" and "Bed" give the fallback. A minus sign is accepted, so "Bed_-1" gives -1.
int TClinicGame::GradeOf(const std::string& name, int fallback)
{
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string::npos)
        return fallback;
    const char* first = name.data() + underscore + 1;
    const char* last = name.data() + name.size();
    int grade = 0;
    const auto result = std::from_chars(first, last, grade);
    return result.ec == std::errc() && result.ptr == last && first != last ? grade : fallback;
}

// The item name is taken after the first dot, unlike ItemNameOf, which uses the last one. For
// example, "Beds.Bed" with grade 3 gives "Beds.Bed.Bed_3", and "Bed" with grade 3 gives
// "Bed.Bed_3".
std::string TClinicGame::GradeClipPath(const std::string& itemPath, int grade)
{
    const std::size_t dot = itemPath.find('.');
    const std::string item = dot == std::string::npos ? itemPath : itemPath.substr(dot + 1);
    return itemPath + "." + item + "_" + std::to_string(grade);
}

std::shared_ptr<TUpgradeConfig> TClinicGame::FindUpgrade(const std::string& name) const
{
    if (!mConfig)
        return nullptr;
    const auto& upgrades = mConfig->GetUpgradeMap();
    const auto found = upgrades.find(name);
    return found == upgrades.end() ? nullptr : found->second;
}

// This is the scene of the application's running game, which is the clinic's own scene once the
// clinic has set itself as the current game; it is empty if any link is missing.
std::shared_ptr<Vela::Scene> TClinicGame::RunningScene()
{
    const auto game = GetCurrentGame();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    return screen ? screen->GetScene() : nullptr;
}

// Every child of the item clip counts. The result is 0 when the scene or the clip is missing, and
// BuyUpgrade then checks only the range 1..3.
int TClinicGame::GradeCountOf(const std::string& itemPath)
{
    const auto scene = RunningScene();
    const auto item = scene && scene->GetRoot() ? scene->GetRoot()->FindChild(itemPath) : nullptr;
    return item ? static_cast<int>(item->GetChildCount()) : 0;
}

int TClinicGame::GetUpgradeCost(const std::string& name)
{
    const auto record = FindUpgrade(ItemNameOf(name));
    int base = -1;
    if (record) {
        // A record not bought yet is priced by its first level.
        const auto level = record->GetCurrentUpgrade() ? record->GetCurrentUpgrade()
                           : record->HasUpgrades()   ? record->mLevels.front()
                                                     : nullptr;
        base = level ? level->mPrice : -1;
    }
    // A name with no numeric suffix counts as grade 1. With a base price of 30, "Bed_2" costs 50
    // and "Bed_3" costs 80; without a record the base is -1, so grade 2 costs 19.
    switch (GradeOf(name, 1)) {
    case 2: return base + kGrade2Surcharge;
    case 3: return base + kGrade3Surcharge;
    default: return base;
    }
}

void TClinicGame::SelectUpgrade(const ButtonPtr& button)
{
    if (mTutorial && mTutorial->IsStepActive()) {
        // The controller has just flipped the check; the tutorial wants another click.
        button->ToggleChecked();
        return;
    }
    // The button's name is the upgrade record's key.
    const auto record = FindUpgrade(button->GetName());
    if (!record)
        return;
    mSelectedRecord = button->GetName();
    mSavedIndex = record->GetCurrentIndex();
    mSelectedGrade = -1;
    const auto level = record->GetCurrentUpgrade() ? record->GetCurrentUpgrade()
                       : record->HasUpgrades()   ? record->mLevels.front()
                                                 : nullptr;
    const auto profile = CurrentProfile();
    if (level) {
        // Only the last path of the level's clip set decides mSelectedItem and mSelectedGrade. The
        // grade stays -1 when there is no profile.
        for (const std::string& path : level->GetClipSet()->mPaths) {
            if (profile)
                mSelectedGrade = profile->GetInt(GradeKey(path), -1);
            mSelectedItem = path;
        }
    }
    // While the dialog is open the record counts as one level lower; buying or cancelling puts it back.
    record->SetCurrentIndex(mSavedIndex - 1);
    // The button stays hidden until RebuildUpgradeButtons runs after the buy or the cancel.
    button->SetVisible(false);
    const auto menus = GetMenuManager();
    if (menus)
        menus->ShowDialog(kBuyItemDialogId);
}

// For "Beds.Bed.Bed_2", the item path is "Beds.Bed", the record key is "Bed", the grade is 2 and
// the price is the record's base price plus 20.
void TClinicGame::BuyUpgrade(const std::string& name, const std::vector<std::string>& others)
{
    const std::size_t dot = name.rfind('.');
    const std::string itemPath = dot == std::string::npos ? name : name.substr(0, dot);
    const std::size_t first = itemPath.find('.');
    const std::string item = first == std::string::npos ? itemPath : itemPath.substr(first + 1);
    const auto record = FindUpgrade(item);
    const int grade = GradeOf(name, -1);
    const int price = GetUpgradeCost(name);
    std::string refusal;
    // The checks are made in order: a record that can be bought, a grade between 1 and 3 and
    // within the item's grade clips, and then enough hearts.
    if (!record || !record->HasUpgrades())
        refusal = "no clinic item \"" + item + "\" is for sale";
    else if (grade < 1 || grade > 3 || (GradeCountOf(itemPath) > 0 && grade > GradeCountOf(itemPath)))
        refusal = "\"" + name + "\" names no grade";
    else if (price > mHeartCount)
        refusal = "it costs " + std::to_string(price) + " hearts and the player holds " + std::to_string(mHeartCount);
    if (!refusal.empty()) {
        // Nothing is bought; the record goes back to what it was before the selection.
        LOG_WARNING("Clinic: \"%s\" is not bought: %s", name.c_str(), refusal.c_str());
        // A refused purchase goes down the cancel path, so the bought level is put back as it was
        // before the selection.
        OnControlButton(itemPath);
        return;
    }
    const auto scene = RunningScene();
    const auto root = scene ? scene->GetRoot() : nullptr;
    if (const auto clip = root ? root->FindChild(name) : nullptr)
        Vela::SetClipAndImageVisible(clip, true);
    // Opaque again, the item as well as its grade: the faint preview is over.
    if (const auto itemClip = root ? root->FindChild(itemPath) : nullptr)
        Vela::SetClipTintRecursive(itemClip, Vela::Color(255, 255, 255, 255));
    for (const std::string& other : others)
        if (const auto clip = root ? root->FindChild(other) : nullptr)
            Vela::SetClipAndImageVisible(clip, false);
    // SetHeartCount refuses a negative result, so the count would then stay unchanged.
    SetHeartCount(mHeartCount - TUpgrade::Payment(price));
    // The bought level before the selection, or the first level for an item bought the first time.
    const int bought = mSelectedRecord == item ? mSavedIndex : record->GetCurrentIndex();
    // A saved index of -1, meaning the record was never bought, becomes 0, the first level; a
    // purchase that did not follow this record's selection keeps the record's current index.
    record->SetCurrentIndex(std::max(bought, 0));
    mSelectedRecord.clear();
    if (const auto profile = CurrentProfile())
        profile->SetInt(GradeKey(itemPath), grade);
    GameplayLog(" \tCLINIC: Buy: %s", name.c_str());
    RebuildUpgradeButtons();
}

// The argument is not used: the restore depends on mLastButton, the name of the last pressed
// button, matching the record whose selection lowered the index.
void TClinicGame::OnControlButton(const std::string&)
{
    if (mLastButton == "BackButton" || mLastButton == "ResetButton")
        return;
    // The record goes back to the level it had before the selection: a record
    // that was not bought stays unbought, whatever grade the profile remembers.
    const auto record = mSelectedRecord == mLastButton ? FindUpgrade(mSelectedRecord) : nullptr;
    if (record) {
        // The current level's clips are taken out of the running scene before the saved index is
        // restored.
        if (const auto level = record->GetCurrentUpgrade())
            level->Remove(RunningScene());
        record->SetCurrentIndex(mSavedIndex);
    }
    mSelectedRecord.clear();
    RebuildUpgradeButtons();
}

// Stored grades are set to 0 only where a key already exists, so a reset never adds keys to the
// profile.
void TClinicGame::ResetUpgrades()
{
    if (!mConfig)
        return;
    const auto scene = RunningScene();
    const auto profile = CurrentProfile();
    for (const auto& [name, record] : mConfig->GetUpgradeMap()) {
        record->ResetCurrentIndex();
        for (const auto& level : record->mLevels) {
            level->Remove(scene);
            // The grades go with the purchase: a later selection offers every grade again.
            if (profile)
                for (const std::string& path : level->GetClipSet()->mPaths)
                    if (profile->HasKey(GradeKey(path)))
                        profile->SetInt(GradeKey(path), 0);
        }
    }
    mSelectedRecord.clear();
    RebuildUpgradeButtons();
}

// A stored grade survives only when it is 0, or when it lies between 1 and the item's grade clip
// count and the record is bought. For example, 4 on an item with three grade clips, 2 on an
// unbought record, or any nonzero grade on an item whose clip is missing is set to 0.
void TClinicGame::DropImpossibleGrades()
{
    const auto profile = CurrentProfile();
    if (!mConfig || !profile)
        return;
    for (const auto& [name, record] : mConfig->GetUpgradeMap()) {
        for (const auto& level : record->mLevels) {
            for (const std::string& path : level->GetClipSet()->mPaths) {
                const std::string key = GradeKey(path);
                // Keys the profile lacks are skipped rather than created.
                if (!profile->HasKey(key))
                    continue;
                const int grade = profile->GetInt(key, 0);
                const int grades = GradeCountOf(path);
                const bool bought = record->GetCurrentUpgrade() != nullptr;
                if (grade == 0 || (grade >= 1 && grade <= grades && bought))
                    continue;
                LOG_WARNING("Clinic: the profile's grade %s = %d is impossible (the item has %d grades%s); "
                            "it is forgotten",
                            key.c_str(), grade, grades, bought ? "" : " and is not bought");
                profile->SetInt(key, 0);
            }
        }
    }
}
