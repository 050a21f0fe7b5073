// The engine's menu screens on a real profile store, for tests of one screen
// at a time: the registry rows of every screen with layouts the test writes
// (each row without its own layout gets the fallback one), the main menu and
// the game's level screen replaced by recording menus, a recording menu
// context linked to the menu host, and click helpers.
#pragma once

#include "Engine/Menus/TMenuScreens.h"
#include "Support/MenuTestHost.h"
#include "Support/MountedScratchFolder.h"
#include "Support/ProfileStoreFixture.h"
#include "Support/RecordingMenuContext.h"
#include "Support/SceneTestSupport.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace TestSupport {

class MenuScreenBed : public ProfileStoreFixture {
protected:
    // The level screen as the game description registers it.
    static constexpr int kLevelScreenId = kGameMenuIdBase + 1;

    // The services, the pictures "Box" and "Ticked" for check boxes, and the
    // recording context on a profile manager, installed for every menu.
    void SetUpContext()
    {
        mSystem->mResourceManager = bed.system->mResourceManager;
        ASSERT_TRUE(files.IsMounted());
        services->AddImage("Box", 16, 16);
        services->AddImage("Ticked", 16, 16);
        context = std::make_shared<RecordingMenuContext>();
        context->profiles = MakeManager();
        context->host = bed.host;
        context->gameScreenId = kLevelScreenId;
        TMenuContext::SetProvider([this](const std::shared_ptr<TApplication>&) { return context; });
    }
    // Registers the screens: `layouts` gives the layout text of some ids,
    // every other row loads `fallback`.
    void SetUpScreens(const std::map<int, std::string>& layouts, const std::string& fallback)
    {
        SetUpContext();
        auto registry = std::make_shared<TMenuRegistry>();
        RegisterMenuScreens(*registry);
        RegisterMenu(*registry, kLevelScreenId, "ID_INFIRMARY_GAME", "", kMenuFlagCutsceneFirst | kMenuFlagPersistent,
                     &RecordingMenu::Create);
        const std::string fallbackPath = WriteSceneFile(files, "fallback.xml", fallback);
        for (TMenuInfo& row : *registry) {
            const auto own = layouts.find(row.mId);
            if (own != layouts.end())
                row.mLayout = WriteSceneFile(files, "menu" + std::to_string(row.mId) + ".xml", own->second);
            else if (!row.mLayout.empty())
                row.mLayout = fallbackPath;
            if (row.mId == kMenuIdMain)
                row.mFactory = &RecordingMenu::Create;
        }
        bed.MakeManager(registry);
    }
    void TearDown() override
    {
        bed.manager.reset();
        TMenuContext::SetProvider(nullptr);
        ProfileStoreFixture::TearDown();
    }

    std::shared_ptr<TMenuBase> Top() const { return bed.manager->GetTopMenu(); }
    // Presses and releases the button as the pointer does: a check box flips and reports its selection.
    static void Click(const std::shared_ptr<TMenuBase>& menu, const std::string& button)
    {
        ASSERT_TRUE(menu);
        const auto found = menu->FindButton(button);
        ASSERT_TRUE(found) << button;
        menu->GetButtonController()->OnButtonPress(found->mId, Vela::Widget::kButtonLeft);
        menu->GetButtonController()->OnButtonDepress(found->mId, Vela::Widget::kButtonLeft);
    }
    std::shared_ptr<TGameProfile> MakeCurrent(const std::wstring& name)
    {
        const auto profile = context->profiles->CreateNamedProfile(name);
        context->profiles->SelectProfile(profile->GetId());
        return context->profiles->GetCurrentProfile();
    }

    MenuTestBed bed;
    InstalledSceneServices services;
    MountedScratchFolder files;
    std::shared_ptr<RecordingMenuContext> context;
};

} // namespace TestSupport
