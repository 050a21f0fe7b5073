// The clinic: the screen between shifts where hearts buy furniture. Its scene
// is the level file "properties\level\Clinic.xml"; the upgrade records of that
// file are the clinic's items, each shown in the scene as an item clip
// "Group.Item" whose children "Item_1".."Item_3" are its grades.
//
// While it is open the clinic is the application's running game, so the
// engine's upgrade machinery (which works on the running game's scene) works
// on the clinic scene. It answers the ward's requests (player, elevators,
// points, shift end...) with nothing.
//
// A purchase runs: an upgrade button is selected (the record's bought state
// is saved and lowered, so the record shows as not bought while the buy
// dialog is open), then the dialog either buys a grade or cancels. Both put
// the record back from the saved state, never from the stored grade, so a
// cancel can never leave an item bought that was not paid for. A purchase the
// hearts cannot pay changes nothing and is logged. A reset forgets every
// bought record and its stored grades.
#pragma once

#include "Engine/IGame.h"
#include "Engine/TGameBase.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

class TGameProfile;
struct TUpgradeConfig;

class TClinicGame : public TGameBase, public IGame {
public:
    static constexpr int kNoUpgradePrice = INT_MAX;
    // The price added to an item's base price for its second and third grade.
    static constexpr int kGrade2Surcharge = 20;
    static constexpr int kGrade3Surcharge = 50;

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);
    ~TClinicGame() override;

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void UpdateF(float dt) override;
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnButtonSelect(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;
    // The screen covering the clinic (the buy dialog, the next shift) takes
    // the pointer: the hovered button's tooltip goes with it.
    void OnCoveredBy(const std::shared_ptr<Vela::Widget>& above) override;

    std::shared_ptr<TClinicGame> GetSelf();
    std::shared_ptr<IGame> GetGameInterface();
    // The application's running game: the clinic itself once it is entered.
    virtual std::shared_ptr<IGame> GetCurrentGame();

    // Purchases, as the buy dialog uses them.
    // Buys the grade clip `name` ("Group.Item.Item_N") and hides the clips in `others`.
    virtual void BuyUpgrade(const std::string& name, const std::vector<std::string>& others);
    // The selected item path ("" when none).
    virtual std::string GetSelectedItem() const { return mSelectedItem; }
    // The stored grade of the selected item, -1 when it was never bought.
    virtual int GetIntValue() const { return mSelectedGrade; }
    // The price in hearts of the grade `name` ends with ("..._N"); -1 (plus the
    // grade's surcharge) for a name that no record prices.
    virtual int GetUpgradeCost(const std::string& name);
    // The buy dialog for the item path was cancelled.
    virtual void OnControlButton(const std::string& name);
    // Applies every record's bought level and makes the upgrade buttons.
    virtual void RefreshUpgrades();

    void RemoveUpgradeButtons();
    void RebuildUpgradeButtons();
    void ShowBoughtItems();

    int GetHeartCount() const { return mHeartCount; }
    // Negative counts are refused; otherwise stored in the profile and shown.
    void SetHeartCount(int hearts);
    const std::vector<ButtonPtr>& GetUpgradeButtons() const { return mUpgradeButtons; }

    // IGame.
    std::shared_ptr<TGameBase> GetOwnerScreen() override;
    std::shared_ptr<TConfig> GetConfig() override { return mConfig; }
    std::shared_ptr<TPlayerCharacter> GetPlayer() override { return nullptr; }
    std::shared_ptr<TTutorial> GetTutorial() override { return mTutorial; }
    std::shared_ptr<Vela::TCommandManager> GetCommandManager() override { return mCommandManager; }
    std::shared_ptr<TElevator> GetElevator(int) override { return nullptr; }
    void SetHandler(int, std::shared_ptr<void>) override {}
    void ReleaseObject(std::shared_ptr<void>) override {}
    void ShowInGameMenu() override {}
    void RestartLevel() override {}
    bool IsLevelGame() override { return false; }
    void AddPoints(int) override {}
    void AddHearts(int hearts) override { SetHeartCount(mHeartCount + hearts); }
    void RequestUpgradeShop() override {}
    void RequestShiftEnd() override {}

    // Name helpers of the item scheme: "Group.Item" is an item path, its
    // grade clips are "Group.Item.Item_N".
    static std::string ItemNameOf(const std::string& name);
    static int GradeOf(const std::string& name, int fallback);
    static std::string GradeClipPath(const std::string& itemPath, int grade);
    static std::string GradeKey(const std::string& itemPath) { return "Clinic." + itemPath; }

private:
    // Back and Reset, whichever way their button is pressed; false for any other button.
    bool HandleControlButton(const ButtonPtr& button);
    std::shared_ptr<TUpgradeConfig> FindUpgrade(const std::string& name) const;
    std::shared_ptr<TGameProfile> CurrentProfile() const;
    std::shared_ptr<Vela::Scene> RunningScene();
    void Leave();
    // Goes on to what follows the clinic: the next shift when the player came
    // from playing, else the main menu.
    void LeadOn();
    void SelectUpgrade(const ButtonPtr& button);
    void ResetUpgrades();
    // Stored grades outside the item's grades, or of items whose record is
    // not bought, are logged and forgotten: they were never paid for.
    void DropImpossibleGrades();
    // The number of grade clips of an item (children of its item clip).
    int GradeCountOf(const std::string& itemPath);
    void UpdateUpgradeView();
    void HideTooltips();
    void ShowTooltip(const TUpgradeConfig& record, const ButtonPtr& button);

    std::shared_ptr<TConfig> mConfig;
    std::vector<ButtonPtr> mUpgradeButtons;
    std::string mSelectedItem;
    int mSelectedGrade = -1;
    // The record the open buy dialog is about and its bought level before the selection.
    std::string mSelectedRecord;
    int mSavedIndex = -1;
    int mHeartCount = 0;
    std::string mLastButton;
    std::shared_ptr<TTutorial> mTutorial;
    std::shared_ptr<Vela::TCommandManager> mCommandManager;
};
