// The menu context of the running game: every request goes to the
// application object, its managers and the framework's global services.
#pragma once

#include "Engine/Menus/TMenuContext.h"

// Every request is forwarded to the application the context was built for. The creation dialog
// takes GetMaxProfileNameLength as its text box's character limit, and the profile list uses Defer
// to open and close dialogs outside its own activation.
class TApplicationMenuContext : public TMenuContext {
public:
    // The shared pointer is stored in the weak field. A context built from an empty pointer
    // therefore refers to no application.
    explicit TApplicationMenuContext(const std::shared_ptr<TApplication>& application) : mApplication(application) {}

    // Makes every menu of the application use this context; the application
    // calls it once at start-up, before the first menu opens.
    static void Install();

    std::shared_ptr<TProfileManager> GetProfileManager() override;
    int GetMaxProfileNameLength() override;
    // The difficulty dialog sets this from the player's answer.
    bool IsExpertMode() override;
    void SetExpertMode(bool expert) override;
    bool IsInSession() override;
    void SetInSession(bool inSession) override;
    bool IsEndlessMode() override;
    void SetEndlessMode(bool endless) override;
    int GetCurrentLevel() override;
    void SetCurrentLevel(int level) override;
    int GetCurrentStage() override;
    void SetCurrentStage(int stage) override;
    int GetGameScreenId() override;
    void SetNextScreenId(int id) override;
    void SetCutsceneShown(bool shown) override;
    std::shared_ptr<IGame> GetCurrentGame() override;
    void Mute() override;
    void Unmute() override;
    bool TryGetText(const std::string& key, std::string& text) override;
    void ReportEvent(const std::string& name, const std::string& parameters) override;
    void OpenLink(const std::string& address) override;
    void OpenMailDraft(const std::string& subject, const std::string& body) override;
    void SelectMusicSet(const std::string& name) override;
    void PlaySound(const std::string& soundId) override;
    float GetMusicVolume() override;
    void SetMusicVolume(float volume) override;
    float GetSfxVolume() override;
    void SetSfxVolume(float volume) override;
    bool IsFullscreen() override;
    void SetFullscreenRequested(bool fullscreen) override;
    bool IsWindowedModeAvailable() override;
    bool AreCustomCursorsActive() override;
    void SetCustomCursorsEnabled(bool enabled) override;
    bool HasMouse() override;
    int GetGameWidth() override;
    int GetGameHeight() override;
    float GetLoadingProgress() override;
    void Defer(std::function<void()> action) override;
    void RequestQuit() override;

private:
    // Held weakly, so menus and deferred actions that keep this context do not keep the
    // application alive through it.
    std::weak_ptr<TApplication> mApplication;
};
