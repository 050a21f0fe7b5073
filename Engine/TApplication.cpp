/*
 * Adapts the framework's application base to the game selected at program entry. Create runs
 * Setup, which copies the title and version from the current game description and fixes the
 * 1024×768 size. Start builds the command, menu, trophy and profile managers and loads the
 * profiles before the base starts. The base drives resource loading through the manifest and group
 * lists here. CreateLoadingScreen and OnResourcesLoaded share mLoadingShown and mFirstLoad, which
 * set the cursors and the menu music after the first load and make RequestExit drop requests while
 * loading.
 */
#include "Engine/TApplication.h"

#include "Engine/IGame.h"
#include "Engine/TCutscenePlayer.h"
#include "Engine/TGameDescription.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuManager.h"
#include "Engine/Menus/TApplicationMenuContext.h"
#include "Engine/TMenuRegistry.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TTrophyManager.h"
#include "Base/Log.h"
#include "Scene/Music/MusicInterface.h"
#include "Base/OSServices.h"
#include "Base/Files/Pak.h"
#include "Scene/CommandManager.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/SceneServices.h"
#include "App/System.h"
#include "Base/Text/TextEncoding.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/Widget.h"

#include <cstdio>
#include <iterator>
#include <set>
#include <thread>

namespace {

// Setup copies these into mWidth and mHeight.
constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;
constexpr char kCompanyName[] = "Corvelle";
constexpr char kVersionKey[] = "COMMON_VERSION_NUMBER";
constexpr char kTitleKey[] = "COMMON_TITLE";
constexpr char kMusicSetList[] = "properties\\MusicSetList.xml";
constexpr char kMenuMusicSet[] = "Menu";

// LoadResourceManifests reads them in this order and stops at the first that fails;
// GetResourceManifests hands out the same paths.
const char* const kManifests[] = {
    "properties/ResourceManifest.xml",
    "properties/ResourceManifest_fonts.xml",
    "properties/ResourceManifest_platform_images.xml",
};

const char* const kStartupGroups[] = {"Init", "TitleScreen", "TitleScreenLocalized"};
// The preload list repeats the three startup groups, then adds the common game and character
// animation groups.
const char* const kPreloadGroups[] = {
    "Init", "TitleScreen", "TitleScreenLocalized", "CommonGame", "CommonGameLocalized", "CommonGameBackgrounds",
    "CharacterAnimationHighQuality", "CharacterAnimation", "CharacterAnimationFullVerion",
};

// Both lists get the same names: every group the application loads has its atlas descriptions read.
template <std::size_t N>
void FillGroups(const char* const (&names)[N], Vela::ScreenManager::NameList& groups,
                Vela::ScreenManager::NameList& atlasGroups)
{
    for (const char* name : names) {
        groups.emplace_back(name);
        atlasGroups.emplace_back(name);
    }
}

// The cursor slots the menus and the ward switch between.
struct CursorImage {
    // The slot number passed to the cursor manager; the image id is looked up only after the first
    // load has finished.
    int slot;
    const char* id;
};
const CursorImage kCursorImages[] = {{0, "IMAGE_GAME_CURSOR"}, {1, "IMAGE_HAND_CURSOR"}};

} // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() = default;

std::shared_ptr<TApplication> TApplication::Create()
{
    // Built as a shared object so that Setup can hand the shared pointer to Initialize and keep a
    // weak copy in mSelf.
    auto application = std::make_shared<TApplication>();
    // A failed setup gives null rather than a half-initialised application.
    if (!application->Setup(application))
        return nullptr;
    return application;
}

std::shared_ptr<Vela::IApplication> CreateApplication()
{
    return TApplication::Create();
}

bool TApplication::Setup(const std::shared_ptr<TApplication>& self)
{
    if (!Initialize(self)) {
        LOG_ERROR("the application base could not be initialised");
        return false;
    }
    // Kept weak so the application does not own itself; Start locks it to give the managers their
    // pointer.
    mSelf = self;
    const TGameDescription* description = GetCurrentGameDescription();
    if (!description) {
        LOG_ERROR("no game description is selected");
        return false;
    }
    mProductName = description->mTitle;
    mCompanyName = kCompanyName;
    // The description's UTF-8 version is converted to wide text and stored as a string-table
    // entry.
    AddString(kVersionKey, Vela::Utf8ToWide(description->mVersion));
    mWidth = kGameWidth;
    mHeight = kGameHeight;
    // Level, stage and all of the session, endless, cutscene and loading flags start cleared;
    // StageCutscenePath, RequestExit and OnResourcesLoaded read them.
    mCurrentLevel = 0;
    mCurrentStage = 0;
    mInSession = false;
    mEndlessMode = false;
    mCutsceneShown = false;
    mLoadingShown = false;
    mFirstLoad = false;
    Vela::SetForceImageFiltering(false);
    return true;
}

void TApplication::Start()
{
    const TGameDescription* description = GetCurrentGameDescription();
    const std::shared_ptr<TApplication> self = mSelf.lock();
    TApplicationMenuContext::Install();
    mCommandManager = std::make_shared<Vela::TCommandManager>();
    mMenuManager = TMenuManager::Create(std::weak_ptr<TMenuHost>(self), TMenuManager::kIdNone);
    if (mMenuManager && description)
        mMenuManager->SetEscapeKeyEnabled(description->mEscapeKeyEnabled);
    mTrophyManager = TTrophyManager::Create(self);
    // Without a description the profile manager gets a null factory.
    mProfileManager = TProfileManager::Create(self, description ? description->mProfileFactory : nullptr);
    // Profiles are listed and one is made current before the base starts, so a current profile can
    // already exist when the first screens come up.
    if (mProfileManager)
        mProfileManager->LoadProfiles();
    VelaAppBase::Start();
}

void TApplication::Shutdown()
{
    // Menus and commands go first; the profile manager saves and closes its session only after the
    // base has shut down, and the trophy manager is released last.
    mMenuManager.reset();
    mCommandManager.reset();
    VelaAppBase::Shutdown();
    if (mProfileManager)
        mProfileManager->Shutdown();
    mProfileManager.reset();
    mTrophyManager.reset();
}

void TApplication::UpdateFrame(float dt)
{
    VelaAppBase::UpdateFrame(dt);
    // Held for the call: a command or a menu may end the session that owns the manager.
    if (const auto commands = mCommandManager)
        commands->Update(dt);
    if (const auto menus = mMenuManager)
        menus->Update(dt);
}

void TApplication::RequestQuit()
{
    // The base turns a request from the loading thread into an aborted load; music is the main thread's.
    if (const auto music = Vela::System::GetMusic(); music && OnMainThread())
        music->StopSet(true);
    VelaAppBase::RequestQuit();
}

void TApplication::HandleCloseRequest()
{
    RequestExit();
}

void TApplication::RequestExit()
{
    const TGameDescription* description = GetCurrentGameDescription();
    // Without a description, or when it asks for no confirmation, the request quits at once.
    if (!description || !description->mConfirmExit) {
        RequestQuit();
        return;
    }
    // The request is dropped, not queued: the player must ask again once loading ends.
    if (mLoadingShown) {
        LOG_INFO("quit request while loading: ignored");
        return;
    }
    // The exit dialog, not this method, decides whether the program quits.
    if (mMenuManager)
        mMenuManager->ShowDialog(kMenuIdExitDialog);
}

void TApplication::ResetInput()
{
    VelaAppBase::ResetInput();
    // After the base resets input, a running game opens its in-game menu.
    if (const auto game = GetCurrentGame())
        game->ShowInGameMenu();
}

std::string TApplication::GetIconResource()
{
    const TGameDescription* description = GetCurrentGameDescription();
    return description ? description->mIconPath : std::string();
}

std::string TApplication::GetDataFolderName()
{
    const TGameDescription* description = GetCurrentGameDescription();
    // Without a description the base's folder name is used.
    return description ? description->mDataFolder : VelaAppBase::GetDataFolderName();
}

int TApplication::GetGameScreenId() const
{
    const TGameDescription* description = GetCurrentGameDescription();
    // Both getters give defaults without a description: no screen id, and a name length of 0.
    return description ? description->mGameScreenId : TMenuManager::kIdNone;
}

int TApplication::GetMaxProfileNameLength() const
{
    const TGameDescription* description = GetCurrentGameDescription();
    return description ? description->mMaxProfileNameLength : 0;
}

std::string TApplication::GetStringTableLanguage()
{
    const auto os = Vela::System::GetOsServices();
    if (!os)
        return {};
    // A language the OS services report as mounted wins over the archive search.
    const std::string mounted = os->GetLanguage();
    if (!mounted.empty())
        return mounted;
    // The search answers "en" even when no archive exists; without one there is no language.
    const std::string found = os->FindLanguagePak();
    return Vela::PakExists(("Game_" + found + ".pak").c_str()) ? found : std::string();
}

void TApplication::LoadStringTables()
{
    const TGameDescription* description = GetCurrentGameDescription();
    if (!description)
        return;
    // Tracked by table name, not by path: a required table counts as read when any of its files
    // loads, so a missing base file is covered by a readable language file of the same table.
    std::set<std::string> read;
    std::set<std::string> required;
    for (const TStringTableFile& file : GetStringTableFiles(*description, GetStringTableLanguage())) {
        if (file.mReportFailure)
            required.insert(file.mTable);
        // A missing file is skipped without a message here; for a required table the report below
        // covers it.
        if (!Vela::PakExists(file.mPath.c_str()))
            continue;
        if (LoadProperties(file.mPath, file.mReportFailure))
            read.insert(file.mTable);
    }
    // A missing or damaged required table is skipped, but the player is told:
    // its texts show as their keys (a missing or damaged language archive
    // ends here too).
    std::string unread;
    for (const std::string& table : required) {
        if (read.count(table) != 0)
            continue;
        LOG_ERROR("string table \"%s\" is missing from the game's archives or damaged; its texts show as their keys",
                  table.c_str());
        // Two unread tables A and B give the text "A", "B", each in quotes, joined by a comma and
        // a blank.
        unread += (unread.empty() ? "\"" : ", \"") + table + "\"";
    }
    if (!unread.empty())
        ShowMessage("The game's texts could not be read (string table " + unread +
                    "): the game goes on, but shows codes in their place. Please reinstall the game.");
}

void TApplication::MakeWindowTitle(std::wstring& title)
{
    title = GetString(kTitleKey);
}

void TApplication::LoadResourceManifests()
{
    for (const char* manifest : kManifests) {
        // The base ends the run when a manifest cannot be read; the rest is not tried.
        if (!LoadResourceManifest(manifest))
            return;
    }
}

void TApplication::GetResourceManifests(NameList& manifests)
{
    // Replaces whatever the list held with the three manifest paths.
    manifests.assign(std::begin(kManifests), std::end(kManifests));
}

void TApplication::GetStartupResourceGroups(NameList& groups, NameList& atlasGroups)
{
    FillGroups(kStartupGroups, groups, atlasGroups);
}

void TApplication::GetPreloadResourceGroups(NameList& groups, NameList& atlasGroups)
{
    FillGroups(kPreloadGroups, groups, atlasGroups);
}

void TApplication::ShowFirstScreen()
{
    if (mMenuManager)
        mMenuManager->ShowDialog(kMenuIdIntro);
}

std::shared_ptr<Vela::Widget> TApplication::CreateLoadingScreen(bool initialLoading)
{
    // Remembered for OnResourcesLoaded, which does its one-time cursor and music setup only after
    // the initial load.
    mFirstLoad = initialLoading;
    mLoadingShown = true;
    if (!mMenuManager)
        return nullptr;
    mMenuManager->ShowDialog(kMenuIdLoading);
    // Returns the menu manager's top menu after the loading dialog was shown, or null without a
    // menu manager.
    return mMenuManager->GetTopMenu();
}

void TApplication::OnResourcesLoaded()
{
    if (mMenuManager)
        mMenuManager->ShowDialog(TMenuManager::kIdBack);
    // Cleared here, so RequestExit shows its dialog again from now on.
    mLoadingShown = false;
    // Later loads keep the cursors and music set that the first load chose.
    if (!mFirstLoad)
        return;
    if (const auto cursors = Vela::System::GetCursorManager()) {
        for (const CursorImage& cursor : kCursorImages)
            cursors->SetCursorImage(cursor.slot, Vela::SceneGetImage(cursor.id));
    }
    if (const auto music = Vela::System::GetMusic()) {
        music->LoadSets(kMusicSetList);
        music->SelectSet(kMenuMusicSet);
    }
}

std::string TApplication::GetLocalizedText(const std::string& key)
{
    std::wstring text;
    // A missing key comes back as the key itself, the same way unread string tables show their
    // texts.
    if (!LookupString(key, text))
        return key;
    return Vela::WideToUtf8(text);
}

std::string TApplication::GetMoreGamesUrl()
{
    return GetLocalizedText("URL_MORE_GAMES");
}

std::string TApplication::GetExtrasUrl()
{
    return GetLocalizedText("URL_EXTRAS");
}

std::string TApplication::StageCutscenePath(const char* format) const
{
    // No cutscene once one was shown or in endless mode.
    if (mCutsceneShown || mEndlessMode)
        return {};
    char path[128];
    // The format gets the level and then the stage as two ints; longer paths are cut to fit 128
    // bytes.
    std::snprintf(path, sizeof(path), format, mCurrentLevel, mCurrentStage);
    // Existence is tested by opening and closing the file; when it cannot be opened the path is
    // empty.
    Vela::PakFile* file = Vela::PakOpen(path);
    if (!file)
        return {};
    Vela::PakClose(file);
    return path;
}

std::string TApplication::GetCutscenePath()
{
    // The opening cutscene needs a current profile; the closing one does not.
    if (!CurrentGameProfile())
        return {};
    return StageCutscenePath(TCutscenePlayer::kOpeningPathFormat);
}

std::string TApplication::GetPostCutscenePath()
{
    return StageCutscenePath(TCutscenePlayer::kClosingPathFormat);
}

std::shared_ptr<TGameProfile> TApplication::CurrentGameProfile() const
{
    return mProfileManager ? mProfileManager->GetCurrentProfile() : nullptr;
}

bool TApplication::IsExpertMode() const
{
    const auto profile = CurrentGameProfile();
    // Without a current profile this is false, and SetExpertMode does nothing.
    return profile && profile->GetExpertModeFlag();
}

void TApplication::SetExpertMode(bool expert)
{
    if (const auto profile = CurrentGameProfile())
        profile->SetExpertModeFlag(expert);
}

void TApplication::AddMenuScreen(const std::shared_ptr<Vela::Widget>& screen)
{
    // Covered menus stay in the tree: the menu manager decides what is seen.
    PushScreen(screen, false);
}

void TApplication::RemoveMenuScreen(Vela::Widget* screen)
{
    RemoveScreen(screen);
}

void TApplication::SetScreenVisible(const std::shared_ptr<Vela::Widget>& screen, bool visible)
{
    // Only the first matching screen is changed; a screen that is not in the list is ignored.
    for (const auto& entry : GetScreens()) {
        if (entry == screen) {
            entry->SetVisible(visible);
            return;
        }
    }
}

std::string FormatLevelKey(int number)
{
    char key[32];
    // For example 7 gives "Level_07" and 12 gives "Level_12"; numbers above 99 keep all their
    // digits.
    std::snprintf(key, sizeof(key), "Level_%02d", number);
    return key;
}
