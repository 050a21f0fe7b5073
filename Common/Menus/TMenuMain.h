// The hub screen. It greets the current player, makes sure a profile exists
// (the first profile cannot be cancelled) and that its difficulty question is
// answered, starts a career or endless game (through the profile list when no
// profile is current), and opens the desktop links and the prepared mail.
// Buttons without code here navigate through their layout attributes.
#pragma once

#include "Common/TMenuBase.h"

class TMenuContext;

class TMenuMain : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void SetDisabled(bool disabled) override;
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    // The steps of the first showing; runs once per Init.
    virtual void OnFirstShow();

private:
    void AskDifficulty(TMenuContext& context);
    void RefreshAccountButtons(TMenuContext& context);
    void RefreshPlayerTexts(TMenuContext& context);
    void ResetSession(TMenuContext& context);
    // In the platform-account mode: opens the sign-in dialog when a profile is
    // required and none is current; true when the caller must stop.
    bool EnsureSignedIn(TMenuContext& context);

    bool mNewGamePending = false;
    bool mFirstShowDone = false;
};
