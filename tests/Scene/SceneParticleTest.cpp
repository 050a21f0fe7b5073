// Particle emitters in scenes: the "particle" element and its attributes, the
// conditions under which it makes nothing, when its system fires, and the
// clip content that updates, draws, colours, places and copies the system.
#include "Renderer/Graphics.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Scene.h"
#include "Support/InstalledRenderer.h"
#include "Support/RecordingRenderer.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

using namespace Vela;
using KPE::kpeParticleSystem;
using TestSupport::RecordingRenderer;
using TestSupport::SceneWithRoot;

namespace {

// Thirty long-lived, motionless particles a second, for a hundred seconds.
const char kSteady[] = "nEmission = 30\nfParticleLifeMin = 10\nfParticleLifeMax = 10\nfLifetime = 100\n"
                       "fSizeStart = 1\nfSizeEnd = 1\nm_colors[0] = 1 1 1 1\nm_colors[1] = 1 1 1 1\n";

// An emitter "fx" of the test's effect with more attributes.
std::string Emitter(const std::string& attributes)
{
    // The attributes go between the fixed name and Path and the self-closing tag, so every emitter
    // is called 'fx' and uses the effect registered in SetUp.
    return "<particle name='fx' Path='PARTICLE_SPARK' " + attributes + "/>";
}

// Builds the bMoveParticles attribute with a literal true or false.
std::string Follow(bool follow) { return std::string("bMoveParticles='") + (follow ? "true" : "false") + "'"; }

class SceneParticleTest : public ::testing::Test {
protected:
    // Registers kSteady under PARTICLE_SPARK with the installed services, so each scene loaded in
    // a test can resolve that id.
    void SetUp() override { mServices->AddParticle("PARTICLE_SPARK", kSteady); }

    // Every call builds a fresh scene. Leaving out the manager shows how the element behaves
    // without one. The result of the load goes to mLoaded, and the scene is returned even after a
    // failed load so GetLastError can be read.
    std::shared_ptr<Scene> Load(const std::string& body, bool withManager = true)
    {
        auto scene = Scene::Create();
        if (withManager)
            scene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
        const std::string text = SceneWithRoot(body);
        mLoaded = scene->LoadFromMemory({text.begin(), text.end()}, "particles.xml");
        return scene;
    }

    // Returns null when no particle controller exists at the path, so tests can assert on the
    // system alone.
    static std::shared_ptr<kpeParticleSystem> SystemAt(const Scene& scene, const std::string& path)
    {
        const auto controller = scene.GetParticle(path);
        return controller ? controller->GetSystem() : nullptr;
    }

    // Installed for the fixture's lifetime; the particles map holds the registered templates that
    // the tests compare against.
    TestSupport::InstalledSceneServices mServices;
    bool mLoaded = false;
};

TEST_F(SceneParticleTest, AttributesReachTheClipAndItsSystem)
{
    struct Case {
        const char* name;
        const char* attributes;
        bool follow;
        bool paused;
        bool infinite;
        float scale;
        bool optional;
        bool visible;
    };
    // Each row gives the expected follow, paused, infinite, scale, optional and visible values.
    // ScaleX='3' with ScaleY='5' yields 3, so only the horizontal scale counts, and a scale of
    // 0.001 is expected to be raised to 0.01.
    const Case cases[] = {
        {"Defaults", "", true, false, false, 1.0f, false, true},
        {"ParticlesStayWhereBorn", "bMoveParticles='false'", false, false, false, 1.0f, false, true},
        {"Paused", "Paused='true'", true, true, false, 1.0f, false, true},
        {"Infinite", "bInfinite='1'", true, false, true, 1.0f, false, true},
        {"ScaleSizesTheSprites", "scale='2'", true, false, false, 2.0f, false, true},
        {"HorizontalScaleCounts", "ScaleX='3' ScaleY='5'", true, false, false, 3.0f, false, true},
        {"TinyScaleIsHeld", "scale='0.001'", true, false, false, 0.01f, false, true},
        {"Optional", "optional='true'", true, false, false, 1.0f, true, true},
        {"Hidden", "visible='false'", true, false, false, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case also sets transx 40 and transy 30 and adds a sibling clip 'after', which
        // shows that parsing goes on past the element.
        const auto scene = Load(Emitter(std::string("transx='40' transy='30' ") + c.attributes) +
                                "<clip name='after'/>");
        ASSERT_TRUE(mLoaded) << scene->GetLastError();
        const auto clip = scene->GetClip("_root.fx");
        ASSERT_TRUE(clip);
        const auto controller = scene->GetParticle("_root.fx");
        ASSERT_TRUE(controller);
        // The controller is the clip's content, and no image is made for the same path.
        EXPECT_EQ(scene->GetClipContent("_root.fx"), controller);
        EXPECT_FALSE(scene->GetImage("_root.fx"));
        const auto system = controller->GetSystem();
        ASSERT_TRUE(system);
        // A system equal to the registered template would mean emitters share state, so each
        // emitter must hold a distinct one.
        EXPECT_NE(system, mServices->particles["PARTICLE_SPARK"]) << "each emitter has a system of its own";
        EXPECT_EQ(controller->IsFollowing(), c.follow);
        EXPECT_EQ(system->IsPaused(), c.paused);
        EXPECT_EQ(system->IsInfinite(), c.infinite);
        EXPECT_FLOAT_EQ(system->GetScale(), c.scale);
        EXPECT_EQ(system->IsOptional(), c.optional);
        EXPECT_EQ(clip->IsVisible(), c.visible);
        EXPECT_EQ(clip->GetPosition().x, 40.0f);
        // The system's transform has to equal the clip's world transform, so particles are born
        // where the clip is.
        EXPECT_EQ(system->GetTransform(), clip->GetWorldTransform());
        EXPECT_TRUE(scene->GetClip("_root.after"));
    }
}

TEST_F(SceneParticleTest, WithoutManagerKnownIdOrPlatformTheElementMakesNothing)
{
    struct Case {
        const char* name;
        const char* element;
        bool withManager;
    };
    // The four cases are a missing manager, an id that was never registered, no Path at all, and a
    // platform attribute the test expects not to match.
    const Case cases[] = {
        {"NoManager", "<particle name='fx' Path='PARTICLE_SPARK'/>", false},
        {"UnknownId", "<particle name='fx' Path='PARTICLE_NONE'/>", true},
        {"NoId", "<particle name='fx'/>", true},
        {"OtherPlatform", "<particle name='fx' Path='PARTICLE_SPARK' platform='mac'/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scene = Load(std::string(c.element) + "<clip name='after'/>", c.withManager);
        EXPECT_TRUE(mLoaded);
        // Each case still loads with an empty error, and only the 'fx' clip and its controller are
        // left out.
        EXPECT_EQ(scene->GetLastError(), "") << "a missing effect is no error of the file";
        EXPECT_FALSE(scene->GetClip("_root.fx"));
        EXPECT_FALSE(scene->GetParticle("_root.fx"));
        EXPECT_TRUE(scene->GetClip("_root.after"));
    }
}

TEST_F(SceneParticleTest, ElementWithChildrenFailsTheLoadEvenWithoutManager)
{
    // With or without a manager, child elements inside a particle element make the load fail with
    // exactly this message.
    for (const bool withManager : {true, false}) {
        SCOPED_TRACE(withManager);
        const auto scene =
            Load("<particle name='fx' Path='PARTICLE_SPARK'><clip name='inside'/></particle>", withManager);
        EXPECT_FALSE(mLoaded);
        EXPECT_EQ(scene->GetLastError(), "Brak zamkniecia elementu");
    }
}

TEST_F(SceneParticleTest, EmittersFireWhenLoadedUnlessPausedOrDelayed)
{
    struct Case {
        const char* name;
        const char* attributes;
        float quietUntil; // seconds without particles
    };
    // quietUntil is the time in seconds before particles first appear, and 100 for Paused lies
    // beyond anything the test runs.
    const Case cases[] = {
        {"AtOnce", "", 0.0f},
        {"Delayed", "delay='0.5'", 0.5f},
        {"Paused", "Paused='true'", 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scene = Load(Emitter(c.attributes));
        const auto system = SystemAt(*scene, "_root.fx");
        ASSERT_TRUE(system);
        // Live particles are checked at 0.4 s and again at 0.6 s in total: AtOnce is live both
        // times, Delayed (0.5) only at 0.6, and Paused at neither.
        scene->Update(0.4f);
        EXPECT_EQ(system->GetLiveCount() > 0, c.quietUntil < 0.4f);
        scene->Update(0.2f);
        EXPECT_EQ(system->GetLiveCount() > 0, c.quietUntil < 0.6f);
    }
}

TEST_F(SceneParticleTest, DelayedEmitterFiresInItsClipsPlace)
{
    // The world position is the parent's offset plus the parent's scale times the child's offset:
    // 100 + 2·10 = 120 and 50 + 2·20 = 90.
    const auto scene = Load("<clip name='panel' transx='100' transy='50' scale='2'>"
                            "<particle name='fx' Path='PARTICLE_SPARK' transx='10' transy='20' delay='0.2'/>"
                            "</clip>");
    const auto clip = scene->GetClip("_root.panel.fx");
    const auto system = SystemAt(*scene, "_root.panel.fx");
    ASSERT_TRUE(clip && system);
    scene->Update(0.5f);
    ASSERT_GT(system->GetLiveCount(), 0);
    const Matrix3 world = clip->GetWorldTransform();
    EXPECT_EQ(world.GetTranslation().x, 120.0f);
    EXPECT_EQ(world.GetTranslation().y, 90.0f);
    EXPECT_EQ(system->GetTransform(), world);
    // The first particle is born at the clip's world transform, even though the emitter only fired
    // after its delay.
    EXPECT_EQ(system->GetParticle(0).transform, world);
}

TEST_F(SceneParticleTest, SceneDrawsTheLiveParticlesOfVisibleEmitters)
{
    // The renderer stays installed for both passes and is cleared just before each draw, so the
    // primitives recorded come from that draw alone.
    TestSupport::InstalledRenderer<RecordingRenderer> renderer;
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        const auto scene = Load(Emitter(visible ? "" : "visible='false'"));
        const auto system = SystemAt(*scene, "_root.fx");
        ASSERT_TRUE(system);
        scene->Update(0.5f);
        // Even a hidden emitter has to have live particles; visibility only affects drawing.
        ASSERT_GT(system->GetLiveCount(), 0) << "a hidden emitter still runs";
        renderer->Clear();
        Graphics graphics;
        scene->Draw(graphics);
        std::vector<int> batches;
        // Only QuadBatchMatrix primitives are counted. A visible emitter should give exactly one
        // batch sized to its live count, and a hidden one none.
        for (const auto& prim : renderer->prims)
            if (prim.prim == RecordingRenderer::Prim::QuadBatchMatrix)
                batches.push_back(prim.count);
        EXPECT_EQ(batches, visible ? std::vector<int>{system->GetLiveCount()} : std::vector<int>{});
    }
}

TEST_F(SceneParticleTest, ColourComesFromTheElementAndTheClipsAbove)
{
    const auto scene = Load("<clip name='panel' color='0x80FFFFFF'>"
                            "<particle name='fx' Path='PARTICLE_SPARK' color='0xFFFF0000'/></clip>");
    const auto system = SystemAt(*scene, "_root.panel.fx");
    ASSERT_TRUE(system);
    // The system takes the clip's effective colour as tint and as base
    // colour, so each channel counts twice.
    const Color effective = Color::Modulate(Color(0xFFFF0000u), Color(0x80FFFFFFu));
    const float alpha = static_cast<float>(effective.alpha) / 255.0f;
    EXPECT_FLOAT_EQ(system->GetDrawColor().r, 1.0f);
    EXPECT_FLOAT_EQ(system->GetDrawColor().g, 0.0f);
    EXPECT_FLOAT_EQ(system->GetDrawColor().b, 0.0f);
    EXPECT_FLOAT_EQ(system->GetDrawColor().a, alpha * alpha);
    EXPECT_LT(alpha, 0.51f);

    // Making the parent opaque white changes the draw colour at once, without an update; the alpha
    // becomes 1 and green stays 0 from the element's red.
    scene->GetClip("_root.panel")->SetColorARGB(0xFFFFFFFF);
    EXPECT_FLOAT_EQ(system->GetDrawColor().a, 1.0f);
    EXPECT_FLOAT_EQ(system->GetDrawColor().g, 0.0f) << "the element's own colour stays";
}

TEST_F(SceneParticleTest, FollowFlagDecidesWhetherLiveParticlesMoveWithTheClip)
{
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow);
        const auto scene = Load(Emitter("transx='5' " + Follow(follow)));
        const auto clip = scene->GetClip("_root.fx");
        const auto system = SystemAt(*scene, "_root.fx");
        ASSERT_TRUE(clip && system);
        scene->Update(0.2f);
        ASSERT_GT(system->GetLiveCount(), 0);
        // The world transform is captured before the move, so non-following particles can be
        // checked against their place of birth.
        const Matrix3 born = clip->GetWorldTransform();
        clip->SetPosition(300.0f, 200.0f);
        EXPECT_EQ(system->GetTransform(), clip->GetWorldTransform()) << "new particles start at the new place";
        // Following particles take the clip's new transform, while non-following ones keep the one
        // they were born with.
        EXPECT_EQ(system->GetParticle(0).transform, follow ? clip->GetWorldTransform() : born);
    }
}

TEST_F(SceneParticleTest, CopiedEmitterClipRunsASystemOfItsOwn)
{
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow);
        const auto scene = Load(Emitter(Follow(follow)));
        const auto original = scene->GetClip("_root.fx");
        ASSERT_TRUE(original);
        scene->Update(0.2f);
        // The duplicate is made after 0.2 s, so the source already has live particles. The copy
        // must get a new controller and system that keep the follow flag and start with the same
        // live count.
        const auto copy = original->Duplicate();
        const auto copied = std::dynamic_pointer_cast<TParticleControler>(copy->GetContent());
        ASSERT_TRUE(copied);
        const auto source = std::dynamic_pointer_cast<TParticleControler>(original->GetContent());
        ASSERT_NE(copied, source);
        ASSERT_TRUE(copied->GetSystem());
        EXPECT_NE(copied->GetSystem(), source->GetSystem());
        EXPECT_EQ(copied->IsFollowing(), follow);
        EXPECT_EQ(copied->GetSystem()->GetLiveCount(), source->GetSystem()->GetLiveCount());
        const int before = source->GetSystem()->GetLiveCount();
        // Updating only the copy for one second adds particles to its own system and leaves the
        // source's count where it was.
        copy->Update(1.0f);
        EXPECT_GT(copied->GetSystem()->GetLiveCount(), before);
        EXPECT_EQ(source->GetSystem()->GetLiveCount(), before);
    }
}

TEST(ParticleControlerTest, WithoutSystemItDoesNothing)
{
    TestSupport::InstalledRenderer<RecordingRenderer> renderer;
    auto clip = Clip::Create("fx");
    // A controller with a null system and following on: updating and drawing its clip record no
    // primitives, and its clone keeps both the null system and the flag.
    auto controller = std::make_shared<TParticleControler>(nullptr, true);
    clip->SetContent(controller);
    clip->SetColorARGB(0x80FF0000);
    clip->SetPosition(10.0f, 10.0f);
    clip->Update(1.0f);
    Graphics graphics;
    clip->DrawAtOrigin(graphics);
    EXPECT_TRUE(renderer->prims.empty());
    const auto copy = std::dynamic_pointer_cast<TParticleControler>(controller->Clone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->GetSystem());
    EXPECT_TRUE(copy->IsFollowing());
}

} // namespace
