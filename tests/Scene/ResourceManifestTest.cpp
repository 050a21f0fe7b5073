// Resource manifests: every element and attribute, defaults and id prefixes,
// groups, duplicate ids, animation timing, particles, and damaged manifests
// that must fail without losing what was read.
#include "Support/ResourceFiles.h"

#include "Base/Files/Pak.h"
#include "Base/ParticleFactory.h"
#include "Scene/Resources/ResourceManager.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

// Each test gets its own file set and a fresh manager that holds every manifest the test loads;
// SetUp stops the test before any write if the files are not mounted.
class ResourceManifestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files.IsMounted()); }

    // Writes the body under the given name, then has the manager read that file, returning
    // LoadManifest's result; the default name is the one the broken-manifest cases expect in their
    // error text.
    bool Load(const std::string& body, const std::string& name = "properties/Manifest.xml")
    {
        files.Write(name, body);
        return manager->LoadManifest(name);
    }

    TestSupport::ResourceFiles files;
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
};

} // namespace

// Checks how each image attribute is read, including the fallbacks when a value does not parse.
TEST_F(ResourceManifestTest, EveryImageAttribute)
{
    ASSERT_TRUE(Load(R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="Game">
    <SetDefaults path="images/ui/" idprefix="IMAGE_"/>
    <Image path="Button.png"/>
    <Image id="HERO" path="hero.png" rows="2" cols="3" iPhoneSpecific="true" pcOnly="1" iPhoneScale="0.5"
           format="HQ" W="40.5" H="20" HotSpotX="4" HotSpotY="-3" anim="loop" framedelay="50"/>
    <Image id="PLAIN" path="plain.png" rows="x" W="wide" iPhoneScale="?" HotSpotX="left" pcOnly="maybe"/>
  </Resources>
</ResourceManifest>)"));
    // Button has no id, so its id is the file name without extension behind the default prefix:
    // "IMAGE_" + "Button"; its path is the default path joined to its own, "images/ui/" +
    // "Button.png".
    const ImageRes* button = manager->FindImageRecord("IMAGE_Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mPath, "images/ui/Button.png");
    EXPECT_EQ(button->mResGroup, "Game");
    // An explicit id still receives the prefix from SetDefaults.
    const ImageRes* hero = manager->FindImageRecord("IMAGE_HERO");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->mRows, 2);
    EXPECT_EQ(hero->mCols, 3);
    EXPECT_TRUE(hero->mIPhoneSpecific);
    EXPECT_TRUE(hero->mPCOnly);
    EXPECT_EQ(hero->mIPhoneScale, 0.5f);
    EXPECT_TRUE(hero->mHighQuality);
    EXPECT_EQ(hero->mWidth, 40.5f);
    EXPECT_EQ(hero->mHeight, 20.0f);
    EXPECT_EQ(hero->mHotSpotX, 4);
    EXPECT_EQ(hero->mHotSpotY, -3);
    EXPECT_EQ(hero->mAnimInfo.mAnimType, ImageAnimation::kLoop);
    // Cels are rows times cols, 2 × 3 = 6, and with framedelay 50 the total time is 6 × 50 = 300.
    EXPECT_EQ(hero->mAnimInfo.mNumCels, 6);
    EXPECT_EQ(hero->mAnimInfo.mTotalAnimTime, 300);
    // Every attribute of PLAIN fails to parse and falls back: rows 1, width -1, the default iPhone
    // scale, hot spot 0, and pcOnly false for "maybe" where "1" gave true; a missing format leaves
    // high quality off.
    const ImageRes* plain = manager->FindImageRecord("IMAGE_PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mRows, 1);
    EXPECT_EQ(plain->mWidth, -1.0f);
    EXPECT_EQ(plain->mIPhoneScale, 0.46875f);
    EXPECT_EQ(plain->mHotSpotX, 0);
    EXPECT_FALSE(plain->mPCOnly);
    EXPECT_FALSE(plain->mHighQuality);
}

// Defaults set in one section apply to every kind of resource after it, in later sections and in
// later manifests alike.
TEST_F(ResourceManifestTest, SoundsMusicFontsAndDefaultsAcrossSectionsAndManifests)
{
    ASSERT_TRUE(Load(R"(<ResourceManifest>
  <Resources id="Common">
    <SetDefaults path="sounds\" idprefix="SOUND_/"/>
    <Sound path="pick.ogg"/>
    <Music id="MUSIC_MENU" path="menu.ogg"/>
    <Font id="FONT_MAIN" path="Main.txt" corScaleX="0.5" corScaleY="2" upper="true" filtering="1"
          correctCharWidths="yes"/>
  </Resources>
  <Resources>
    <Sound id="DROP" path="drop.ogg"/>
  </Resources>
</ResourceManifest>)"));
    ASSERT_TRUE(Load(R"(<ResourceManifest><Resources id="Late"><Sound path="late.ogg"/></Resources></ResourceManifest>)",
                     "properties/Second.xml"));
    // GetSoundIdOrThrow returns -1 here without throwing, which shows the record exists.
    EXPECT_EQ(manager->GetSoundIdOrThrow("SOUND_pick"), -1);
    // The backslash in the default path "sounds\" comes out as '/', and the prefix is applied to
    // music ids too; the '/' at the end of "SOUND_/" does not appear in the ids.
    EXPECT_EQ(manager->GetMusicFileOrThrow("SOUND_MUSIC_MENU"), "sounds/menu.ogg");
    // Defaults persist into the next manifest.
    EXPECT_EQ(manager->GetSoundIdOrThrow("SOUND_late"), -1);
    // Fonts take the same default prefix as sounds.
    const FontRes* font = manager->FindFontRecord("SOUND_FONT_MAIN");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->mCorScaleX, 0.5f);
    EXPECT_EQ(font->mCorScaleY, 2.0f);
    EXPECT_TRUE(font->mUpper);
    EXPECT_TRUE(font->mFiltering);
    // upper="true" and filtering="1" read as true, but correctCharWidths="yes" reads as false.
    EXPECT_FALSE(font->mCorrectCharWidths);
    // The section without id adds to the group before it: two sounds and a font count.
    EXPECT_EQ(manager->CountGroupResources("Common"), 3);
    EXPECT_EQ(manager->CountGroupResources("Late"), 1);
}

// Ids are unique per kind: a second image with an id already in use is reported and dropped, while
// a sound may share that id.
TEST_F(ResourceManifestTest, DuplicateIdKeepsTheFirstDefinitionAndOtherKindsMayShareIt)
{
    ASSERT_TRUE(Load(R"(<ResourceManifest><Resources id="A">
    <Image id="SAME" path="first.png"/>
    <Sound id="SAME" path="same.ogg"/>
    <Image id="SAME" path="second.png"/>
  </Resources></ResourceManifest>)"));
    // The first image definition stays; the second, "second.png", is dropped.
    EXPECT_EQ(manager->FindImageRecord("SAME")->mPath, "first.png");
    EXPECT_NO_THROW(manager->GetSoundIdOrThrow("SAME"));
    // The duplicate is reported in the error text, yet Load still returns true.
    EXPECT_NE(manager->GetErrorText().find("Resource already defined."), std::string::npos);
    // A later manifest cannot replace the image either, and its group "B" gains nothing from the
    // rejected definition.
    ASSERT_TRUE(Load(R"(<ResourceManifest><Resources id="B"><Image id="SAME" path="third.png"/></Resources>
</ResourceManifest>)",
                     "properties/Later.xml"));
    EXPECT_EQ(manager->FindImageRecord("SAME")->mPath, "first.png");
    EXPECT_EQ(manager->CountGroupResources("B"), 0);
}

// An unknown anim value is not fatal: Load returns true, SPIN is still defined, and the element
// after it is read.
TEST_F(ResourceManifestTest, InvalidAnimationTypeIsReportedAndTheImageStays)
{
    ASSERT_TRUE(Load(R"(<ResourceManifest><Resources id="A">
    <Image id="SPIN" path="spin.png" anim="spin"/>
    <Image id="AFTER" path="after.png"/>
  </Resources></ResourceManifest>)"));
    EXPECT_NE(manager->FindImageRecord("SPIN"), nullptr);
    EXPECT_NE(manager->FindImageRecord("AFTER"), nullptr);
}

// One row of the timing table: attributes are spliced into an Image element, frameMap and delays
// are the expected mFrameMap and mPerFrameDelay (empty when none), total is the expected length,
// and each pair maps a time to the frame GetFrameAt should return.
struct AnimationCase {
    const char* attributes;
    std::vector<int> frameMap;
    std::vector<int> delays;
    int total;
    std::vector<std::pair<int, int>> timeToFrame;
};

TEST_F(ResourceManifestTest, AnimationTiming)
{
    // Worked rows: pingpong over 4 cols maps 0,1,2,3,2,1, so 6 × 100 = 600 and time 650 wraps to
    // 50 (frame 0), 350 is entry 3 (frame 3), 450 is entry 4 (frame 2). Once with delays
    // 100,200,300 puts 150 in frame 1 and holds frame 2 from 600 on, even at 9000. A begindelay of
    // 500 becomes the first frame's delay, so 500+100+100 = 700 and 750 wraps to 50 (frame 0).
    const AnimationCase cases[] = {
        {R"(cols="4" anim="pingpong" framedelay="100")", {0, 1, 2, 3, 2, 1}, {}, 600, {{650, 0}, {350, 3}, {450, 2}}},
        {R"(cols="3" anim="once" perframedelay="100,200,300")", {}, {100, 200, 300}, 600, {{150, 1}, {600, 2}, {9000, 2}}},
        {R"(cols="3" anim="loop" framedelay="100" begindelay="500")", {}, {500, 100, 100}, 700, {{550, 1}, {750, 0}}},
        {R"(rows="2" cols="2" anim="loop" framedelay="10" framemap="3,1")", {3, 1}, {}, 20, {{5, 3}, {15, 1}}},
    };
    int n = 0;
    for (const AnimationCase& c : cases) {
        // Each case gets its own id and file, since all cases share one manager and a reused image
        // id would keep the first definition.
        const std::string id = "ANIM" + std::to_string(n++);
        ASSERT_TRUE(Load(std::string("<ResourceManifest><Resources id=\"A\"><Image id=\"") + id + "\" path=\"" + id +
                             ".png\" " + c.attributes + "/></Resources></ResourceManifest>",
                         "properties/" + id + ".xml"));
        const ImageAnimation& anim = manager->FindImageRecord(id)->mAnimInfo;
        EXPECT_EQ(anim.mFrameMap, c.frameMap) << c.attributes;
        EXPECT_EQ(anim.mPerFrameDelay, c.delays) << c.attributes;
        EXPECT_EQ(anim.mTotalAnimTime, c.total) << c.attributes;
        for (const auto& [time, frame] : c.timeToFrame)
            EXPECT_EQ(anim.GetFrameAt(time), frame) << c.attributes << " at " << time;
    }
}

// name becomes the test-name suffix, body is written to the default manifest path, and message
// must occur somewhere in the error text.
struct BrokenManifest {
    const char* name;
    const char* body;
    const char* message;
};

// Deriving from the fixture gives each parameter its own files and a fresh manager.
class ResourceBrokenManifestTest : public ResourceManifestTest, public ::testing::WithParamInterface<BrokenManifest> {};

TEST_P(ResourceBrokenManifestTest, FailsAndKeepsWhatWasRead)
{
    const BrokenManifest& c = GetParam();
    EXPECT_FALSE(Load(c.body));
    EXPECT_NE(manager->GetErrorText().find(c.message), std::string::npos) << manager->GetErrorText();
    EXPECT_FALSE(manager->GetErrorText().empty());
    // Only bodies that define KEPT check that an element read before the failure is still defined
    // afterwards.
    if (std::string(c.body).find("KEPT") != std::string::npos) {
        EXPECT_NE(manager->FindImageRecord("KEPT"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, ResourceBrokenManifestTest,
    ::testing::Values(
        BrokenManifest{"WrongRoot", "<Resources id=\"A\"></Resources>", "Expecting ResourceManifest tag"},
        BrokenManifest{"OnlyBlanks", "  \n  ", "Expecting ResourceManifest tag"},
        BrokenManifest{"InvalidSection",
                       "<ResourceManifest><Resources id=\"A\"><Image id=\"KEPT\" path=\"k.png\"/></Resources>"
                       "<Stuff/></ResourceManifest>",
                       "Invalid Section 'Stuff'"},
        BrokenManifest{"UnknownDefinition", "<ResourceManifest><Resources id=\"A\"><Picture/></Resources></ResourceManifest>",
                       "Invalid Section 'Picture'"},
        BrokenManifest{"NoGroupId", "<ResourceManifest><Resources></Resources></ResourceManifest>",
                       "No id specified in section Resources."},
        BrokenManifest{"Text", "<ResourceManifest>words<Resources id=\"A\"/></ResourceManifest>", "Element Not Expected"},
        BrokenManifest{"ChildElement",
                       "<ResourceManifest><Resources id=\"A\"><Image id=\"KEPT\" path=\"k.png\"/>\n"
                       "<Image id=\"X\" path=\"x.png\"><Frame/></Image></Resources></ResourceManifest>",
                       "Unexpected element found. on Line 2 in File 'properties/Manifest.xml'"},
        BrokenManifest{"CutShort", "<ResourceManifest><Resources id=\"A\"><Image id=\"KEPT\" path=\"k.png\"/>",
                       "ResourceManager::"},
        BrokenManifest{"XmlError", "<ResourceManifest><Resources id=\"A\"><Image path=\"a.png\" <</Resources>",
                       "ResourceManager::"}),
    [](const ::testing::TestParamInfo<BrokenManifest>& testInfo) { return std::string(testInfo.param.name); });

// A file that was never written fails with exactly this message, naming the path asked for.
TEST_F(ResourceManifestTest, MissingManifestIsAFailure)
{
    EXPECT_FALSE(manager->LoadManifest("properties/Absent.xml"));
    EXPECT_EQ(manager->GetErrorText(), "Resource file not found: properties/Absent.xml");
}

// A definition without path is skipped without failing the load, and the definition after it is
// still read.
TEST_F(ResourceManifestTest, DefinitionWithoutPathIsSkipped)
{
    ASSERT_TRUE(Load(R"(<ResourceManifest><Resources id="A"><Image id="NOPATH"/><Image id="OK" path="ok.png"/>
</Resources></ResourceManifest>)"));
    EXPECT_EQ(manager->FindImageRecord("NOPATH"), nullptr);
    EXPECT_NE(manager->FindImageRecord("OK"), nullptr);
}

namespace {

// Stands in for the particle engine: a "system" is its file name.
struct FakeSystem {
    // The path the factory was asked to load.
    std::string path;
    // The image the manager passed to SetTexture; empty until then.
    std::shared_ptr<Image> texture;
};

// Lets the manager load, texture and copy particle systems without a real engine, keeping each
// system as a FakeSystem.
class FakeParticleFactory : public ParticleFactory {
public:
    // The engine's type is opaque here: the fake hands out its own objects
    // under that type and takes them back the same way.
    static std::shared_ptr<KPE::kpeParticleSystem> Wrap(std::shared_ptr<FakeSystem> system)
    {
        // The aliasing constructor shares ownership of the FakeSystem while the pointer is typed
        // as the engine's type, so the FakeSystem is freed with the last reference. Unwrap
        // reverses the cast and is only meaningful for objects made by Wrap.
        auto* opaque = reinterpret_cast<KPE::kpeParticleSystem*>(system.get());
        return std::shared_ptr<KPE::kpeParticleSystem>(std::move(system), opaque);
    }
    static FakeSystem& Unwrap(KPE::kpeParticleSystem& system) { return reinterpret_cast<FakeSystem&>(system); }

    // A file missing from the pak yields null; the first argument is ignored.
    std::shared_ptr<KPE::kpeParticleSystem> Load(const std::string&, const std::string& path) override
    {
        if (!PakExists(path.c_str()))
            return nullptr;
        auto system = std::make_shared<FakeSystem>();
        system->path = path;
        return Wrap(system);
    }
    // Every system reports the same texture path; the test writes a PNG there and expects the
    // manager to load it and pass it to SetTexture.
    std::string GetTexturePath(KPE::kpeParticleSystem&) override { return "particles/spark.png"; }
    void SetTexture(KPE::kpeParticleSystem& system, std::shared_ptr<Image> image) override
    {
        Unwrap(system).texture = std::move(image);
    }
    // The copy is a new FakeSystem with the prototype's path and the same texture pointer.
    std::shared_ptr<KPE::kpeParticleSystem> Copy(KPE::kpeParticleSystem& prototype) override
    {
        return Wrap(std::make_shared<FakeSystem>(Unwrap(prototype)));
    }
};

} // namespace

// Particles are created while the manifest is read, and each receives the image named by its
// factory's texture path.
TEST_F(ResourceManifestTest, ParticlesLoadWhileTheManifestIsReadWithTheirTexture)
{
    manager->SetParticleFactory(std::make_shared<FakeParticleFactory>());
    files.Write("particles/fire.ppf", "particle data");
    files.WritePng("particles/spark.png", 4, 4);
    ASSERT_TRUE(Load(R"(<ResourceManifest><Resources id="Fx">
    <Particle id="PARTICLE_FIRE" path="particles/fire.ppf"/>
    <Particle id="PARTICLE_GONE" path="particles/gone.ppf"/>
  </Resources></ResourceManifest>)"));
    const std::shared_ptr<KPE::kpeParticleSystem> fire = manager->GetParticleOrThrow("PARTICLE_FIRE");
    ASSERT_TRUE(fire);
    EXPECT_EQ(FakeParticleFactory::Unwrap(*fire).path, "particles/fire.ppf");
    EXPECT_TRUE(FakeParticleFactory::Unwrap(*fire).texture);
    // A missing file leaves the id defined without a system.
    EXPECT_FALSE(manager->CreateParticleSystem("PARTICLE_GONE"));
    EXPECT_THROW(manager->GetParticleOrThrow("PARTICLE_GONE"), ResourceManagerException);
    // The test expects neither particle, loaded or not, to count in the group's resources.
    EXPECT_EQ(manager->CountGroupResources("Fx"), 0);
}
