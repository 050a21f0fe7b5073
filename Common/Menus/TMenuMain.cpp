/*
 * Runs the main menu: it shows the player name and welcome text, sets button visibility from the
 * profile kind and the newsletter and sequel state, routes button clicks, and draws a particle
 * manager as an overlay. OnInit refreshes the texts, then runs OnFirstShow unless damaged profiles
 * open a notice. In that case SetDisabled(false) runs OnFirstShow when the menu is enabled again.
 * mFirstShowDone lets the first-show steps run once. mNewGamePending carries a new-game click
 * across the choose-profile dialog, so re-enabling the menu with a profile then goes on to level
 * selection.
 */
#include "Common/Menus/TMenuMain.h"

#include "Common/Menus/MenuHelpers.h"
#include "Common/Menus/TMenuContext.h"
#include "Common/Menus/TMenuCreateProfileDialog.h"
#include "Common/TGameProfile.h"
#include "Common/TProfileManager.h"
#include "Framework/IMainLoop.h"
#include "Framework/Scene/ClipHelpers.h"
#include "Framework/Scene/Particles/kpeParticleManager.h"
#include "Framework/Scene/Scene.h"
#include "Framework/System.h"
#include "Framework/TextEncoding.h"
#include "Framework/Widgets/TButton.h"

namespace {

// Values compared with GetProfileKind: kind 2 shows the leaderboard and achievement buttons and
// needs a signed-in profile, kind 0 shows the profile buttons, and any other kind shows neither
// group.
constexpr int kPlatformAccounts = 2;
constexpr int kLocalMouseProfiles = 0;

// The player's name, or one blank so that a caption never collapses.
std::wstring PlayerName(TMenuContext& context)
{
    const auto profile = CurrentGameProfile(&context);
    const std::wstring name = profile ? profile->GetName() : std::wstring();
    return name.empty() ? L" " : name;
}

// This platform has no newsletter page of its own: the main loop keeps that
// the offer was shown.
bool NewsletterShown()
{
    const auto loop = Vela::System::GetMainLoop();
    return loop && loop->IsNewsletterSignedUp();
}

} // namespace

std::shared_ptr<TMenuBase> TMenuMain::Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout)
{
    return CreateMenuOf<TMenuMain>(application, layout);
}

void TMenuMain::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                     const std::string& layout, RecreateFunction recreate)
{
    TMenuBase::Init(self, application, layout, std::move(recreate));
    // Both flags start cleared for each new menu instance.
    mNewGamePending = false;
    mFirstShowDone = false;
}

void TMenuMain::OnInit()
{
    // The manager is attached to the scene when there is one and is also updated and rendered by
    // this menu itself.
    mParticleManager = std::make_shared<KPE::kpeParticleManager>();
    if (mScene)
        mScene->SetParticleManager(mParticleManager);
    TMenuBase::OnInit();
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    RefreshPlayerTexts(*context);
    const auto profiles = context->GetProfileManager();
    if (profiles && !profiles->GetDamagedProfileIds().empty()) {
        // The first-show steps wait until the notice closes and the menu is enabled again.
        OpenDialog(*this, kMenuIdReportProfileCorruptionDialog);
        return;
    }
    OnFirstShow();
}

void TMenuMain::AddedToManager(Vela::WidgetManager* manager)
{
    TMenuBase::AddedToManager(manager);
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    RefreshPlayerTexts(*context);
    // Each time the menu is added to a manager, the session ends: in-session and endless mode are
    // cleared and the menu music is chosen.
    ResetSession(*context);
}

void TMenuMain::OnFirstShow()
{
    if (mFirstShowDone)
        return;
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    // The flag is set only once a context exists, so a call without a context lets a later call
    // try again.
    mFirstShowDone = true;
    RefreshAccountButtons(*context);
    const auto profiles = context->GetProfileManager();
    // Profiles other than platform accounts: with none yet, a mandatory create-profile dialog
    // opens, and the difficulty question follows for a current profile. Platform accounts get the
    // sign-in dialog instead when no profile is current.
    if (profiles && profiles->GetProfileKind() != kPlatformAccounts) {
        if (profiles->GetProfileCount() == 0) {
            auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(OpenDialog(*this, kMenuIdCreateProfile));
            if (dialog)
                dialog->SetMandatory();
        }
        AskDifficulty(*context);
    } else {
        EnsureSignedIn(*context);
    }
    context->SelectMusicSet("Menu");
    RefreshOptionalButtons();
    // The scene and its particles take their first state before the first frame is drawn.
    UpdateF(0.0f);
}

void TMenuMain::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Before the menu is added to a manager, only the widget state changes.
    if (!WasAddedToManager())
        return;
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    RefreshPlayerTexts(*context);
    RefreshAccountButtons(*context);
    // Disabling only refreshes texts and buttons. Re-enabling, e.g. when a dialog closes, repeats
    // the show steps, and OnFirstShow does nothing after its first run.
    if (disabled)
        return;
    OnFirstShow();
    RefreshOptionalButtons();
    // Without a pending new game, re-enabling ends any session and asks for difficulty if it is
    // still unset.
    if (!mNewGamePending) {
        ResetSession(*context);
        AskDifficulty(*context);
        return;
    }
    // The request is cleared first so that a later re-enable does not repeat it. If the dialog
    // closed without a profile, the new game is dropped.
    mNewGamePending = false;
    if (CurrentGameProfile(context.get())) {
        if (auto manager = GetMenuManager())
            manager->ChangeMenu(kMenuIdSelectLevel);
    }
    AskDifficulty(*context);
}

void TMenuMain::Update()
{
    TMenuBase::Update();
    // The check runs on every update, so the newsletter buttons disappear as soon as the main loop
    // records the sign-up.
    if (!NewsletterShown())
        return;
    for (const char* name : {"NewsletterButton", "NewsletterLiteButton"}) {
        if (const auto button = FindButton(name))
            button->SetVisible(false);
    }
}

void TMenuMain::UpdateF(float dt)
{
    TMenuBase::UpdateF(dt);
    if (mParticleManager)
        mParticleManager->Update(dt);
    // The particles move on every frame, so the menu is redrawn on every frame.
    MarkDirty();
}

void TMenuMain::Draw(Vela::Graphics& g)
{
    TMenuBase::Draw(g);
    // The particles are rendered in DrawOverlay, not in this pass.
    DeferOverlay(0);
}

void TMenuMain::DrawOverlay(Vela::Graphics& g)
{
    TMenuBase::DrawOverlay(g);
    if (mParticleManager)
        mParticleManager->Render(g);
}

void TMenuMain::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    TMenuBase::CollectResourceGroups(groups, atlasGroups);
    // Every group is requested both as a resource group and as an atlas group.
    static const char* const kGroups[] = {"Menu", "MainMenuBackground", "MainMenuLocalized", "MenuSelectLevel",
                                          "MenuSelectLevelHQ", "MenuSelectLevelLocalized", "MenuSimpleButtons"};
    for (const char* group : kGroups) {
        groups.push_back(group);
        atlasGroups.push_back(group);
    }
}

void TMenuMain::OnButtonClick(const ButtonPtr& button)
{
    const auto context = TMenuContext::For(*this);
    // With platform accounts and no current profile, any click only opens the sign-in dialog and
    // is consumed.
    if (!context || EnsureSignedIn(*context))
        return;
    const std::string& name = button->GetName();
    if (name == "NewGameButton" || name == "NewEndlessButton") {
        context->SetEndlessMode(name == "NewEndlessButton");
        auto manager = GetMenuManager();
        if (!manager)
            return;
        if (CurrentGameProfile(context.get())) {
            manager->ChangeMenu(kMenuIdSelectLevel);
        } else {
            // The click is remembered until the choose-profile dialog closes and
            // SetDisabled(false) finishes it.
            mNewGamePending = true;
            manager->ShowDialog(kMenuIdChooseProfile);
        }
        // The session is marked as started in both branches, even while the profile is still being
        // chosen.
        context->SetInSession(true);
        return;
    }
    if (name == "MoreGamesButton") {
        context->OpenLink(context->GetText("URL_MORE_GAMES"));
        context->ReportEvent("MORE_GAMES", "");
        return;
    }
    if (name == "NewsletterButton" || name == "NewsletterLiteButton") {
        if (const auto loop = Vela::System::GetMainLoop())
            loop->MarkNewsletterSignedUp();
        context->ReportEvent("NEWSLETTER", "");
        return;
    }
    if (name == "TellAFriendButton") {
        const std::string subject = context->GetText("TELLAFRIEND_SUBJECT");
        const std::string body = context->GetText("TELLAFRIEND_TEXT");
        context->ReportEvent("TELL_A_FRIEND", "");
        context->OpenMailDraft(subject, body);
    }
    // The extras question has no dialog on this platform, so its link is never
    // opened; leaderboards and achievements have no service here.
}

void TMenuMain::OnButtonEnter(const ButtonPtr& button)
{
    const auto clip = button ? button->GetClip() : nullptr;
    const auto parent = clip ? clip->GetParent() : nullptr;
    if (!parent)
        return;
    // The entry is the clip directly inside the "Buttons" group that holds the button.
    static const std::string kGroup = ".Buttons.";
    // E.g. parent path "Root.Buttons.Play.Icon": the group is at index 4, the next '.' after index
    // 13 is at index 17, and the entry is "Root.Buttons.Play". With no further dot, find gives
    // npos and the whole path is used.
    const std::string path = parent->GetFullPath();
    const auto group = path.find(kGroup);
    if (group == std::string::npos)
        return;
    const std::string entryPath = path.substr(0, path.find('.', group + kGroup.size()));
    const auto scene = parent->GetScene();
    const auto entry = scene ? scene->GetClip(entryPath) : nullptr;
    if (const auto holder = entry ? entry->GetParent() : nullptr)
        holder->BringChildToFront(entry);
}

void TMenuMain::OnKeyDown(int key)
{
    // Escape, when the helper accepts it, asks to close the game through the close dialog.
    if (!IsEnabledEscape(*this, key))
        return;
    if (auto manager = GetMenuManager())
        manager->ShowDialog(TMenuManager::kIdClose);
}

void TMenuMain::AskDifficulty(TMenuContext& context)
{
    const auto profile = CurrentGameProfile(&context);
    // Asked only when a profile is current and it has no difficulty chosen yet.
    if (profile && !profile->IsDifficultySelected())
        OpenDialog(*this, kMenuIdChooseDifficultyDialog);
}

void TMenuMain::RefreshAccountButtons(TMenuContext& context)
{
    const auto profiles = context.GetProfileManager();
    // Without a profile manager, the buttons are set as for local profiles.
    const int kind = profiles ? profiles->GetProfileKind() : kLocalMouseProfiles;
    for (const char* name : {"LeaderboardsButton", "AchievementsButton"}) {
        if (const auto button = FindButton(name))
            button->SetVisible(kind == kPlatformAccounts);
    }
    for (const char* name : {"ProfileButton", "ProfileNameButton"}) {
        if (const auto button = FindButton(name))
            button->SetVisible(kind == kLocalMouseProfiles);
    }
}

void TMenuMain::RefreshPlayerTexts(TMenuContext& context)
{
    const std::wstring name = PlayerName(context);
    if (const auto button = FindButton("ProfileNameButton"))
        button->SetLiteralText(name);
    const auto welcome = FindLayoutClip(*this, "WelcomeText");
    if (!welcome)
        return;
    std::string greeting;
    context.TryGetText("COMMON_WELCOME", greeting);
    std::wstring text = Vela::Utf8ToWide(greeting);
    // Only the first "%1" is replaced; e.g. "Welcome, %1!" with the name Ann becomes "Welcome,
    // Ann!".
    const auto marker = text.find(L"%1");
    if (marker != std::wstring::npos)
        text.replace(marker, 2, name);
    Vela::SetClipTextWithShadowsW(welcome, text);
}

void TMenuMain::RefreshOptionalButtons()
{
    const bool newsletterShown = NewsletterShown();
    const auto newsletter = FindButton("NewsletterButton");
    if (newsletter)
        newsletter->SetVisible(!newsletterShown);
    // A layout with both shows only the full newsletter button.
    if (const auto lite = FindButton("NewsletterLiteButton"))
        lite->SetVisible(!newsletterShown && !newsletter);
    const auto loop = Vela::System::GetMainLoop();
    if (const auto sequel = FindButton("SequelButton"))
        sequel->SetVisible(!(loop && loop->IsSequelAnswered()));
}

void TMenuMain::ResetSession(TMenuContext& context)
{
    context.SetInSession(false);
    context.SetEndlessMode(false);
    context.SelectMusicSet("Menu");
}

// True only when it has just opened the sign-in dialog, telling the caller to stop. False for
// other profile kinds or when a profile is current.
bool TMenuMain::EnsureSignedIn(TMenuContext& context)
{
    const auto profiles = context.GetProfileManager();
    if (!profiles || profiles->GetProfileKind() != kPlatformAccounts)
        return false;
    if (CurrentGameProfile(&context))
        return false;
    OpenDialog(*this, kMenuIdSignIn);
    return true;
}
