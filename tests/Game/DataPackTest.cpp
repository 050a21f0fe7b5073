// The built data pack, read through the game's own readers: the manifests and
// every resource they define (pictures decoded, sounds decoded, fonts parsed),
// the string tables, the music sets, and every menu layout with each button
// and clip name the menus look up, the navigation each button must (or must
// not) carry, and every picture, font, sound and text key the layouts name.
#include "Support/ResourceFiles.h"

#include "Common/TGameDescription.h"

#include "Framework/Pak.h"
#include "Framework/ResourceManager.h"
#include "Framework/ResourceSoundLoader.h"
#include "Framework/Scene/Clip.h"
#include "Framework/Scene/ImageExRenderable.h"
#include "Framework/Scene/ParticleControler.h"
#include "Framework/Scene/RenderableString2.h"
#include "Framework/Scene/Scene.h"
#include "Framework/Scene/SceneServices.h"
#include "Framework/Scene/TimeAnimation.h"
#include "Framework/Scene/Variable.h"
#include "Framework/Scene/Particles/kpeParticleManager.h"
#include "Framework/Scene/Particles/kpeParticleSystem.h"
#include "Framework/Scene/Particles/kpeResourceParticleFactory.h"
#include "Framework/SoundFileReader.h"
#include "Framework/StringTable.h"
#include "Renderer/Renderer/Image.h"
#include "Renderer/Renderer/ImageFileGlue.h"
#include "Renderer/Renderer/SimpleFont.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Vela;

namespace {

const std::string kPackDir = CORVELLE_PACK_DIR;
const char* const kManifests[] = {"properties/ResourceManifest.xml", "properties/ResourceManifest_fonts.xml",
                                  "properties/ResourceManifest_platform_images.xml"};
const char* const kStringTables[] = {"properties/localized/Text.xml", "properties/localized/TextPlatformSpecific.xml",
                                     "properties/localized/Url.xml"};

// Sounds decoded by the game's own sound-file reader, as the real loader does.
class DecodingSoundLoader : public ResourceSoundLoader {
public:
    int GetFreeSoundId() override { return static_cast<int>(mLoaded.size()); }
    bool LoadSound(int, const std::string& fileName) override
    {
        DecodedSound sound;
        std::string error;
        const bool decoded = ReadSoundFile(fileName, sound, error) && !sound.samples.empty();
        EXPECT_TRUE(decoded) << fileName << ": " << error;
        mLoaded.push_back(fileName);
        return decoded;
    }
    void ReleaseSound(int) override {}

private:
    std::vector<std::string> mLoaded;
};

class PackSceneServices : public ISceneServices {
public:
    PackSceneServices(ResourceManager& manager, StringTable& strings) : mManager(manager), mStrings(strings) {}
    std::shared_ptr<Image> GetImage(const std::string& idOrPath) override { return mManager.GetImage(idOrPath); }
    Font* GetFont(const std::string& id) override { return mManager.GetFont(id); }
    bool TryGetString(const std::string& key, std::wstring& text) override
    {
        const StringTable::Entry* entry = mStrings.FindEntry(key);
        text = entry ? entry->mText : std::wstring(key.begin(), key.end());
        return entry != nullptr;
    }
    std::shared_ptr<KPE::kpeParticleSystem> CreateParticleSystem(const std::string& id) override
    {
        return mManager.CreateParticleSystem(id);
    }

private:
    ResourceManager& mManager;
    StringTable& mStrings;
};

// The pack mounted as the game mounts it, its manifests and texts loaded once
// for the whole suite, and installed as the scene services.
class DataPackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sPack = std::make_unique<Pack>();
    }
    static void TearDownTestSuite() { sPack.reset(); }

    struct Pack {
        Pack()
        {
            mounted = PakInit(nullptr) && PakMount((kPackDir + "/Game.pak").c_str(), "/", false) &&
                      PakMount((kPackDir + "/Game_en.pak").c_str(), "/", false);
            manager->SetSoundLoader(sounds);
            manager->SetParticleFactory(std::make_shared<KPE::kpeResourceParticleFactory>());
            for (const char* manifest : kManifests)
                manifestsRead = manager->LoadManifest(manifest) && manifestsRead;
            for (const char* table : kStringTables)
                tablesRead = strings.LoadProperties(table) && tablesRead;
            SetSceneServices(std::make_shared<PackSceneServices>(*manager, strings));
        }
        ~Pack()
        {
            SetSceneServices(nullptr);
            manager.reset();
            PakDeinit();
        }
        TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer> renderer;
        bool mounted = false;
        bool manifestsRead = true;
        bool tablesRead = true;
        std::shared_ptr<DecodingSoundLoader> sounds = std::make_shared<DecodingSoundLoader>();
        std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
        StringTable strings;
    };

    void SetUp() override
    {
        ASSERT_TRUE(sPack->mounted) << "the pack is built into " << kPackDir;
        ASSERT_TRUE(sPack->manifestsRead) << sPack->manager->GetErrorText();
        ASSERT_TRUE(sPack->tablesRead);
    }

    static ResourceManager& Manager() { return *sPack->manager; }
    static bool HasText(const std::string& key) { return sPack->strings.FindEntry(key) != nullptr; }

    static std::unique_ptr<Pack> sPack;
};

std::unique_ptr<DataPackTest::Pack> DataPackTest::sPack;

namespace {
void VisitClips(const Clip::ClipPtr& clip, const std::function<void(const Clip&)>& visit)
{
    visit(*clip);
    for (std::size_t i = 0; i < clip->GetChildCount(); ++i)
        VisitClips(clip->GetChildAt(static_cast<int>(i)), visit);
}
} // namespace

} // namespace

TEST_F(DataPackTest, GameIniNamesTheGameOnItsFirstLine)
{
    std::ifstream file(kPackDir + "/game.ini");
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    EXPECT_EQ(line, "Infirmary Scurry");
}

TEST_F(DataPackTest, EveryResourceGroupLoadsCompletely)
{
    const char* const groups[] = {
        "Init", "TitleScreen", "TitleScreenLocalized", "CommonGame", "CommonGameLocalized", "CommonGameBackgrounds",
        "CharacterAnimationHighQuality", "CharacterAnimation", "CharacterAnimationFullVerion", "Menu",
        "MainMenuBackground", "MainMenuLocalized", "MenuSelectLevel", "MenuSelectLevelHQ", "MenuSelectLevelLocalized",
        "MenuSimpleButtons", "Cutscene", "CutsceneIntro", "CutsceneIntroHQ", "MainMenuBackgroundForCutscene",
        "CutsceneOutro"};
    for (const char* group : groups)
        EXPECT_TRUE(Manager().LoadGroupNow(group)) << group << ": " << Manager().GetErrorText();
    EXPECT_FALSE(Manager().HadError()) << Manager().GetErrorText();
}

TEST_F(DataPackTest, IdsTheCodeAsksForAreDefined)
{
    const char* const sounds[] = {
        "SND_COMMON_MENUCLICK", "SOUND_H_ITEM_PICK_UP", "SOUND_H_USE_MOP", "SOUND_H_ITEM_DROP", "SOUND_H_USE_TRASH",
        "SOUND_H_PATIENT_CURED", "SOUND_H_PATIENT_MOVED", "SOUND_H_UFO_HEALS", "SOUND_H_REQUEST_DONE",
        "SOUND_H_BRUNHILDA_SINGS", "SOUND_H_NEW_PATIENT", "SOUND_H_TELEPORT", "SOUND_H_CHOPPER", "SOUND_H_SIREN",
        "SOUND_H_NEW_REQUEST", "SOUND_H_CURTAIN_HIDE", "SOUND_H_CURTAIN_SHOW", "SOUND_H_AIR_COND_BROKEN",
        "SOUND_H_BUY_UPGRADE"};
    for (const char* id : sounds)
        EXPECT_NO_THROW(Manager().GetSoundIdOrThrow(id)) << id;
    for (const char* id : {"PARTICLE_H_LOVE", "PARTICLE_H_BUY_UPGRADE", "PARTICLE_MENU_SPARKLE"})
        EXPECT_TRUE(Manager().GetParticleOrThrow(id)) << id;
    for (const char* id : {"IMAGE_GAME_CURSOR", "IMAGE_HAND_CURSOR"}) {
        const std::shared_ptr<Image> cursor = Manager().GetImage(id);
        ASSERT_TRUE(cursor) << id;
        EXPECT_EQ(cursor->GetWidthInt(), 32) << id;
    }
    for (const char* id : {"MUSIC_MENU", "MUSIC_CUTSCENE"})
        EXPECT_TRUE(PakExists(Manager().GetMusicFileOrThrow(id).c_str())) << id;
}

// The main loop loads the icon the game description names, as a picture of
// the pack (the extension is the description's, the reader picks the file).
TEST_F(DataPackTest, WindowIconTheDescriptionNamesLoads)
{
    const TGameDescription* description = FindGameDescription("Infirmary Scurry");
    ASSERT_NE(description, nullptr);
    ASSERT_FALSE(description->mIconPath.empty());
    PixelArray pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(LoadImagePixels(description->mIconPath.c_str(), pixels, width, height, false) && pixels)
        << description->mIconPath;
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
}

// Clips the code fades or tints through the clip helpers, which tint pictures
// and texts only: each must hold such a content, and nothing else that would
// stay untouched by the fade (a filled rectangle keeps its colour).
TEST_F(DataPackTest, ClipsTheCodeTintsHoldTintableContents)
{
    const struct {
        const char* mLayout;
        const char* mClip;
    } tinted[] = {
        {"MenuIntro.xml", "Fader"},      // faded from black to clear and back over each slide
        {"MenuIntro.xml", "Background"}, // tinted with each slide's background colour
    };
    for (const auto& entry : tinted) {
        const std::shared_ptr<Scene> scene = Scene::Create();
        ASSERT_TRUE(scene->Load(std::string("properties/menu/") + entry.mLayout)) << scene->GetLastError();
        const Clip::ClipPtr clip = scene->GetClip(std::string("_root.") + entry.mClip);
        ASSERT_TRUE(clip) << entry.mLayout << " " << entry.mClip;
        int tintable = 0;
        VisitClips(clip, [&](const Clip& visited) {
            if (!visited.GetContent())
                return;
            const bool takesTint = std::dynamic_pointer_cast<TImageExRenderable>(visited.GetContent()) ||
                                   std::dynamic_pointer_cast<TRenderableString2>(visited.GetContent());
            tintable += takesTint;
            EXPECT_TRUE(takesTint) << entry.mLayout << ": " << visited.GetFullPath() << " ignores a tint";
        });
        EXPECT_GT(tintable, 0) << entry.mLayout << " " << entry.mClip << " holds nothing a tint changes";
    }
}

TEST_F(DataPackTest, FontsCarryLettersDigitsAndPunctuation)
{
    const std::wstring needed = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'\"%/()-_#@";
    for (const char* id : {"FONT_DEFAULT", "FONT_SMALL", "FONT_BUTTON", "FONT_TITLE"}) {
        auto* font = dynamic_cast<SimpleFont*>(Manager().GetFont(id));
        ASSERT_NE(font, nullptr) << id;
        for (const wchar_t c : needed)
            EXPECT_TRUE(font->HasChar(c)) << id << " lacks U+" << static_cast<int>(c);
        EXPECT_GT(font->CharWidth(L'W'), font->CharWidth(L'i')) << id;
        EXPECT_GT(font->GetAscent(), 0.0f) << id;
    }
}

// The font layer loads its image as its own alpha file (the first channel
// becomes the alpha): the space between glyphs must come out see-through and
// the glyphs solid, or every letter draws as a filled box.
TEST_F(DataPackTest, FontImagesAreOpaqueOnlyWhereGlyphsAre)
{
    for (const char* name : {"regular", "small", "button", "title"}) {
        const std::string path = std::string("fonts/_") + name + ".png";
        int width = 0;
        int height = 0;
        const PixelArray pixels = LoadImageWithAlpha(path.c_str(), path.c_str(), width, height, true);
        ASSERT_TRUE(pixels) << path;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.get());
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        std::size_t clear = 0;
        std::size_t solid = 0;
        for (std::size_t i = 0; i < count; ++i) {
            clear += bytes[i * 4 + 3] == 0;
            solid += bytes[i * 4 + 3] == 0xFF;
        }
        EXPECT_GT(clear, count / 2) << path;
        EXPECT_GT(solid, 0u) << path;
    }
}

TEST_F(DataPackTest, TextsTheCodeLooksUpExist)
{
    for (const char* key : {"COMMON_TITLE", "COMMON_WELCOME", "COMMON_LEVEL", "URL_MORE_GAMES", "URL_EXTRAS",
                            "QZW_URL_SUPPORT", "EXTRAS_TITLE", "EXTRAS_MESSAGE", "EXTRAS_OK", "EXTRAS_CANCEL",
                            "TELLAFRIEND_SUBJECT", "TELLAFRIEND_TEXT"})
        EXPECT_TRUE(HasText(key)) << key;
    const StringTable::Entry* welcome = sPack->strings.FindEntry("COMMON_WELCOME");
    ASSERT_NE(welcome, nullptr);
    EXPECT_NE(welcome->mText.find(L"%1"), std::wstring::npos);
}

// The shift's panels show the level text followed directly by the shift's
// number, so the text ends in a blank and takes no placeholders.
TEST_F(DataPackTest, LevelCaptionTakesTheNumberAfterIt)
{
    const StringTable::Entry* level = sPack->strings.FindEntry("COMMON_LEVEL");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->mText + L"12", L"Shift 12");
}

// The level map plays each path from its "play" frame and rewinds it to frame
// 0; loaded, a path must stop there by itself and stay unseen until played.
TEST_F(DataPackTest, LevelMapPathsRestHiddenAndPlayFromTheirLabel)
{
    const std::shared_ptr<Scene> scene = Scene::Create();
    ASSERT_TRUE(scene->Load("properties/menu/MenuSelectLevel.xml")) << scene->GetLastError();
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        const Clip::ClipPtr path = scene->GetClip("_root.PIVOT_Animation.Animation.PIVOT_path_" + n + ".path_" + n);
        ASSERT_TRUE(path) << n;
        const auto timeline = std::dynamic_pointer_cast<TTimeAnimation>(path->GetContent());
        ASSERT_TRUE(timeline) << n;
        EXPECT_GT(timeline->GetNamedFrame("play", 0), 0) << n;
        timeline->Update(0.1f);
        EXPECT_FALSE(timeline->IsPlaying()) << n;
        const Clip::ClipPtr dot = path->FindChild("PIVOT_dot");
        ASSERT_TRUE(dot) << n;
        EXPECT_FALSE(dot->IsVisible()) << n;
    }
}

TEST_F(DataPackTest, MusicSetsNameDefinedMusic)
{
    const std::shared_ptr<Scene> sets = Scene::Create();
    ASSERT_TRUE(sets->Load("properties\\MusicSetList.xml")) << sets->GetLastError();
    for (const char* name : {"Menu", "Cutscene"}) {
        const Clip::ClipPtr set = sets->GetClip(std::string("_root.") + name);
        ASSERT_TRUE(set) << name;
        ASSERT_GT(set->GetChildCount(), 0u) << name;
        for (std::size_t i = 0; i < set->GetChildCount(); ++i)
            EXPECT_NO_THROW(Manager().GetMusicFileOrThrow(set->GetChildAt(static_cast<int>(i))->GetName()));
    }
}

namespace {

// A button and the navigation it must carry: "" means none at all, because
// the menu's code moves on (a second move would close the menu below too).
struct ButtonRule {
    const char* mName;
    const char* mDialog;
    const char* mNext;
};

struct LayoutCase {
    const char* mFile;
    std::vector<std::string> mClips;
    std::vector<ButtonRule> mButtons;
    std::vector<std::string> mCheckBoxes;
};

std::string Field(const Variable& variable, const char* name)
{
    std::string value;
    variable.GetString(name, value, "");
    return value;
}

std::vector<std::string> Numbered(const std::string& before, const std::string& after, int count, bool twoDigits)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(before + (twoDigits && i < 10 ? "0" : "") + std::to_string(i) + after);
    return names;
}

std::vector<ButtonRule> Plain(const std::vector<std::string>& names)
{
    static std::set<std::string> store;
    std::vector<ButtonRule> rules;
    for (const std::string& name : names)
        rules.push_back({store.insert(name).first->c_str(), "", ""});
    return rules;
}

template <class T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> ProfileSlotClips()
{
    std::vector<std::string> clips;
    for (const std::string& slot : Numbered("List.Slot", "", 8, false))
        for (const char* part : {"", ".ProfileName", ".TimeStamp", ".Level", ".Stage", ".Points"})
            clips.push_back(slot + part);
    return clips;
}

// The level and stage markers, and the expert twin of every stage.
std::vector<std::string> LevelMapCheckBoxes()
{
    return Join(Join(Numbered("Level", "Button", 5, true), Numbered("Stage", "Button", 10, true)),
                Numbered("Stage", "ExpertButton", 10, true));
}

// Arrows between the levels, the levels' expert badges and the path clips.
std::vector<std::string> LevelMapClips()
{
    std::vector<std::string> clips = Join(Numbered("Arrows.Enabled.arrow_", "_enabled", 4, false),
                                          Numbered("Arrows.Disabled.arrow_", "_disabled", 4, false));
    clips = Join(clips, Numbered("ExpertLevel.", "", 5, true));
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        clips.push_back("PIVOT_Animation.Animation.PIVOT_path_" + n + ".path_" + n);
    }
    return clips;
}

const char* const kUpgradeHintPopups[] = {"UpgradeEnabled", "UpgradeDisabled", "UpgradeTapEnabled",
                                          "UpgradeTapDisabled"};

// The list's holder, the points and every hint popup with its texts.
std::vector<std::string> UpgradeShopClips()
{
    std::vector<std::string> clips = {"Buttons", "PointCount"};
    for (const char* popup : kUpgradeHintPopups)
        for (const char* part : {"", ".Title", ".Cost.Value", ".Hint"})
            clips.push_back(popup + std::string(part));
    return clips;
}

const std::vector<std::string> kSettingsChecks = {"FullscreenButton", "UseGameCursorsButton", "DifficultyButton",
                                                  "TutorialButton"};

std::vector<LayoutCase> LayoutCases()
{
    const std::vector<ButtonRule> yesNo = {{"YesButton", "", ""}, {"NoButton", "", ""}};
    return {
        {"MenuMain.xml",
         {"WelcomeText", "Menu.Buttons.NewGame", "Sparkles"},
         {{"NewGameButton", "", ""},
          {"ProfileButton", "ID_CHOOSE_PROFILE", ""},
          {"ProfileNameButton", "ID_CHOOSE_PROFILE", ""},
          {"SequelButton", "ID_WANT_SEQUEL_DIALOG", ""},
          {"SettingsButton", "ID_SETTINGS_DIALOG", ""},
          {"CreditsButton", "ID_CREDITS", ""},
          {"QuitButton", "ID_EXIT_DIALOG", ""}},
         {}},
        {"MenuChooseProfile.xml", ProfileSlotClips(),
         Join(std::vector<ButtonRule>{{"CreateButton", "", ""},
                                      {"DeleteButton", "", ""},
                                      {"SelectButton", "", ""},
                                      {"BackButton", "ID_BACK", ""}},
              Plain(Numbered("SelectSlot", "Button", 8, false))),
         Numbered("SelectSlot", "Button", 8, false)},
        {"MenuCreateProfileDialog.xml",
         {"Dialog.Info", "Dialog.Warning"},
         {{"CreateButton", "", ""}, {"CancelButton", "ID_BACK", ""}, {"EditButton", "", ""}},
         {}},
        {"MenuIntro.xml", {"Slides", "Background", "Fader"}, {{"SkipButton", "", ""}}, {}},
        {"MenuLoading.xml", {"ProgressBar"}, {}, {}},
        {"MenuSignIn.xml", {"Dialog", "FailedDialog"}, {{"OkButton", "", ""}}, {}},
        {"MenuCredits.xml", {}, {{"CloseButton", "ID_BACK", ""}}, {}},
        {"MenuSequelDialog.xml", {}, {{"RateButton", "", ""}, {"CloseButton", "ID_BACK", ""}}, {}},
        {"MenuSettingsDialog.xml",
         {"Music.Text", "Music.TextShadow", "Sound.Text", "Sound.TextShadow", "Fullscreen.Warning"},
         Join(std::vector<ButtonRule>{{"MusicVolumeButton", "", ""},
                                      {"SoundVolumeButton", "", ""},
                                      {"FullscreenLabelButton", "", ""},
                                      {"UseGameCursorsLabelButton", "", ""},
                                      {"DifficultyLabelButton", "", ""},
                                      {"TutorialLabelButton", "", ""},
                                      {"ResetProfileButton", "", ""},
                                      {"YesButton", "", ""},
                                      {"NoButton", "", ""},
                                      {"CreditsButton", "ID_CREDITS", ""}},
              Plain(kSettingsChecks)),
         kSettingsChecks},
        {"MenuExitDialog.xml", {}, {{"YesButton", "", ""}, {"NoButton", "ID_BACK", ""}}, {}},
        {"MenuConfirmDialog.xml", {}, yesNo, {}},
        {"MenuConfirmResetProfileDialog.xml", {}, yesNo, {}},
        {"MenuSkipTutorialDialog.xml", {}, yesNo, {}},
        {"MenuTryExpertModeDialog.xml", {}, yesNo, {}},
        {"MenuChooseDifficultyDialog.xml", {}, {{"NormalButton", "", ""}, {"ExpertButton", "", ""}}, {}},
        {"MenuReportProfileCorruptionDialog.xml", {}, {{"OKButton", "", ""}}, {}},
        {"MenuInGame.xml",
         {},
         {{"ResumeButton", "ID_BACK", ""},
          // The menu's code opens the restarted level; a second move would open a second one.
          {"RetryButton", "", ""},
          {"MainMenuButton", "", "ID_MAIN"},
          {"SettingsButton", "ID_SETTINGS_DIALOG", ""}},
         {}},
        {"MenuBriefing.xml",
         {"Panel.LevelStageText", "Panel.BriefingText", "Panel.GoalPanel", "Panel.GoalPanel.Goal.Value",
          "Panel.GoalPanel.ExpertGoal.Value", "Panel.BriefingImages"},
         {{"StartButton", "ID_BACK", ""}},
         {}},
        {"MenuSummary.xml",
         {"Panel.WinButtons", "Panel.FailButtons", "Panel.WinImage", "Panel.FailImage", "Panel.GoalReachedText",
          "Panel.ExpertReachedText", "Panel.LevelStageText", "Panel.Stats.PatientsHealed.Value",
          "Panel.Stats.PatientsMoved.Value", "Panel.Stats.SpecialPointsCollected.Value", "Panel.Stats.BestCombo.Value",
          "Panel.Stats.Score.Value", "Panel.Stats.Goal", "Panel.Stats.Goal.Value", "Panel.Stats.ExpertGoal",
          "Panel.Stats.ExpertGoal.Value"},
         Plain({"ContinueButton", "Continue2Button", "RetryButton", "Retry2Button"}),
         {}},
        {"MenuUpgradeDialog.xml", UpgradeShopClips(),
         {{"BackButton", "ID_BACK", ""},
          {"BuyButton", "", ""},
          {"Cancel00Button", "", ""},
          {"Cancel01Button", "", ""}},
         {}},
        {"MenuSelectLevel.xml", LevelMapClips(),
         Join(Plain(LevelMapCheckBoxes()), std::vector<ButtonRule>{{"PlayButton", "", ""}, {"BackButton", "", ""}}),
         LevelMapCheckBoxes()},
    };
}

class DataPackLayoutTest : public DataPackTest, public ::testing::WithParamInterface<LayoutCase> {};

} // namespace

TEST_P(DataPackLayoutTest, LayoutHoldsEveryNameAndResolvesWhatItNames)
{
    const LayoutCase& layout = GetParam();
    const std::shared_ptr<Scene> scene = Scene::Create();
    // As on a screen with particles: emitters are read, and their effects must exist.
    scene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
    ASSERT_TRUE(scene->Load(std::string("properties/menu/") + layout.mFile)) << scene->GetLastError();
    for (const std::string& clip : layout.mClips)
        EXPECT_TRUE(scene->GetClip("_root." + clip)) << clip;

    for (const ButtonRule& rule : layout.mButtons) {
        const Scene::VariablePtr button = scene->GetVariable(rule.mName);
        ASSERT_TRUE(button && button->mFields) << rule.mName;
        EXPECT_EQ(Field(*button, "dialog"), rule.mDialog) << rule.mName;
        EXPECT_EQ(Field(*button, "next"), rule.mNext) << rule.mName;
        // The host clip is placed in the layout, never made up by the controller.
        EXPECT_TRUE(scene->GetClip("_root." + Field(*button, "clip"))) << rule.mName;
    }
    for (const std::string& name : layout.mCheckBoxes) {
        const Scene::VariablePtr button = scene->GetVariable(name);
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(Manager().GetImage(Field(*button, "normal"))) << name;
        EXPECT_TRUE(Manager().GetImage(Field(*button, "check"))) << name;
    }

    // Whatever a button names must exist: pictures, font, sounds, text key.
    for (const Scene::VariablePtr& variable : scene->GetVariables()) {
        if (!variable->mFields)
            continue;
        for (const char* image : {"normal", "over", "push", "disabled", "check", "check_disabled", "uncheck_disabled"}) {
            const std::string id = Field(*variable, image);
            EXPECT_TRUE(id.empty() || Manager().GetImage(id)) << image << " " << id;
        }
        const std::string font = Field(*variable, "font");
        EXPECT_TRUE(font.empty() || Manager().GetFont(font)) << font;
        for (const char* sound : {"click", "enter", "leave"}) {
            const std::string id = Field(*variable, sound);
            EXPECT_TRUE(id.empty() || Manager().FindSoundRecord(id)) << sound << " " << id;
        }
        const std::string text = Field(*variable, "text");
        EXPECT_TRUE(text.empty() || text[0] == '#' || HasText(text)) << text;
        const std::string image = Field(*variable, "image");
        EXPECT_TRUE(image.empty() || Manager().GetImage(image)) << image;
    }
    VisitClips(scene->GetRoot(), [](const Clip& clip) {
        if (const auto emitter = std::dynamic_pointer_cast<TParticleControler>(clip.GetContent())) {
            EXPECT_TRUE(emitter->GetSystem()->IsTextured()) << clip.GetName();
        }
        const auto text = std::dynamic_pointer_cast<TRenderableString2>(clip.GetContent());
        if (!text || text->GetTextKey().empty())
            return;
        EXPECT_TRUE(HasText(text->GetTextKey())) << clip.GetName() << ": " << text->GetTextKey();
    });
}

// Buttons side by side in one group (host clips of one parent) never cover
// each other, or a click meant for one lands on its neighbour.
TEST_P(DataPackLayoutTest, ButtonsOfOneGroupDoNotOverlap)
{
    const std::shared_ptr<Scene> scene = Scene::Create();
    scene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
    ASSERT_TRUE(scene->Load(std::string("properties/menu/") + GetParam().mFile)) << scene->GetLastError();
    struct Placed {
        std::string mName;
        Clip::ClipPtr mGroup;
        float mLeft, mTop, mRight, mBottom;
    };
    std::vector<Placed> placed;
    for (const auto& [name, variable] : scene->GetVariableMap()) {
        const Clip::ClipPtr host =
            variable && variable->mFields ? scene->GetClip("_root." + Field(*variable, "clip")) : nullptr;
        const std::shared_ptr<Image> image = host ? Manager().GetImage(Field(*variable, "normal")) : nullptr;
        if (!image)
            continue;
        const VelaVector2 centre = host->GetWorldPosition();
        const float halfWidth = static_cast<float>(image->GetWidthInt()) / 2.0f;
        const float halfHeight = static_cast<float>(image->GetHeightInt()) / 2.0f;
        placed.push_back({name, host->GetParent(), centre.x - halfWidth, centre.y - halfHeight,
                          centre.x + halfWidth, centre.y + halfHeight});
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            const bool overlap = a.mLeft < b.mRight && b.mLeft < a.mRight && a.mTop < b.mBottom && b.mTop < a.mBottom;
            EXPECT_FALSE(a.mGroup == b.mGroup && overlap) << a.mName << " and " << b.mName;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, DataPackLayoutTest, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& testInfo) {
                             std::string name = testInfo.param.mFile;
                             return name.substr(0, name.find('.'));
                         });

// A hint popup takes its size from the picture of its first child; without
// one the shop shows no hint at all. The shop's rows need a spacing, or every
// upgrade button lands on the same spot.
TEST_F(DataPackTest, UpgradeHintPopupsOpenOnAPictureAndRowsAreSpaced)
{
    const std::shared_ptr<Scene> scene = Scene::Create();
    ASSERT_TRUE(scene->Load("properties/menu/MenuUpgradeDialog.xml")) << scene->GetLastError();
    for (const char* name : kUpgradeHintPopups) {
        const Clip::ClipPtr popup = scene->GetClip(std::string("_root.") + name);
        ASSERT_TRUE(popup && popup->GetChildCount() > 0) << name;
        const auto picture = std::dynamic_pointer_cast<TImageExRenderable>(popup->GetChildAt(0)->GetContent());
        ASSERT_TRUE(picture && picture->GetImage()) << name;
        EXPECT_FALSE(popup->IsVisible()) << name << " waits for a hovered button";
    }
    const Scene::VariablePtr spacing = scene->GetVariable("ButtonSpacing");
    ASSERT_TRUE(spacing);
    EXPECT_GE(std::stoi(spacing->mValue), Manager().GetImage("IMAGE_SMALL_BUTTON")->GetHeightInt());
}

// The closing cutscenes of the first level's stages and of the career's last
// stage: slides under "Slides", each with a timeline that reaches "finish" and
// stops there by itself, short enough to end on their own, and buttons, pictures
// and texts that all exist.
TEST_F(DataPackTest, CutscenesPlayToTheirEndAndNameWhatExists)
{
    std::vector<std::string> files;
    for (int stage = 0; stage < 10; ++stage)
        files.push_back("properties\\cutscene\\PostCutscene_00_0" + std::to_string(stage) + ".xml");
    files.push_back("properties\\cutscene\\PostCutscene_04_09.xml");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::shared_ptr<Scene> scene = Scene::Create();
        ASSERT_TRUE(scene->Load(file)) << scene->GetLastError();
        const Clip::ClipPtr slides = scene->GetClip("_root.Slides");
        ASSERT_TRUE(slides && slides->GetChildCount() > 0);
        int frames = 0;
        for (const auto& slide : slides->GetChildren()) {
            std::shared_ptr<TTimeAnimation> timeline;
            VisitClips(slide, [&timeline](const Clip& clip) {
                if (!timeline)
                    timeline = std::dynamic_pointer_cast<TTimeAnimation>(clip.GetContent());
            });
            ASSERT_TRUE(timeline) << slide->GetName();
            const int finish = timeline->GetNamedFrame("finish", 0);
            ASSERT_GT(finish, 0) << slide->GetName();
            frames += finish;
            timeline->AdvanceFrames(finish + 1);
            EXPECT_FALSE(timeline->IsPlaying()) << slide->GetName() << " stops at its finish";
        }
        EXPECT_LE(frames, 6 * 60) << "a cutscene ends by itself within six seconds";
        for (const char* button : {"NextButton", "PreviousButton", "SkipButton", "PlayButton"}) {
            const Scene::VariablePtr variable = scene->GetVariable(button);
            ASSERT_TRUE(variable && variable->mFields) << button;
            EXPECT_TRUE(scene->GetClip("_root." + Field(*variable, "clip"))) << button;
            EXPECT_TRUE(HasText(Field(*variable, "text"))) << button;
            EXPECT_TRUE(Manager().GetImage(Field(*variable, "normal"))) << button;
        }
        VisitClips(scene->GetRoot(), [](const Clip& clip) {
            if (const auto text = std::dynamic_pointer_cast<TRenderableString2>(clip.GetContent())) {
                EXPECT_TRUE(HasText(text->GetTextKey())) << clip.GetName() << ": " << text->GetTextKey();
            }
            if (const auto picture = std::dynamic_pointer_cast<TImageExRenderable>(clip.GetContent())) {
                EXPECT_TRUE(picture->GetImage()) << clip.GetName();
            }
        });
    }
}
