// A started application for the tests of the ward's panels and HUD: the
// game's application object with its profile list (one current profile) and
// string table, a menu manager on a registry of the test's whose briefing,
// summary and expert-offer dialogs read the layouts the test writes into a
// mounted scratch folder, and a ward world on a level screen that belongs to
// that application. Each application frame attaches the dialogs opened since
// the last one, which is when the world fills them.
#pragma once

#include "Base/Files/Paths.h"
#include "Base/Profiles/ProfileManager.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/Menus/TMenuTryExpertModeDialog.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TGameDescription.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Engine/TMenuRegistry.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryProfile.h"
#include "Platform/Clock.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Support/MenuTestHost.h"
#include "Support/MountedScratchFolder.h"
#include "Support/SceneTestSupport.h"
#include "Support/ScratchFolder.h"
#include "Support/TestApplication.h"
#include "Widgets/TButtonController.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinZoomManager.h"
#include "tests/Support/WardWorldTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// The game's application without data: no manifests, groups or first
// screen; it notes the sounds played by id.
class PanelsApplication : public TApplication {
public:
    void LoadStringTables() override {}
    void LoadResourceManifests() override {}
    void GetStartupResourceGroups(NameList&, NameList&) override {}
    void GetPreloadResourceGroups(NameList&, NameList&) override {}
    void ShowFirstScreen() override {}
    void PlaySampleSimple(const std::string& soundId) override
    {
        sounds.push_back(soundId);
        TApplication::PlaySampleSimple(soundId);
    }

    std::vector<std::string> sounds;
};

// A level screen of the application that records the particle effects it
// spawns and has the buttons the scene's variables describe.
class PanelsScreen : public TGameBase {
public:
    static std::shared_ptr<PanelsScreen> Make(const std::shared_ptr<TApplication>& application,
                                              const std::shared_ptr<Vela::Scene>& scene)
    {
        auto screen = std::make_shared<PanelsScreen>();
        screen->Init(screen, application, std::string(), {});
        screen->mScene = scene;
        screen->mParticleManager = std::make_shared<KPE::kpeParticleManager>();
        scene->SetParticleManager(screen->mParticleManager);
        screen->mButtonController->SetScene(scene);
        return screen;
    }
    void SpawnParticle(const std::shared_ptr<Vela::Scene>& scene, const std::string& name, float x, float y) override
    {
        spawned.push_back({scene, name, x, y});
    }

    struct Spawn {
        std::shared_ptr<Vela::Scene> scene;
        std::string name;
        float x;
        float y;
    };
    std::vector<Spawn> spawned;
};

// Music that notes how the set was stopped.
class PanelsMusic : public RecordingMusic {
public:
    void StopSet(bool fade) override { stops.push_back(fade); }
    std::vector<bool> stops;
};

inline TGameDescription& PanelsDescription()
{
    static TGameDescription description;
    static const bool registered = [] {
        RegisterGameDescription(&description);
        return true;
    }();
    static_cast<void>(registered);
    return description;
}

class WardPanelsFixture : public ::testing::Test {
protected:
    static constexpr const char* kDescriptionName = "Ward Panels Test";

    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        Platform::UseVirtualClock(true, 1000);
        Vela::SetAppDataFolder(Vela::Utf8ToWide(userFolder.Folder()));
        TGameDescription& description = PanelsDescription();
        description = TGameDescription{};
        description.mName = kDescriptionName;
        description.mTitle = "Ward Panels";
        description.mGameScreenId = kInfirmaryGameScreenId;
        description.mProfileFactory = &TInfirmaryProfile::Create;
        ASSERT_EQ(SelectGameDescription(kDescriptionName), &description);

        system = std::make_shared<TestSystem>();
        system->mSound = std::make_shared<FakeSoundManager>();
        system->mMusic = music;
        system->mResourceManager = std::make_shared<FakeResourceManager>();
        system->mProfileManager = std::make_shared<Vela::ProfileManager>(1, userFolder.Folder());
        system->mProfileManager->LoadGlobalProfile();
        system->mInputManager = std::make_shared<Vela::Win32InputManager>(true, false);
        system->mZoomManager = std::make_shared<Vela::WinZoomManager>();
        Vela::System::SetGlobal(system);

        application = std::make_shared<PanelsApplication>();
        ASSERT_TRUE(application->Setup(application));
        system->mApp = application;
        application->Start();
        started = true;
        application->AddString("COMMON_LEVEL", L"Shift ");
        application->AddString("MENU_NEW_ENDLESS", L"Endless shift");
        application->AddString("LEVEL_NAME_3", L"Ward 3");
        profile = application->GetGameProfileManager()->CreateNamedProfile(L"Ann");
        ASSERT_NE(profile, nullptr);
        ASSERT_EQ(application->GetGameProfileManager()->GetCurrentProfile(), profile);

        MakeMenuManager(true);
    }

    void TearDown() override
    {
        ward.reset();
        screen.reset();
        nextLevelScreen.reset();
        manager.reset();
        profile.reset();
        if (started)
            application->Shutdown();
        application.reset();
        Vela::System::SetGlobal(nullptr);
        Vela::SetAppDataFolder(L"");
        Platform::UseVirtualClock(false);
        SelectGameDescription("");
    }

    // The menu manager over the level map, on the test's registry.
    void MakeMenuManager(bool clinicScreen)
    {
        TMenuRegistry registry;
        RegisterMenu(registry, kMenuIdMain, "ID_MAIN", "", 0, &RecordingMenu::Create);
        RegisterMenu(registry, kMenuIdBriefing, "ID_BREIFING", "properties/menu/MenuBriefing.xml", 0,
                     &TMenuBase::Create);
        RegisterMenu(registry, kMenuIdSummary, "ID_SUMMARY", "properties/menu/MenuSummary.xml", 0,
                     &TMenuBase::Create);
        RegisterMenu(registry, kMenuIdTryExpertModeDialog, "ID_TRY_EXPERT_MODE_DIALOG",
                     "properties/menu/MenuTryExpertModeDialog.xml", kMenuFlagPersistent,
                     &TMenuTryExpertModeDialog::Create);
        RegisterMenu(registry, kMenuIdCutscene, "ID_CUTSCENE", "", kMenuFlagPersistent,
                     &RecordingCutsceneMenu::Create);
        // A game without the clinic screen registers its id without a factory.
        RegisterMenu(registry, kClinicGameScreenId, "ID_CLINIC_GAME", "", kMenuFlagPersistent,
                     clinicScreen ? TMenuFactory(&RecordingMenu::Create) : TMenuFactory());
        RegisterMenu(registry, kMenuIdSelectLevel, "ID_SELECT_LEVEL", "", 0, &RecordingMenu::Create);
        // The level screen the test made, else a plain one.
        RegisterMenu(registry, kInfirmaryGameScreenId, "ID_INFIRMARY_GAME", "", kMenuFlagPersistent,
                     [this](const std::shared_ptr<TApplication>& app, const std::string& layout) {
                         std::shared_ptr<TMenuBase> made = std::move(nextLevelScreen);
                         nextLevelScreen.reset();
                         return made ? made : RecordingMenu::Create(app, layout);
                     });
        manager = TMenuManager::Create(std::weak_ptr<TMenuHost>(application), kMenuIdSelectLevel,
                                       std::make_shared<const TMenuRegistry>(std::move(registry)));
        manager->SetEventSink([](const std::string&, const std::string&) {});
    }

    // The world on a level screen opened over the level map, made from the scene snippets, with a nurse;
    // its configuration is read for the application's level, stage and mode.
    void MakeWard(const std::string& root, const std::string& variables = "", const std::string& library = "")
    {
        const auto scene = WorldScene(root, variables, library);
        screen = PanelsScreen::Make(application, scene);
        nextLevelScreen = screen;
        manager->ChangeMenu(kInfirmaryGameScreenId);
        ward = std::make_shared<TInfirmaryImpl>();
        ward->AttachOwner(screen);
        ward->AttachSelf(ward);
        ward->mConfig = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(
            scene, application->GetCurrentLevel(), application->GetCurrentStage(), application->IsEndlessMode());
        ward->mCommandManager = std::make_shared<Vela::TCommandManager>();
        ward->mNurse = std::make_shared<TInfirmaryNurse>();
    }

    void WriteLayout(const std::string& path, const std::string& text)
    {
        files.Write(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // One application frame: dialogs opened since the last one are attached.
    void Frame() { application->UpdateFrame(0.01f); }

    // The stack bottom first, dialogs marked with "d".
    std::vector<std::string> Stack() const
    {
        std::vector<std::string> ids;
        for (const auto& entry : manager->GetStack())
            ids.push_back((entry.mIsDialog ? "d" : "") + std::to_string(entry.mId));
        return ids;
    }

    MountedScratchFolder files;
    ScratchFolder userFolder;
    InstalledSceneServices services;
    std::shared_ptr<PanelsMusic> music = std::make_shared<PanelsMusic>();
    std::shared_ptr<TestSystem> system;
    std::shared_ptr<PanelsApplication> application;
    bool started = false;
    std::shared_ptr<TGameProfile> profile;
    std::shared_ptr<TMenuManager> manager;
    std::shared_ptr<PanelsScreen> screen;
    std::shared_ptr<TInfirmaryImpl> ward;
    std::shared_ptr<PanelsScreen> nextLevelScreen;
};

} // namespace TestSupport
