// An application for tests of the menu machinery: the test application of
// the framework shell with the menu host's session state as plain fields, and
// small menus that record which of their hooks ran. A test registers these
// menus in a registry of its own and opens them through a TMenuManager.
#pragma once

#include "Engine/TCutscenePlayer.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuHost.h"
#include "Engine/TMenuManager.h"
#include "Support/TestApplication.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class MenuTestHost : public TestApplication, public TMenuHost {
public:
    static std::shared_ptr<MenuTestHost> Create();

    MenuTestHost() : TestApplication(nullptr) {}

    std::shared_ptr<TApplication> GetMenuApplication() override { return nullptr; }
    int GetNextScreenId() const override { return nextScreenId; }
    void SetNextScreenId(int id) override { nextScreenId = id; }
    void RequestExit() override { ++exitRequests; }
    std::string GetCutscenePath() override { return cutscenePath; }
    bool IsCutsceneShown() const override { return cutsceneShown; }
    void SetScreenVisible(const std::shared_ptr<Vela::Widget>& screen, bool visible) override;
    void AddMenuScreen(const std::shared_ptr<Vela::Widget>& screen) override { PushScreen(screen, false); }
    void RemoveMenuScreen(Vela::Widget* screen) override { RemoveScreen(screen); }

    // Whether the widget is in the application's screen list.
    bool HasScreen(const Vela::Widget* screen);

    int nextScreenId = -1;
    int exitRequests = 0;
    std::string cutscenePath;
    bool cutsceneShown = false;
};

// Records its hooks as "click:<button name>", "key:<code>" and so on.
class RecordingMenu : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnButtonClick(const ButtonPtr& button) override { Note("click", button); }
    void OnButtonSelect(const ButtonPtr& button) override { Note("select", button); }
    void OnSliderBegin(const ButtonPtr& button) override { Note("slide-begin", button); }
    void OnSliderChange(const ButtonPtr& button) override { Note("slide", button); }
    void OnSliderRelease(const ButtonPtr& button) override { Note("slide-end", button); }
    void OnButtonEnter(const ButtonPtr& button) override { Note("enter", button); }
    void OnButtonLeave(const ButtonPtr& button) override { Note("leave", button); }
    void OnKeyDown(int key) override { hooks.push_back("key:" + std::to_string(key)); }
    void OnKeyUp(int key) override { hooks.push_back("key-up:" + std::to_string(key)); }

    std::vector<std::string> hooks;

private:
    void Note(const std::string& hook, const ButtonPtr& button);
};

class RecordingCutsceneMenu : public RecordingMenu, public TCutscenePlayer {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void SetCutscene(const std::string& path, int mode) override
    {
        cutscenePath = path;
        cutsceneMode = mode;
    }

    std::string cutscenePath;
    int cutsceneMode = 0;
};

// The global services, a menu host and a manager on a registry of the test's,
// recording the manager's "MENU" reports.
class MenuTestBed {
public:
    MenuTestBed();
    ~MenuTestBed();
    MenuTestBed(const MenuTestBed&) = delete;
    MenuTestBed& operator=(const MenuTestBed&) = delete;

    // Replaces the manager with a new one on that registry, started with id -1.
    void MakeManager(std::shared_ptr<const TMenuRegistry> registry);
    // The stack bottom first, dialogs marked with "d": "0 7 d2".
    std::string Stack() const;
    // One application frame: queued screen-list changes take effect.
    void Step();

    std::shared_ptr<TestSystem> system;
    std::shared_ptr<MenuTestHost> host;
    std::shared_ptr<TMenuManager> manager;
    std::vector<std::string> events;
};

} // namespace TestSupport
