#include "Game/TClinicGame.h"

#include "App/System.h"
#include "Base/Log.h"
#include "Engine/GameplayLog.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TMenuManager.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Scene/ClipHelpers.h"
#include "Scene/CommandManager.h"
#include "Scene/Music/MusicInterface.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonController.h"

namespace {

constexpr char kClinicScreenName[] = "Clinic";
constexpr char kClinicTutorialKey[] = "Clinic.TutorialDone";

} // namespace

std::shared_ptr<TMenuBase> TClinicGame::Create(const std::shared_ptr<TApplication>& application,
                                               const std::string& layout)
{
    auto screen = std::make_shared<TClinicGame>();
    screen->Init(screen, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return TClinicGame::Create(app, layout);
    });
    return screen;
}

// The next screen is chosen as the clinic is left (LeadOn), never here: a
// clinic left earlier may stay on the menu stack below the shifts that
// followed it and go only when a later shift's summary has already chosen
// where the player goes next.
TClinicGame::~TClinicGame()
{
    GameplayLog(" CLINIC: EXIT");
}

void TClinicGame::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                       const std::string&, RecreateFunction recreate)
{
    // The scene is the clinic's level file, loaded when the screen is first attached.
    TGameBase::Init(self, application, std::string(), std::move(recreate));
    mResourceGroupName = kClinicScreenName;
    mLastButton = "BackButton";
    GameplayLog(" CLINIC: ENTER");
}

std::shared_ptr<TClinicGame> TClinicGame::GetSelf()
{
    return std::static_pointer_cast<TClinicGame>(GetSelfPointer());
}

std::shared_ptr<IGame> TClinicGame::GetGameInterface()
{
    return GetSelf();
}

std::shared_ptr<IGame> TClinicGame::GetCurrentGame()
{
    const auto application = GetApplication();
    return application ? application->GetCurrentGame() : nullptr;
}

std::shared_ptr<TGameBase> TClinicGame::GetOwnerScreen()
{
    return GetSelf();
}

std::shared_ptr<TGameProfile> TClinicGame::CurrentProfile() const
{
    const auto application = GetApplication();
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    return profiles ? profiles->GetCurrentProfile() : nullptr;
}

void TClinicGame::OnInit()
{
    TGameBase::OnInit();
    if (const auto music = Vela::System::GetMusic())
        music->SelectSet("Menu");
    const auto application = GetApplication();
    const std::string path = std::string("properties\\level\\") + kClinicScreenName + ".xml";
    if (!mScene->Load(path)) {
        // Nothing to buy and, with Escape switched off, nothing to leave by: go on to the next screen.
        LOG_ERROR("The clinic cannot open: \"%s\" could not be read: %s", path.c_str(), mScene->GetLastError().c_str());
        LeadOn();
        return;
    }
    if (mButtonController)
        mButtonController->SetScene(mScene);
    if (application)
        application->SetCurrentGame(GetGameInterface());
    mConfig = TInfirmaryConfig::Create(GetGameInterface());
    mCommandManager = std::make_shared<Vela::TCommandManager>();
    const auto profile = CurrentProfile();
    if (profile)
        SetHeartCount(profile->GetSpecialPointCount());
    DropImpossibleGrades();
    RefreshUpgrades();
    ShowBoughtItems();
    mTutorial = TTutorial::Create(GetGameInterface(), "");
    if (!mTutorial)
        return;
    if (profile && profile->GetInt(kClinicTutorialKey, -1) > 0)
        mTutorial->Skip();
    else
        mTutorial->Advance({});
}

void TClinicGame::UpdateF(float dt)
{
    TGameBase::UpdateF(dt);
    if (mCommandManager)
        mCommandManager->Update(dt);
    UpdateUpgradeView();
}

void TClinicGame::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    for (NameList* list : {&groups, &atlasGroups}) {
        list->push_back(kClinicScreenName);
        list->push_back(std::string(kClinicScreenName) + "Localized");
    }
}

void TClinicGame::SetHeartCount(int hearts)
{
    if (hearts < 0)
        return;
    mHeartCount = hearts;
    if (const auto profile = CurrentProfile())
        profile->SetSpecialPointCount(hearts);
    if (mScene && mScene->GetRoot())
        Vela::SetClipTextWithShadowsUtf8(mScene->GetRoot()->FindChild("HeartCount"), std::to_string(hearts));
}

void TClinicGame::OnButtonClick(const ButtonPtr& button) { HandleControlButton(button); }

void TClinicGame::OnButtonSelect(const ButtonPtr& button)
{
    if (button && !HandleControlButton(button))
        SelectUpgrade(button);
}

bool TClinicGame::HandleControlButton(const ButtonPtr& button)
{
    if (!button)
        return false;
    mSelectedItem.clear();
    mLastButton = button->GetName();
    if (mLastButton == "BackButton") {
        Leave();
        return true;
    }
    if (mLastButton == "ResetButton") {
        ResetUpgrades();
        return true;
    }
    return false;
}

void TClinicGame::OnKeyDown(int key)
{
    const auto menus = GetMenuManager();
    if (key != kEscapeKey || !menus || !menus->IsEscapeKeyEnabled())
        return;
    if (mTutorial && mTutorial->IsStepActive()) {
        mTutorial->Skip();
        return;
    }
    Leave();
}

void TClinicGame::Leave()
{
    if (const auto profile = CurrentProfile())
        profile->SetInt(kClinicTutorialKey, 1);
    LeadOn();
    // The bought state goes into the profile now: the menu stack may keep this
    // screen below the next one, and a later clinic must read what was bought
    // here, not have it overwritten when this one finally goes.
    RemoveUpgradeButtons();
    mConfig.reset();
}

void TClinicGame::LeadOn()
{
    const auto application = GetApplication();
    if (!application) {
        LOG_ERROR("The clinic has no application: it cannot lead on");
        return;
    }
    // Chosen now, not on entry: what was chosen then may since have been
    // changed by another screen.
    application->SetNextScreenId(application->IsInSession() ? kInfirmaryGameScreenId : kMenuIdMain);
    if (const auto menus = GetMenuManager() ? GetMenuManager() : application->GetMenuManager())
        menus->ChangeMenu(TMenuManager::kIdNext);
}
