// A level screen for the tests of the ward's state machine, level build and
// level screen: a recording ward screen that belongs to a real application
// (its level, stage and modes, its running game) and builds its buttons from
// its scene, and a menu stack of recording menus the world can open dialogs
// and screens on.
#pragma once

#include "Engine/TApplication.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Widgets/TButtonController.h"
#include "tests/Support/MenuTestHost.h"
#include "tests/Support/WardTestSupport.h"

#include <memory>
#include <string>

namespace TestSupport {

class WardLevelScreen : public WardScreen {
public:
    static std::shared_ptr<WardLevelScreen> Make(const std::shared_ptr<Vela::Scene>& scene,
                                                 const std::shared_ptr<TApplication>& application)
    {
        auto screen = std::make_shared<WardLevelScreen>();
        screen->Init(screen, application, std::string(), {});
        screen->mScene = scene;
        if (screen->mButtonController)
            screen->mButtonController->SetScene(scene);
        return screen;
    }
    // The buttons the scene and the world made.
    ButtonPtr FindButtonByName(const std::string& name) const override { return TMenuBase::FindButtonByName(name); }
};

inline std::shared_ptr<TApplication> MakeWardApplication(int level = 0, int stage = 0, bool endless = false)
{
    auto application = std::make_shared<TApplication>();
    application->SetCurrentLevel(level);
    application->SetCurrentStage(stage);
    application->SetEndlessMode(endless);
    return application;
}

// The main menu, the in-game menu, the upgrade dialog, the clinic and the
// level screen, all recording menus.
inline void MakeWardMenus(MenuTestBed& bed)
{
    auto registry = std::make_shared<TMenuRegistry>();
    const TMenuFactory menu = &RecordingMenu::Create;
    RegisterMenu(*registry, kMenuIdMain, "ID_MAIN", "", 0, menu);
    RegisterMenu(*registry, kMenuIdInGame, "ID_IN_GAME", "", 0, menu);
    RegisterMenu(*registry, kMenuIdUpgradeDialog, "ID_UPGRADE_DIALOG", "", 0, menu);
    RegisterMenu(*registry, kClinicGameScreenId, "ID_CLINIC_GAME", "", kMenuFlagPersistent, menu);
    RegisterMenu(*registry, kInfirmaryGameScreenId, "ID_INFIRMARY_GAME", "", kMenuFlagPersistent, menu);
    bed.MakeManager(registry);
}

} // namespace TestSupport
