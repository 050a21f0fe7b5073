// The main loop as the program runner, the application and the menus see it:
// start-up of the window and the renderer, the frame loop, shutdown, the
// display mode and a set of platform hooks. On the desktop most hooks answer
// with constants; completion callbacks handed to them are released unused.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Vela {

class IMainLoop {
public:
    virtual ~IMainLoop() = default;

    // False when another copy runs already and this one must not: decided
    // before the program touches its logs or settings. userFolder: the
    // per-user folder (empty when there is none).
    virtual bool TakeSingleInstance(const std::string& /*userFolder*/) { return true; }
    // False when the program cannot run (no main window).
    virtual bool Init() { return true; }
    virtual void Run() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsFullscreen() = 0;
    void SetSuspended(bool suspended) { mSuspended = suspended; }
    bool IsSuspended() const { return mSuspended; }
    virtual void RefreshBackgroundBitmap() {}

    virtual void MarkNewsletterSignedUp() { SetPlatformFlag(mFlagA, true); }
    virtual void ClearNewsletterSignedUp() { SetPlatformFlag(mFlagA, false); }
    virtual bool IsNewsletterSignedUp() { return mFlagA; }
    virtual void SetPlatformFlagB(bool on) { SetPlatformFlag(mFlagB, on); }
    virtual bool GetPlatformFlagB() { return mFlagB; }
    virtual void MarkSequelAnswered() { SetPlatformFlag(mFlagC, true); }
    virtual void ClearSequelAnswered() { SetPlatformFlag(mFlagC, false); }
    virtual bool IsSequelAnswered() { return mFlagC; }
    // True: handled here, the caller opens no page of its own.
    virtual bool RequestSequelPage();
    virtual bool RequestSequelPageAfterWin() { return RequestSequelPage(); }
    virtual bool HasMoreGames() { return true; }
    virtual bool HasMoreGamesView() { return false; }
    virtual void ShowMoreGamesView() {}
    virtual std::size_t GetUsedMemory() { return 0; }
    virtual std::size_t GetAvailableMemory() { return 0; }
    // A platform text for a string-table key; none on the desktop.
    virtual bool LookupPlatformString(const std::string&, std::wstring&) { return false; }
    virtual bool IsPlayerSignedIn() { return false; }
    virtual bool RequestSignIn(std::function<void(bool)> completion);
    virtual std::string GetPlayerId() { return {}; }
    virtual std::wstring GetPlayerName() { return {}; }
    virtual void ShowLeaderboards() {}
    virtual bool IsLeaderboardViewActive() { return false; }
    virtual void ShowAchievements() {}
    virtual bool IsAchievementViewActive() { return false; }
    virtual void SetMainMenuShown(bool) {}
    // Hides and shows the application's top screen again: it re-reads the
    // platform flags in its hooks, and the widget manager asks again which
    // widget lies under the pointer. The game calls it when it moves on from
    // a shift's summary.
    void RefreshTopScreen();

private:
    void SetPlatformFlag(bool& flag, bool on);

    bool mSuspended = false;
    bool mFlagA = false;
    bool mFlagB = false;
    bool mFlagC = false;
};

} // namespace Vela
