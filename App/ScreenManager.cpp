/*
 * Runs the screen stack. The public calls only queue a bound Do* call. UpdateFrame drains that
 * queue each frame and then handles the loading hand-over. ActivateTopScreen brings the new last
 * screen into the widget tree once no further calls wait. The loader thread touches only
 * mLoadingFinished. Start-up groups stay held until the first loading screen goes, and preload
 * groups stay held until Shutdown.
 */
#include "App/ScreenManager.h"

#include "App/System.h"
#include "Base/IResourceManager.h"
#include "Base/Log.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/Widget.h"
#include "Widgets/WidgetManager.h"

#include <algorithm>

namespace Vela {

bool ScreenManager::Init(const std::shared_ptr<IApplication>&)
{
    mLoadingScreenDone = false;
    mInitialLoading = true;
    mLoadingFinished.store(0);
    return true;
}

void ScreenManager::PostDeferredCall(DeferredCall call)
{
    mDeferredCalls.push_back(std::move(call));
}

void ScreenManager::PushScreen(const std::shared_ptr<Widget>& screen, bool detachCovered)
{
    // The shared pointer is captured, so the screen lives until its push has run even if the
    // caller drops its own reference.
    PostDeferredCall([this, screen, detachCovered] { DoPushScreen(screen, detachCovered); });
}

void ScreenManager::RemoveScreen(Widget* screen)
{
    PostDeferredCall([this, screen] { DoRemoveScreen(screen); });
}

void ScreenManager::PopScreen()
{
    PostDeferredCall([this] { DoPopScreen(); });
}

void ScreenManager::PopToFirstScreen()
{
    PostDeferredCall([this] { DoPopToFirstScreen(); });
}

void ScreenManager::ReplaceScreen(Widget* oldScreen, const std::shared_ptr<Widget>& newScreen)
{
    // Both calls are queued in this order, so the old screen is removed before the new one
    // arrives; with detachCovered true, the screen it covers leaves the widget tree.
    RemoveScreen(oldScreen);
    PushScreen(newScreen, true);
}

std::shared_ptr<Widget> ScreenManager::GetTopScreen() const
{
    return mScreens.empty() ? nullptr : mScreens.back();
}

bool ScreenManager::ShowLoadingScreen(int)
{
    if (mLoadingScreen)
        return true;
    mLoadingScreen = CreateLoadingScreen(mInitialLoading);
    if (!mLoadingScreen) {
        LOG_WARNING("no loading screen could be made");
        return false;
    }
    if (PushesLoadingScreen())
        PushScreen(mLoadingScreen, false);
    return true;
}

void ScreenManager::SignalLoadingFinished()
{
    mLoadingFinished.exchange(1);
}

void ScreenManager::OnLoadingFinished()
{
    mLoadingFinished.exchange(0);
    // OnResourcesLoaded is called here only after the initial loading, or when no loading screen
    // is stacked.
    if (mInitialLoading || !PushesLoadingScreen())
        OnResourcesLoaded();
    mLoadingScreenDone = true;
}

void ScreenManager::RedrawLoadingScreen()
{
    if (mLoadingScreen)
        mLoadingScreen->MarkDirty();
}

void ScreenManager::UpdateFrame(float)
{
    // Calls posted while draining join the same drain. Each call is moved out and popped before it
    // runs, so the queue is empty during the last call, and ActivateTopScreen, which is skipped
    // while calls wait, acts only then.
    while (!mDeferredCalls.empty()) {
        DeferredCall call = std::move(mDeferredCalls.front());
        mDeferredCalls.pop_front();
        call();
    }
    // Checked after the drain, so a pop followed by a push in the same frame does not quit.
    if (mScreens.empty())
        RequestQuit();
    // The flag is consumed only when it reads 1; OnLoadingFinished resets it to 0, so each signal
    // is handled once.
    int finished = 1;
    if (mLoadingFinished.compare_exchange_strong(finished, 1))
        OnLoadingFinished();
    if (!mLoadingScreenDone || !mLoadingScreen)
        return;
    if (PushesLoadingScreen())
        DoRemoveScreen(mLoadingScreen.get());
    mLoadingScreen.reset();
    mLoadingScreenDone = false;
    // The start-up groups were held only for the first loading; clearing the list drops this
    // manager's references to them.
    if (mInitialLoading) {
        mStartupGroups.clear();
        mInitialLoading = false;
    }
}

void ScreenManager::Shutdown()
{
    for (const auto& screen : mScreens)
        Detach(screen.get());
    mScreens.clear();
    mPreloadGroups.clear();
}

void ScreenManager::Detach(Widget* screen)
{
    if (auto manager = GetWidgetManager())
        manager->RemoveChild(screen);
}

void ScreenManager::DoPushScreen(const std::shared_ptr<Widget>& screen, bool detachCovered)
{
    if (!mScreens.empty()) {
        const std::shared_ptr<Widget> covered = mScreens.back();
        if (covered) {
            if (screen != mLoadingScreen)
                covered->OnCoveredBy(screen);
            // A detached screen leaves the widget tree; a kept one stays attached but hidden and
            // disabled until ActivateTopScreen shows it again.
            if (detachCovered) {
                Detach(covered.get());
            } else {
                covered->SetVisible(false);
                covered->SetDisabled(true);
            }
        }
    }
    if (screen)
        screen->SetScreenSelf(screen);
    mScreens.push_back(screen);
    if (screen)
        screen->Resize(0.0f, 0.0f, GetWidth(), GetHeight());
    ActivateTopScreen();
}

void ScreenManager::DoPopScreen()
{
    if (mScreens.empty())
        return;
    const std::shared_ptr<Widget> top = mScreens.back();
    if (top) {
        Detach(top.get());
        top->ReleaseResourceGroups();
        top->ReleaseInitialResourceGroups();
    }
    mScreens.pop_back();
    ActivateTopScreen();
}

void ScreenManager::DoRemoveScreen(Widget* screen)
{
    Detach(screen);
    if (mScreens.empty())
        return;
    // Walks backwards, so erasing index i leaves the unvisited lower indices in place, and every
    // copy of the screen is removed. Example: the stack [A, B, A], removing A, erases index 2 and
    // then index 0, leaving [B].
    for (std::size_t i = mScreens.size(); i-- > 0;) {
        if (mScreens[i].get() != screen)
            continue;
        if (screen)
            screen->ReleaseResourceGroups();
        mScreens.erase(mScreens.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ActivateTopScreen();
}

void ScreenManager::DoPopToFirstScreen()
{
    // Popped screens leave the widget tree as well, as a single pop does.
    while (mScreens.size() > 1) {
        const std::shared_ptr<Widget> top = mScreens.back();
        if (top) {
            Detach(top.get());
            top->ReleaseResourceGroups();
        }
        mScreens.pop_back();
    }
    ActivateTopScreen();
}

void ScreenManager::ActivateTopScreen()
{
    // While calls still wait, activation is left to the last of them, so a screen pushed and
    // covered in the same drain is never activated.
    if (mScreens.empty() || HasDeferredCalls())
        return;
    const std::shared_ptr<Widget> top = mScreens.back();
    if (!top)
        return;
    if (auto zoom = System::GetZoomManager()) {
        zoom->Setup(top->GetZoomRects());
        zoom->Recompute();
    }
    // The loading screen acquires no resource groups. For other screens, acquiring may post calls,
    // such as showing a loading screen, and activation then waits for those calls.
    if (top != mLoadingScreen)
        top->AcquireResourceGroups();
    if (HasDeferredCalls())
        return;
    auto manager = GetWidgetManager();
    // A press made on the screen that was active belongs to it, not to this one.
    if (manager && top != mActiveScreen.lock())
        manager->DropPress();
    mActiveScreen = top;
    top->SetDisabled(false);
    top->SetVisible(true);
    if (!manager)
        return;
    // Attaching and focusing happen only with a widget manager; OnActivated runs last, once the
    // screen is visible, enabled and focused.
    manager->AddChild(top);
    manager->SetFocus(top);
    top->OnActivated();
}

void ScreenManager::LoadStartupResourceGroups()
{
    auto resources = System::GetResourceManager();
    if (!resources) {
        LOG_WARNING("no resource manager: start-up resource groups are not loaded");
        return;
    }
    NameList groups;
    NameList atlasGroups;
    GetStartupResourceGroups(groups, atlasGroups);
    for (const std::string& name : atlasGroups)
        resources->LoadGroupAtlases(name);
    // Their pictures decode side by side while the groups load here in order.
    resources->DecodeGroupsAhead(groups);
    for (const std::string& name : groups) {
        auto group = resources->GetResourceGroup(name);
        // A start-up group missing from the manifests is skipped, and the remaining groups still
        // load.
        if (!group) {
            LOG_WARNING("start-up resource group \"%s\" is not defined", name.c_str());
            continue;
        }
        resources->LoadGroupHandleNow(group);
        mStartupGroups.push_back(std::move(group));
    }
    groups.clear();
    atlasGroups.clear();
    GetPreloadResourceGroups(groups, atlasGroups);
    for (const std::string& name : groups) {
        auto group = resources->GetResourceGroup(name);
        // A missing preload group ends the method, so the later preload groups, the preload
        // atlases and their decoding are all skipped.
        if (!group) {
            LOG_WARNING("preload resource group \"%s\" is not defined; later groups are not queued", name.c_str());
            return;
        }
        mPreloadGroups.push_back(group);
        resources->RequestGroupPreload(group);
    }
    for (const std::string& name : atlasGroups)
        resources->LoadGroupAtlases(name);
    // The queued groups' pictures decode while the first screens play; the
    // background loader, once started, finds them decoded.
    resources->DecodeGroupsAhead(groups);
}

} // namespace Vela
