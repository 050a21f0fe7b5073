// What the menu screens need of the running application, gathered in one
// interface so that every screen and dialog reaches the profiles, the
// session flags, the settings and the desktop through the same narrow door.
// The application installs a provider at start-up; tests install their own.
// A menu that finds no context logs why and leaves its action undone.
#pragma once

#include <functional>
#include <memory>
#include <string>

class IGame;
class TApplication;
class TMenuBase;
class TProfileManager;

class TMenuContext {
public:
    using Provider = std::function<std::shared_ptr<TMenuContext>(const std::shared_ptr<TApplication>&)>;

    virtual ~TMenuContext() = default;

    // The context of the application the menu belongs to; empty (logged)
    // when no provider is installed or it has none for that application.
    static std::shared_ptr<TMenuContext> For(const TMenuBase& menu);
    static void SetProvider(Provider provider);

    virtual std::shared_ptr<TProfileManager> GetProfileManager() = 0;
    virtual int GetMaxProfileNameLength() = 0;
    virtual bool IsExpertMode() = 0;
    virtual void SetExpertMode(bool expert) = 0;
    virtual bool IsInSession() = 0;
    virtual void SetInSession(bool inSession) = 0;
    virtual bool IsEndlessMode() = 0;
    virtual void SetEndlessMode(bool endless) = 0;

    // The level and stage the next shift plays (career: 0-4 and 0-9; the
    // endless mode plays stage 10).
    virtual int GetCurrentLevel() = 0;
    virtual void SetCurrentLevel(int level) = 0;
    virtual int GetCurrentStage() = 0;
    virtual void SetCurrentStage(int stage) = 0;
    // The game description's level screen, and the screen that the special
    // id "next" opens.
    virtual int GetGameScreenId() = 0;
    virtual void SetNextScreenId(int id) = 0;
    // False lets the stage's cutscenes play again before the next shift.
    virtual void SetCutsceneShown(bool shown) = 0;
    // The running shift or shop; empty between games.
    virtual std::shared_ptr<IGame> GetCurrentGame() = 0;
    // An automatic mute and its end; mutes add up, so each one must be ended once.
    virtual void Mute() = 0;
    virtual void Unmute() = 0;

    // The string-table text of the key in UTF-8; TryGetText answers false
    // when the key is unknown, GetText then gives the key itself.
    virtual bool TryGetText(const std::string& key, std::string& text) = 0;
    std::string GetText(const std::string& key);

    virtual void ReportEvent(const std::string& name, const std::string& parameters) = 0;
    virtual void OpenLink(const std::string& address) = 0;
    virtual void OpenMailDraft(const std::string& subject, const std::string& body) = 0;
    virtual void SelectMusicSet(const std::string& name) = 0;
    virtual void PlaySound(const std::string& soundId) = 0;

    virtual float GetMusicVolume() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual float GetSfxVolume() = 0;
    virtual void SetSfxVolume(float volume) = 0;
    virtual bool IsFullscreen() = 0;
    virtual void SetFullscreenRequested(bool fullscreen) = 0;
    virtual bool IsWindowedModeAvailable() = 0;
    virtual bool AreCustomCursorsActive() = 0;
    virtual void SetCustomCursorsEnabled(bool enabled) = 0;
    virtual bool HasMouse() = 0;
    // The game's own size in game pixels, which popups keep inside.
    virtual int GetGameWidth() = 0;
    virtual int GetGameHeight() = 0;

    // Loaded share of the queued resource groups, 0 to 1.
    virtual float GetLoadingProgress() = 0;
    // Runs the function on the next update of the application's command
    // manager, outside the input dispatch that asked for it.
    virtual void Defer(std::function<void()> action) = 0;
    virtual void RequestQuit() = 0;
};
