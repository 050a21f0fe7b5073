// The stack of open menus: screens, the top one being the current screen, and
// dialogs opened over them. Every menu on the stack is also in the
// application's screen list, from its creation until it is cut from the stack.
//
// Rules a caller must know:
// - Special ids: -1 none, -2 back, -3 the application's next screen, -4 the
//   application's exit request. Data names them "ID_NONE", "ID_BACK",
//   "ID_NEXT" and "ID_CLOSE".
// - A screen change first closes the dialogs on top, one by one. A target
//   already on the stack (and not persistent) is returned to: every entry
//   above it goes. Otherwise a new instance is pushed; a persistent target
//   that is already on the stack stays below the new one. A back (-2) cuts
//   the top screen unless it is persistent.
// - "MENU" events report every screen enter and leave and every dialog open
//   and close; menus removed by a cut and a screen back report nothing.
// - Changes reach the widget tree at the start of the next update, so a menu
//   that closes itself inside a handler stays usable until it returns.
// - Callbacks run synchronously and may change menus again (calls nest).
// - Each update hides what a screen covers (see Update).
#pragma once

#include "Engine/TMenuRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMenuBase;
class TMenuHost;

class TMenuManager {
public:
    static constexpr int kIdNone = -1;
    static constexpr int kIdBack = -2;
    static constexpr int kIdNext = -3;
    static constexpr int kIdClose = -4;

    using MenuCallback = std::function<void(const std::shared_ptr<TMenuBase>&)>;
    // Receives every report as an event name and a parameter text.
    using EventSink = std::function<void(const std::string&, const std::string&)>;

    struct TStackEntry {
        int mId = -1;
        bool mIsDialog = false;
        std::shared_ptr<TMenuBase> mMenu;
    };

    // A manager on the process-wide registry, initialised with the first id.
    static std::shared_ptr<TMenuManager> Create(const std::weak_ptr<TMenuHost>& application, int firstId);
    // The same on a registry of the caller's.
    static std::shared_ptr<TMenuManager> Create(const std::weak_ptr<TMenuHost>& application, int firstId,
                                                std::shared_ptr<const TMenuRegistry> registry);

    TMenuManager() = default;
    virtual ~TMenuManager();
    TMenuManager(const TMenuManager&) = delete;
    TMenuManager& operator=(const TMenuManager&) = delete;

    // The visibility pass, once per frame.
    virtual void Update(float dt);
    virtual void Init(const std::weak_ptr<TMenuHost>& application, const std::shared_ptr<TMenuManager>& self,
                      int firstId);

    void ChangeMenu(int id, const MenuCallback& callback = {});
    void ShowDialog(int id, const MenuCallback& callback = {});
    // An empty layout means the registry's.
    void ShowDialogWithLayout(int id, const std::string& layout, const MenuCallback& callback);
    // Unknown names do nothing.
    void ChangeMenuByName(const std::string& name, const MenuCallback& callback = {});
    void ShowDialogByName(const std::string& name, const MenuCallback& callback = {});
    void ShowDialogByNameWithLayout(const std::string& name, const std::string& layout, const MenuCallback& callback);

    std::shared_ptr<TMenuBase> GetTopMenu() const;
    // The id of the lowest entry whose menu is enabled; -1 when none.
    int GetActiveMenuId() const;
    const std::vector<TStackEntry>& GetStack() const { return mStack; }
    bool IsEscapeKeyEnabled() const { return mEscapeKeyEnabled; }
    void SetEscapeKeyEnabled(bool enabled) { mEscapeKeyEnabled = enabled; }

    // The process-wide registry: the engine's menus, then the screens of the
    // game description selected at that moment. Built on the first call and
    // kept, so the description must be selected before any menu opens.
    static const TMenuRegistry& GetMenuRegistry();
    const TMenuInfo* FindMenuById(int id) const;
    const TMenuInfo* FindMenuByName(const std::string& name) const;
    // A registered screen whose name ends with "_GAME".
    bool IsGameScreen(int id) const;

    void SetEventSink(EventSink sink) { mEventSink = std::move(sink); }

    // A menu whose layout could not be loaded has nothing to show and no
    // button to leave by, yet would take all input: it is closed (with what
    // it covered above it) and the player is told; when nothing is left to go
    // back to, the run ends with the message. A menu not on the stack yet is
    // closed as soon as it is pushed.
    void CloseMenuWithoutLayout(const TMenuBase* menu);

private:
    // The application, with -3 replaced by the next screen id; empty when the
    // application is gone or the request was -4 (the exit request, made here).
    std::shared_ptr<TMenuHost> ResolveRequest(int& id) const;
    std::string NameOf(int id) const;
    void Report(const std::string& parameters) const;
    bool TopIsDialog() const { return !mStack.empty() && mStack.back().mIsDialog; }
    void CloseTopDialog();
    // Removes the entries from `first` to the top, from the screen list first.
    void CutFrom(std::size_t first);
    // Index of the first entry the change to `id` removes; mStack.size() for none.
    std::size_t FindCut(int id, bool& found) const;
    // Before a game screen that asks for it: the stage cutscene screen
    // instead, with the game screen stored as the next screen. True when the
    // change was handled that way.
    bool StartStageCutscene(TMenuHost& host, int id, bool leavingCutscene, const MenuCallback& callback);
    // The row's menu from its factory, linked to this manager; empty (logged) on failure.
    std::shared_ptr<TMenuBase> Make(TMenuHost& host, const TMenuInfo& row, const std::string& layout) const;
    // Adds the menu to the screen list and the stack, then runs the callback.
    void Push(TMenuHost& host, int id, bool dialog, const std::shared_ptr<TMenuBase>& menu,
              const MenuCallback& callback);
    // "ID_NONE", "ID_BACK", "ID_NEXT" and "ID_CLOSE".
    static bool SpecialIdOf(const std::string& name, int& id);

    std::weak_ptr<TMenuHost> mApplication;
    std::weak_ptr<TMenuManager> mSelf;
    std::vector<TStackEntry> mStack;
    bool mEscapeKeyEnabled = true;
    std::shared_ptr<const TMenuRegistry> mRegistry;
    EventSink mEventSink;
};
