/*
 * Builds the recording menus, the host, and the bed that ties a global system, host and manager
 * together. The bed installs the system before creating the host, and releases the manager, then
 * the host, then the global.
 */
#include "Support/MenuTestHost.h"

#include "App/System.h"
#include "Widgets/TButton.h"
#include "Widgets/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace TestSupport {

namespace {

template <class Menu>
std::shared_ptr<TMenuBase> MakeMenu(const std::shared_ptr<TApplication>& application, const std::string& layout)
{
    auto menu = std::make_shared<Menu>();
    // The factory handed to Init captures the layout, so the menu can be rebuilt with the same
    // layout through Menu::Create.
    menu->Init(menu, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return Menu::Create(app, layout);
    });
    return menu;
}

} // namespace

std::shared_ptr<MenuTestHost> MenuTestHost::Create()
{
    auto host = std::make_shared<MenuTestHost>();
    // Initialize takes the host's own shared pointer. On failure the caller gets null and the
    // names are never set.
    if (!host->Initialize(host))
        return nullptr;
    host->SetNames("CorvelleTests", "MenuTest");
    return host;
}

void MenuTestHost::SetScreenVisible(const std::shared_ptr<Vela::Widget>& screen, bool visible)
{
    for (const auto& entry : GetScreens()) {
        // Matches by pointer identity, so a screen not in the application's list is left alone.
        if (entry == screen)
            entry->SetVisible(visible);
    }
}

bool MenuTestHost::HasScreen(const Vela::Widget* screen)
{
    const auto& screens = GetScreens();
    return std::any_of(screens.begin(), screens.end(), [screen](const auto& entry) { return entry.get() == screen; });
}

std::shared_ptr<TMenuBase> RecordingMenu::Create(const std::shared_ptr<TApplication>& application,
                                                 const std::string& layout)
{
    return MakeMenu<RecordingMenu>(application, layout);
}

void RecordingMenu::Note(const std::string& hook, const ButtonPtr& button)
{
    // A null button is recorded as "none", so a click with no button gives "click:none".
    hooks.push_back(hook + ":" + (button ? button->GetName() : std::string("none")));
}

std::shared_ptr<TMenuBase> RecordingCutsceneMenu::Create(const std::shared_ptr<TApplication>& application,
                                                         const std::string& layout)
{
    return MakeMenu<RecordingCutsceneMenu>(application, layout);
}

MenuTestBed::MenuTestBed()
{
    system = std::make_shared<TestSystem>();
    system->mResourceManager = std::make_shared<FakeResourceManager>();
    Vela::System::SetGlobal(system);
    host = MenuTestHost::Create();
}

MenuTestBed::~MenuTestBed()
{
    manager.reset();
    host.reset();
    Vela::System::SetGlobal(nullptr);
}

void MenuTestBed::MakeManager(std::shared_ptr<const TMenuRegistry> registry)
{
    manager = TMenuManager::Create(host, TMenuManager::kIdNone, std::move(registry));
    manager->SetEventSink([this](const std::string& name, const std::string& parameters) {
        // A wrong event name fails the test, but its parameters are still recorded.
        EXPECT_EQ(name, "MENU");
        events.push_back(parameters);
    });
}

std::string MenuTestBed::Stack() const
{
    std::ostringstream text;
    for (const auto& entry : manager->GetStack())
        text << (text.tellp() > 0 ? " " : "") << (entry.mIsDialog ? "d" : "") << entry.mId;
    return text.str();
}

void MenuTestBed::Step()
{
    // Skipped when host creation failed. Each step advances 0.016 seconds.
    if (host)
        host->UpdateFrame(0.016f);
}

} // namespace TestSupport
