// The screen stack of the application and its queue of deferred calls.
//
// Every change of the stack is deferred: PushScreen, RemoveScreen, PopScreen
// and PopToFirstScreen post a bound call, and the calls run in order at the
// start of the next update (calls posted while the queue drains run in the same
// drain). Between frames the stack is settled. The last screen is the active
// one: it is shown, enabled, attached to the widget manager and focused. An
// empty stack asks the application to quit. When another screen becomes the
// active one, a press still held from the one before is dropped (see
// WidgetManager::DropPress): it can click nothing on the new screen.
//
// Loading hand-over: while resource groups load on the background thread a
// loading screen is shown; the loader signals completion through an atomic
// flag that the next update consumes, and the loading screen is dropped in
// that same update.
#pragma once

#include "Base/IApplication.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class Widget;
class WidgetManager;
class cResInstance;

class ScreenManager : public IApplication {
public:
    using DeferredCall = std::function<void()>;
    using NameList = std::vector<std::string>;

    ScreenManager() = default;

    void Shutdown() override;

    virtual void PushScreen(const std::shared_ptr<Widget>& screen, bool detachCovered);
    virtual void RemoveScreen(Widget* screen);
    virtual void PopScreen();
    virtual void PopToFirstScreen();
    virtual void ReplaceScreen(Widget* oldScreen, const std::shared_ptr<Widget>& newScreen);
    virtual std::shared_ptr<Widget> GetTopScreen() const;
    virtual bool ShowLoadingScreen(int totalCost);
    // Any thread (the background loader).
    virtual void SignalLoadingFinished();
    virtual void OnLoadingFinished();
    virtual void RedrawLoadingScreen();
    virtual bool HasLoadingScreen() const { return mLoadingScreen != nullptr; }
    virtual std::shared_ptr<WidgetManager> GetWidgetManager() = 0;
    virtual int GetScreenCount() const { return static_cast<int>(mScreens.size()); }
    virtual void UpdateFrame(float dt);
    virtual void OnResourcesLoaded() = 0;
    virtual std::shared_ptr<Widget> CreateLoadingScreen(bool initialLoading) = 0;
    virtual bool PushesLoadingScreen() { return true; }
    virtual void GetStartupResourceGroups(NameList& groups, NameList& atlasGroups) = 0;
    virtual void GetPreloadResourceGroups(NameList& groups, NameList& atlasGroups) = 0;
    virtual std::vector<std::shared_ptr<Widget>>& GetScreens() { return mScreens; }

    bool Init(const std::shared_ptr<IApplication>& app);
    void LoadStartupResourceGroups();
    // Appends a call to the queue of the next update.
    void PostDeferredCall(DeferredCall call);
    bool HasDeferredCalls() const { return !mDeferredCalls.empty(); }

protected:
    void DoPushScreen(const std::shared_ptr<Widget>& screen, bool detachCovered);
    void DoRemoveScreen(Widget* screen);
    void DoPopScreen();
    void DoPopToFirstScreen();
    void ActivateTopScreen();

private:
    void Detach(Widget* screen);

    std::vector<std::shared_ptr<Widget>> mScreens;
    std::deque<DeferredCall> mDeferredCalls;
    std::vector<std::shared_ptr<cResInstance>> mPreloadGroups;
    bool mInitialLoading = false;
    std::vector<std::shared_ptr<cResInstance>> mStartupGroups;
    std::shared_ptr<Widget> mLoadingScreen;
    // The screen ActivateTopScreen made the active one last.
    std::weak_ptr<Widget> mActiveScreen;
    bool mLoadingScreenDone = false;
    std::atomic<int> mLoadingFinished{0};
};

} // namespace Vela
