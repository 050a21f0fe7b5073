// Menu-side stand-ins for tests of game screens and tutorials: an application
// host that owns no screens and has no session state, and a screen whose
// buttons are built from a scene the test loads.
#pragma once

#include "Engine/TMenuBase.h"
#include "Engine/TMenuHost.h"
#include "Scene/Scene.h"
#include "Widgets/TButtonController.h"

#include <memory>
#include <string>

namespace TestSupport {

class StubMenuHost : public TMenuHost {
public:
    std::shared_ptr<TApplication> GetMenuApplication() override { return nullptr; }
    int GetNextScreenId() const override { return -1; }
    void SetNextScreenId(int) override {}
    void RequestExit() override {}
    std::string GetCutscenePath() override { return std::string(); }
    bool IsCutsceneShown() const override { return true; }
    void SetScreenVisible(const std::shared_ptr<Vela::Widget>&, bool) override {}
    void AddMenuScreen(const std::shared_ptr<Vela::Widget>&) override {}
    void RemoveMenuScreen(Vela::Widget*) override {}
};

class SceneButtonScreen : public TMenuBase {
public:
    static std::shared_ptr<SceneButtonScreen> Make(const std::shared_ptr<Vela::Scene>& scene)
    {
        auto screen = std::make_shared<SceneButtonScreen>();
        screen->Init(screen, nullptr, std::string(), {});
        screen->mScene = scene;
        screen->mButtonController = Vela::CreateButtonController(screen.get());
        screen->mButtonController->SetScene(scene);
        return screen;
    }
};

} // namespace TestSupport
