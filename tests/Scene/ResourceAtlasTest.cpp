// Atlas descriptions: file names tried per group, texture names and sizes,
// placement of image records (by path and id, or defined from the path), one
// atlas texture shared by its pieces, the fall-back to an image's own file,
// and descriptions that are rejected.
#include "Support/ResourceFiles.h"
#include "Support/TestImage.h"

#include "Renderer/Image.h"
#include "Renderer/RendererLock.h"
#include "Scene/Resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Vela;

namespace {

class ResourceAtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        manager->SetAtlasFolder("properties/atlases/");
        manager->SetAtlasTextureFolder("properties/atlases/textures");
        files.WritePng("images/menu/play.png", 5, 3);
        files.WritePng("images/menu/quit.png", 7, 2);
        files.Write("properties/Manifest.xml", R"(<ResourceManifest><Resources id="Menu">
    <Image id="IMAGE_PLAY" path="images/menu/play.png"/>
    <Image id="IMAGE_PLAY_LIT" path="images/menu/play.png"/>
    <Image id="IMAGE_QUIT" path="images/menu/quit.png"/>
  </Resources></ResourceManifest>)");
        ASSERT_TRUE(manager->LoadManifest("properties/Manifest.xml"));
    }

    const AtlasDesc* Desc(const std::string& id)
    {
        const ImageRes* record = manager->FindImageRecord(id);
        return record && record->mAtlasInfo ? record->mAtlasInfo->mDesc.get() : nullptr;
    }

    TestSupport::ResourceFiles files;
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
};

const char kMenuAtlas[] = R"(<AtlasSet>
  <Atlas width="1000" height="513">
    <Image path="images/menu/play.png" X="0" Y="0" W="5" H="3"><ID id="IMAGE_PLAY"/><ID id="IMAGE_PLAY_LIT"/></Image>
    <Image path="images/menu/quit.png" X="10" Y="20" W="7" H="2" rot="false"><ID id="IMAGE_QUIT"/></Image>
  </Atlas>
  <Atlas width="0x20" height="99999999999">
    <Image path="images/menu/extra.png" X="1" Y="2"/>
  </Atlas>
</AtlasSet>)";

} // namespace

TEST_F(ResourceAtlasTest, AtlasSetNamesSizesAndPlacements)
{
    files.Write("properties/atlases/Menu.xml", kMenuAtlas);
    ASSERT_TRUE(manager->LoadGroupAtlases("Menu"));
    const AtlasDesc* first = Desc("IMAGE_PLAY");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mName, "properties/atlases/textures/Menu1");
    EXPECT_EQ(first->mTextureWidth, 1024);
    EXPECT_EQ(first->mTextureHeight, 1024);
    EXPECT_EQ(first->mImageCount, 2);
    EXPECT_EQ(Desc("IMAGE_PLAY_LIT"), first);
    EXPECT_EQ(manager->FindImageRecord("IMAGE_PLAY")->mImage, manager->FindImageRecord("IMAGE_PLAY_LIT")->mImage);
    EXPECT_EQ(manager->FindImageRecord("IMAGE_QUIT")->mAtlasInfo->mX, 10);
    // A path no manifest defines, without ids, is defined and placed.
    const AtlasDesc* second = Desc("images/menu/extra");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mName, "properties/atlases/textures/Menu2");
    EXPECT_EQ(second->mTextureWidth, 32);
    // A size the reader cannot take (out of range) counts as 1024.
    EXPECT_EQ(second->mTextureHeight, 1024);
}

TEST_F(ResourceAtlasTest, MetaAtlasNumbersSetsAndAtlases)
{
    files.Write("properties/atlases/Menu_auto_png.xml", R"(<MetaAtlas>
  <AtlasSet><Atlas width="16" height="16"><Image path="images/a.png" X="0" Y="0"/></Atlas></AtlasSet>
  <AtlasSet>
    <Atlas width="16" height="16"><Image path="images/b.png" X="0" Y="0"/></Atlas>
    <Atlas width="16" height="16"><Image path="images/c.png" X="0" Y="0"/></Atlas>
    <Atlas width="16" height="16"><Image path="images/d.png" X="0" Y="0"/></Atlas>
  </AtlasSet>
</MetaAtlas>)");
    // Only the second of the three names exists.
    ASSERT_TRUE(manager->LoadGroupAtlases("Menu"));
    EXPECT_EQ(Desc("images/a")->mName, "properties/atlases/textures/Menu_auto_png1_1");
    EXPECT_EQ(Desc("images/d")->mName, "properties/atlases/textures/Menu_auto_png2_3");
    EXPECT_FALSE(manager->LoadGroupAtlases("Nothing"));
}

TEST_F(ResourceAtlasTest, GroupNameWithADotKeepsItsExtension)
{
    files.Write("properties/atlases/Menu_auto_pnghq.atlas",
                R"(<AtlasSet><Atlas width="8" height="8"><Image path="images/hq.png" X="0" Y="0"/></Atlas></AtlasSet>)");
    ASSERT_TRUE(manager->LoadGroupAtlases("Menu.atlas"));
    EXPECT_EQ(Desc("images/hq")->mName, "properties/atlases/textures/Menu_auto_pnghq1");
}

TEST_F(ResourceAtlasTest, PiecesShareOneAtlasTextureLoadedOnce)
{
    files.Write("properties/atlases/Menu.xml", kMenuAtlas);
    files.WritePng("properties/atlases/textures/Menu1.png", 64, 64, 0xFF00FF00);
    ASSERT_TRUE(manager->LoadGroupAtlases("Menu"));
    ASSERT_TRUE(manager->LoadGroupNow("Menu"));
    const std::shared_ptr<Image> play = manager->GetImage("IMAGE_PLAY");
    const std::shared_ptr<Image> lit = manager->GetImage("IMAGE_PLAY_LIT");
    const std::shared_ptr<Image> quit = manager->GetImage("IMAGE_QUIT");
    ASSERT_TRUE(play && quit);
    EXPECT_EQ(play, lit);
    EXPECT_EQ(files.Renderer().texturesCreated, 1);
    EXPECT_EQ(play->GetTexture(), quit->GetTexture());
    EXPECT_TRUE(quit->IsInAtlas());
    EXPECT_EQ(quit->GetAtlasX(), 10);
    EXPECT_EQ(quit->GetAtlasY(), 20);
    EXPECT_EQ(quit->GetPixelWidth(), 7);
    // The piece reads its own rectangle of the atlas.
    std::uint32_t pixels[7 * 2] = {};
    ASSERT_TRUE(quit->ReadPixels(pixels, sizeof(pixels)));
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    // A valid image drops its placement; the next group load reads the descriptions again.
    EXPECT_FALSE(manager->FindImageRecord("IMAGE_QUIT")->mAtlasInfo);
}

TEST_F(ResourceAtlasTest, MissingAtlasTextureFallsBackToTheImagesOwnFiles)
{
    files.Write("properties/atlases/Menu.xml", kMenuAtlas);
    ASSERT_TRUE(manager->LoadGroupAtlases("Menu"));
    const std::shared_ptr<Image> quit = manager->GetImage("IMAGE_QUIT");
    ASSERT_TRUE(quit);
    EXPECT_TRUE(quit->IsTextureValid());
    EXPECT_FALSE(quit->IsInAtlas());
    EXPECT_EQ(quit->GetPixelWidth(), 7);
    EXPECT_EQ(quit->GetPixelHeight(), 2);
    const std::shared_ptr<Image> play = manager->GetImage("IMAGE_PLAY");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->GetPixelWidth(), 5);
}

namespace {

// Tells when it starts reading an atlas texture.
class AtlasReadWatchManager : public ResourceManager {
public:
    std::atomic<bool> reading{false};

protected:
    bool LoadAtlasTexture(ImageTexture& texture, const std::string& name, int w, int h, bool highQuality) override
    {
        reading = true;
        return ResourceManager::LoadAtlasTexture(texture, name, w, h, highQuality);
    }
};

} // namespace

// The atlas texture is read while a frame of the main thread holds the
// renderer's lock: only installing it waits for the frame.
TEST_F(ResourceAtlasTest, TheAtlasTextureIsReadWhileAFrameHoldsTheRendererLock)
{
    const auto watched = std::make_shared<AtlasReadWatchManager>();
    watched->SetAtlasFolder("properties/atlases/");
    watched->SetAtlasTextureFolder("properties/atlases/textures");
    ASSERT_TRUE(watched->LoadManifest("properties/Manifest.xml"));
    files.Write("properties/atlases/Menu.xml", kMenuAtlas);
    files.WritePng("properties/atlases/textures/Menu1.png", 64, 64, 0xFF00FF00);
    ASSERT_TRUE(watched->LoadGroupAtlases("Menu"));
    std::shared_ptr<Image> quit;
    std::thread loader;
    {
        RendererLock frame;
        loader = std::thread([&] { quit = watched->GetImage("IMAGE_QUIT"); });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!watched->reading && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(watched->reading);
    }
    loader.join();
    ASSERT_TRUE(quit);
    EXPECT_TRUE(quit->IsInAtlas());
    std::uint32_t pixels[7 * 2] = {};
    ASSERT_TRUE(quit->ReadPixels(pixels, sizeof(pixels)));
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    EXPECT_EQ(watched->GetImage("IMAGE_PLAY")->GetTexture(), quit->GetTexture());
    EXPECT_EQ(files.Renderer().texturesCreated, 1);
}

struct BrokenAtlas {
    const char* name;
    const char* body;
    bool placesFirst; // the Image before the fault stays placed
};

class ResourceBrokenAtlasTest : public ResourceAtlasTest, public ::testing::WithParamInterface<BrokenAtlas> {};

TEST_P(ResourceBrokenAtlasTest, IsRejectedAndKeepsEarlierPlacements)
{
    files.Write("properties/atlases/Menu.xml", GetParam().body);
    EXPECT_FALSE(manager->LoadGroupAtlases("Menu"));
    EXPECT_EQ(Desc("IMAGE_QUIT") != nullptr, GetParam().placesFirst);
    // The manager goes on working.
    EXPECT_TRUE(manager->GetImage("IMAGE_QUIT"));
}

#define QUIT_IMAGE R"(<Image path="images/menu/quit.png" X="1" Y="1"><ID id="IMAGE_QUIT"/></Image>)"
INSTANTIATE_TEST_SUITE_P(
    Descriptions, ResourceBrokenAtlasTest,
    ::testing::Values(
        BrokenAtlas{"WrongRoot", "<Atlases><Atlas/></Atlases>", false},
        BrokenAtlas{"NotXml", "just text", false},
        BrokenAtlas{"UnknownChildOfSet", "<AtlasSet><Sheet/></AtlasSet>", false},
        BrokenAtlas{"NoX", "<AtlasSet><Atlas>" QUIT_IMAGE "<Image path=\"a.png\" Y=\"1\"/></Atlas></AtlasSet>", true},
        BrokenAtlas{"NoY", "<AtlasSet><Atlas>" QUIT_IMAGE "<Image path=\"a.png\" X=\"1\"/></Atlas></AtlasSet>", true},
        BrokenAtlas{"NoPath", "<AtlasSet><Atlas><Image X=\"1\" Y=\"1\"/></Atlas></AtlasSet>", false},
        BrokenAtlas{"XNotDecimal", "<AtlasSet><Atlas>" QUIT_IMAGE "<Image path=\"a.png\" X=\"0x10\" Y=\"1\"/></Atlas></AtlasSet>",
                    true},
        BrokenAtlas{"WNotDecimal", "<AtlasSet><Atlas><Image path=\"a.png\" X=\"1\" Y=\"1\" W=\"wide\"/></Atlas></AtlasSet>",
                    false},
        BrokenAtlas{"TextInAtlas", "<AtlasSet><Atlas>words" QUIT_IMAGE "</Atlas></AtlasSet>", false},
        BrokenAtlas{"TextInImage", "<AtlasSet><Atlas>" QUIT_IMAGE "<Image path=\"a.png\" X=\"1\" Y=\"1\">a</Image></Atlas></AtlasSet>",
                    true},
        BrokenAtlas{"IdWithChild",
                    "<AtlasSet><Atlas><Image path=\"a.png\" X=\"1\" Y=\"1\"><ID id=\"A\"><X/></ID></Image></Atlas></AtlasSet>",
                    false},
        BrokenAtlas{"MetaWithAtlas", "<MetaAtlas><Atlas/></MetaAtlas>", false}),
    [](const ::testing::TestParamInfo<BrokenAtlas>& testInfo) { return std::string(testInfo.param.name); });
#undef QUIT_IMAGE
