// The dialog in which the player buys one grade of a clinic item. The clinic
// opens it after an upgrade button was selected; the dialog shows the item's
// picture, a button and price per grade, marks for the grades already owned
// and the player's hearts, and hands a grade click or the cancel to the
// clinic. It closes itself through its layout's buttons ("dialog" = back).
#pragma once

#include "Engine/TMenuBase.h"

class TClinicGame;

class TMenuBuyItemDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnInit() override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;
    // The menus' panel and buttons, and the clinic's pictures of the items.
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;

    // The running game as the clinic; empty when the clinic is not running.
    std::shared_ptr<TClinicGame> GetClinic() const;
    const std::string& GetItemPath() const { return mItemPath; }

private:
    std::string mItemPath;
};
