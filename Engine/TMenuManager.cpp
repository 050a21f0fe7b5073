/*
 * Keeps the menu stack by resolving each request, by id or by name and special ids included,
 * against a registry, then cutting or pushing stack entries and mirroring each change into the
 * host's screen list. Screen changes go through ChangeMenu and dialogs through
 * ShowDialogWithLayout, and the by-name calls translate to them. FindCut, CutFrom, Make and Push
 * do the stack work. The registry pointers returned by the lookups stay valid while mRegistry
 * holds the registry. The manager must be owned by a shared pointer and initialised with it,
 * because menus receive mSelf as their weak link back.
 */
#include "Engine/TMenuManager.h"

#include "Base/Log.h"
#include "Base/Text/ParameterList.h"
#include "Engine/TApplication.h"
#include "Engine/TCutscenePlayer.h"
#include "Engine/TGameDescription.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuHost.h"

#include <algorithm>

namespace {

// A name equal to the suffix alone also counts as a game screen.
const char kGameScreenSuffix[] = "_GAME";

std::shared_ptr<const TMenuRegistry> ProcessRegistry()
{
    // Built from the game description selected at the first call, by the language's one-time
    // static initialisation, and shared by every manager on the process-wide registry; later
    // changes of the description are not seen.
    static const std::shared_ptr<const TMenuRegistry> registry = std::make_shared<const TMenuRegistry>(
        BuildMenuRegistry(GetCurrentGameDescription()));
    return registry;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first so the subtraction cannot wrap for a text shorter than the suffix,
    // e.g. "MAP" against "_GAME".
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::shared_ptr<TMenuManager> TMenuManager::Create(const std::weak_ptr<TMenuHost>& application, int firstId)
{
    return Create(application, firstId, ProcessRegistry());
}

std::shared_ptr<TMenuManager> TMenuManager::Create(const std::weak_ptr<TMenuHost>& application, int firstId,
                                                   std::shared_ptr<const TMenuRegistry> registry)
{
    auto manager = std::make_shared<TMenuManager>();
    // A null registry gives this manager an empty one, not the process-wide one, so the first
    // change to any non-negative id is ignored with a warning.
    manager->mRegistry = registry ? std::move(registry) : std::make_shared<const TMenuRegistry>();
    // Init needs the owning shared pointer so that menus made later get a weak link back to this
    // manager through Make.
    manager->Init(application, manager, firstId);
    return manager;
}

TMenuManager::~TMenuManager() = default;

void TMenuManager::Init(const std::weak_ptr<TMenuHost>& application, const std::shared_ptr<TMenuManager>& self,
                        int firstId)
{
    mApplication = application;
    mSelf = self;
    if (!mRegistry)
        mRegistry = ProcessRegistry();
    mEscapeKeyEnabled = true;
    // Opens the first menu at once; if the host is already gone, the request is only logged.
    ChangeMenu(firstId);
}

const TMenuRegistry& TMenuManager::GetMenuRegistry()
{
    return *ProcessRegistry();
}

const TMenuInfo* TMenuManager::FindMenuById(int id) const
{
    // Linear search; with duplicate ids the first row wins.
    const auto found =
        std::find_if(mRegistry->begin(), mRegistry->end(), [id](const TMenuInfo& row) { return row.mId == id; });
    return found == mRegistry->end() ? nullptr : &*found;
}

const TMenuInfo* TMenuManager::FindMenuByName(const std::string& name) const
{
    const auto found = std::find_if(mRegistry->begin(), mRegistry->end(),
                                    [&name](const TMenuInfo& row) { return row.mName == name; });
    return found == mRegistry->end() ? nullptr : &*found;
}

bool TMenuManager::IsGameScreen(int id) const
{
    const TMenuInfo* row = FindMenuById(id);
    return row && EndsWith(row->mName, kGameScreenSuffix);
}

std::string TMenuManager::NameOf(int id) const
{
    const TMenuInfo* row = FindMenuById(id);
    return row ? row->mName : std::string();
}

void TMenuManager::Report(const std::string& parameters) const
{
    if (mEventSink)
        mEventSink("MENU", parameters);
    else
        Vela::ReportEvent("MENU", parameters);
}

std::shared_ptr<TMenuBase> TMenuManager::GetTopMenu() const
{
    return mStack.empty() ? nullptr : mStack.back().mMenu;
}

int TMenuManager::GetActiveMenuId() const
{
    // Walks from the bottom, so the lowest enabled menu is reported, not the top; entries without
    // a menu are skipped.
    for (const TStackEntry& entry : mStack) {
        if (entry.mMenu && !entry.mMenu->IsDisabled())
            return entry.mId;
    }
    return kIdNone;
}

std::shared_ptr<TMenuHost> TMenuManager::ResolveRequest(int& id) const
{
    std::shared_ptr<TMenuHost> host = mApplication.lock();
    if (!host) {
        LOG_WARNING("Menu request %d dropped: the application is gone", id);
        return nullptr;
    }
    // -3 becomes whatever the host stored, which is -1 until a screen was set, so the request then
    // does nothing; a stored -4 becomes the exit request below.
    if (id == kIdNext)
        id = host->GetNextScreenId();
    if (id != kIdClose)
        return host;
    // The exit request is made here, and the empty result makes callers stop.
    host->RequestExit();
    return nullptr;
}

void TMenuManager::ChangeMenu(int id, const MenuCallback& callback)
{
    const std::shared_ptr<TMenuHost> host = ResolveRequest(id);
    if (!host)
        return;
    // A back over a dialog closes only that dialog; every other request first closes all dialogs,
    // so oldName below names the top screen.
    if (id == kIdBack && TopIsDialog()) {
        CloseTopDialog();
        return;
    }
    // Dialogs on top close, one by one, before any screen change.
    while (TopIsDialog())
        CloseTopDialog();
    const std::string oldName = mStack.empty() ? std::string() : NameOf(mStack.back().mId);
    // Tells StartStageCutscene that this change leaves the cutscene screen, which keeps the stored
    // game screen from starting the cutscene again.
    const bool leavingCutscene = !mStack.empty() && mStack.back().mId == kMenuIdCutscene;
    // Negative ids pass this check; a non-negative id must have a row, which lets the row lookup
    // before Make go unchecked.
    if (id >= 0 && !FindMenuById(id)) {
        LOG_WARNING("Menu change to unregistered id %d ignored", id);
        return;
    }
    // Besides doing nothing, this keeps FindCut from computing size minus one on an empty stack.
    if (id == kIdBack && mStack.empty())
        return;
    // Example: on [Main, Select, Briefing], a change to a non-persistent Select finds index 1,
    // cuts Briefing and reports the leave and enter without making a new menu.
    bool found = false;
    CutFrom(FindCut(id, found));
    // Only a return to a registered, non-persistent entry sets found; a back never does, so it
    // cuts silently and ends at the negative-id test below.
    if (found) {
        if (!oldName.empty())
            Report("id=" + oldName + ";action=leave");
        Report("id=" + NameOf(id) + ";action=enter");
        return;
    }
    if (StartStageCutscene(*host, id, leavingCutscene, callback))
        return;
    if (id < 0)
        return;
    const TMenuInfo* row = FindMenuById(id);
    // Screens always use the registry's layout; only dialogs accept another one.
    const std::shared_ptr<TMenuBase> menu = Make(*host, *row, row->mLayout);
    if (!menu)
        return;
    if (!oldName.empty())
        Report("id=" + oldName + ";action=leave");
    Report("id=" + row->mName + ";action=enter");
    Push(*host, id, false, menu, callback);
}

std::size_t TMenuManager::FindCut(int id, bool& found) const
{
    found = false;
    // Used as is only for a back, where the empty stack was ruled out by the caller.
    std::size_t start = mStack.size() - 1;
    if (id != kIdBack) {
        // The lowest entry with that id is the one returned to.
        const auto entry = std::find_if(mStack.begin(), mStack.end(), [id](const TStackEntry& e) { return e.mId == id; });
        if (entry == mStack.end())
            return mStack.size();
        start = static_cast<std::size_t>(entry - mStack.begin());
        const TMenuInfo* row = FindMenuById(id);
        if (row && !row->mPersistent) {
            // Returning to a menu removes everything above it, persistent
            // entries included, so that it really is the top afterwards.
            found = true;
            return start + 1;
        }
    }
    // A persistent entry at the cut point stays, with the persistent entries
    // directly above it.
    while (start < mStack.size()) {
        const TMenuInfo* row = FindMenuById(mStack[start].mId);
        // An unregistered entry ends the run like a non-persistent one.
        if (!row || !row->mPersistent)
            break;
        ++start;
    }
    return start;
}

void TMenuManager::CutFrom(std::size_t first)
{
    if (first >= mStack.size())
        return;
    // The removed entries are copied first so their menus stay alive until the host has been told
    // to drop them; without a host the copies are simply released.
    const std::vector<TStackEntry> removed(mStack.begin() + static_cast<std::ptrdiff_t>(first), mStack.end());
    mStack.erase(mStack.begin() + static_cast<std::ptrdiff_t>(first), mStack.end());
    const std::shared_ptr<TMenuHost> host = mApplication.lock();
    if (!host)
        return;
    for (const TStackEntry& entry : removed) {
        if (entry.mMenu)
            host->RemoveMenuScreen(entry.mMenu.get());
    }
}

bool TMenuManager::StartStageCutscene(TMenuHost& host, int id, bool leavingCutscene, const MenuCallback& callback)
{
    // The change out of the cutscene screen never starts one, which is how the stored game screen
    // is finally reached.
    if (id < 0 || leavingCutscene)
        return false;
    const TMenuInfo* row = FindMenuById(id);
    if (!row || !row->mCutsceneFirst || !IsGameScreen(id))
        return false;
    const std::string path = host.GetCutscenePath();
    // Nothing to play, or already played, lets the game screen open normally.
    if (path.empty() || host.IsCutsceneShown())
        return false;
    if (!FindMenuById(kMenuIdCutscene)) {
        LOG_WARNING("No cutscene screen is registered; the stage cutscene '%s' is skipped", path.c_str());
        return false;
    }
    // The game screen waits as the next screen, so a later -3 request opens it.
    host.SetNextScreenId(id);
    // A nested change that closes dialogs and brings up the cutscene screen; the caller's callback
    // is not passed to it.
    ChangeMenu(kMenuIdCutscene);
    auto player = std::dynamic_pointer_cast<TCutscenePlayer>(GetTopMenu());
    if (!player) {
        // Leaving the cutscene screen never starts another cutscene, so this
        // goes straight on to the game screen instead of stalling.
        LOG_ERROR("The cutscene screen cannot play '%s'; going on to menu %d", path.c_str(), id);
        // The top is now the cutscene screen, so leavingCutscene is true in this nested call and
        // the game screen is pushed over it.
        ChangeMenu(id, callback);
        return true;
    }
    player->SetCutscene(path, TCutscenePlayer::kModeOpening);
    return true;
}

std::shared_ptr<TMenuBase> TMenuManager::Make(TMenuHost& host, const TMenuInfo& row, const std::string& layout) const
{
    if (!row.mFactory) {
        LOG_ERROR("Menu '%s' (%d) has no factory and cannot be opened", row.mName.c_str(), row.mId);
        return nullptr;
    }
    std::shared_ptr<TMenuBase> menu = row.mFactory(host.GetMenuApplication(), layout);
    if (!menu) {
        LOG_ERROR("Menu '%s' (%d) could not be made", row.mName.c_str(), row.mId);
        return nullptr;
    }
    // A weak link, set before the menu is pushed, through which its "next" and "dialog" buttons
    // reach this manager.
    menu->SetMenuManager(mSelf);
    return menu;
}

void TMenuManager::Push(TMenuHost& host, int id, bool dialog, const std::shared_ptr<TMenuBase>& menu,
                        const MenuCallback& callback)
{
    // Added to the screen list before the stack, so every stack entry is in the list.
    host.AddMenuScreen(menu);
    mStack.push_back({id, dialog, menu});
    // A menu already attached whose layout failed is closed right away, and its callback never
    // runs.
    if (menu->WasAddedToManager() && !menu->IsLayoutLoaded()) {
        CloseMenuWithoutLayout(menu.get());
        return;
    }
    if (callback)
        callback(menu);
}

void TMenuManager::CloseMenuWithoutLayout(const TMenuBase* menu)
{
    const auto entry = std::find_if(mStack.begin(), mStack.end(),
                                    [menu](const TStackEntry& e) { return e.mMenu.get() == menu; });
    if (entry == mStack.end())
        return;
    // Copied before the cut, which may release the menu's last owner and invalidates entry.
    const std::string layout = menu->GetName();
    LOG_ERROR("Menu '%s' is closed: its layout '%s' could not be loaded", NameOf(entry->mId).c_str(), layout.c_str());
    Report("id=" + NameOf(entry->mId) + ";action=leave");
    CutFrom(static_cast<std::size_t>(entry - mStack.begin()));
    const std::shared_ptr<TMenuHost> host = mApplication.lock();
    const std::shared_ptr<TApplication> application = host ? host->GetMenuApplication() : nullptr;
    const std::string text = "Part of the game data could not be read (" + layout + "). Please reinstall the game.";
    // Example: the only screen failing leaves an empty stack, so the run ends with the message; a
    // later one failing shows the message over what remains. Without an application, only an empty
    // stack asks the host to exit.
    if (application && mStack.empty())
        application->EndWithMessage(text);
    else if (application)
        application->ShowMessage(text);
    else if (host && mStack.empty())
        host->RequestExit();
}

void TMenuManager::ShowDialog(int id, const MenuCallback& callback)
{
    ShowDialogWithLayout(id, std::string(), callback);
}

void TMenuManager::ShowDialogWithLayout(int id, const std::string& layout, const MenuCallback& callback)
{
    const std::shared_ptr<TMenuHost> host = ResolveRequest(id);
    if (!host)
        return;
    // A back closes the top dialog if there is one, or else acts as a screen back.
    if (id == kIdBack) {
        if (mStack.empty())
            return;
        if (TopIsDialog())
            CloseTopDialog();
        else
            ChangeMenu(kIdBack);
        return;
    }
    // None, and a -3 with no stored screen, do nothing here.
    if (id < 0)
        return;
    const TMenuInfo* row = FindMenuById(id);
    if (!row) {
        LOG_WARNING("Dialog with unregistered id %d ignored", id);
        return;
    }
    // The same dialog already on top is not opened twice; the same id deeper in the stack still
    // can be.
    if (!mStack.empty() && mStack.back().mId == id)
        return;
    const std::shared_ptr<TMenuBase> menu = Make(*host, *row, layout.empty() ? row->mLayout : layout);
    if (!menu)
        return;
    Report("id=" + row->mName + ";action=enter;kind=dialog");
    Push(*host, id, true, menu, callback);
}

void TMenuManager::CloseTopDialog()
{
    // Copied before pop_back so the menu outlives its removal from the screen list; callers ensure
    // the stack is not empty.
    const TStackEntry top = mStack.back();
    Report("id=" + NameOf(top.mId) + ";action=leave;kind=dialog");
    mStack.pop_back();
    const std::shared_ptr<TMenuHost> host = mApplication.lock();
    if (host && top.mMenu)
        host->RemoveMenuScreen(top.mMenu.get());
}

bool TMenuManager::SpecialIdOf(const std::string& name, int& id)
{
    // Matched exactly and case-sensitively.
    static const std::pair<const char*, int> kNames[] = {
        {"ID_NONE", kIdNone}, {"ID_BACK", kIdBack}, {"ID_NEXT", kIdNext}, {"ID_CLOSE", kIdClose}};
    for (const auto& entry : kNames) {
        if (name == entry.first) {
            id = entry.second;
            return true;
        }
    }
    return false;
}

void TMenuManager::ChangeMenuByName(const std::string& name, const MenuCallback& callback)
{
    // Registry names are tried first, so a registered row named like a special id wins.
    if (const TMenuInfo* row = FindMenuByName(name)) {
        ChangeMenu(row->mId, callback);
        return;
    }
    int id = kIdNone;
    if (!SpecialIdOf(name, id)) {
        LOG_WARNING("Menu change to unknown name '%s' ignored", name.c_str());
        return;
    }
    // The callback is not passed on for special names.
    ChangeMenu(id);
}

void TMenuManager::ShowDialogByName(const std::string& name, const MenuCallback& callback)
{
    ShowDialogByNameWithLayout(name, std::string(), callback);
}

void TMenuManager::ShowDialogByNameWithLayout(const std::string& name, const std::string& layout,
                                              const MenuCallback& callback)
{
    if (const TMenuInfo* row = FindMenuByName(name)) {
        ShowDialogWithLayout(row->mId, layout, callback);
        return;
    }
    int id = kIdNone;
    if (!SpecialIdOf(name, id)) {
        LOG_WARNING("Dialog with unknown name '%s' ignored", name.c_str());
        return;
    }
    // As with screens, a special name drops the callback.
    ShowDialogWithLayout(id, layout, MenuCallback());
}

void TMenuManager::Update(float)
{
    const std::shared_ptr<TMenuHost> host = mApplication.lock();
    if (!host)
        return;
    // Walks from the top down: an entry is visible only while every entry above it is a dialog and
    // none of them hides what is below.
    bool previousIsDialog = true;
    bool hiddenFromHere = false;
    for (std::size_t i = mStack.size(); i-- > 0;) {
        const TStackEntry entry = mStack[i];
        // Example: [Main, Select, Settings dialog] shows Settings and Select, hides Main and
        // stops; with Settings flagged to hide below, Select is hidden too.
        host->SetScreenVisible(entry.mMenu, previousIsDialog && !hiddenFromHere);
        // Only the first entry under a screen is hidden here; entries further down keep the
        // visibility they last had.
        if (!previousIsDialog)
            return;
        const TMenuInfo* row = FindMenuById(entry.mId);
        // Set after this entry's own visibility, so the hiding entry itself stays shown.
        if (row && row->mHidesBelow)
            hiddenFromHere = true;
        previousIsDialog = entry.mIsDialog;
    }
}
