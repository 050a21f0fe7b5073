// Looking resources up by id and loading them: images by id and by path,
// sounds through the sound service, fonts, the throwing getters, group
// loading order and unloading.
#include "Support/ResourceFiles.h"

#include "Renderer/Image.h"
#include "Renderer/SimpleFont.h"
#include "Scene/Resources/ResourceManager.h"

#include <gtest/gtest.h>


using namespace Vela;

namespace {

// The same descriptor seeds Sample.txt and later repairs Broken.txt.
std::string FontDescriptor() { return TestSupport::ReadTestData("fonts/Sample.txt"); }

class ResourceLookupTest : public ::testing::Test {
protected:
    // The sheet is 30x20 with 3 columns and 2 rows. Missing.png, Broken.txt and music/menu.ogg are
    // never written.
    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        manager->SetSoundLoader(sounds);
        files.WritePng("images/Back.png", 8, 4);
        files.WritePng("images/ui/Button.png", 6, 6);
        files.WritePng("images/sheet.png", 30, 20);
        files.Write("sounds/pick.ogg", "sound");
        files.Write("fonts/Sample.txt", FontDescriptor());
        files.WritePng("fonts/_sample.png", 64, 32);
        files.Write("properties/Manifest.xml", R"(<ResourceManifest>
  <Resources id="Game">
    <Image id="IMAGE_SHEET" path="images/sheet.png" rows="2" cols="3"/>
    <Sound id="SOUND_PICK" path="sounds/pick.ogg"/>
    <Font id="FONT_SAMPLE" path="fonts/Sample.txt"/>
    <Music id="MUSIC_MENU" path="music/menu.ogg"/>
  </Resources>
  <Resources id="Ui">
    <Image id="IMAGE_BUTTON" path="images/ui/Button.png"/>
    <Image id="IMAGE_MISSING" path="images/ui/Missing.png"/>
    <Font id="FONT_BROKEN" path="fonts/Broken.txt"/>
  </Resources>
</ResourceManifest>)");
        ASSERT_TRUE(manager->LoadManifest("properties/Manifest.xml"));
    }

    TestSupport::ResourceFiles files;
    std::shared_ptr<TestSupport::FakeSoundLoader> sounds = std::make_shared<TestSupport::FakeSoundLoader>();
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
};

} // namespace

TEST_F(ResourceLookupTest, ImageByUnknownPathIsDefinedOnceAndLoaded)
{
    // A path with no record defines a new record keyed without its extension, and a second request
    // returns the same image.
    const std::shared_ptr<Image> back = manager->GetImage("images/Back.png");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsTextureValid());
    EXPECT_EQ(back->GetPixelWidth(), 8);
    EXPECT_TRUE(manager->HasImage("images/Back"));
    EXPECT_EQ(manager->GetImage("images/Back.png"), back);
    EXPECT_EQ(manager->GetImagePtr("images/Back"), back.get());
    // Defined from a bare path: no group claims it.
    EXPECT_EQ(manager->FindImageRecord("images/Back")->mResGroup, "");
}

TEST_F(ResourceLookupTest, PathWithBackslashesAndOtherCaseFindsTheRecord)
{
    const std::shared_ptr<Image> button = manager->GetImage("IMAGE_BUTTON");
    ASSERT_TRUE(button);
    // Lookup by path ignores case and backslashes, but HasImage does not normalise such a key.
    EXPECT_EQ(manager->GetImage("IMAGES\\UI\\button.png"), button);
    EXPECT_FALSE(manager->HasImage("IMAGES\\UI\\button"));
}

TEST_F(ResourceLookupTest, LoadedImageRecordGetsItsCelSize)
{
    ASSERT_TRUE(manager->GetImage("IMAGE_SHEET"));
    const ImageRes* sheet = manager->FindImageRecord("IMAGE_SHEET");
    // Each cel is 30 / 3 = 10 wide and 20 / 2 = 10 high.
    EXPECT_EQ(sheet->mCelWidth, 10.0f);
    EXPECT_EQ(sheet->mCelHeight, 10.0f);
    EXPECT_EQ(sheet->mImage->GetResource(), sheet);
}

TEST_F(ResourceLookupTest, SharedImageBelongsToTheCallerAlone)
{
    const std::shared_ptr<Image> shared = manager->GetImageShared("images/Back.png");
    ASSERT_TRUE(shared);
    // A use count of 1 shows the manager keeps no reference to a shared image.
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_FALSE(manager->GetImageShared("images/None.png"));
}

TEST_F(ResourceLookupTest, ImageThatDoesNotLoadIsEmptyAndNotRetriedOnDemand)
{
    files.Write("images/Broken.jpg", "not a jpeg at all");
    EXPECT_FALSE(manager->GetImage("IMAGE_MISSING"));
    EXPECT_FALSE(manager->GetImage("images/Broken.jpg"));
    // A failed load is remembered on its record.
    EXPECT_TRUE(manager->FindImageRecord("IMAGE_MISSING")->mLoadFailed);
    // The file appears; a request on demand still answers from the record,
    // a group load tries again.
    files.WritePng("images/ui/Missing.png", 2, 2);
    EXPECT_FALSE(manager->GetImage("IMAGE_MISSING"));
    manager->LoadGroupNow("Ui");
    EXPECT_TRUE(manager->GetImage("IMAGE_MISSING"));
}

// Sounds fill free slots in order: the id takes slot 0, and the same file asked for by its path
// gets its own record and slot 1. An empty name gives -1.
TEST_F(ResourceLookupTest, SoundsLoadIntoFreeSlots)
{
    const int pick = manager->GetSoundId("SOUND_PICK");
    EXPECT_EQ(pick, 0);
    EXPECT_EQ(sounds->slots[0], "sounds/pick.ogg");
    EXPECT_EQ(manager->GetSoundIdOrThrow("SOUND_PICK"), 0);
    EXPECT_EQ(manager->GetSoundId("sounds/pick.ogg"), 1);
    EXPECT_EQ(manager->GetSoundId(""), -1);
}

TEST_F(ResourceLookupTest, UnknownSoundThatDoesNotLoadIsMinusOneWithTheError)
{
    EXPECT_EQ(manager->GetSoundId("sounds/none.ogg"), -1);
    EXPECT_EQ(manager->GetErrorText(), "Failed to load sound: sounds/none.ogg");
    // Not loaded again on every play.
    const std::size_t loads = sounds->loads.size();
    EXPECT_EQ(manager->GetSoundId("sounds/none.ogg"), -1);
    EXPECT_EQ(sounds->loads.size(), loads);
}

TEST_F(ResourceLookupTest, ThrowingGettersNameTheMissingId)
{
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // Each getter throws a ResourceManagerException whose text is also stored as the manager's
    // error text.
    const Case cases[] = {
        {[&] { manager->GetSoundIdOrThrow("SOUND_NONE"); }, "Sound resource not found: SOUND_NONE"},
        {[&] { manager->GetMusicFileOrThrow("MUSIC_NONE"); }, "Music resource not found: MUSIC_NONE"},
        {[&] { manager->GetFontOrThrow("FONT_NONE"); }, "Font resource not found: FONT_NONE"},
        {[&] { manager->GetParticleOrThrow("PARTICLE_NONE"); }, "Particle resource not found: PARTICLE_NONE"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const ResourceManagerException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(manager->GetErrorText(), c.message);
        }
    }
    // The music getter returns the path from the manifest even though that file was never written.
    EXPECT_EQ(manager->GetMusicFileOrThrow("MUSIC_MENU"), "music/menu.ogg");
}

TEST_F(ResourceLookupTest, FontsLoadWithTheirImageAndDefaultFontFallsBackToTheFirstId)
{
    Font* font = manager->GetFontOrThrow("FONT_SAMPLE");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetName(), "FONT_SAMPLE");
    EXPECT_EQ(font->GetPath(), "fonts/Sample.txt");
    EXPECT_EQ(font->StringWidth(L"AB"), 22.0f);
    // No FONT_DEFAULT: FONT_BROKEN sorts first but does not load, so none.
    EXPECT_EQ(manager->GetDefaultFont(), nullptr);
    EXPECT_EQ(manager->GetErrorText(), "Failed to load font: fonts/Broken.txt");
    // Once Broken.txt exists and Ui is loaded, the first id in sorted order becomes the default
    // font.
    files.Write("fonts/Broken.txt", FontDescriptor());
    manager->LoadGroupNow("Ui");
    EXPECT_EQ(manager->GetDefaultFont(), manager->GetFont("FONT_BROKEN"));
    EXPECT_NE(manager->GetDefaultFont(), nullptr);
}

TEST_F(ResourceLookupTest, GroupLoadsFontFirstAndEveryRecordOnce)
{
    manager->StartLoadGroup("Game");
    // The font comes first even though the manifest lists the sheet before it.
    EXPECT_TRUE(manager->LoadNextResource());
    EXPECT_NE(manager->FindFontRecord("FONT_SAMPLE")->mFont, nullptr);
    EXPECT_FALSE(manager->FindImageRecord("IMAGE_SHEET")->mImage);
    EXPECT_TRUE(manager->LoadNextResource());
    EXPECT_TRUE(manager->LoadNextResource());
    // There are three steps and then false, because the music entry is not a step.
    EXPECT_FALSE(manager->LoadNextResource());
    EXPECT_FALSE(manager->HadError());
    EXPECT_EQ(manager->GetSoundIdOrThrow("SOUND_PICK"), 0);
    // The count is 3: sheet, pick and sample; music is not counted.
    EXPECT_EQ(manager->CountGroupResources("Game"), 3);
    // Every image, sound and font record, the font's image defined on the spot included.
    EXPECT_EQ(manager->CountGroupResources(""), 7);
    EXPECT_TRUE(manager->IsGroupStarted("Game"));
}

TEST_F(ResourceLookupTest, GroupWithAFailedResourceLoadsTheRestAndReportsIt)
{
    // Ui fails on its missing image and font, but the button still loads. An unknown group fails,
    // and a later successful load clears the error.
    EXPECT_FALSE(manager->LoadGroupNow("Ui"));
    EXPECT_TRUE(manager->HadError());
    EXPECT_TRUE(manager->FindImageRecord("IMAGE_BUTTON")->mImage);
    EXPECT_FALSE(manager->LoadGroupNow("NoSuchGroup"));
    EXPECT_TRUE(manager->LoadGroupNow("Game"));
    EXPECT_FALSE(manager->HadError());
}

TEST_F(ResourceLookupTest, UnloadingAGroupOrEverything)
{
    ASSERT_TRUE(manager->LoadGroupNow("Game"));
    ASSERT_TRUE(manager->GetImage("images/Back.png"));
    // UnloadGroup returns 1 for a group it unloads and 0 for one already unloaded. It leaves alone
    // images defined from a bare path, which only the empty name unloads.
    EXPECT_EQ(manager->UnloadGroup("Game"), 1);
    EXPECT_FALSE(manager->FindImageRecord("IMAGE_SHEET")->mImage);
    EXPECT_EQ(sounds->slots[0], "");
    EXPECT_EQ(manager->FindFontRecord("FONT_SAMPLE")->mFont, nullptr);
    EXPECT_TRUE(manager->FindImageRecord("images/Back")->mImage);
    EXPECT_EQ(manager->UnloadGroup("Game"), 0);
    manager->UnloadGroup("");
    EXPECT_FALSE(manager->FindImageRecord("images/Back")->mImage);
}

// Font pictures are asked for without an alpha companion: the picture is its
// own alpha file, so a coverage map drawn grey on black turns see-through
// where it is black, whatever alpha the file itself carries.
TEST_F(ResourceLookupTest, ImageWithoutAlphaCompanionTakesItsAlphaFromItsGrey)
{
    files.WritePng("fonts/_glyphs.png", 2, 2, 0xFF000000);
    const std::shared_ptr<Image> glyphs = manager->GetImage("fonts/_glyphs", true);
    ASSERT_TRUE(glyphs);
    // Four pixels cover the 2x2 picture, and sizeof gives the buffer's size in bytes.
    std::uint32_t pixels[4] = {};
    ASSERT_TRUE(glyphs->ReadPixels(pixels, sizeof pixels));
    for (const std::uint32_t pixel : pixels)
        EXPECT_EQ(pixel >> 24, 0u) << std::hex << pixel;
}
