// The game's application object: the framework's application base plus the
// engine's managers (menus, profiles, trophies, timed commands) and the
// session state several screens share (level, stage, modes, the running game).
//
// Life cycle: Create (Setup: names, version text, game size) -> Start (the
// managers, then the base start: manifests, resource groups, first menu) ->
// one UpdateFrame per frame -> Shutdown (menus and commands, the base, then
// profiles and trophies) -> destruction. Between Create and Start the manager
// accessors answer empty pointers.
//
// The framework's loading hand-over runs through the menu manager: the
// loading screen is the "ID_LOADING" dialog, so the framework does not push
// it itself and reports the end of every wait (OnResourcesLoaded).
#pragma once

#include "App/VelaAppBase.h"
#include "Engine/TMenuHost.h"

#include <memory>
#include <string>
#include <vector>

namespace Vela {
class TCommandManager;
class Widget;
}

class IGame;
struct TGameDescription;
class TGameProfile;
class TMenuManager;
class TProfileManager;
class TTrophyManager;

class TApplication : public Vela::VelaAppBase, public TMenuHost {
public:
    TApplication();
    ~TApplication() override;

    // Created and set up; empty when no game is selected or the base fails.
    static std::shared_ptr<TApplication> Create();
    bool Setup(const std::shared_ptr<TApplication>& self);

    // The framework's life cycle.
    void Start() override;
    void Shutdown() override;
    void UpdateFrame(float dt) override;
    void RequestQuit() override;
    void HandleCloseRequest() override;
    void ResetInput() override;
    bool AllowsScreenSaver() override { return true; }
    std::string GetIconResource() override;

    // Data hooks: what the framework loads and shows.
    void LoadStringTables() override;
    void LoadResourceManifests() override;
    void GetResourceManifests(NameList& manifests) override;
    void ShowFirstScreen() override;
    std::string GetGamesFolderName() override { return "Games"; }
    std::string GetDataFolderName() override;
    void MakeWindowTitle(std::wstring& title) override;
    void GetAtlasTextureFolder(std::string& folder) override { folder = "properties/atlases/textures"; }
    void GetAtlasFolder(std::string& folder) override { folder = "properties/atlases"; }
    void GetStartupResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void GetPreloadResourceGroups(NameList& groups, NameList& atlasGroups) override;
    std::shared_ptr<Vela::Widget> CreateLoadingScreen(bool initialLoading) override;
    bool PushesLoadingScreen() override { return false; }
    void OnResourcesLoaded() override;

    // The menu manager's view of the application.
    std::shared_ptr<TApplication> GetMenuApplication() override { return mSelf.lock(); }
    void AddMenuScreen(const std::shared_ptr<Vela::Widget>& screen) override;
    void RemoveMenuScreen(Vela::Widget* screen) override;

    // The quit request of the menus' "close" id: the same as the window's close box.
    void RequestExit() override;
    virtual std::string GetMoreGamesUrl();
    virtual std::string GetExtrasUrl();

    // The string-table text of the key in UTF-8; the key itself when unknown.
    std::string GetLocalizedText(const std::string& key);
    // The stage's opening and closing cutscene files; empty when none is to be shown.
    std::string GetCutscenePath() override;
    std::string GetPostCutscenePath();
    // The language of the mounted language archive; empty when there is none.
    static std::string GetStringTableLanguage();

    std::shared_ptr<TMenuManager> GetMenuManager() const { return mMenuManager; }
    // The player profiles (GetProfileManager is the base's profile store).
    std::shared_ptr<TProfileManager> GetGameProfileManager() const { return mProfileManager; }
    std::shared_ptr<TTrophyManager> GetTrophyManager() const { return mTrophyManager; }
    std::shared_ptr<Vela::TCommandManager> GetCommandManager() const { return mCommandManager; }
    std::shared_ptr<TApplication> GetSelf() const { return mSelf.lock(); }
    std::shared_ptr<IGame> GetCurrentGame() const { return mCurrentGame.lock(); }
    void SetCurrentGame(const std::shared_ptr<IGame>& game) { mCurrentGame = game; }
    int GetCurrentLevel() const { return mCurrentLevel; }
    void SetCurrentLevel(int level) { mCurrentLevel = level; }
    int GetCurrentStage() const { return mCurrentStage; }
    void SetCurrentStage(int stage) { mCurrentStage = stage; }
    bool IsInSession() const { return mInSession; }
    void SetInSession(bool inSession) { mInSession = inSession; }
    bool IsEndlessMode() const { return mEndlessMode; }
    void SetEndlessMode(bool endless) { mEndlessMode = endless; }
    bool IsCutsceneShown() const override { return mCutsceneShown; }
    void SetCutsceneShown(bool shown) { mCutsceneShown = shown; }
    int GetNextScreenId() const override { return mNextScreenId; }
    void SetNextScreenId(int id) override { mNextScreenId = id; }
    bool IsLoadingShown() const { return mLoadingShown; }
    int GetGameScreenId() const;
    int GetMaxProfileNameLength() const;

    // The "ExpertMode" flag of the current game profile (false without one).
    bool IsExpertMode() const;
    void SetExpertMode(bool expert);

    // Shows or hides the screen when it is in the screen list.
    void SetScreenVisible(const std::shared_ptr<Vela::Widget>& screen, bool visible) override;

private:
    std::shared_ptr<TGameProfile> CurrentGameProfile() const;
    // The cutscene file for the format and the current level and stage, or empty.
    std::string StageCutscenePath(const char* format) const;

    std::weak_ptr<TApplication> mSelf;
    std::shared_ptr<TMenuManager> mMenuManager;
    std::shared_ptr<TProfileManager> mProfileManager;
    std::shared_ptr<TTrophyManager> mTrophyManager;
    int mCurrentLevel = 0;
    int mCurrentStage = 0;
    bool mInSession = false;
    bool mEndlessMode = false;
    std::weak_ptr<IGame> mCurrentGame;
    // -1: no screen chosen yet; the "next" id then opens nothing.
    int mNextScreenId = -1;
    std::shared_ptr<Vela::TCommandManager> mCommandManager;
    bool mFirstLoad = false;
    bool mCutsceneShown = false;
    bool mLoadingShown = false;
};

// "Level_%02d" for a level or stage number (Level_03 for 3).
std::string FormatLevelKey(int number);

// The application factory the program runner calls.
std::shared_ptr<Vela::IApplication> CreateApplication();
