// The image an id gave, kept between look-ups: asked again after any change a
// provider announces, a provider installed, a texture no longer valid, an
// empty answer or an image its owner let go; and, with the resource manager
// as the provider, always the image the manager itself would give.
#include "Scene/Resources/ResourceManager.h"
#include "Scene/SceneImageCache.h"
#include "Scene/SceneServices.h"
#include "Support/ResourceFiles.h"
#include "Support/TestImage.h"

#include <gtest/gtest.h>

#include <map>

using namespace Vela;

namespace {

// Images by id, counting the look-ups.
class CountingImages : public ISceneServices {
public:
    std::shared_ptr<Image> GetImage(const std::string& idOrPath) override
    {
        ++lookUps;
        const auto found = images.find(idOrPath);
        return found == images.end() ? nullptr : found->second;
    }
    Font* GetFont(const std::string&) override { return nullptr; }
    bool TryGetString(const std::string&, std::wstring&) override { return false; }

    std::shared_ptr<TestSupport::TestImage> Add(const std::string& id)
    {
        auto image = std::make_shared<TestSupport::TestImage>();
        const std::uint32_t pixel = 0xFFFFFFFFu;
        image->CreateFromPixels(&pixel, 1, 1);
        images[id] = image;
        return image;
    }

    std::map<std::string, std::shared_ptr<Image>> images;
    int lookUps = 0;
};

class SceneImageCacheTest : public ::testing::Test {
public:
    void SetUp() override { SetSceneServices(services); }
    void TearDown() override { SetSceneServices(nullptr); }

    std::shared_ptr<CountingImages> services = std::make_shared<CountingImages>();
    SceneImageCache cache;
};

TEST_F(SceneImageCacheTest, AnIdIsLookedUpOnceWhileNothingChanges)
{
    const auto play = services->Add("IMAGE_PLAY");
    const auto quit = services->Add("IMAGE_QUIT");
    EXPECT_EQ(cache.Get("IMAGE_PLAY"), play);
    EXPECT_EQ(cache.Get("IMAGE_PLAY"), play);
    EXPECT_EQ(services->lookUps, 1);
    // Another id is asked for, and then kept in its turn.
    EXPECT_EQ(cache.Get("IMAGE_QUIT"), quit);
    EXPECT_EQ(cache.Get("IMAGE_QUIT"), quit);
    EXPECT_EQ(services->lookUps, 2);
    EXPECT_EQ(cache.Get("IMAGE_PLAY"), play);
    EXPECT_EQ(services->lookUps, 3);
}

// Each way the kept image can stop being the provider's answer makes the
// next Get ask again, and it gives the new answer.
TEST_F(SceneImageCacheTest, EveryChangeIsAskedAgain)
{
    struct Case {
        const char* what;
        std::function<void(SceneImageCacheTest&)> change;
        bool newImage; // the provider then answers with another image
    };
    const Case cases[] = {
        {"a change announced",
         [](SceneImageCacheTest& t) {
             t.services->Add("IMAGE_PLAY");
             SceneImagesChanged();
         },
         true},
        {"another provider installed",
         [](SceneImageCacheTest& t) {
             auto other = std::make_shared<CountingImages>();
             other->images = t.services->images;
             other->Add("IMAGE_PLAY");
             t.services = other;
             SetSceneServices(other);
         },
         true},
        {"the texture no longer valid",
         [](SceneImageCacheTest& t) { t.services->images["IMAGE_PLAY"]->SetTextureValid(false); }, false},
    };
    for (const Case& c : cases) {
        services->Add("IMAGE_PLAY");
        SceneImagesChanged();
        const std::shared_ptr<Image> before = cache.Get("IMAGE_PLAY");
        ASSERT_TRUE(before) << c.what;
        c.change(*this);
        const int lookUps = services->lookUps;
        const std::shared_ptr<Image> after = cache.Get("IMAGE_PLAY");
        EXPECT_EQ(services->lookUps, lookUps + 1) << c.what;
        EXPECT_EQ(after, services->images["IMAGE_PLAY"]) << c.what;
        EXPECT_EQ(after != before, c.newImage) << c.what;
    }
}

TEST_F(SceneImageCacheTest, EmptyAnswersAreNotKept)
{
    EXPECT_FALSE(cache.Get("IMAGE_LATER"));
    EXPECT_FALSE(cache.Get("IMAGE_LATER"));
    EXPECT_EQ(services->lookUps, 2);
    // A provider that answers later is heard at once, announced or not.
    const auto later = services->Add("IMAGE_LATER");
    EXPECT_EQ(cache.Get("IMAGE_LATER"), later);
    EXPECT_FALSE(cache.Get(""));
}

TEST_F(SceneImageCacheTest, KeepsNoImageItsOwnerLetGo)
{
    std::weak_ptr<Image> watched = services->Add("IMAGE_PLAY");
    ASSERT_TRUE(cache.Get("IMAGE_PLAY"));
    services->images.clear();
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(cache.Get("IMAGE_PLAY"));
    EXPECT_EQ(services->lookUps, 2);
}

// The resource manager as the provider: after each change to its records the
// cache gives what the manager gives. The old image is held meanwhile, so a
// cache that missed the change would still have it to give.
class ManagerImages : public ISceneServices {
public:
    explicit ManagerImages(ResourceManager& manager) : mManager(manager) {}
    std::shared_ptr<Image> GetImage(const std::string& idOrPath) override { return mManager.GetImage(idOrPath); }
    Font* GetFont(const std::string&) override { return nullptr; }
    bool TryGetString(const std::string&, std::wstring&) override { return false; }

private:
    ResourceManager& mManager;
};

class SceneImageCacheManagerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        manager->SetAtlasFolder("properties/atlases/");
        manager->SetAtlasTextureFolder("properties/atlases/textures");
        files.WritePng("images/menu/play.png", 5, 3);
        files.Write("properties/Manifest.xml", R"(<ResourceManifest><Resources id="Menu">
    <Image id="IMAGE_B_PLAY" path="images/menu/play.png"/>
    <Image id="IMAGE_C_PLAY" path="images/menu/play.png"/>
  </Resources></ResourceManifest>)");
        ASSERT_TRUE(manager->LoadManifest("properties/Manifest.xml"));
        SetSceneServices(std::make_shared<ManagerImages>(*manager));
    }
    void TearDown() override { SetSceneServices(nullptr); }

    TestSupport::ResourceFiles files;
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
    SceneImageCache cache;
};

TEST_F(SceneImageCacheManagerTest, GivesWhatTheManagerGivesAfterEachChange)
{
    struct Case {
        const char* what;
        const char* id;
        std::function<void(SceneImageCacheManagerTest&)> change;
    };
    const Case cases[] = {
        {"its group unloaded", "IMAGE_C_PLAY", [](SceneImageCacheManagerTest& t) { t.manager->UnloadGroup("Menu"); }},
        {"taken by its path for a caller of its own", "IMAGE_C_PLAY",
         [](SceneImageCacheManagerTest& t) { ASSERT_TRUE(t.manager->GetImageShared("images/menu/play.png")); }},
        {"placed in an atlas", "IMAGE_C_PLAY",
         [](SceneImageCacheManagerTest& t) {
             t.files.Write("properties/atlases/Menu.xml", R"(<AtlasSet><Atlas width="8" height="8">
  <Image path="images/menu/play.png" X="0" Y="0" W="5" H="3"><ID id="IMAGE_C_PLAY"/></Image></Atlas></AtlasSet>)");
             t.files.WritePng("properties/atlases/textures/Menu1.png", 8, 8);
             ASSERT_TRUE(t.manager->LoadGroupAtlases("Menu"));
         }},
        // A path names the first of its records that has an image: once the
        // earlier one loads, the path names that one.
        {"an earlier record of its path loaded", "images/menu/play.png",
         [](SceneImageCacheManagerTest& t) { ASSERT_TRUE(t.manager->GetImage("IMAGE_B_PLAY")); }},
        {"a record defined under the id", "images/menu/play.png",
         [](SceneImageCacheManagerTest& t) {
             t.files.WritePng("images/other.png", 2, 2);
             t.files.Write("properties/More.xml", R"(<ResourceManifest><Resources id="More">
    <Image id="images/menu/play.png" path="images/other.png"/></Resources></ResourceManifest>)");
             ASSERT_TRUE(t.manager->LoadManifest("properties/More.xml"));
         }},
    };
    for (const Case& c : cases) {
        manager->UnloadGroup("");
        // The path's answer is the later record while the earlier has no image.
        ASSERT_TRUE(manager->GetImage("IMAGE_C_PLAY")) << c.what;
        const std::shared_ptr<Image> before = cache.Get(c.id);
        ASSERT_EQ(before, manager->GetImage(c.id)) << c.what;
        c.change(*this);
        const std::shared_ptr<Image> after = cache.Get(c.id);
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(after, manager->GetImage(c.id)) << c.what;
    }
}

// The manager drops an image's atlas placement once the image is valid; a
// record that shares an atlas piece's image drops it at its first look-up,
// which the cache makes too.
TEST_F(SceneImageCacheManagerTest, TheFirstLookUpDropsTheAtlasPlacement)
{
    files.Write("properties/atlases/Menu.xml", R"(<AtlasSet><Atlas width="8" height="8">
  <Image path="images/menu/play.png" X="0" Y="0" W="5" H="3"><ID id="IMAGE_B_PLAY"/><ID id="IMAGE_C_PLAY"/></Image>
</Atlas></AtlasSet>)");
    files.WritePng("properties/atlases/textures/Menu1.png", 8, 8);
    ASSERT_TRUE(manager->LoadGroupAtlases("Menu"));
    ASSERT_TRUE(manager->GetImage("IMAGE_B_PLAY"));
    ASSERT_TRUE(manager->FindImageRecord("IMAGE_C_PLAY")->mAtlasInfo);
    ASSERT_TRUE(cache.Get("IMAGE_C_PLAY"));
    EXPECT_FALSE(manager->FindImageRecord("IMAGE_C_PLAY")->mAtlasInfo);
}

} // namespace
