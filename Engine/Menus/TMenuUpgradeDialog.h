// The upgrade shop of the upgrade break: a dialog over the running shift that
// lists the upgrades of the level's configuration that this level offers, in
// name order, with their bought count " (i/n)", previews each upgrade's next
// level in the ward itself (translucent while not hovered), explains it in a
// hint popup (title, cost, hint) and buys the next level for its price in the
// profile's points of the current level.
//
// A purchase is refused unless the price is at most the points, whatever the
// button looks like. A bought level is applied to the ward at once, stored in
// the profile together with the points left, and the ward re-applies every
// upgrade when the break ends. On a touch screen (tap mode) the first tap
// shows the hint and "BuyButton" inside the popup confirms.
//
// Layout names (all optional): root clips "Buttons" (holder of the upgrade
// buttons), "UpgradeEnabled", "UpgradeDisabled", "UpgradeTapEnabled",
// "UpgradeTapDisabled" (hint popups with "Title", "Cost.Value", "Hint" and a
// first child holding the popup's picture), "PointCount", "Tutorial";
// buttons "BackButton" (closes through its "dialog" value), "ResetButton",
// "BuyButton", "Cancel00Button", "Cancel01Button"; the variable
// "ButtonSpacing" (pixels between the rows of buttons placed in "Buttons").
// Every other button is an upgrade button named after its record.
#pragma once

#include "Engine/TMenuBase.h"

#include <memory>
#include <vector>

class IGame;
class TGameProfile;
class TTutorial;
struct TUpgrade;
struct TUpgradeConfig;

class TMenuUpgradeDialog : public TMenuBase {
public:
    static constexpr const char* kTutorialEnableKey = "UpgradeDialog.Tutorial.Enable";

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    ~TMenuUpgradeDialog() override;

    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void RemovedFromManager(Vela::WidgetManager* manager) override;
    void UpdateF(float dt) override;
    void SetDisabled(bool disabled) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnButtonSelect(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    virtual void HandleButton(const ButtonPtr& button);

    std::shared_ptr<IGame> GetCurrentGame() const;
    std::shared_ptr<TTutorial> GetTutorial() const { return mTutorial; }
    const ButtonList& GetUpgradeButtons() const { return mUpgradeButtons; }
    bool IsTapMode() const { return mTapMode; }
    bool IsTapHintShown() const { return mTapHintShown; }

    void RefreshUpgradeList(const std::shared_ptr<IGame>& game);
    void ClearUpgradeList();
    void RebuildUpgradeList();
    // Shows the next level of the upgrade in the ward: solid and with its hint
    // when highlighted, else as a translucent ghost (nothing bought yet) or
    // not at all (the bought level stays).
    void PreviewUpgrade(const ButtonPtr& button, const std::shared_ptr<TUpgradeConfig>& upgrade, bool highlighted);
    // Hides every hint popup, then shows the one that fits the level when asked.
    void ShowUpgradeHint(bool show, const ButtonPtr& button, const std::shared_ptr<TUpgrade>& level);

private:
    void BuyUpgrade(const ButtonPtr& button);
    // The points of the current level; 0 without a profile.
    int GetPoints() const;
    // The shown tutorial step's action, or nothing while no step is shown.
    bool TutorialStepShown(std::string& action) const;
    std::shared_ptr<Vela::Scene> GetGameScene() const;
    std::shared_ptr<TUpgradeConfig> FindUpgrade(const std::string& name) const;
    // Stores the bought levels with the points left, so both reach the saved profile together.
    void StoreUpgradeLevels() const;
    void UpdateBackButton();

    ButtonList mUpgradeButtons;
    std::shared_ptr<TGameProfile> mProfile;
    std::shared_ptr<TTutorial> mTutorial;
    bool mTapMode = false;
    bool mTapHintShown = false;
    ButtonPtr mHintButton;
    std::shared_ptr<TUpgradeConfig> mHintUpgrade;
};
