/*
 * Runs the main menu. OnInit attaches a particle manager to the scene and refreshes the name
 * captions, then either opens a damaged-profile notice or runs OnFirstShow, which does the
 * one-time profile, sign-in, music and button set-up. When the menu is enabled again,
 * SetDisabled(false) runs the first show if it was put off, asks for a name, continues a pending
 * new game or resets the session, and asks for a difficulty. The profile kind decides the flow:
 * platform accounts go through EnsureSignedIn and its callbacks, and local profiles go through the
 * create-profile and difficulty dialogs. Particles update in UpdateF and are drawn in the overlay
 * pass.
 */
#include "Engine/Menus/TMenuMain.h"

#include "App/IMainLoop.h"
#include "App/System.h"
#include "Base/OSServices.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Menus/TMenuCreateProfileDialog.h"
#include "Engine/Menus/TMenuSignInDialog.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"

#include <algorithm>

namespace {

// Profile kinds as GetProfileKind reports them: kPlatformAccounts for platform sign-in and
// kLocalMouseProfiles for local profiles.
constexpr int kPlatformAccounts = 2;
constexpr int kLocalMouseProfiles = 0;

// The player's name, or one blank so that a caption never collapses. A kept
// career whose stored name is its id (or empty) has no name to show yet.
std::wstring PlayerName(TMenuContext& context)
{
    const auto profile = CurrentGameProfile(&context);
    const std::wstring name = profile ? profile->GetName() : std::wstring();
    // Any name that IsPlayerName rejects shows as a single blank.
    return TProfileManager::IsPlayerName(name) ? name : L" ";
}

bool HasPlayerName(TMenuContext& context)
{
    const auto profile = CurrentGameProfile(&context);
    return profile && TProfileManager::IsPlayerName(profile->GetName());
}

Vela::IMainLoop* MainLoop()
{
    return Vela::System::GetMainLoop().get();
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
    // mSelf gives a typed pointer that EnsureSignedIn turns into weak handles for its callbacks.
    mSelf = std::dynamic_pointer_cast<TMenuMain>(self);
    mNewGamePending = false;
    mFirstShowDone = false;
}

void TMenuMain::OnInit()
{
    // Created and attached to the scene before the base OnInit runs.
    mParticleManager = std::make_shared<KPE::kpeParticleManager>();
    if (mScene)
        mScene->SetParticleManager(mParticleManager);
    TMenuBase::OnInit();
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    RefreshProfileNameButton(*context);
    RefreshWelcomeText(*context);
    const auto profiles = context->GetProfileManager();
    if (profiles && !profiles->GetDamagedProfileIds().empty()) {
        // The first-show steps wait until the notice closes and the menu is enabled again.
        OpenDialog(*this, kMenuIdReportProfileCorruptionDialog);
        return;
    }
    OnFirstShow();
}

// Every time the menu is added to a manager, the captions are refreshed and the session state is
// reset to the menu's defaults.
void TMenuMain::AddedToManager(Vela::WidgetManager* manager)
{
    TMenuBase::AddedToManager(manager);
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    RefreshProfileNameButton(*context);
    RefreshWelcomeText(*context);
    ResetSession(*context);
}

void TMenuMain::OnFirstShow()
{
    if (mFirstShowDone)
        return;
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    // The flag is set only once a context exists, so a first show made without one is tried again
    // on the next enable.
    mFirstShowDone = true;
    RefreshAccountButtons(*context);
    const auto profiles = context->GetProfileManager();
    // Local profiles: with none yet, the create-profile dialog opens as mandatory, then name and
    // difficulty are asked. AskName and AskDifficulty both hold back while a create-profile dialog
    // is on the stack.
    if (profiles && profiles->GetProfileKind() != kPlatformAccounts) {
        if (profiles->GetProfileCount() == 0) {
            auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(OpenDialog(*this, kMenuIdCreateProfile));
            if (dialog)
                dialog->SetMandatory();
        }
        AskName(*context);
        AskDifficulty(*context);
    } else {
        // Platform accounts: a missing profile opens the sign-in dialog; otherwise a background
        // sign-in starts.
        EnsureSignedIn(*context, true);
    }
    context->SelectMusicSet("Menu");
    RefreshOptionalButtons();
    ReportActive(true);
    if (const auto moreGames = FindButton("MoreGamesButton")) {
        const auto loop = MainLoop();
        moreGames->SetEnabled(loop && loop->HasMoreGames());
    }
    // The scene and its particles take their first state before the first frame is drawn.
    UpdateF(0.0f);
}

void TMenuMain::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Nothing is refreshed before the menu has been added to a manager.
    if (!WasAddedToManager())
        return;
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    RefreshProfileNameButton(*context);
    RefreshWelcomeText(*context);
    RefreshAccountButtons(*context);
    if (!disabled) {
        OnFirstShow();
        // A kept nameless career chosen in the list: its name first; a pending
        // new game goes on when the dialog closes, named or not.
        AskName(*context);
        if (!IsAskingName()) {
            // A pending new game goes to level selection only when a profile is current by now;
            // otherwise the request is simply dropped.
            if (mNewGamePending) {
                mNewGamePending = false;
                if (CurrentGameProfile(context.get())) {
                    if (auto manager = GetMenuManager())
                        manager->ChangeMenu(kMenuIdSelectLevel);
                }
            } else {
                ResetSession(*context);
            }
        }
        AskDifficulty(*context);
        RefreshOptionalButtons();
    }
    // The main loop hears of each disable and enable, including the very first enable.
    ReportActive(!disabled);
}

void TMenuMain::Update()
{
    TMenuBase::Update();
    // Checked on every update, so the newsletter buttons hide as soon as the main loop records the
    // sign-up.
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
    // Requests the overlay pass, in which DrawOverlay renders the particles over the layout.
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
    AddMainMenuGroups(groups, atlasGroups);
}

void TMenuMain::OnButtonClick(const ButtonPtr& button)
{
    const auto loop = MainLoop();
    // A platform view in front takes the clicks.
    if (loop && (loop->IsLeaderboardViewActive() || loop->IsAchievementViewActive()))
        return;
    const auto context = TMenuContext::For(*this);
    // EnsureSignedIn returns true only when it opened the sign-in dialog, and the click is then
    // dropped; with local profiles it returns false.
    if (!context || EnsureSignedIn(*context, true))
        return;
    const std::string& name = button->GetName();
    if (name == "NewGameButton" || name == "NewEndlessButton") {
        context->SetEndlessMode(name == "NewEndlessButton");
        auto manager = GetMenuManager();
        if (!manager)
            return;
        // Without a current profile the choose-profile dialog opens, and mNewGamePending carries
        // the request to SetDisabled(false).
        if (CurrentGameProfile(context.get())) {
            manager->ChangeMenu(kMenuIdSelectLevel);
        } else {
            mNewGamePending = true;
            manager->ShowDialog(kMenuIdChooseProfile);
        }
        // The session flag is set in both branches, before any level is chosen.
        context->SetInSession(true);
        return;
    }
    if (name == "MoreGamesButton") {
        // A platform view of other games is preferred; otherwise the localized link opens.
        if (loop && loop->HasMoreGamesView())
            loop->ShowMoreGamesView();
        else
            context->OpenLink(context->GetText("URL_MORE_GAMES"));
        context->ReportEvent("MORE_GAMES", "");
        return;
    }
    if (name == "NewsletterButton" || name == "NewsletterLiteButton") {
        if (loop)
            loop->MarkNewsletterSignedUp();
        context->ReportEvent("NEWSLETTER", "");
        return;
    }
    if (name == "TellAFriendButton") {
        const std::string subject = context->GetText("TELLAFRIEND_SUBJECT");
        const std::string body = context->GetText("TELLAFRIEND_TEXT");
        context->ReportEvent("TELL_A_FRIEND", "");
        context->OpenMailDraft(subject, body);
        return;
    }
    if (name == "LeaderboardsButton" && loop) {
        loop->ShowLeaderboards();
        return;
    }
    if (name == "AchievementsButton" && loop) {
        loop->ShowAchievements();
        return;
    }
    if (name == "ExtrasButton")
        AskAboutExtras(context);
}

void TMenuMain::AskAboutExtras(const std::shared_ptr<TMenuContext>& context)
{
    const auto services = Vela::System::GetOsServices();
    if (!services)
        return;
    // The address is the one of the click, whatever the question's answer waits for.
    const std::string address = context->GetText("URL_EXTRAS");
    const auto text = [&context](const char* key) { return Vela::Utf8ToWide(context->GetText(key)); };
    // Only a confirm callback is given, so declining does nothing; the lambda keeps the context
    // alive until the answer comes.
    services->AskQuestion(text("EXTRAS_TITLE"), text("EXTRAS_MESSAGE"), text("EXTRAS_OK"), text("EXTRAS_CANCEL"),
                          [context, address] { context->OpenLink(address); });
}

// Brings the hovered entry in front of its siblings. Example: a parent path
// "Root.Buttons.Play.Inner" gives the entry "Root.Buttons.Play". With no dot after the entry's
// name, find gives npos and the whole path is kept.
void TMenuMain::OnButtonEnter(const ButtonPtr& button)
{
    const auto clip = button ? button->GetClip() : nullptr;
    const auto parent = clip ? clip->GetParent() : nullptr;
    if (!parent)
        return;
    // The entry is the clip directly inside the "Buttons" group that holds the button.
    static const std::string kGroup = ".Buttons.";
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
    // Escape, when allowed, asks to close the application through the manager's close dialog.
    if (!IsEnabledEscape(*this, key))
        return;
    if (auto manager = GetMenuManager())
        manager->ShowDialog(TMenuManager::kIdClose);
}

void TMenuMain::AskName(TMenuContext& context)
{
    const auto profiles = context.GetProfileManager();
    // TakeNameRequest runs before IsAskingName, so each call consumes one pending request whether
    // or not a dialog opens.
    if (!profiles || !profiles->TakeNameRequest() || IsAskingName())
        return;
    auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(OpenDialog(*this, kMenuIdCreateProfile));
    if (dialog)
        dialog->SetNamingCurrentProfile();
}

bool TMenuMain::IsAskingName() const
{
    const auto manager = GetMenuManager();
    if (!manager)
        return false;
    const auto& stack = manager->GetStack();
    // Any create-profile dialog on the stack counts, including the mandatory first-profile one.
    return std::any_of(stack.begin(), stack.end(), [](const TMenuManager::TStackEntry& entry) {
        return entry.mId == kMenuIdCreateProfile;
    });
}

void TMenuMain::AskDifficulty(TMenuContext& context)
{
    // The name comes first; the question follows once its dialog has closed.
    if (IsAskingName())
        return;
    const auto profile = CurrentGameProfile(&context);
    if (profile && !profile->IsDifficultySelected())
        OpenDialog(*this, kMenuIdChooseDifficultyDialog);
}

void TMenuMain::RefreshAccountButtons(TMenuContext& context)
{
    const auto profiles = context.GetProfileManager();
    // Without a profile manager the menu behaves as with local profiles: the profile buttons show
    // and the platform buttons hide.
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

void TMenuMain::RefreshProfileNameButton(TMenuContext& context)
{
    if (const auto button = FindButton("ProfileNameButton"))
        button->SetLiteralText(PlayerName(context));
}

void TMenuMain::RefreshWelcomeText(TMenuContext& context)
{
    const auto welcome = FindLayoutClip(*this, "WelcomeText");
    if (!welcome)
        return;
    // Nobody to greet yet (the first start's name dialog is open over the
    // menu): a greeting with a blank for a name would read as a fault.
    std::wstring text;
    // Without a player name the welcome text is cleared to an empty string.
    if (HasPlayerName(context)) {
        std::string greeting;
        context.TryGetText("COMMON_WELCOME", greeting);
        text = Vela::Utf8ToWide(greeting);
        // Only the first "%1" is replaced: "Welcome, %1!" with the name Player becomes "Welcome,
        // Player!".
        const auto marker = text.find(L"%1");
        if (marker != std::wstring::npos)
            text.replace(marker, 2, PlayerName(context));
    }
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
    // Leaves any game session and endless mode and returns the music to the menu set.
    context.SetInSession(false);
    context.SetEndlessMode(false);
    context.SelectMusicSet("Menu");
}

bool TMenuMain::EnsureSignedIn(TMenuContext& context, bool profileRequired)
{
    const auto profiles = context.GetProfileManager();
    if (!profiles || profiles->GetProfileKind() != kPlatformAccounts)
        return false;
    // The answers hold the menu weakly: a late answer after it closed is dropped.
    const std::weak_ptr<TMenuMain> weak = mSelf;
    // A required profile that is missing opens the sign-in dialog, and true tells the caller to
    // drop its action. Otherwise a background sign-in starts and false lets the caller go on.
    if (profileRequired && !profiles->GetCurrentProfile()) {
        const auto dialog = std::dynamic_pointer_cast<TMenuSignInDialog>(OpenDialog(*this, kMenuIdSignIn));
        if (dialog) {
            dialog->SetOnSuccess([weak] {
                if (const auto menu = weak.lock())
                    menu->OnSignInDialogClosed(true);
            });
            dialog->SetOnFailure([weak] {
                if (const auto menu = weak.lock())
                    menu->OnSignInDialogClosed(false);
            });
        }
        return true;
    }
    profiles->SignIn([weak](bool success, const std::shared_ptr<TProfile>& profile) {
        if (const auto menu = weak.lock())
            menu->OnSignInResult(success, profile);
    });
    return false;
}

void TMenuMain::OnSignInDialogClosed(bool success)
{
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    // The dialog reports only success or failure; the profile is read back from the manager.
    OnSignInResult(success, profiles ? profiles->GetCurrentProfile() : nullptr);
}

void TMenuMain::OnSignInResult(bool success, const std::shared_ptr<TProfile>& profile)
{
    const auto player = std::dynamic_pointer_cast<TGameProfile>(profile);
    // A signed-in career without a difficulty gets the difficulty question, and the platform
    // buttons are enabled only on success.
    if (player && !player->IsDifficultySelected())
        OpenDialog(*this, kMenuIdChooseDifficultyDialog);
    for (const char* name : {"LeaderboardsButton", "AchievementsButton"}) {
        if (const auto button = FindButton(name))
            button->SetEnabled(success);
    }
}

void TMenuMain::ReportActive(bool active)
{
    // Without a main loop nothing is reported.
    if (const auto loop = MainLoop())
        loop->SetMainMenuShown(active);
}
