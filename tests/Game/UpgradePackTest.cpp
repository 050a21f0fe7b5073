// The ward upgrades of the built data pack, for every stage of every ward, as
// the upgrade break and its shop dialog look them up: each upgrade record is
// one the ward reads its numbers from, its levels name badge clips the ward
// has, stage bits that offer it on the stage, texts the string table holds and
// an icon the manifest defines; its section makes a shop button whose
// pictures, font, sounds and caption exist; the shop's rows fit above its Back
// button; and the level screen has the "ShopButton" of the endless break.
#include "Support/LevelConfigFixtures.h"
#include "Support/PackSceneServices.h"
#include "Support/ResourceFiles.h"

#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/Config/TRoomConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/TClipSet.h"
#include "Engine/TUpgrade.h"
#include "Engine/TValueSet.h"
#include "Game/TInfirmaryConfig.h"

#include "Base/Files/Pak.h"
#include "Base/ResourceSoundLoader.h"
#include "Base/Text/StringTable.h"
#include "Renderer/Image.h"
#include "Scene/Clip.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Particles/kpeResourceParticleFactory.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/Variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Vela;

namespace {

const std::string kUpgradePackDir = CORVELLE_PACK_DIR;
const char* const kUpgradeWards[] = {"Level_00", "Level_01", "Level_02", "Level_03", "Level_04"};

// The pack mounted as the game mounts it, for the whole suite.
struct UpgradePack {
    UpgradePack()
    {
        mounted = PakInit(nullptr) && PakMount((kUpgradePackDir + "/Game.pak").c_str(), "/", false) &&
                  PakMount((kUpgradePackDir + "/Game_en.pak").c_str(), "/", false);
        manager->SetSoundLoader(sounds);
        manager->SetParticleFactory(std::make_shared<KPE::kpeResourceParticleFactory>());
        for (const char* manifest : {"properties/ResourceManifest.xml", "properties/ResourceManifest_fonts.xml",
                                     "properties/ResourceManifest_platform_images.xml"})
            read = manager->LoadManifest(manifest) && read;
        read = strings.LoadProperties("properties/localized/Text.xml") && read;
        SetSceneServices(std::make_shared<TestSupport::PackSceneServices>(*manager, strings));
    }
    ~UpgradePack()
    {
        SetSceneServices(nullptr);
        manager.reset();
        PakDeinit();
    }
    TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer> renderer;
    bool mounted = false;
    bool read = true;
    std::shared_ptr<TestSupport::CountingSoundLoader> sounds = std::make_shared<TestSupport::CountingSoundLoader>();
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
    StringTable strings;
};

struct UpgradeStageCase {
    std::string mLevel;
    int mStage; // 10: the endless shift
};

void PrintTo(const UpgradeStageCase& stage, std::ostream* out) { *out << stage.mLevel << " stage " << stage.mStage; }

std::vector<UpgradeStageCase> UpgradeStageCases()
{
    std::vector<UpgradeStageCase> cases;
    for (const char* level : kUpgradeWards)
        for (int stage = 0; stage <= 10; ++stage)
            cases.push_back({level, stage});
    return cases;
}

std::string FieldOf(const Variable& variable, const char* name)
{
    std::string value;
    variable.GetString(name, value, "");
    return value;
}

class UpgradePackTest : public ::testing::TestWithParam<UpgradeStageCase> {
protected:
    static void SetUpTestSuite() { sPack = std::make_unique<UpgradePack>(); }
    static void TearDownTestSuite() { sPack.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sPack->mounted) << "the pack is built into " << kUpgradePackDir;
        ASSERT_TRUE(sPack->read) << sPack->manager->GetErrorText();
        ASSERT_TRUE(Manager().LoadGroupNow("CommonGame")) << Manager().GetErrorText();
        ASSERT_TRUE(Manager().LoadGroupNow("MenuSimpleButtons")) << Manager().GetErrorText();
        ASSERT_TRUE(Manager().LoadGroupNow(GetParam().mLevel)) << Manager().GetErrorText();
        mMask = GetParam().mStage == 10 ? 0x400u : 1u << GetParam().mStage;
        mScene = Scene::Create();
        mScene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
        mScene->SetLayerMask(mMask);
        ASSERT_TRUE(mScene->Load("properties\\level\\" + GetParam().mLevel + ".xml")) << mScene->GetLastError();
        mConfig = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(
            mScene, std::atoi(GetParam().mLevel.c_str() + 6), GetParam().mStage, GetParam().mStage == 10);
    }

    static ResourceManager& Manager() { return *sPack->manager; }
    static bool HasText(const std::string& key) { return sPack->strings.FindEntry(key) != nullptr; }
    static bool HasImage(const std::string& id) { return !id.empty() && Manager().GetImage(id) != nullptr; }

    // Pictures, font, sounds and caption of a button's definition.
    static void ExpectButtonWorks(const Variable& button, const std::string& name)
    {
        for (const char* image : {"normal", "over", "push", "disabled"})
            EXPECT_TRUE(HasImage(FieldOf(button, image))) << name << " " << image;
        EXPECT_TRUE(Manager().GetFont(FieldOf(button, "font"))) << name;
        for (const char* sound : {"click", "enter"})
            EXPECT_TRUE(Manager().FindSoundRecord(FieldOf(button, sound))) << name << " " << sound;
        EXPECT_TRUE(HasText(FieldOf(button, "text"))) << name;
    }

    // The record the ward reads the upgrade's value from, by its upgrade-map key.
    std::shared_ptr<TUpgradeConfig> RecordTheWardReads(const std::string& key) const
    {
        if (key == "Nurse" || key == "Paramedic" || key == "Doctor")
            return mConfig->FindCharacterConfig(key);
        if (key == "Posters" || key == "ReceptionChairs")
            return mConfig->FindItemConfig(key);
        if (key == "SurgeryRoom")
            return mConfig->FindRoomConfig(key);
        if (key.compare(0, 8, "Elevator") == 0 && key.size() == 10)
            return mConfig->FindElevatorConfig(std::atoi(key.c_str() + 8));
        return nullptr;
    }

    static std::unique_ptr<UpgradePack> sPack;
    std::uint32_t mMask = 0;
    std::shared_ptr<Scene> mScene;
    std::shared_ptr<TInfirmaryConfig> mConfig;
};

std::unique_ptr<UpgradePack> UpgradePackTest::sPack;

TEST_P(UpgradePackTest, EveryUpgradeIsOfferedWithWhatItsButtonBadgeAndHintLookUp)
{
    const auto& upgrades = mConfig->GetUpgradeMap();
    ASSERT_GE(upgrades.size(), 3u) << "every ward sells a few upgrades";
    bool nurseSpeed = false;
    for (const auto& [key, record] : upgrades) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(record);
        // The ward reads this very record (a speed, a timer's pace), so a bought level changes play.
        EXPECT_EQ(RecordTheWardReads(key), record) << "no number of the ward follows this upgrade";
        nurseSpeed = nurseSpeed || key == "Nurse";
        EXPECT_TRUE(HasText(record->mTitle));
        EXPECT_TRUE(HasText(record->mHint));
        EXPECT_TRUE(HasImage(record->mIcon));
        ASSERT_TRUE(record->mSection) << "the record's section is its shop button";
        ExpectButtonWorks(*record->mSection, key);
        ASSERT_FALSE(record->mLevels.empty());
        int price = 0;
        for (std::size_t index = 0; index < record->mLevels.size(); ++index) {
            const auto& level = record->mLevels[index];
            SCOPED_TRACE("level " + std::to_string(index + 1));
            ASSERT_TRUE(level);
            EXPECT_GT(level->mPrice, price) << "each level costs points, more than the one before";
            price = level->mPrice;
            // Offered on this stage: the level's stage bits meet the stage's layer...
            EXPECT_NE(static_cast<std::uint32_t>(level->mGroupMask) & mMask, 0u);
            // ...and every clip it shows is on the ward (TUpgradeConfig::IsAvailable asks both).
            ASSERT_TRUE(level->GetClipSet());
            ASSERT_FALSE(level->GetClipSet()->mPaths.empty()) << "a bought level shows its badge";
            for (const std::string& path : level->GetClipSet()->mPaths) {
                const auto badge = mScene->GetRoot()->FindChild(path);
                ASSERT_TRUE(badge) << path;
                EXPECT_TRUE(badge->FindChild("Badge")) << path;
                EXPECT_TRUE(badge->FindChild("Icon")) << path;
            }
            EXPECT_TRUE(HasText(level->mTitle));
            EXPECT_TRUE(HasText(level->mHint));
            EXPECT_TRUE(HasImage(level->mIcon));
            ASSERT_TRUE(level->GetValueSet());
            ASSERT_FALSE(level->GetValueSet()->mValues.empty());
            EXPECT_GT(level->GetValueSet()->mValues.front(), 0.0f);
        }
        // A bought level is the factor the ward multiplies in.
        record->SetCurrentIndex(0);
        EXPECT_FLOAT_EQ(record->GetUpgradeFactor(), record->mLevels.front()->GetValueSet()->mValues.front());
        record->SetCurrentIndex(-1);
        EXPECT_FLOAT_EQ(record->GetUpgradeFactor(), 1.0f);
    }
    EXPECT_TRUE(nurseSpeed) << "every ward sells the nurse's shoes";
    // The nurse's speed follows her record's bought level.
    const auto nurse = mConfig->FindCharacterConfig("Nurse");
    ASSERT_TRUE(nurse);
    const float plain = nurse->GetSpeed();
    nurse->SetCurrentIndex(0);
    EXPECT_GT(nurse->GetSpeed(), plain);
    nurse->SetCurrentIndex(-1);
}

TEST_P(UpgradePackTest, TheShopButtonAndTheShopsRowsFitTheScreens)
{
    const auto shop = mScene->GetVariable("ShopButton");
    ASSERT_TRUE(shop && shop->mFields);
    ExpectButtonWorks(*shop, "ShopButton");
    EXPECT_TRUE(mScene->GetClip("_root." + FieldOf(*shop, "clip"))) << "the HUD holds the shop button";

    const std::shared_ptr<Scene> dialog = Scene::Create();
    ASSERT_TRUE(dialog->Load("properties/menu/MenuUpgradeDialog.xml")) << dialog->GetLastError();
    const auto rows = dialog->GetClip("_root.Buttons");
    const auto back = dialog->GetClip("_root.Back");
    const auto spacing = dialog->GetVariable("ButtonSpacing");
    ASSERT_TRUE(rows && back && spacing);
    const auto row = Manager().GetImage("IMAGE_UPGRADE_BUTTON");
    const auto panel = Manager().GetImage("IMAGE_PANEL");
    const auto backButton = Manager().GetImage("IMAGE_SMALL_BUTTON");
    ASSERT_TRUE(row && panel && backButton);
    EXPECT_LT(row->GetWidthInt(), panel->GetWidthInt()) << "a row fits the shop's panel";
    // The dialog places a hint popup by its origin, the top-left corner beside
    // the hovered row: its picture lies right of and below that point.
    for (const char* name : {"UpgradeEnabled", "UpgradeDisabled", "UpgradeTapEnabled", "UpgradeTapDisabled"}) {
        const auto popup = dialog->GetClip(std::string("_root.") + name);
        ASSERT_TRUE(popup && popup->GetChildCount() > 0) << name;
        const auto frame = popup->GetChildAt(0);
        const auto picture = Manager().GetImage("IMAGE_PANEL_SMALL");
        ASSERT_TRUE(picture);
        const float halfWidth = static_cast<float>(picture->GetWidthInt()) * frame->GetScale().x / 2.0f;
        const float halfHeight = static_cast<float>(picture->GetHeightInt()) * frame->GetScale().y / 2.0f;
        EXPECT_NEAR(frame->GetPosition().x, halfWidth, 1.0f) << name;
        EXPECT_NEAR(frame->GetPosition().y, halfHeight, 1.0f) << name;
    }
    EXPECT_LE(row->GetHeightInt(), std::atoi(spacing->mValue.c_str())) << "rows do not overlap";
    // The last row's bottom edge stays above the Back button's top edge.
    const float lastRow = rows->GetPosition().y +
                          static_cast<float>((mConfig->GetUpgradeMap().size() - 1) * std::atoi(spacing->mValue.c_str()));
    EXPECT_LT(lastRow + static_cast<float>(row->GetHeightInt()) / 2.0f,
              back->GetPosition().y - static_cast<float>(backButton->GetHeightInt()) / 2.0f)
        << mConfig->GetUpgradeMap().size() << " rows";
}

INSTANTIATE_TEST_SUITE_P(Wards, UpgradePackTest, ::testing::ValuesIn(UpgradeStageCases()),
                         [](const ::testing::TestParamInfo<UpgradeStageCase>& stageInfo) {
                             return "Level" + stageInfo.param.mLevel.substr(6) +
                                    (stageInfo.param.mStage == 10 ? std::string("Endless")
                                                             : "Stage" + std::to_string(stageInfo.param.mStage));
                         });

} // namespace
