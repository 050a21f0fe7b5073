// The built data pack, read through the game's own readers: the manifests and
// every resource they define (pictures decoded, sounds decoded, fonts parsed),
// the string tables, the music sets, and every menu layout with each button
// and clip name the menus look up, the navigation each button must (or must
// not) carry, and every picture, font, sound and text key the layouts name.
#include "Support/ResourceFiles.h"
#include "Support/PackSceneServices.h"

#include "Engine/Config/ConfigText.h"
#include "Engine/TGameBase.h"
#include "Engine/TGameDescription.h"
#include "Engine/Config/TLevelConfig.h"
#include "World/GameScene.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryItemType.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Game/TInfirmaryDepartmentConfig.h"
#include "World/TPatience.h"
#include "World/TElevator.h"
#include "World/TReception.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRoom.h"
#include "Support/LevelConfigFixtures.h"
#include "Support/WardTestSupport.h"
#include "Support/WardLevelSupport.h"
#include "Game/TInfirmaryImpl.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Game/TClinicGame.h"

#include "Base/ImageAnimation.h"
#include "Base/Files/Pak.h"
#include "Scene/Resources/ResourceManager.h"
#include "Base/ResourceSoundLoader.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/ParticleControler.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/TimeAnimation.h"
#include "Scene/Variable.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Particles/kpeResourceParticleFactory.h"
#include "Base/Sound/SoundFileReader.h"
#include "Base/Text/StringTable.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/SimpleFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <cwchar>
#include <functional>
#include <map>
#include <set>
#include <sstream>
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
            // Skipped definitions (an id defined twice) do not fail the reading; their message is kept here.
            manifestErrors = manager->GetErrorText();
            for (const char* table : kStringTables)
                tablesRead = strings.LoadProperties(table) && tablesRead;
            SetSceneServices(std::make_shared<TestSupport::PackSceneServices>(*manager, strings));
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
        std::string manifestErrors;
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

    // Whatever a button names must exist: pictures, font, sounds, text key.
    static void ExpectButtonResourcesExist(const Variable& button)
    {
        const auto field = [&button](const char* name) {
            std::string value;
            button.GetString(name, value, "");
            return value;
        };
        for (const char* image :
             {"normal", "over", "push", "disabled", "check", "check_disabled", "uncheck_disabled", "image"}) {
            const std::string id = field(image);
            EXPECT_TRUE(id.empty() || Manager().GetImage(id)) << image << " " << id;
        }
        const std::string font = field("font");
        EXPECT_TRUE(font.empty() || Manager().GetFont(font)) << font;
        for (const char* sound : {"click", "enter", "leave"}) {
            const std::string id = field(sound);
            EXPECT_TRUE(id.empty() || Manager().FindSoundRecord(id)) << sound << " " << id;
        }
        const std::string text = field("text");
        EXPECT_TRUE(text.empty() || text[0] == '#' || HasText(text)) << text;
    }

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

TEST_F(DataPackTest, ManifestsDefineEveryIdOnce)
{
    // A second definition is skipped, so its group would never load or free it.
    EXPECT_EQ(sPack->manifestErrors, "");
}

TEST_F(DataPackTest, EveryResourceGroupLoadsCompletely)
{
    const char* const groups[] = {
        "Init", "TitleScreen", "TitleScreenLocalized", "CommonGame", "CommonGameLocalized", "CommonGameBackgrounds",
        "CharacterAnimationHighQuality", "CharacterAnimation", "CharacterAnimationFullVerion", "Menu",
        "MainMenuBackground", "MainMenuLocalized", "MenuSelectLevel", "MenuSelectLevelHQ", "MenuSelectLevelLocalized",
        "MenuSimpleButtons", "Cutscene", "CutsceneIntro", "CutsceneIntroHQ", "MainMenuBackgroundForCutscene",
        "CutsceneOutro", "Level_00", "Level_01", "Level_02", "Level_03", "Level_04", "Clinic", "ClinicLocalized"};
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
    for (const char* id : {"FONT_DEFAULT", "FONT_SMALL", "FONT_LABEL", "FONT_BUTTON", "FONT_TITLE"}) {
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
                            "TELLAFRIEND_SUBJECT", "TELLAFRIEND_TEXT", "HUD_POINTS", "LEVEL_NAME_1", "LEVEL_NAME_2",
                            "LEVEL_NAME_3", "LEVEL_NAME_4", "LEVEL_NAME_5", "SUMMARY_WON_PATIENTS_LOST",
                            "END_OF_SHIFT_HINT", "END_OF_SHIFT_HINT_LAUNDRY", "END_OF_SHIFT_HINT_TRASH",
                            "MENU_NEW_ENDLESS"})
        EXPECT_TRUE(HasText(key)) << key;
    const StringTable::Entry* welcome = sPack->strings.FindEntry("COMMON_WELCOME");
    ASSERT_NE(welcome, nullptr);
    EXPECT_NE(welcome->mText.find(L"%1"), std::wstring::npos);
}

// A delivery's floating score names what was delivered, never another
// counter: medicine from the pharmacy scored as "First aid", the first-aid
// counter's own name, or a gown as "Fresh sheets".
TEST_F(DataPackTest, DeliveryScoresNameWhatWasDelivered)
{
    const struct {
        const char* score;
        const char* own;
        const wchar_t* item; // what the patient asked for
    } deliveries[] = {{"POINT_CHART", "SOURCE_CHART", L"chart"},
                      {"POINT_MEDKIT", "SOURCE_PHARMACY", L"medicine"},
                      {"POINT_SYRINGE", "SOURCE_SYRINGE", L"injection"},
                      {"POINT_SHEETS", "SOURCE_CLOTHES", L"gown"}};
    const char* const counters[] = {"SOURCE_CHART",    "SOURCE_PHARMACY", "SOURCE_SYRINGE", "SOURCE_CLOTHES",
                                    "SOURCE_FLOWERS",  "SOURCE_PILLS",    "SOURCE_FIRST_AID", "SOURCE_ICE_CREAM",
                                    "SOURCE_TRASH",    "SOURCE_LAUNDRY",  "SOURCE_MOP"};
    const auto lower = [](std::wstring text) {
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
        return text;
    };
    for (const auto& [score, own, item] : deliveries) {
        const StringTable::Entry* line = sPack->strings.FindEntry(score);
        ASSERT_NE(line, nullptr) << score;
        EXPECT_NE(lower(line->mText).find(item), std::wstring::npos) << score << " does not name what was delivered";
        for (const char* counter : counters) {
            const StringTable::Entry* label = sPack->strings.FindEntry(counter);
            ASSERT_NE(label, nullptr) << counter;
            EXPECT_TRUE(std::string(counter) == own || lower(line->mText).find(lower(label->mText)) == std::wstring::npos)
                << score << " names the counter " << counter;
        }
    }
}

// A patient who runs out of patience walks out: the line over her as she goes
// and the summary's count of them name the same thing ("Patient walked out",
// "Patients walked out").
TEST_F(DataPackTest, SummaryCountsPatientsLostByTheWordsShownAsTheyGo)
{
    const StringTable::Entry* line = sPack->strings.FindEntry("POINT_PATIENT_MOVED");
    const StringTable::Entry* count = sPack->strings.FindEntry("SUMMARY_MOVED");
    ASSERT_TRUE(line && count);
    const std::wstring patient = L"Patient";
    ASSERT_EQ(line->mText.compare(0, patient.size(), patient), 0) << "the line begins with the one who left";
    EXPECT_EQ(count->mText, L"Patients" + line->mText.substr(patient.size()));
}

// A won shift's summary says the stage's win text whatever else happened: a
// patient may have left angry and the goal still be reached, and only the
// tenth stage of a ward opens the next one. So no win text speaks for every
// patient, and only a tenth stage's speaks of the next ward.
TEST_F(DataPackTest, WinTextsHoldForEveryWonShift)
{
    const std::wstring everyone[] = {L"every", L"nobody", L"everyone", L"whole", L"single", L"all handled"};
    const std::wstring nextWard[] = {L"next ward", L"ward awaits", L"ward to go"};
    for (int ward = 0; ward < 5; ++ward) {
        for (int stage = 0; stage < 10; ++stage) {
            char key[32];
            std::snprintf(key, sizeof key, "STAGE_%02d_%02d_WIN", ward, stage);
            const StringTable::Entry* entry = sPack->strings.FindEntry(key);
            ASSERT_NE(entry, nullptr) << key;
            std::wstring text = entry->mText;
            std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
            for (const std::wstring& claim : everyone)
                EXPECT_EQ(text.find(claim), std::wstring::npos) << key << " speaks for every patient";
            for (const std::wstring& claim : nextWard)
                EXPECT_TRUE(stage == 9 || text.find(claim) == std::wstring::npos)
                    << key << " promises the next ward, which this stage does not open";
        }
    }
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
        {"MenuBuyItemDialog.xml",
         {"HeartCount", "Sold1", "Sold2", "Panel.UpgradeButtons.Cost1", "Panel.UpgradeButtons.Cost2",
          "Panel.UpgradeButtons.Cost3"},
         // The clinic buys or cancels; the layout closes the dialog.
         {{"Upgrade1Button", "ID_BACK", ""},
          {"Upgrade2Button", "ID_BACK", ""},
          {"Upgrade3Button", "ID_BACK", ""},
          {"CancelButton", "ID_BACK", ""}},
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

    for (const Scene::VariablePtr& variable : scene->GetVariables())
        if (variable->mFields)
            ExpectButtonResourcesExist(*variable);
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

// The summary of a won and of a lost shift offer the same two choices: each
// choice stands at the same place in both rows, so that the hand that
// pressed Continue after a win finds it there after a loss.
TEST_F(DataPackTest, SummaryRowsOfAWonAndALostShiftAgreeOnTheirPlaces)
{
    const std::shared_ptr<Scene> scene = Scene::Create();
    ASSERT_TRUE(scene->Load("properties/menu/MenuSummary.xml")) << scene->GetLastError();
    const auto placeOf = [&scene](const char* button) {
        const Scene::VariablePtr variable = scene->GetVariable(button);
        const Clip::ClipPtr host = variable && variable->mFields ? scene->GetClip("_root." + Field(*variable, "clip"))
                                                                 : nullptr;
        return host ? host->GetWorldPosition() : VelaVector2(-1.0f, -1.0f);
    };
    for (const auto& [won, lost] : {std::pair{"ContinueButton", "Continue2Button"}, std::pair{"Retry2Button", "RetryButton"}}) {
        const VelaVector2 a = placeOf(won);
        const VelaVector2 b = placeOf(lost);
        EXPECT_GE(a.x, 0.0f) << won;
        EXPECT_EQ(a.x, b.x) << won << " and " << lost;
        EXPECT_EQ(a.y, b.y) << won << " and " << lost;
    }
}

namespace {
// A text as the shift summary shows it: its key set on the layout's text the
// way the ward sets it, the widest of its lines in the font the layout gives
// that text, and the width of the line the layout gives it (the line does not
// wrap, so a wider text runs past the panel's edge).
struct SummaryLineFit {
    float widest = -1.0f;
    float box = -1.0f;
};

SummaryLineFit FitInSummary(const Scene& summary, const std::string& path, const std::string& key)
{
    SummaryLineFit fit;
    SetChildTextWithShadows(summary.GetRoot(), path, key);
    const Clip::ClipPtr clip = summary.GetClip("_root." + path);
    const auto text = clip ? std::dynamic_pointer_cast<TRenderableString2>(clip->GetContent()) : nullptr;
    if (!text || !text->GetFont() || text->GetTextKey() != key)
        return fit;
    fit.box = text->GetBoxWidth();
    for (const TRenderableString2::Line& line : text->GetLines())
        fit.widest = std::max(fit.widest, line.width);
    return fit;
}

void ExpectFitsInSummary(const Scene& summary, const std::string& path, const std::string& key)
{
    const SummaryLineFit fit = FitInSummary(summary, path, key);
    EXPECT_GT(fit.widest, 0.0f) << key << " is not shown in " << path;
    EXPECT_LE(fit.widest, fit.box) << key << " is " << fit.widest << " px wide on the line " << path << " of "
                                   << fit.box << " px";
}

std::shared_ptr<Scene> LoadSummary()
{
    const std::shared_ptr<Scene> scene = Scene::Create();
    EXPECT_TRUE(scene->Load("properties/menu/MenuSummary.xml")) << scene->GetLastError();
    return scene;
}
} // namespace

// Every line of the shift summary fits the width its layout gives it: the
// texts the layout names, and the lines the ward puts under the result in
// place of the stage's own (each stage's win and lose texts are measured
// with their stage).
TEST_F(DataPackTest, SummaryLinesFitTheirWidth)
{
    const std::shared_ptr<Scene> summary = LoadSummary();
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Panel.GoalReachedText", "SUMMARY_WON_PATIENTS_LOST"}};
    VisitClips(summary->GetRoot(), [&lines](const Clip& clip) {
        const auto text = std::dynamic_pointer_cast<TRenderableString2>(clip.GetContent());
        const std::string path = clip.GetFullPath();
        if (text && !text->GetTextKey().empty() && path.compare(0, 6, "_root.") == 0)
            lines.emplace_back(path.substr(6), text->GetTextKey());
    });
    EXPECT_GE(lines.size(), 10u);
    for (const auto& [path, key] : lines)
        ExpectFitsInSummary(*summary, path, key);
}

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
// stops there by itself, whose picture fills the screen once shown, and which
// holds its complete caption long enough to be read (a second, and a second
// for every twelve letters) before it moves on; buttons, pictures and texts
// that all exist.
TEST_F(DataPackTest, CutscenesPlayToTheirEndAndNameWhatExists)
{
    std::vector<std::string> files;
    for (int stage = 0; stage < 10; ++stage)
        files.push_back("properties\\cutscene\\PostCutscene_00_0" + std::to_string(stage) + ".xml");
    files.push_back("properties\\cutscene\\PostCutscene_04_09.xml");
    constexpr int kFramesPerSecond = 60;
    constexpr int kLettersPerSecond = 12;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::shared_ptr<Scene> scene = Scene::Create();
        ASSERT_TRUE(scene->Load(file)) << scene->GetLastError();
        const Clip::ClipPtr slides = scene->GetClip("_root.Slides");
        ASSERT_TRUE(slides && slides->GetChildCount() > 0);
        for (const auto& slide : slides->GetChildren()) {
            std::shared_ptr<TTimeAnimation> timeline;
            VisitClips(slide, [&timeline](const Clip& clip) {
                if (!timeline)
                    timeline = std::dynamic_pointer_cast<TTimeAnimation>(clip.GetContent());
            });
            ASSERT_TRUE(timeline) << slide->GetName();
            const int finish = timeline->GetNamedFrame("finish", 0);
            const int captionComplete = timeline->GetNamedFrame("next", 0);
            ASSERT_GT(finish, 0) << slide->GetName();
            ASSERT_GE(captionComplete, 0) << slide->GetName();
            std::size_t letters = 0;
            VisitClips(slide, [&letters](const Clip& clip) {
                if (const auto text = std::dynamic_pointer_cast<TRenderableString2>(clip.GetContent()))
                    if (const StringTable::Entry* entry = sPack->strings.FindEntry(text->GetTextKey()))
                        letters += entry->mText.size();
            });
            EXPECT_GT(letters, 0u) << slide->GetName();
            EXPECT_GE(finish - captionComplete,
                      kFramesPerSecond + kFramesPerSecond * static_cast<int>(letters) / kLettersPerSecond)
                << slide->GetName() << " moves on before its " << letters << " letters can be read";
            timeline->PlayFromStart();
            timeline->AdvanceFrames(captionComplete);
            VisitClips(slide, [&slide](const Clip& clip) {
                const auto picture = std::dynamic_pointer_cast<TImageExRenderable>(clip.GetContent());
                if (!picture || !picture->GetImage())
                    return;
                // A picture is drawn centred on its clip.
                const VelaVector2 centre = clip.GetWorldPosition();
                const float halfWidth = static_cast<float>(picture->GetWidth()) / 2.0f;
                const float halfHeight = static_cast<float>(picture->GetHeight()) / 2.0f;
                EXPECT_LE(centre.x - halfWidth, 0.0f) << slide->GetName() << " " << clip.GetName();
                EXPECT_LE(centre.y - halfHeight, 0.0f) << slide->GetName() << " " << clip.GetName();
                EXPECT_GE(centre.x + halfWidth, 1024.0f) << slide->GetName() << " " << clip.GetName();
                EXPECT_GE(centre.y + halfHeight, 768.0f) << slide->GetName() << " " << clip.GetName();
            });
            timeline->AdvanceFrames(finish + 1 - captionComplete);
            EXPECT_FALSE(timeline->IsPlaying()) << slide->GetName() << " stops at its finish";
        }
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

// ---- the wards: every stage of every level file ------------------------------

namespace {

struct WardStageCase {
    std::string mLevel; // "Level_NN": level file, resource group and music set
    int mStage;         // 10 is the endless shift
    std::uint32_t mMask;
};

const char* const kWardLevels[] = {"Level_00", "Level_01", "Level_02", "Level_03", "Level_04"};

// Test names say which ward and stage failed.
void PrintTo(const WardStageCase& stage, std::ostream* out)
{
    *out << stage.mLevel << " stage " << stage.mStage;
}

// Stages 0 to 9 and the endless shift of every ward.
std::vector<WardStageCase> WardStageCases()
{
    std::vector<WardStageCase> cases;
    for (const char* level : kWardLevels)
        for (int stage = 0; stage <= 10; ++stage)
            cases.push_back({level, stage, stage == 10 ? 0x400u : 1u << stage});
    return cases;
}

// The source spot that hands out each item type a patient of the ward may ask for.
const std::pair<const char*, const char*> kSpotOfItem[] = {
    {"Medicine", "PharmacyDef"}, {"Chart", "ChartDef"},       {"Syringe", "SyringeDef"},
    {"Clothes", "ClothesDef"},   {"Flowers", "FlowerBasketDef"}, {"Pills", "PillsDef"},
    {"FirstAidKit", "FirstAidKitDef"}, {"IceCream", "IceCreamDef"}, {"Bucket", "MopDef"},
    {"Laundry", "LaundryDef"}};

// The ward's scene as the level screen loads it for one stage, and its
// configuration read by the ward's own configuration code.
struct LoadedWard {
    std::shared_ptr<Scene> scene;
    std::shared_ptr<TInfirmaryConfig> config;
    std::shared_ptr<TGraph> graph;
    std::uint32_t mask = 0;

    bool Has(const std::string& path) const { return scene->GetClip(path) != nullptr; }
    TGraph::NodePtr Node(const std::string& id) const
    {
        const auto nodes = graph->GetNodesById(id, mask);
        return nodes.empty() ? nullptr : nodes.front();
    }
    // Reachable on the stage's layer from where the nurse starts.
    bool Reachable(const TGraph::NodePtr& node) const
    {
        const auto start = Node("ChartDef");
        return start && node && (start == node || !graph->GetPath(start, node, mask).empty());
    }
};

} // namespace

// What an operation needs: the room's record, clip, layers and parts, a
// doctor with a record, and the "Surgery" node where paramedic and doctor
// meet the patient, with a "Paramedic" node on its floor (the surgery errand
// places the doctor there).
void ExpectSurgeryRoomWorks(const LoadedWard& ward)
{
    const auto record = ward.config->FindRoomConfig("SurgeryRoom");
    ASSERT_TRUE(record);
    for (const char* part : {"SurgeryRoom.Interior", "SurgeryRoom.Sign", "SurgeryRoom.ProgressBar.Icon",
                             "SurgeryRoom.ProgressBar.Progress.Bar", "SurgeryRoomDoors.LeftDoor.Image",
                             "SurgeryRoomDoors.RightDoor.Close", "SurgeryRoomHealth.Health", "Characters.Doctor01.AnimIdle",
                             "Characters.Doctor01.AnimWalkLeft"})
        EXPECT_TRUE(ward.Has(std::string("_root.") + part)) << part;
    EXPECT_TRUE(ward.config->FindCharacterConfig("Doctor"));
    const auto surgery = ward.Node("Surgery");
    ASSERT_TRUE(surgery);
    EXPECT_TRUE(ward.Reachable(surgery));
    const auto paramedics = ward.graph->GetNodesById("Paramedic", ward.mask);
    EXPECT_TRUE(std::any_of(paramedics.begin(), paramedics.end(), [&surgery](const TGraph::NodePtr& node) {
        return node->mName.compare(0, 7, surgery->mName, 0, 7) == 0;
    })) << "no paramedic waits on the surgery room's floor";
}

// What a visit needs: a visitor with a record and its walks, and the
// "Entrance" it comes in by.
void ExpectVisitorsCome(const LoadedWard& ward)
{
    EXPECT_TRUE(ward.config->FindCharacterConfig("Visitor"));
    EXPECT_TRUE(ward.Has("_root.Characters.Visitor01.AnimIdle"));
    EXPECT_TRUE(ward.Has("_root.Characters.Visitor01.AnimWalkRight"));
    EXPECT_TRUE(ward.Reachable(ward.Node("Entrance")));
}

// Requests no source serves: a restless patient roams between two "ADHD"
// nodes at least until caught; a heal and a scream take the patient to its
// room's door, where the nurse's visit ends them. True when the item is one of them.
bool ExpectSpecialRequestWorks(const LoadedWard& ward, const std::string& item)
{
    if (item == "ADHD") {
        const auto spots = ward.graph->GetNodesById("ADHD", ward.mask);
        EXPECT_GE(spots.size(), 2u) << "a restless patient roams between two \"ADHD\" nodes at least";
        for (const auto& spot : spots)
            EXPECT_TRUE(ward.Reachable(spot)) << spot->mName;
        return true;
    }
    return item == "Heal" || item == "Scream";
}

class DataPackWardTest : public DataPackTest, public ::testing::WithParamInterface<WardStageCase> {
public:
    // The ward's scene and records for one stage, as the level screen loads them.
    static LoadedWard LoadStage(const WardStageCase& stage)
    {
        EXPECT_TRUE(Manager().LoadGroupNow("CommonGame")) << Manager().GetErrorText();
        EXPECT_TRUE(Manager().LoadGroupNow(stage.mLevel)) << Manager().GetErrorText();
        LoadedWard ward;
        ward.mask = stage.mMask;
        ward.scene = Scene::Create();
        ward.scene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
        ward.scene->SetLayerMask(ward.mask);
        EXPECT_TRUE(ward.scene->Load("properties\\level\\" + stage.mLevel + ".xml")) << ward.scene->GetLastError();
        ward.config = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(ward.scene, std::atoi(stage.mLevel.c_str() + 6),
                                                                         stage.mStage, stage.mStage == 10);
        ward.graph = GetFirstGraph(ward.scene);
        return ward;
    }

protected:
    LoadedWard Load() { return LoadStage(GetParam()); }
};

TEST_P(DataPackWardTest, StageRecordSchedulesKnownPatientsWithTheirLooks)
{
    const LoadedWard ward = Load();
    const auto stage = ward.config->GetCurrentStageConfig();
    ASSERT_TRUE(stage);
    EXPECT_GT(stage->mTime, 60.0f);
    EXPECT_LT(stage->mGoalPoints, stage->mExpertPoints);
    for (const std::string* key : {&stage->mBriefingText, &stage->mWinText, &stage->mLoseText})
        EXPECT_TRUE(HasText(*key)) << *key;
    ASSERT_GE(stage->mCustomerNames.size(), 5u);
    // A patient's time counts from the previous patient's planned arrival:
    // each one of a career shift is planned to arrive with a good part of the
    // shift still to go (the spawner lets none in after the time is up).
    ASSERT_EQ(stage->mArrivalTimes.size(), stage->mCustomerNames.size());
    float arrival = 0.0f;
    for (const float gap : stage->mArrivalTimes) {
        EXPECT_GE(gap, 0.0f);
        arrival += gap;
    }
    if (GetParam().mStage != 10) {
        EXPECT_LT(arrival, stage->mTime * 0.8f) << "the last patient is planned " << arrival << " s into the shift";
    }
    // Serving every request of every scheduled patient must reach the goal,
    // before any bonus: a stage that cannot be won is a broken stage.
    std::string requestPoints;
    const auto points = ward.scene->GetVariable("RequestPoints");
    ASSERT_TRUE(points && points->mFields);
    float reachable = 0.0f;
    for (std::size_t i = 0; i < stage->mCustomerNames.size(); ++i) {
        const std::string& name = stage->mCustomerNames[i];
        EXPECT_EQ(stage->mArrivalIndices[i], 0) << name << " arrives at the one desk of the ward";
        const auto patient = std::dynamic_pointer_cast<TInfirmaryPatientConfig>(ward.config->FindCustomerConfig(name));
        ASSERT_TRUE(patient) << name;
        const Clip::ClipPtr look = ward.scene->GetClip("_library." + patient->mTemplate);
        ASSERT_TRUE(look) << patient->mTemplate;
        const Clip::ClipPtr health = look->FindChild("Health");
        ASSERT_TRUE(health) << patient->mTemplate;
        ASSERT_EQ(health->GetChildCount(), 5u) << patient->mTemplate;
        for (const Clip::ClipPtr& heart : health->GetChildren())
            EXPECT_TRUE(heart->FindChild("Icon") && heart->FindChild("HalfIcon")) << heart->GetFullPath();
        for (const char* anim : {"AnimReception.Normal", "AnimReception.Angry", "AnimRoom.Normal.Front",
                                 "AnimRoom.Irritated.Front", "AnimRoom.Angry.Front", "AnimPick", "AnimWheelchair", "AnimWheelchairLeft",
                                 "AnimWheelchairRight",
                                 "AnimJoy", "AnimWalkLeft", "AnimWalkRight", "AnimWalkUp", "AnimWalkDown"})
            EXPECT_TRUE(look->FindChild(anim)) << patient->mTemplate << "." << anim;
        ASSERT_FALSE(patient->mRequests.empty()) << name;
        for (const TRequestConfig& request : patient->mRequests) {
            const TInfirmaryItemType* type = FindItemTypeById(request.mRequestId);
            ASSERT_TRUE(type) << name;
            const std::string item = type->mName;
            EXPECT_TRUE(ward.Has("_library.Items." + item + ".Request")) << item;
            if (item == "Visitor") {
                ExpectVisitorsCome(ward);
                continue;
            }
            if (item == "Surgery") {
                // No source: a paramedic and the doctor take the patient to the surgery room.
                ExpectSurgeryRoomWorks(ward);
                continue;
            }
            if (ExpectSpecialRequestWorks(ward, item))
                continue;
            EXPECT_TRUE(ward.Has("_library.Items." + item + ".Item")) << item;
            requestPoints.clear();
            EXPECT_TRUE(points->GetString(item, requestPoints, "")) << "RequestPoints lacks " << item;
            reachable += static_cast<float>(std::atoi(requestPoints.c_str()));
            const auto spot = std::find_if(std::begin(kSpotOfItem), std::end(kSpotOfItem),
                                           [&](const auto& entry) { return item == entry.first; });
            ASSERT_NE(spot, std::end(kSpotOfItem)) << item << " has no source the nurse can fetch it from";
            const auto source = ward.scene->GetVariable(spot->second);
            ASSERT_TRUE(source && source->mFields) << spot->second;
            // The world leaves out a spot whose group misses the stage's layer.
            std::string group;
            int groupMask = -1;
            if (source->GetString("group", group, ""))
                ParseGroupMask(group, groupMask, -1);
            EXPECT_NE(static_cast<std::uint32_t>(groupMask) & ward.mask, 0u) << spot->second << " is off this stage";
            EXPECT_TRUE(ward.Reachable(ward.Node(spot->second))) << spot->second;
        }
    }
    EXPECT_GE(reachable, stage->mGoalPoints);
}

TEST_P(DataPackWardTest, RoomsOfTheStageHaveClipsLayersDoorsAndReachableSpots)
{
    const LoadedWard ward = Load();
    ASSERT_TRUE(ward.graph);
    int rooms = 0;
    for (const auto& [key, record] : ward.config->GetRoomMap()) {
        const auto room = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(record);
        if (!room || (static_cast<std::uint32_t>(room->mGroupMask) & ward.mask) == 0)
            continue;
        ++rooms;
        EXPECT_EQ(room->mClip, key) << "room numbers come from the clip name";
        EXPECT_GT(room->mWidth, 0) << key;
        EXPECT_GT(room->mHeight, 0) << key;
        for (const char* part : {"", ".Patient", ".Visitor", ".Stand", ".Item", ".Flowers", "Overlay.Request",
                                 "Overlay.Health", "Doors.LeftDoor.Image", "Doors.LeftDoor.Open",
                                 "Doors.LeftDoor.Close", "Doors.RightDoor.Image"})
            EXPECT_TRUE(ward.Has("_root." + room->mClip + part)) << room->mClip << part;
        EXPECT_TRUE(ward.Reachable(ward.Node(key + "Def"))) << key;
    }
    EXPECT_GE(rooms, 3);
    // A department's panel has a slot per room of the stage and both
    // backgrounds; its patients show a combo icon there.
    for (const auto& [key, record] : ward.config->GetRecordMap()) {
        const auto department = std::dynamic_pointer_cast<TInfirmaryDepartmentConfig>(record);
        if (!department)
            continue;
        EXPECT_GT(department->mPoints, 0) << key;
        const Clip::ClipPtr panel = ward.scene->GetClip("_root." + key);
        ASSERT_TRUE(panel) << key;
        EXPECT_TRUE(panel->FindChild("Background.Normal") && panel->FindChild("Background.Active")) << key;
        std::size_t open = 0;
        for (const int number : department->mRoomNumbers) {
            char name[16];
            std::snprintf(name, sizeof(name), "Room%02d", number);
            const auto room = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(ward.config->FindRoomConfig(name));
            open += room && (static_cast<std::uint32_t>(room->mGroupMask) & ward.mask) ? 1 : 0;
        }
        const Clip::ClipPtr slots = panel->FindChild("Slots");
        ASSERT_TRUE(slots) << key;
        EXPECT_EQ(slots->GetChildCount(), open) << key;
        for (const Clip::ClipPtr& look : ward.scene->GetClip("_library")->GetChildren())
            if (look->GetName().compare(0, 7, "Patient") == 0) {
                EXPECT_TRUE(look->FindChild("ComboIcon")) << look->GetName();
            }
    }
    ASSERT_TRUE(ward.config->FindRoomConfig("SurgeryRoom"));
    EXPECT_TRUE(ward.Has("_root.SurgeryRoom.Interior"));
}

TEST_P(DataPackWardTest, ReceptionPlacesAndSourcesAreOnTheWalkingGraph)
{
    const LoadedWard ward = Load();
    ASSERT_TRUE(ward.graph);
    ASSERT_TRUE(ward.Node("ChartDef"));
    int places = 0;
    for (const auto& node : ward.graph->GetNodes()) {
        if (node->mId.size() != 17 || node->mId.compare(0, 11, "Reception00") != 0 || !(node->mGroup & ward.mask))
            continue;
        ++places;
        EXPECT_TRUE(ward.Reachable(node)) << node->mId;
        EXPECT_TRUE(ward.Reachable(ward.graph->FindNode(node->mName + "Nurse"))) << node->mName << "Nurse";
    }
    EXPECT_GE(places, 2);
    // Paramedics fetch patients from a "Paramedic" node of the patient's floor
    // (the first seven characters of a node's name): the desk's on the ground
    // floor, a room's on the floor of its definition node; they take them out
    // by the "Entrance" downstairs.
    std::set<std::string> paramedicFloors;
    for (const char* id : {"Paramedic", "Entrance"}) {
        const auto nodes = ward.graph->GetNodesById(id, ward.mask);
        ASSERT_FALSE(nodes.empty()) << id;
        for (const auto& node : nodes) {
            if (std::string(id) == "Paramedic") {
                paramedicFloors.insert(node->mName.substr(0, 7));
            } else {
                EXPECT_EQ(node->mName.compare(0, 7, "Floor00"), 0) << node->mName;
            }
            EXPECT_TRUE(ward.Reachable(node)) << node->mName;
        }
    }
    EXPECT_TRUE(paramedicFloors.count("Floor00")) << "no \"Paramedic\" node by the desk";
    for (const auto& node : ward.graph->GetNodes()) {
        const bool roomDefinition = node->mId.size() == 9 && node->mId.compare(0, 4, "Room") == 0 &&
                                    node->mId.compare(6, 3, "Def") == 0;
        if (!roomDefinition || !(node->mGroup & ward.mask))
            continue;
        EXPECT_TRUE(paramedicFloors.count(node->mName.substr(0, 7)))
            << node->mId << " is on a floor without a \"Paramedic\" node";
    }
    for (const auto& node : ward.graph->GetNodes())
        EXPECT_EQ(node->mName.compare(0, 5, "Floor"), 0) << node->mName << " names no floor";
    for (const auto& [name, variable] : ward.scene->GetVariableMap()) {
        if (name.size() < 4 || name.compare(name.size() - 3, 3, "Def") != 0)
            continue;
        ASSERT_TRUE(variable->mFields) << name;
        EXPECT_TRUE(ward.Reachable(ward.Node(name))) << name;
        std::string width;
        EXPECT_TRUE(variable->GetString("width", width, "") && std::atoi(width.c_str()) > 0) << name;
    }
}

// An elevator is a variable "ElevatorShaftNN" with the car's size, a clip of
// that name with a floor clip (and sliding doors) per stop, a car with slots,
// its record "ElevatorNNCfg", and a shaft node "ElevatorShaftNNFloorFF" per
// floor clip that stands on floor FF and is reachable: the characters read
// the shaft from characters 13-14 of the id and the floor from 20-21.
TEST_P(DataPackWardTest, ElevatorsHaveFloorsDoorsSlotsRecordsAndShaftNodes)
{
    const LoadedWard ward = Load();
    ASSERT_TRUE(ward.graph);
    for (const auto& [name, variable] : ward.scene->GetVariableMap()) {
        if (name.compare(0, 13, "ElevatorShaft") != 0)
            continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(name.size(), 15u);
        int width = 0;
        int height = 0;
        variable->GetInt("Width", width, 0);
        variable->GetInt("Height", height, 0);
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        EXPECT_TRUE(ward.config->FindElevatorConfig(std::atoi(name.c_str() + 13)));
        const Clip::ClipPtr shaft = ward.scene->GetClip("_root." + name);
        ASSERT_TRUE(shaft);
        EXPECT_TRUE(shaft->FindChild("Elevator.Slot01"));
        int floors = 0;
        for (const Clip::ClipPtr& floor : shaft->GetChildren()) {
            if (floor->GetName().compare(0, 5, "Floor") != 0)
                continue;
            ++floors;
            for (const char* part : {"LeftDoor.Image", "LeftDoor.Open", "LeftDoor.Close", "RightDoor.Image",
                                     "RightDoor.Open", "RightDoor.Close"})
                EXPECT_TRUE(floor->FindChild(part)) << floor->GetName() << "." << part;
            const auto stop = ward.Node(name + floor->GetName());
            ASSERT_TRUE(stop) << floor->GetName();
            EXPECT_EQ(stop->mName.compare(0, 7, floor->GetName()), 0) << stop->mName;
            EXPECT_EQ(TCharacter::GetShaftNumber(stop), std::atoi(name.c_str() + 13));
            EXPECT_EQ(TCharacter::GetShaftFloor(stop), std::atoi(floor->GetName().c_str() + 5));
            EXPECT_FLOAT_EQ(floor->GetWorldPosition().y, stop->mY) << "the car stops level with the node";
            EXPECT_TRUE(ward.Reachable(stop)) << stop->mName;
        }
        EXPECT_GE(floors, 2);
    }
}

TEST_P(DataPackWardTest, CharactersHaveRecordsAnimationsCartAndWheelchairs)
{
    const LoadedWard ward = Load();
    EXPECT_TRUE(ward.config->FindCharacterConfig("Nurse"));
    const Clip::ClipPtr nurse = ward.scene->GetClip("_root.Characters.Nurse");
    ASSERT_TRUE(nurse);
    for (const char* anim : {"AnimIdle", "AnimWalkLeft", "AnimWalkRight", "AnimWalkUp", "AnimWalkDown"})
        EXPECT_TRUE(nurse->FindChild(anim)) << anim;
    // A looping gesture never ends, and the nurse's queue would wait on it for ever.
    for (const char* gesture : {"AnimDeny", "AnimClean", "AnimGoOut"}) {
        const Clip::ClipPtr clip = nurse->FindChild(gesture);
        ASSERT_TRUE(clip) << gesture;
        const auto content = std::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent());
        ASSERT_TRUE(content && content->GetImage()) << gesture;
        const ImageAnimation* animation = content->GetImage()->GetAnimInfo();
        EXPECT_TRUE(!animation || animation->mAnimType == ImageAnimation::kNone ||
                    animation->mAnimType == ImageAnimation::kOnce)
            << gesture;
    }
    const Clip::ClipPtr cart = nurse->FindChild("Cart");
    ASSERT_TRUE(cart && cart->GetChildCount() > 0);
    const Clip::ClipPtr grade = cart->GetChildAt(0);
    for (const char* facing : {"Left", "Right", "DownLeft", "DownRight", "UpLeft", "UpRight"}) {
        EXPECT_TRUE(grade->FindChild(facing)) << facing;
        EXPECT_TRUE(grade->FindChild(std::string("Slots.Slot01.") + facing)) << facing;
    }
    EXPECT_TRUE(ward.config->FindCharacterConfig("Paramedic"));
    int paramedics = 0;
    for (const Clip::ClipPtr& child : ward.scene->GetClip("_root.Characters")->GetChildren()) {
        if (child->GetName().compare(0, 9, "Paramedic") != 0)
            continue;
        ++paramedics;
        for (const char* part : {"AnimIdle", "AnimWalkLeft", "Wheelchair.Left.Patient", "Wheelchair.Right.Patient"})
            EXPECT_TRUE(child->FindChild(part)) << child->GetName() << "." << part;
    }
    EXPECT_GE(paramedics, 1);
}

TEST_P(DataPackWardTest, ScreenPartsTemplatesAndIdsTheWardUsesExist)
{
    const LoadedWard ward = Load();
    for (const char* clip :
         {"_root.Characters", "_root.RequestQueue", "_root.DraggedPatient", "_root.MovableEffects",
          "_root.EndOfShift", "_root.PointEffects", "_root.LargePointEffects", "_root.HUD.PointCount",
          "_root.HUD.TimeLeft", "_root.HUD.HeartCount", "_root.HUD.TimeProgressBar",
          "_root.HUD.GoalPointsProgressBar", "_root.HUD.ExpertPointsProgressBar",
          "_root.HUD.GoalTextContainer.GoalPointsText", "_root.HUD.GoalTextContainer.GoalText",
          "_root.HUD.ExpertTextContainer.ExpertPointsText", "_root.HUD.ExpertTextContainer.ExpertText",
          "_library.RequestQueueTemplate.Background", "_library.RequestQueueTemplate.Number",
          "_library.RequestQueueTemplate.Checked", "_library.RequestQueueTemplate.Canceled",
          "_library.PointEffect.Line00.Text", "_library.PointEffect.Line01.Text",
          "_library.LargePointEffect.Line00.Text"})
        EXPECT_TRUE(ward.Has(clip)) << clip;
    // The level screen draws the bars cut to the share reached; drawn by the
    // scene as well, they would always show full.
    for (const char* bar : {"TimeProgressBar", "GoalPointsProgressBar", "ExpertPointsProgressBar"}) {
        const Clip::ClipPtr clip = ward.scene->GetClip(std::string("_root.HUD.") + bar);
        const auto picture = clip ? std::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent()) : nullptr;
        ASSERT_TRUE(picture) << bar;
        EXPECT_FALSE(picture->IsDrawEnabled()) << bar;
    }
    for (const char* effect : {"HeartPointsParticle", "HealingParticle", "BrunhildaParticle"})
        EXPECT_TRUE(ward.Has(std::string("_library.") + effect + ".Image")) << effect;
    const auto pause = ward.scene->GetVariable("PauseButton");
    ASSERT_TRUE(pause && pause->mFields);
    std::string pauseClip;
    pause->GetString("clip", pauseClip, "");
    EXPECT_TRUE(ward.Has("_root." + pauseClip));
    for (const Scene::VariablePtr& variable : ward.scene->GetVariables())
        if (variable->mFields)
            ExpectButtonResourcesExist(*variable);
    const Clip::ClipPtr health = ward.scene->GetClip("_root.HUD.Health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->GetChildCount(), 5u);
    for (const char* id : {"SOUND_H_ADD_TASK", "SOUND_H_CLEAR_ACTIONS", "SOUND_H_ITEM_PICK_UP", "SOUND_H_ITEM_DROP",
                           "SOUND_H_USE_MOP", "SOUND_H_USE_TRASH", "SOUND_H_REQUEST_DONE", "SOUND_H_NEW_PATIENT",
                           "SOUND_H_LAUNDRY", "SOUND_H_FIREWORKS", "SOUND_H_SHIFT_END", "SOUND_H_SHIFT_END_FAIL",
                           "SOUND_H_PATIENT_MOVED", "SOUND_H_BUY_UPGRADE", "SOUND_H_NEW_REQUEST", "SOUND_H_SIREN",
                           "SOUND_H_PATIENT_CURED", "SOUND_H_CURTAIN_SHOW", "SOUND_H_CURTAIN_HIDE"})
        EXPECT_NO_THROW(Manager().GetSoundIdOrThrow(id)) << id;
    for (const char* id : {"PARTICLE_H_FIREWORKS", "PARTICLE_H_FIREWORKS2", "PARTICLE_H_VICTORY", "PARTICLE_H_LOVE"})
        EXPECT_TRUE(Manager().GetParticleOrThrow(id)) << id;
    for (const char* key : {"COMMON_LEVEL", "POINT_CHART", "POINT_MEDKIT", "POINT_LAUNDRY", "POINT_SYRINGE",
                            "POINT_FLOWERS", "POINT_SHEETS", "POINT_MOP", "POINT_FAST_SERVICE", "POINT_PATIENT_MOVED",
                            "POINT_PATIENT_HEALED", "POINT_NO_MORE_PILLS", "POINT_GOAL_REACHED",
                            "POINT_EXPERT_REACHED", "POINT_TREATMENT_MATCHING", "POINT_PAIR_MACHING", "UNKNOWN"})
        EXPECT_TRUE(HasText(key)) << key;
    const std::shared_ptr<Scene> sets = Scene::Create();
    ASSERT_TRUE(sets->Load("properties\\MusicSetList.xml"));
    const Clip::ClipPtr music = sets->GetClip("_root." + GetParam().mLevel);
    ASSERT_TRUE(music && music->GetChildCount() > 0);
    EXPECT_NO_THROW(Manager().GetMusicFileOrThrow(music->GetChildAt(0)->GetName()));
}

// Every effect the ward fires by a clip's path, found as the level screen
// finds it: a new request and a bag of laundry left at each room of the
// stage (beside the room's request bubble), the bags handed in at the laundry
// machine and its bubbles, a department's new combo, a heart lost from a
// patience meter (the HUD's and every patient look's). Each must be an
// emitter that draws a picture: the screen goes on without a missing effect
// and says so only in the debug log.
TEST_P(DataPackWardTest, EveryEffectTheWardFiresIsAnEmitterWithItsPicture)
{
    const LoadedWard ward = Load();
    std::vector<std::string> fired;
    for (const auto& [key, record] : ward.config->GetRoomMap()) {
        const auto room = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(record);
        if (!room || (static_cast<std::uint32_t>(room->mGroupMask) & ward.mask) == 0)
            continue;
        const Clip::ClipPtr request = ward.scene->GetClip("_root." + room->mClip + "Overlay.Request");
        ASSERT_TRUE(request && request->GetParent()) << key;
        for (const char* effect : {"NewRequestParticle", "NewLaundryParticle"})
            fired.push_back(request->GetParent()->GetFullPath() + ".RequestParticle." + effect);
    }
    ASSERT_FALSE(fired.empty());
    if (ward.Node("LaundryDef")) {
        fired.push_back("IMAGE_H_00_LAUNDRY");
        fired.push_back("_root.ParticleBubbles");
    }
    for (const auto& [key, record] : ward.config->GetRecordMap())
        if (std::dynamic_pointer_cast<TInfirmaryDepartmentConfig>(record))
            for (const char* effect : {".Particle.Combo", ".Particle.Combo2"})
                fired.push_back("_root." + key + effect);
    std::vector<Clip::ClipPtr> meters = {ward.scene->GetClip("_root.HUD.Health")};
    for (const Clip::ClipPtr& look : ward.scene->GetClip("_library")->GetChildren())
        if (const Clip::ClipPtr health = look->FindChild("Health"))
            meters.push_back(health);
    for (const Clip::ClipPtr& meter : meters) {
        ASSERT_TRUE(meter);
        for (const Clip::ClipPtr& heart : meter->GetChildren())
            fired.push_back(heart->GetFullPath() + ".Particle");
    }
    for (const std::string& path : fired) {
        const auto system = TGameBase::FindSceneParticle(ward.scene, path);
        ASSERT_TRUE(system) << "no emitter at " << path;
        EXPECT_TRUE(system->IsTextured()) << path << " draws no picture (" << system->GetTexturePath() << ")";
    }
}

// What the newcomers of the later stages look up: a patient's pet (its
// library template with its walks, the "Intruder" record pets read, a
// bedside node "RoomNNVisitor" per room of the stage, the bubble of the Pet
// request), intruders (their clip with its walks, the record, the "Intruder"
// spots and a ground-floor entrance on their stages), the mop's puddle
// (the "WaterSplash" layer and the library's "WaterSlpash"), and a double
// room's pair (the "PatientPair" record and the passive half's heart bubble).
TEST_P(DataPackWardTest, PetsIntrudersPuddlesAndPairsFindWhatTheyLookUp)
{
    const LoadedWard ward = Load();
    ASSERT_TRUE(ward.graph);
    const auto stage = ward.config->GetCurrentStageConfig();
    ASSERT_TRUE(stage);
    std::set<std::string> pets;
    for (const std::string& name : stage->mCustomerNames) {
        const auto patient = std::dynamic_pointer_cast<TInfirmaryPatientConfig>(ward.config->FindCustomerConfig(name));
        if (patient && !patient->mPetTemplate.empty())
            pets.insert(patient->mPetTemplate);
    }
    for (const std::string& pet : pets) {
        SCOPED_TRACE(pet);
        for (const char* anim : {"AnimIdle", "AnimWalk", "AnimWalkLeft", "AnimWalkRight"})
            EXPECT_TRUE(ward.Has("_library." + pet + "." + anim)) << anim;
        EXPECT_TRUE(ward.config->FindCharacterConfig("Intruder"));
        EXPECT_TRUE(ward.Has("_library.Items.Pet.Request"));
        for (const auto& [key, record] : ward.config->GetRoomMap()) {
            const auto room = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(record);
            if (!room || (static_cast<std::uint32_t>(room->mGroupMask) & ward.mask) == 0)
                continue;
            EXPECT_TRUE(ward.Reachable(ward.Node(key + "Visitor"))) << key << "Visitor";
        }
    }
    for (const Clip::ClipPtr& child : ward.scene->GetClip("_root.Characters")->GetChildren()) {
        if (child->GetName().compare(0, 8, "Intruder") != 0)
            continue;
        SCOPED_TRACE(child->GetName());
        for (const char* anim : {"AnimIdle", "AnimWalkLeft", "AnimWalkRight", "AnimWalkUp", "AnimWalkDown"})
            EXPECT_TRUE(child->FindChild(anim)) << anim;
        EXPECT_TRUE(ward.config->FindCharacterConfig("Intruder"));
        if ((child->GetGroup() & ward.mask) == 0)
            continue;
        const auto spots = ward.graph->GetNodesById("Intruder", ward.mask);
        EXPECT_FALSE(spots.empty());
        for (const auto& spot : spots)
            EXPECT_TRUE(ward.Reachable(spot)) << spot->mName;
        const auto entrances = ward.graph->GetNodesById("Entrance", ward.mask);
        EXPECT_TRUE(std::any_of(entrances.begin(), entrances.end(),
                                [](const TGraph::NodePtr& node) { return node->mName.compare(0, 7, "Floor00") == 0; }));
    }
    const auto mop = ward.scene->GetVariable("MopDef");
    if (mop && mop->mFields) {
        EXPECT_TRUE(ward.Has("_root.WaterSplash"));
        EXPECT_TRUE(ward.Has("_library.WaterSlpash.Image"));
    }
    bool paired = false;
    for (const auto& [key, record] : ward.config->GetRoomMap()) {
        const auto room = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(record);
        paired = paired || (room && room->mPair >= 0 && (static_cast<std::uint32_t>(room->mGroupMask) & ward.mask));
    }
    if (paired) {
        const auto pair = std::dynamic_pointer_cast<TInfirmaryPatientConfig>(ward.config->FindCustomerConfig("PatientPair"));
        ASSERT_TRUE(pair);
        EXPECT_FALSE(pair->mRequests.empty());
        EXPECT_TRUE(ward.Has("_library.Items.Heart.Request"));
    }
}

INSTANTIATE_TEST_SUITE_P(Wards, DataPackWardTest, ::testing::ValuesIn(WardStageCases()),
                         [](const ::testing::TestParamInfo<WardStageCase>& testInfo) {
                             const WardStageCase& stage = testInfo.param;
                             return "Level" + stage.mLevel.substr(6) + (stage.mStage == 10 ? std::string("Endless")
                                                                                 : "Stage" + std::to_string(stage.mStage));
                         });

// The ward's own actors made from the pack's level for each stage: every room,
// the nurse, the paramedics and the desk build; the nurse walks to every spot
// and fills her cart; a scheduled patient waits at the desk and lies in a room,
// showing a picture in both.
TEST_P(DataPackWardTest, ActorsBuildFromTheLevelAndTheNurseReachesEverySpot)
{
    const LoadedWard loaded = Load();
    const auto ward = TestSupport::FakeWard::Make(loaded.scene);
    ward->config = loaded.config;
    for (const auto& [key, record] : loaded.config->GetRoomMap()) {
        const auto roomRecord = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(record);
        if (!roomRecord || (static_cast<std::uint32_t>(roomRecord->mGroupMask) & loaded.mask) == 0)
            continue;
        const auto room = TInfirmaryRoom::Create(ward, roomRecord);
        ASSERT_TRUE(room) << key;
        EXPECT_EQ(room->GetDoors().size(), 2u) << key;
        ward->rooms.push_back(room);
    }
    ASSERT_FALSE(ward->rooms.empty());
    const auto desk = TReception::Create(0, ward);
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->GetSlots().size(), 3u);
    for (const Clip::ClipPtr& child : loaded.scene->GetClip("_root.Characters")->GetChildren()) {
        if (child->GetName().compare(0, 9, "Paramedic") == 0) {
            EXPECT_TRUE(TInfirmaryParamedic::Create(ward, child)) << child->GetName();
        }
    }

    // Elevators as the world makes them, in the order of their variables, so
    // that shaft NN is elevator NN.
    for (const auto& [name, variable] : loaded.scene->GetVariableMap())
        if (name.compare(0, 13, "ElevatorShaft") == 0)
            ward->elevators.push_back(TElevator::Create(name, ward));

    const auto nurse = TInfirmaryNurse::Create(ward, loaded.scene->GetClip("_root.Characters.Nurse"));
    ASSERT_TRUE(nurse);
    nurse->PlaceAtNode(loaded.Node("ChartDef"));
    std::vector<std::string> spots;
    for (const auto& [name, variable] : loaded.scene->GetVariableMap())
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "Def") == 0)
            spots.push_back(name);
    for (const auto& room : ward->rooms)
        spots.push_back(room->GetClip()->GetName() + "Def");
    for (const std::string& spot : spots) {
        bool arrived = false;
        nurse->WalkTo(loaded.Node(spot), [&arrived] { arrived = true; });
        for (int step = 0; step < 600 && !arrived; ++step) {
            nurse->Update(0.05f);
            for (const auto& elevator : ward->elevators)
                elevator->Update(0.05f);
        }
        EXPECT_TRUE(arrived) << spot << " not reached in 30 s";
    }
    for (const char* item : {"Medicine", "Chart", "Syringe"}) {
        int type = -1;
        ASSERT_TRUE(FindItemTypeByName(type, item));
        EXPECT_TRUE(nurse->PickUpItem(type)) << item;
    }

    const auto stage = loaded.config->GetCurrentStageConfig();
    ASSERT_TRUE(stage && !stage->mCustomerNames.empty());
    const auto record =
        std::dynamic_pointer_cast<TInfirmaryPatientConfig>(loaded.config->FindCustomerConfig(stage->mCustomerNames[0]));
    ASSERT_TRUE(record);
    const Clip::ClipPtr characters = loaded.scene->GetClip("_root.Characters");
    const Clip::ClipPtr copy = characters->AddChildCopy(loaded.scene->GetClip("_library." + record->mTemplate));
    ASSERT_TRUE(copy);
    copy->SetName("Patient00");
    const auto patient = TInfirmaryPatient::Create(ward, copy, record);
    ASSERT_TRUE(patient);
    ASSERT_TRUE(patient->GetPatience());
    EXPECT_EQ(patient->GetPatience()->GetMaxLevel(), 5);
    patient->SetReceptionSlot(desk->AssignSlot(patient));
    patient->SetState(EPatientState::Reception);
    patient->MoveToWaitPoint();
    ASSERT_TRUE(patient->GetCurrentAnimation());
    EXPECT_TRUE(patient->GetCurrentAnimation()->GetContent()) << "no picture at the desk";
    const auto room = ward->rooms.front();
    patient->AssignRoom(room);
    room->SetPatient(patient);
    patient->EnterRoom(nullptr, nullptr);
    patient->SetState(EPatientState::InRoom);
    ASSERT_TRUE(patient->GetCurrentAnimation());
    EXPECT_EQ(patient->GetCurrentAnimation()->GetName(), "Front");
    EXPECT_TRUE(patient->GetCurrentAnimation()->GetContent()) << "no picture in bed";
    patient->DropCallbacks();
    nurse->DropCallbacks();
}

// The ward's world built from the stage as the level screen builds it: not
// refused, with an elevator per shaft, every department, every visitor and the
// surgery room; then a minute and
// a half of play in which every patient who arrives is sent to a free room
// (as a drag from the desk does): the paramedics wheel them there, by
// elevator where the rooms are on another floor, and they lie in bed.
TEST_P(DataPackWardTest, TheWorldBuildsFromTheStageAndPatientsReachTheirBeds)
{
    const LoadedWard loaded = Load();
    const auto application =
        TestSupport::MakeWardApplication(std::atoi(GetParam().mLevel.c_str() + 6), GetParam().mStage % 10,
                                         GetParam().mStage == 10);
    const auto screen = TestSupport::WardLevelScreen::Make(loaded.scene, application);
    const auto world = TInfirmaryImpl::Create(screen);
    ASSERT_TRUE(world) << "the world refused the stage";
    std::size_t shafts = 0;
    for (const auto& [name, variable] : loaded.scene->GetVariableMap())
        shafts += name.compare(0, 13, "ElevatorShaft") == 0 ? 1 : 0;
    EXPECT_EQ(world->mElevators.size(), shafts);
    std::size_t departments = 0;
    for (const auto& [key, record] : loaded.config->GetRecordMap())
        departments += std::dynamic_pointer_cast<TInfirmaryDepartmentConfig>(record) ? 1 : 0;
    EXPECT_EQ(world->mDepartments.size(), departments);
    std::size_t visitors = 0;
    for (const Clip::ClipPtr& child : loaded.scene->GetClip("_root.Characters")->GetChildren())
        visitors += child->GetName().compare(0, 7, "Visitor") == 0 ? 1 : 0;
    EXPECT_EQ(world->mVisitors.size(), visitors);
    EXPECT_TRUE(world->mSurgeryRoom);
    world->mState = EInfirmaryState::kPlay;
    int bedded = 0;
    std::set<const void*> seated;
    for (int frame = 0; frame < 900; ++frame) {
        world->mCommandManager->Update(0.1f);
        if (world->GetState() == EInfirmaryState::kPlay)
            world->UpdatePlay(0.1f);
        for (const auto& patient : world->mPatients) {
            if (!patient)
                continue;
            if (patient->GetPatientState() == EPatientState::InRoom && seated.count(patient.get()) &&
                seated.erase(patient.get()))
                ++bedded;
            if (patient->GetPatientState() != EPatientState::Reception || patient->GetRoom())
                continue;
            for (const auto& [number, room] : world->mRooms) {
                if (!room || room->GetPatient() || room->GetOccupant())
                    continue;
                room->SetPatient(patient);
                patient->AssignRoom(room);
                patient->MoveToWaitPoint();
                seated.insert(patient.get());
                break;
            }
        }
    }
    EXPECT_GE(bedded, 2) << "patients sent to rooms did not reach their beds";
    world->EndLevel();
}

// The scene leaves out a picture whose id no manifest defines, without a word:
// every picture, particle and font the level file names must exist.
TEST_F(DataPackTest, EveryResourceTheWardLevelsNameIsDefined)
{
    ASSERT_TRUE(Manager().LoadGroupNow("CommonGame")) << Manager().GetErrorText();
    for (const std::string level : kWardLevels) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Manager().LoadGroupNow(level)) << Manager().GetErrorText();
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(PakLoadFile("properties/level/" + level + ".xml", kPakMaxScene, bytes), PakLoadResult::Loaded);
        const std::string text(bytes.begin(), bytes.end());
        int named = 0;
        for (const char* attribute : {" Path=\"", " sFont=\""}) {
            for (std::size_t at = text.find(attribute); at != std::string::npos; at = text.find(attribute, at + 1)) {
                const std::size_t first = at + std::strlen(attribute);
                const std::string id = text.substr(first, text.find('"', first) - first);
                ++named;
                if (id.compare(0, 9, "PARTICLE_") == 0)
                    EXPECT_NO_THROW(Manager().GetParticleOrThrow(id)) << id;
                else if (id.compare(0, 5, "FONT_") == 0)
                    EXPECT_TRUE(Manager().GetFont(id)) << id;
                else
                    EXPECT_TRUE(Manager().GetImage(id)) << id;
            }
        }
        EXPECT_GT(named, 100);
    }
}

// The clinic's level file: the names the clinic looks up, and for every item
// it sells a button, grade clips "<Item>_1".. in order, prices, tooltip
// texts and the buy dialog's picture of it (two children per grade).
TEST_F(DataPackTest, ClinicSellsEveryItemItShowsWithItsGradesPricesAndTexts)
{
    const std::shared_ptr<Scene> scene = Scene::Create();
    scene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
    ASSERT_TRUE(scene->Load("properties\\level\\Clinic.xml")) << scene->GetLastError();
    const Clip::ClipPtr root = scene->GetRoot();
    for (const char* name : {"HeartCount", "UpgradeEnabled.Title", "UpgradeEnabled.Hint", "UpgradeDisabled", "Tutorial"})
        EXPECT_TRUE(root->FindChild(name)) << name;
    EXPECT_TRUE(GetImageRenderable(root->FindChild("UpgradeEnabled")->GetChildAt(0))) << "the tooltip's size";
    for (const char* name : {"BackButton", "ResetButton", "TutorialNextButton", "TutorialSkipButton"})
        EXPECT_TRUE(scene->GetVariable(name)) << name;

    const std::shared_ptr<Scene> dialog = Scene::Create();
    ASSERT_TRUE(dialog->Load("properties/menu/MenuBuyItemDialog.xml")) << dialog->GetLastError();

    const auto config = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(scene);
    ASSERT_FALSE(config->GetUpgradeMap().empty());
    for (const auto& [name, record] : config->GetUpgradeMap()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(record->mGlobal) << "bought furniture stays whatever level is played";
        EXPECT_TRUE(record->IsAvailable(config) || !record->mDependency.empty());
        for (const auto& level : record->mLevels) {
            EXPECT_GT(level->mPrice, 0);
            for (const std::string& path : level->GetClipSet()->mPaths) {
                const Clip::ClipPtr item = root->FindChild(path);
                ASSERT_TRUE(item) << path;
                EXPECT_EQ(path.substr(path.find('.') + 1), name) << "the item is named like its record";
                const int grades = static_cast<int>(item->GetChildCount());
                EXPECT_TRUE(grades >= 1 && grades <= 3) << path;
                for (int grade = 1; grade <= grades; ++grade)
                    EXPECT_TRUE(root->FindChild(TClinicGame::GradeClipPath(path, grade))) << path << " " << grade;
                const Clip::ClipPtr picture = dialog->GetRoot()->FindChild(path);
                ASSERT_TRUE(picture) << "the buy dialog shows " << path;
                EXPECT_EQ(static_cast<int>(picture->GetChildCount()), 2 * grades) << path;
            }
        }
        std::string title, hint, text;
        record->mSection->GetString("title", title, "");
        record->mSection->GetString("hint", hint, "");
        record->mSection->GetString("text", text, "");
        EXPECT_TRUE(HasText(title)) << title;
        EXPECT_TRUE(HasText(hint)) << hint;
        // The clinic appends the bought count to the caption's text.
        EXPECT_TRUE(HasText(text)) << text;
        for (const char* image : {"normal", "check", "over", "check_disabled"}) {
            std::string id;
            record->mSection->GetString(image, id, "");
            EXPECT_TRUE(Manager().GetImage(id)) << image << " " << id;
        }
    }
}

// ---- texts against the stages they speak of ----------------------------------

namespace {

// What a player meets on one stage, for the texts that speak of it.
struct StageFacts {
    std::set<std::string> sources;  // the counters on the stage, by spot
    std::set<std::string> requests; // what the stage's patients ask for
    int rooms = 0;                  // rooms open on the stage
    int wardRooms = 0;              // rooms of the ward on any stage
    bool upstairs = false;          // the ward has a floor above the ground floor
    bool departments = false;
    bool pets = false;
    bool strangers = false;
    bool helicopter = false;
    bool ambulance = false;
    bool children = false; // a patient of the stage is drawn with a child's figure
};

bool OnLayer(const std::string& group, std::uint32_t mask)
{
    int groupMask = -1;
    if (!group.empty())
        ParseGroupMask(group, groupMask, -1);
    return (static_cast<std::uint32_t>(groupMask) & mask) != 0;
}

bool ClipOnStage(const LoadedWard& ward, const std::string& path)
{
    const Clip::ClipPtr clip = ward.scene->GetClip(path);
    return clip && (clip->GetGroup() & ward.mask) != 0;
}

StageFacts FactsOf(const LoadedWard& ward)
{
    StageFacts facts;
    for (const auto& [item, spot] : kSpotOfItem) {
        const auto source = ward.scene->GetVariable(spot);
        std::string group;
        if (source && source->mFields && (source->GetString("group", group, ""), OnLayer(group, ward.mask)))
            facts.sources.insert(spot);
    }
    if (const auto stage = ward.config->GetCurrentStageConfig())
        for (const std::string& name : stage->mCustomerNames) {
            const auto patient =
                std::dynamic_pointer_cast<TInfirmaryPatientConfig>(ward.config->FindCustomerConfig(name));
            if (!patient)
                continue;
            facts.pets = facts.pets || !patient->mPetTemplate.empty();
            // The patients' looks differ by their gowns' tint; a child would need a child's picture.
            if (const Clip::ClipPtr look = ward.scene->GetClip("_library." + patient->mTemplate))
                VisitClips(look, [&facts](const Clip& part) {
                    const auto picture = std::dynamic_pointer_cast<TImageExRenderable>(part.GetContent());
                    facts.children =
                        facts.children || (picture && picture->GetImagePath().find("CHILD") != std::string::npos);
                });
            for (const TRequestConfig& request : patient->mRequests)
                if (const TInfirmaryItemType* type = FindItemTypeById(request.mRequestId))
                    facts.requests.insert(type->mName);
        }
    for (const auto& [key, record] : ward.config->GetRoomMap()) {
        const auto room = std::dynamic_pointer_cast<TInfirmaryRoomConfig>(record);
        if (!room || key.compare(0, 4, "Room") != 0)
            continue;
        ++facts.wardRooms;
        facts.rooms += (static_cast<std::uint32_t>(room->mGroupMask) & ward.mask) != 0 ? 1 : 0;
    }
    for (const auto& node : ward.graph->GetNodes())
        facts.upstairs = facts.upstairs || node->mName.compare(0, 7, "Floor00") != 0;
    for (const auto& [key, record] : ward.config->GetRecordMap())
        facts.departments = facts.departments || std::dynamic_pointer_cast<TInfirmaryDepartmentConfig>(record);
    if (const Clip::ClipPtr characters = ward.scene->GetClip("_root.Characters"))
        for (const Clip::ClipPtr& child : characters->GetChildren())
            facts.strangers =
                facts.strangers || (child->GetName().compare(0, 8, "Intruder") == 0 && (child->GetGroup() & ward.mask));
    facts.helicopter = ClipOnStage(ward, "_root.Helicopter");
    facts.ambulance = ClipOnStage(ward, "_root.Ambulance");
    return facts;
}

std::wstring LowerText(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Where `word` begins a word of `text` (both lower case), from `from` on.
std::size_t FindWord(const std::wstring& text, const std::wstring& word, std::size_t from = 0)
{
    for (std::size_t at = text.find(word, from); at != std::wstring::npos; at = text.find(word, at + 1))
        if (at == 0 || !std::iswalpha(text[at - 1]))
            return at;
    return std::wstring::npos;
}

// The words by which a text names a counter or what it hands out.
struct CounterWord {
    const wchar_t* mWord;
    const char* mSpot;
};
const CounterWord kCounterWords[] = {
    {L"chart", "ChartDef"},          {L"pharmacy", "PharmacyDef"}, {L"medicine", "PharmacyDef"},
    {L"injection", "SyringeDef"},    {L"gown", "ClothesDef"},      {L"flower", "FlowerBasketDef"},
    {L"pill", "PillsDef"},           {L"first aid", "FirstAidKitDef"}, {L"ice cream", "IceCreamDef"},
    {L"laundry", "LaundryDef"},      {L"mop", "MopDef"},           {L"puddle", "MopDef"},
    {L"trash", "TrashDef"}};

// The caption each counter shows under it.
const std::pair<const char*, const char*> kCounterLabels[] = {
    {"ChartDef", "SOURCE_CHART"},        {"PharmacyDef", "SOURCE_PHARMACY"}, {"SyringeDef", "SOURCE_SYRINGE"},
    {"ClothesDef", "SOURCE_CLOTHES"},    {"FlowerBasketDef", "SOURCE_FLOWERS"}, {"PillsDef", "SOURCE_PILLS"},
    {"FirstAidKitDef", "SOURCE_FIRST_AID"}, {"IceCreamDef", "SOURCE_ICE_CREAM"}, {"LaundryDef", "SOURCE_LAUNDRY"},
    {"MopDef", "SOURCE_MOP"},            {"TrashDef", "SOURCE_TRASH"}};

// The words by which a text names what a ward brings, and whether the stage brings it.
struct FeatureWords {
    std::vector<const wchar_t*> mWords;
    std::function<bool(const StageFacts&)> mHas;
};
std::function<bool(const StageFacts&)> Asks(const char* item)
{
    return [item](const StageFacts& facts) { return facts.requests.count(item) > 0; };
}
const FeatureWords kFeatureWords[] = {
    {{L"surgery", L"operation", L"theatre"}, Asks("Surgery")},
    {{L"visitor"}, Asks("Visitor")},
    {{L"runaway", L"run off", L"restless"}, Asks("ADHD")},
    {{L"scream", L"panic"}, Asks("Scream")},
    {{L"healing"}, Asks("Heal")},
    {{L"upstairs", L"downstairs", L"floor above", L"elevator", L"lift"}, [](const StageFacts& f) { return f.upstairs; }},
    {{L"department"}, [](const StageFacts& f) { return f.departments; }},
    {{L"dog"}, [](const StageFacts& f) { return f.pets; }},
    {{L"stranger"}, [](const StageFacts& f) { return f.strangers; }},
    {{L"helicopter"}, [](const StageFacts& f) { return f.helicopter; }},
    {{L"ambulance"}, [](const StageFacts& f) { return f.ambulance; }},
};

// Everything a text names that the stage must have: counters, what the ward
// brings, and how many rooms are open. Returns what it names that the stage lacks.
std::vector<std::string> NamedButMissing(const std::wstring& text, const StageFacts& facts)
{
    std::vector<std::string> missing;
    const auto say = [](const std::wstring& word) { return std::string(word.begin(), word.end()); };
    for (const CounterWord& counter : kCounterWords)
        if (FindWord(text, counter.mWord) != std::wstring::npos && !facts.sources.count(counter.mSpot))
            missing.push_back(say(counter.mWord) + " (no " + counter.mSpot + " on the stage)");
    for (const FeatureWords& feature : kFeatureWords)
        for (const wchar_t* word : feature.mWords)
            if (FindWord(text, word) != std::wstring::npos && !feature.mHas(facts))
                missing.push_back(say(word));
    const wchar_t* const ordinals[] = {L"first", L"second", L"third", L"fourth", L"fifth", L"sixth", L"seventh"};
    for (int n = 2; n <= 7; ++n)
        if (FindWord(text, std::wstring(ordinals[n - 1]) + L" room") != std::wstring::npos && facts.rooms != n)
            missing.push_back(say(ordinals[n - 1]) + " room (" + std::to_string(facts.rooms) + " rooms open)");
    for (const wchar_t* whole : {L"whole ward is open", L"every room is open"})
        if (text.find(whole) != std::wstring::npos && facts.rooms != facts.wardRooms)
            missing.push_back(say(whole) + " (" + std::to_string(facts.rooms) + " of " +
                              std::to_string(facts.wardRooms) + " rooms open)");
    return missing;
}

// The people a player clicks on, whom a text never calls "it".
const wchar_t* const kClickedPeople[] = {L"stranger", L"runaway"};

// What a text read on the stage says of the ward's people that its figures do
// not show: children, where every patient is drawn grown up (the looks differ
// by their gowns' tint) unless one of the stage has a child's picture; a
// stranger walked out, where the nurse walks up to one, who then leaves
// alone; a person the player clicks on called "it".
std::vector<std::string> PeopleNotAsDrawn(const std::wstring& text, const StageFacts& facts)
{
    std::vector<std::string> wrong;
    for (const wchar_t* word : {L"child", L"kid"})
        if (FindWord(text, word) != std::wstring::npos && !facts.children)
            wrong.push_back("children, whom no patient of the stage is drawn as");
    for (const wchar_t* walk : {L"shows it out", L"shows them out", L"sees them out", L"escort"})
        if (text.find(walk) != std::wstring::npos)
            wrong.push_back(std::string(walk, walk + std::wcslen(walk)) + ", which the nurse does to nobody");
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find_first_of(L".!?", start), text.size());
        const std::wstring sentence = text.substr(start, end - start);
        start = end + 1;
        std::size_t it = FindWord(sentence, L"it");
        while (it != std::wstring::npos && it + 2 < sentence.size() && std::iswalpha(sentence[it + 2]))
            it = FindWord(sentence, L"it", it + 1);
        if (it == std::wstring::npos)
            continue;
        for (const wchar_t* person : kClickedPeople)
            if (FindWord(sentence, person) != std::wstring::npos)
                wrong.push_back("a " + std::string(person, person + std::wcslen(person)) + " called \"it\"");
    }
    return wrong;
}

} // namespace

namespace {

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The caption drawn under a counter, in lower case.
std::wstring CaptionOf(const StringTable& strings, const std::string& spot)
{
    for (const auto& [counter, label] : kCounterLabels)
        if (spot == counter)
            if (const StringTable::Entry* caption = strings.FindEntry(label))
                return LowerText(caption->mText);
    return std::wstring();
}

// The texts a player reads on the stage: its briefing, win and lose texts,
// and its tips, each with the spot its step sends the nurse to.
std::vector<std::pair<std::string, std::string>> StageTexts(const LoadedWard& ward, const TLevelConfig& stage)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const std::string* key : {&stage.mBriefingText, &stage.mWinText, &stage.mLoseText})
        texts.emplace_back(*key, "");
    const Clip::ClipPtr tutorial = ward.scene->GetClip("_root.Tutorial");
    if (!tutorial || (tutorial->GetGroup() & ward.mask) == 0)
        return texts;
    for (const Clip::ClipPtr& step : tutorial->GetChildren()) {
        const Clip::ClipPtr text = step->FindChild("Hint.Text");
        const auto renderable = text ? std::dynamic_pointer_cast<TRenderableString2>(text->GetContent()) : nullptr;
        if ((step->GetGroup() & ward.mask) == 0 || !renderable)
            continue;
        const Clip::ClipPtr action = step->FindChild("Action");
        texts.emplace_back(renderable->GetTextKey(),
                           action && action->GetChildCount() > 0 ? action->GetChildAt(0)->GetName() : "");
    }
    return texts;
}

// The places a text may say where they are: counters by what they hand out
// or by their captions, the desk, the rooms and the lift.
std::vector<std::wstring> PlaceWords(const StringTable& strings)
{
    std::vector<std::wstring> places = {L"desk", L"reception", L"room", L"elevator", L"lift"};
    for (const CounterWord& counter : kCounterWords)
        places.push_back(counter.mWord);
    for (const auto& [spot, label] : kCounterLabels)
        places.push_back(CaptionOf(strings, spot));
    return places;
}

// Where a place a text names stands on the stage.
TGraph::NodePtr PlaceNode(const LoadedWard& ward, const StringTable& strings, const std::wstring& place)
{
    for (const CounterWord& counter : kCounterWords)
        if (place == counter.mWord)
            return ward.Node(counter.mSpot);
    for (const auto& [spot, label] : kCounterLabels)
        if (place == CaptionOf(strings, spot))
            return ward.Node(spot);
    if (place == L"desk" || place == L"reception")
        return ward.Node("Reception00Slot01");
    if (place == L"room")
        return ward.Node("Room01Def");
    for (const auto& node : ward.graph->GetNodes())
        if (node->mId.compare(0, 13, "ElevatorShaft") == 0 && (node->mGroup & ward.mask))
            return node;
    return nullptr;
}

// Where the words a text puts right after a place say it stands.
const std::pair<const wchar_t*, std::function<bool(const TGraphNode&)>> kPositionWords[] = {
    {L"at the bottom left", [](const TGraphNode& n) { return n.mX < 1024.0f / 3 && n.mY > 768.0f / 2; }},
    {L"on the right", [](const TGraphNode& n) { return n.mX > 1024.0f / 2; }},
    {L"on the left", [](const TGraphNode& n) { return n.mX < 1024.0f / 2; }},
    {L"downstairs", [](const TGraphNode& n) { return n.mName.compare(0, 7, "Floor00") == 0; }},
    {L"upstairs", [](const TGraphNode& n) { return n.mName.compare(0, 7, "Floor00") != 0; }},
};

// What a text says right after the word at `at`, past "counter", "is",
// "are" and "opens": "the Gowns counter is downstairs" gives "downstairs".
std::wstring SaidAfter(const std::wstring& text, std::size_t at)
{
    while (at < text.size() && std::iswalpha(text[at]))
        ++at;
    std::wstringstream rest(text.substr(at));
    std::wstring word;
    while (rest >> word)
        if (word != L"counter" && word != L"is" && word != L"are" && word != L"opens") {
            std::wstring tail;
            std::getline(rest, tail);
            return word + tail;
        }
    return std::wstring();
}

// "<item> from the <place>" pairs of a text: the word before and the word after.
std::vector<std::pair<std::wstring, std::wstring>> FetchedFrom(const std::wstring& text)
{
    const std::wstring from = L" from the ";
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + 1)) {
        const std::size_t space = text.find_last_of(L' ', at - 1);
        const std::size_t wordStart = space == std::wstring::npos ? 0 : space + 1;
        const std::size_t placeStart = at + from.size();
        pairs.emplace_back(text.substr(wordStart, at - wordStart),
                           text.substr(placeStart, text.find_first_of(L" .,:;!", placeStart) - placeStart));
    }
    return pairs;
}

} // namespace

// The first shift's tips, every briefing and every stage's closing texts name
// only counters and places that the stage shows, by the captions drawn under
// the counters, where they are; a tip that sends the nurse to a counter names
// it by its caption, nothing names a letter the ward does not draw, and
// nothing speaks of the ward's people otherwise than they are drawn and move.
TEST_P(DataPackWardTest, TipsAndBriefingsNameOnlyWhatTheStageShows)
{
    const LoadedWard ward = Load();
    ASSERT_TRUE(ward.graph);
    const StageFacts facts = FactsOf(ward);
    const auto stage = ward.config->GetCurrentStageConfig();
    ASSERT_TRUE(stage);
    const StringTable& strings = sPack->strings;
    const std::vector<std::wstring> places = PlaceWords(strings);
    for (const auto& [key, spot] : StageTexts(ward, *stage)) {
        SCOPED_TRACE(key);
        const StringTable::Entry* entry = strings.FindEntry(key);
        ASSERT_NE(entry, nullptr);
        const std::wstring& shown = entry->mText;
        const std::wstring text = LowerText(shown);
        for (const std::string& missing : NamedButMissing(text, facts))
            ADD_FAILURE() << "names " << missing;
        for (const std::string& wrong : PeopleNotAsDrawn(text, facts))
            ADD_FAILURE() << "speaks of " << wrong;
        // A letter in brackets stood for a counter once; the counters show captions.
        for (std::size_t at = shown.find(L'('); at != std::wstring::npos; at = shown.find(L'(', at + 1))
            EXPECT_FALSE(at + 2 < shown.size() && std::iswupper(shown[at + 1]) && shown[at + 2] == L')')
                << "names the letter " << Narrow(shown.substr(at, 3));
        // The place an item is fetched from is the counter that hands it out.
        for (const auto& [item, place] : FetchedFrom(text))
            for (const CounterWord& counter : kCounterWords)
                if (item.compare(0, std::wcslen(counter.mWord), counter.mWord) == 0) {
                    EXPECT_EQ(CaptionOf(strings, counter.mSpot).compare(0, place.size(), place), 0)
                        << "fetches " << Narrow(item) << " from the " << Narrow(place) << ", not from its counter";
                }
        // "<place> on the right", "<place> counter is downstairs": the place stands there.
        for (const std::wstring& place : places)
            for (std::size_t at = FindWord(text, place); at != std::wstring::npos; at = FindWord(text, place, at + 1)) {
                const std::wstring said = SaidAfter(text, at + place.size());
                for (const auto& [position, there] : kPositionWords) {
                    if (said.compare(0, std::wcslen(position), position) != 0)
                        continue;
                    const TGraph::NodePtr node = PlaceNode(ward, strings, place);
                    ASSERT_TRUE(node) << Narrow(place) << " is not on the stage";
                    EXPECT_TRUE(there(*node)) << Narrow(place) << " is not " << Narrow(position) << " but at "
                                              << node->mX << ", " << node->mY << " (" << node->mName << ")";
                }
            }
        // A step that sends the nurse to a counter names it by its caption.
        for (const auto& [counter, label] : kCounterLabels)
            if (spot.find(counter) != std::string::npos) {
                EXPECT_NE(FindWord(text, CaptionOf(strings, counter)), std::wstring::npos)
                    << "sends the nurse to " << counter << " without naming its caption";
            }
    }
}

// The stage's win and lose texts are drawn on the summary's line under the
// result, which does not wrap: each fits it.
TEST_P(DataPackWardTest, WinAndLoseTextsFitTheSummaryLine)
{
    const LoadedWard ward = Load();
    const auto stage = ward.config->GetCurrentStageConfig();
    ASSERT_TRUE(stage);
    const std::shared_ptr<Scene> summary = LoadSummary();
    for (const std::string& key : {stage->mWinText, stage->mLoseText})
        ExpectFitsInSummary(*summary, "Panel.GoalReachedText", key);
}

// The days a story slide may announce and a stage's texts may speak of.
const wchar_t* const kOccasions[] = {L"inspect", L"holiday", L"storm", L"school", L"flu", L"cold snap"};

std::set<std::wstring> OccasionsIn(const std::wstring& text)
{
    std::set<std::wstring> named;
    for (const wchar_t* occasion : kOccasions)
        if (FindWord(text, occasion) != std::wstring::npos)
            named.insert(occasion);
    return named;
}

// A story slide between two stages speaks of tomorrow: it promises only what
// the next stage has (its counters, what its patients bring, its rooms), the
// next stage's briefing, win and lose texts speak of no other day than the
// one it announces (inspection day, not the holidays), and each story has
// pictures of its own.
TEST_F(DataPackTest, StoriesPromiseOnlyWhatTheNextStageHas)
{
    std::map<std::shared_ptr<Image>, std::string> pictureOwners;
    for (int stage = 0; stage < 10; ++stage) {
        const std::string story = "00_0" + std::to_string(stage);
        SCOPED_TRACE(story);
        const std::shared_ptr<Scene> scene = Scene::Create();
        ASSERT_TRUE(scene->Load("properties\\cutscene\\PostCutscene_" + story + ".xml")) << scene->GetLastError();
        const WardStageCase next = stage < 9 ? WardStageCase{"Level_00", stage + 1, 1u << (stage + 1)}
                                             : WardStageCase{"Level_01", 0, 1u};
        const LoadedWard ward = DataPackWardTest::LoadStage(next);
        ASSERT_TRUE(ward.config && ward.graph);
        const StageFacts facts = FactsOf(ward);
        int captions = 0;
        std::set<std::wstring> announced;
        VisitClips(scene->GetRoot(), [&](const Clip& clip) {
            if (const auto text = std::dynamic_pointer_cast<TRenderableString2>(clip.GetContent())) {
                if (text->GetTextKey().compare(0, 9, "CUTSCENE_") != 0 || !HasText(text->GetTextKey()))
                    return;
                const StringTable::Entry* caption = sPack->strings.FindEntry(text->GetTextKey());
                if (caption->mText.size() < 20) // the buttons
                    return;
                ++captions;
                for (const std::wstring& occasion : OccasionsIn(LowerText(caption->mText)))
                    announced.insert(occasion);
                for (const std::string& missing : NamedButMissing(LowerText(caption->mText), facts))
                    ADD_FAILURE() << text->GetTextKey() << " promises " << missing << ", which " << next.mLevel
                                  << " stage " << next.mStage << " does not have";
            }
            if (const auto picture = std::dynamic_pointer_cast<TImageExRenderable>(clip.GetContent())) {
                const std::shared_ptr<Image> image = picture->GetImage();
                if (!image || clip.GetName() == "Backdrop")
                    return;
                const auto owner = pictureOwners.emplace(image, story).first;
                EXPECT_EQ(owner->second, story) << clip.GetName() << " shows the picture of story " << owner->second;
            }
        });
        EXPECT_GE(captions, 1);
        const auto stageRecord = ward.config->GetCurrentStageConfig();
        ASSERT_TRUE(stageRecord);
        for (const std::string* key : {&stageRecord->mBriefingText, &stageRecord->mWinText, &stageRecord->mLoseText}) {
            const StringTable::Entry* entry = sPack->strings.FindEntry(*key);
            ASSERT_NE(entry, nullptr) << *key;
            for (const std::wstring& occasion : OccasionsIn(LowerText(entry->mText)))
                EXPECT_TRUE(announced.empty() || announced.count(occasion))
                    << *key << " speaks of " << Narrow(occasion) << " after a story that announces "
                    << Narrow(*announced.begin());
        }
    }
}
