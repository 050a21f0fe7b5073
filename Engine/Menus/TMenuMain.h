// The hub screen. It greets the current player, makes sure a profile exists
// (the first profile cannot be cancelled) and that its difficulty question is
// answered, starts a career or endless game (through the profile list when no
// profile is current), and opens the desktop links, the prepared mail and the
// platform's leaderboards and achievements. The extras link opens only once
// the platform's question about it is answered, which the desktop never asks.
// While no player exists, or the current one has no name yet (a kept career
// an older build saved under its id, whose player is asked for a name), there
// is nobody to greet, so the greeting stays empty. With platform accounts
// every click first makes sure a player is signed in. Buttons without code
// here navigate through their layout attributes.
//
// The menu runs a particle manager of its own: it is handed to the scene
// before the layout is read, so the layout's emitters run on it, and it is
// drawn in the overlay pass, over the menu and all its buttons. Hovering a
// button inside an entry of a clip named "Buttons" raises that entry above
// its siblings.
#pragma once

#include "Engine/TMenuBase.h"

namespace KPE {
class kpeParticleManager;
}

class TMenuContext;
class TProfile;

class TMenuMain : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void SetDisabled(bool disabled) override;
    void Update() override;
    void UpdateF(float dt) override;
    void Draw(Vela::Graphics& g) override;
    void DrawOverlay(Vela::Graphics& g) override;
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnButtonEnter(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    const std::shared_ptr<KPE::kpeParticleManager>& GetParticleManager() const { return mParticleManager; }

    // The steps of the first showing; runs once per Init.
    virtual void OnFirstShow();

private:
    // Once a kept career without a player's name is made current or chosen
    // (TProfileManager::TakeNameRequest): the creation dialog, in its naming mode.
    void AskName(TMenuContext& context);
    // The creation or naming dialog is open over the menu.
    bool IsAskingName() const;
    void AskDifficulty(TMenuContext& context);
    void RefreshAccountButtons(TMenuContext& context);
    void RefreshProfileNameButton(TMenuContext& context);
    void RefreshWelcomeText(TMenuContext& context);
    // The newsletter and sequel buttons stay hidden once their offer was shown.
    void RefreshOptionalButtons();
    void ResetSession(TMenuContext& context);
    // In the platform-account mode: opens the sign-in dialog when a profile is
    // required and none is current (true: the caller must stop), else asks the
    // platform to sign the player in and goes on.
    bool EnsureSignedIn(TMenuContext& context, bool profileRequired);
    void OnSignInDialogClosed(bool success);
    // The difficulty question for a signed-in player who has not answered it,
    // and the platform buttons usable exactly after a successful sign-in.
    void OnSignInResult(bool success, const std::shared_ptr<TProfile>& profile);
    // The platform's question before the extras link; its first answer opens the link.
    void AskAboutExtras(const std::shared_ptr<TMenuContext>& context);
    // Tells the main loop whether the main menu is the enabled screen.
    void ReportActive(bool active);

    std::shared_ptr<KPE::kpeParticleManager> mParticleManager;
    std::weak_ptr<TMenuMain> mSelf;
    bool mNewGamePending = false;
    bool mFirstShowDone = false;
};
