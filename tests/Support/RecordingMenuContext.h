// A menu context for tests of the menu screens: every request is kept in a
// plain field the test reads or sets (profiles, session flags, texts, volumes,
// the level and stage, the running game), reports and links are recorded,
// deferred actions wait until the test runs them, and the next screen goes to
// the menu host the test links.
#pragma once

#include "Engine/IGame.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TMenuHost.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// Every query answers from a public field and every change writes one, so a test arranges state by
// setting fields and checks effects by reading them.
class RecordingMenuContext : public TMenuContext {
public:
    std::shared_ptr<TProfileManager> GetProfileManager() override { return profiles; }
    // Fixed at 11 characters regardless of the profiles.
    int GetMaxProfileNameLength() override { return 11; }
    bool IsExpertMode() override
    {
        // Reports false when no profile manager is linked or it has no current profile.
        const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr;
        return profile && profile->GetExpertModeFlag();
    }
    void SetExpertMode(bool expert) override
    {
        // Without a current profile the request is dropped silently.
        if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr)
            profile->SetExpertModeFlag(expert);
    }
    bool IsInSession() override { return inSession; }
    void SetInSession(bool value) override { inSession = value; }
    bool IsEndlessMode() override { return endless; }
    void SetEndlessMode(bool value) override { endless = value; }
    int GetCurrentLevel() override { return level; }
    void SetCurrentLevel(int value) override { level = value; }
    int GetCurrentStage() override { return stage; }
    void SetCurrentStage(int value) override { stage = value; }
    // Stays -1 unless the test sets gameScreenId.
    int GetGameScreenId() override { return gameScreenId; }
    // The menu host's next screen, which the special id "next" opens.
    void SetNextScreenId(int id) override
    {
        // The host is held weakly; if it was never linked or has already been destroyed, the id is
        // dropped.
        if (const auto owner = host.lock())
            owner->SetNextScreenId(id);
    }
    void SetCutsceneShown(bool shown) override { cutsceneShown = shown; }
    std::shared_ptr<IGame> GetCurrentGame() override { return game; }
    // Mute and Unmute move a single counter, so balanced pairs leave mutes at 0 and an extra
    // Unmute drives it negative.
    void Mute() override { ++mutes; }
    void Unmute() override { --mutes; }
    bool TryGetText(const std::string& key, std::string& text) override
    {
        const auto found = texts.find(key);
        // A missing key answers false and leaves the caller's text unchanged.
        if (found == texts.end())
            return false;
        text = found->second;
        return true;
    }
    void ReportEvent(const std::string& name, const std::string& parameters) override
    {
        // Recorded as "name:parameters", for example "start:level=2".
        events.push_back(name + ":" + parameters);
    }
    void OpenLink(const std::string& address) override { links.push_back(address); }
    void OpenMailDraft(const std::string& subject, const std::string& body) override
    {
        // Mail drafts share the links list, told apart by the "mail:" prefix and a "|" between
        // subject and body.
        links.push_back("mail:" + subject + "|" + body);
    }
    void SelectMusicSet(const std::string& name) override { music = name; }
    void PlaySound(const std::string& id) override { sounds.push_back(id + "@" + std::to_string(sfx)); }
    float GetMusicVolume() override { return musicVolume; }
    void SetMusicVolume(float volume) override { musicVolume = volume; }
    float GetSfxVolume() override { return sfx; }
    void SetSfxVolume(float volume) override { sfx = volume; }
    bool IsFullscreen() override { return fullscreen; }
    void SetFullscreenRequested(bool value) override { fullscreen = value; }
    bool IsWindowedModeAvailable() override { return true; }
    bool AreCustomCursorsActive() override { return cursors; }
    void SetCustomCursorsEnabled(bool value) override { cursors = value; }
    bool HasMouse() override { return true; }
    int GetGameWidth() override { return gameWidth; }
    int GetGameHeight() override { return gameHeight; }
    float GetLoadingProgress() override { return progress; }
    // Actions are only queued here; nothing runs them until the test calls the entries in deferred
    // itself.
    void Defer(std::function<void()> action) override { deferred.push_back(std::move(action)); }
    void RequestQuit() override { ++quits; }

    std::shared_ptr<TProfileManager> profiles;
    bool inSession = false;
    bool endless = false;
    int level = 0;
    int stage = 0;
    int gameScreenId = -1;
    int gameWidth = 1024;
    int gameHeight = 768;
    std::weak_ptr<TMenuHost> host;
    // Starts true; SetCutsceneShown overwrites it.
    bool cutsceneShown = true;
    std::shared_ptr<IGame> game;
    int mutes = 0;
    std::map<std::string, std::string> texts;
    std::vector<std::string> events;
    std::vector<std::string> links;
    std::vector<std::string> sounds;
    std::string music;
    float musicVolume = 0.5f;
    float sfx = 0.5f;
    bool fullscreen = false;
    bool cursors = true;
    float progress = 0.0f;
    std::vector<std::function<void()>> deferred;
    int quits = 0;
};

} // namespace TestSupport
