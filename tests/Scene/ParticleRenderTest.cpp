// Drawing particle systems: one batch per system through the drawing
// context, the drawing state it sets, each particle's colour, size and place,
// and what a system without texture or particles leaves alone.
#include "Support/InstalledRenderer.h"
#include "Support/ParticleTestHost.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"

#include "Base/Math/Random.h"
#include "Renderer/Graphics.h"
#include "Scene/Particles/kpeParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using KPE::kpeParticleSystem;
using TestSupport::ParticleInfo;
using TestSupport::RecordingRenderer;

namespace {

// A motionless particle of size 1 and the given colours at (0, 0) of the file's space.
const char kOne[] = "nEmission = 0\nfParticleLifeMin = 10\nfParticleLifeMax = 10\nfLifetime = 100\n"
                    "fSizeStart = 1\nfSizeEnd = 1\nvecLocation = 0 0\n";

struct Box {
    float left, top, right, bottom;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    float CenterX() const { return (left + right) / 2.0f; }
    float CenterY() const { return (top + bottom) / 2.0f; }
};

class ParticleRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer->Init(nullptr, 1024, 768);
        const std::uint32_t pixels[8 * 4] = {};
        sprite->CreateFromPixels(pixels, 8, 4);
        sprite->OnLoaded("particles/spark.png", "");
        renderer->Clear();
    }

    // One particle born in the emitter's first step after firing at (x, y).
    std::shared_ptr<kpeParticleSystem> OneParticle(const std::string& extra, float x = 300.0f, float y = 200.0f)
    {
        auto system = std::make_shared<kpeParticleSystem>();
        system->SetInfo(ParticleInfo(std::string(kOne) + extra));
        system->SetTexture(sprite);
        Vela::SeedFastRandom(99);
        system->FireAt(x, y, 0.0f);
        system->Update(kpeParticleSystem::kStep);
        return system;
    }

    std::vector<RecordingRenderer::PrimCall> Batches() const
    {
        std::vector<RecordingRenderer::PrimCall> batches;
        for (const auto& prim : renderer->prims) {
            if (prim.prim == RecordingRenderer::Prim::QuadBatchMatrix)
                batches.push_back(prim);
        }
        return batches;
    }

    Box Bounds() const
    {
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& draw : renderer->draws) {
            for (const auto& v : draw.vertices) {
                box.left = std::min(box.left, v.x);
                box.top = std::min(box.top, v.y);
                box.right = std::max(box.right, v.x);
                box.bottom = std::max(box.bottom, v.y);
            }
        }
        return box;
    }

    TestSupport::InstalledRenderer<RecordingRenderer> renderer;
    std::shared_ptr<TestSupport::TestImage> sprite = std::make_shared<TestSupport::TestImage>();
};

} // namespace

TEST_F(ParticleRenderTest, NothingToDrawLeavesTheStateAlone)
{
    auto untextured = OneParticle("");
    untextured->SetTexture(nullptr);
    auto empty = std::make_shared<kpeParticleSystem>();
    empty->SetTexture(sprite);
    for (kpeParticleSystem* system : {untextured.get(), empty.get()}) {
        Vela::Graphics graphics;
        graphics.SetWrapMode(Vela::kWrapRepeat);
        graphics.SetColor(Vela::Color(1, 2, 3, 4));
        system->Render(graphics);
        EXPECT_TRUE(renderer->prims.empty());
        EXPECT_EQ(graphics.GetState().wrapMode, Vela::kWrapRepeat);
        EXPECT_EQ(graphics.GetColor(), Vela::Color(1, 2, 3, 4));
    }
}

TEST_F(ParticleRenderTest, EachSystemIsOneBatchOfItsLiveParticles)
{
    auto first = OneParticle("nEmission = 300\n");
    first->Update(kpeParticleSystem::kStep);
    auto second = OneParticle("");
    Vela::Graphics graphics;
    first->Render(graphics);
    second->Render(graphics);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].count, first->GetLiveCount());
    EXPECT_GT(batches[0].count, 10);
    EXPECT_EQ(batches[1].count, 1) << "the shared buffer is overwritten, not appended to";
    ASSERT_FALSE(renderer->draws.empty());
    EXPECT_EQ(renderer->draws.back().texture, sprite.get());
}

TEST_F(ParticleRenderTest, DrawStateFollowsTheFile)
{
    const struct {
        const char* description;
        int destination;
    } cases[] = {{"mbAdditiveBlend = 0\n", Vela::kBlendInvSrcAlpha}, {"mbAdditiveBlend = 1\n", Vela::kBlendOne}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        renderer->Clear();
        auto system = OneParticle(c.description);
        Vela::Graphics graphics;
        graphics.SetColor(Vela::Color(10, 20, 30, 40));
        graphics.SetPixelSnapping(true);
        system->Render(graphics);
        const Vela::GraphicsState& state = graphics.GetState();
        EXPECT_EQ(state.blendDestination, c.destination);
        EXPECT_EQ(state.wrapMode, Vela::kWrapClamp);
        EXPECT_TRUE(state.linearFilter);
        EXPECT_FALSE(state.pixelSnapping);
        EXPECT_TRUE(state.blending);
        EXPECT_TRUE(state.stateFlag);
        EXPECT_EQ(graphics.GetColor(), Vela::Color(255, 255, 255, 255));
        ASSERT_FALSE(renderer->draws.empty());
        EXPECT_EQ(renderer->draws.back().blendDestination, c.destination);
    }
}

TEST_F(ParticleRenderTest, ColourIsTheParticlesTimesTheSystems)
{
    const struct {
        const char* colors;
        int tint[4];
        std::uint32_t argb;
    } cases[] = {
        {"m_colors[0] = 1 0.5 0 1\nm_colors[1] = 1 0.5 0 1\n", {255, 255, 255, 255}, 0xFFFF7F00u},
        {"m_colors[0] = 1 1 1 1\nm_colors[1] = 1 1 1 1\n", {255, 0, 255, 51}, 0x33FF00FFu},
        // Channels above 1 stay at full strength instead of wrapping to dark.
        {"m_colors[0] = 1.5 1 1 2\nm_colors[1] = 1.5 1 1 2\n", {255, 255, 255, 255}, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colors);
        renderer->Clear();
        auto system = OneParticle(c.colors);
        system->SetTint(c.tint[0], c.tint[1], c.tint[2], c.tint[3]);
        Vela::Graphics graphics;
        system->Render(graphics);
        ASSERT_FALSE(renderer->draws.empty());
        EXPECT_EQ(renderer->draws[0].vertices[0].argb, c.argb);
    }
}

TEST_F(ParticleRenderTest, SpriteIsCentredOnTheParticleAndScaled)
{
    auto system = OneParticle("fSizeStart = 2\nfSizeEnd = 2\n", 300.0f, 200.0f);
    ASSERT_EQ(system->GetLiveCount(), 1);
    const KPE::kpeVector location = system->GetParticle(0).location;
    Vela::Graphics graphics;
    graphics.Translate(10.0f, 5.0f);
    system->Render(graphics);
    Box box = Bounds();
    EXPECT_NEAR(box.Width(), 16.0f, 1e-3f);
    EXPECT_NEAR(box.Height(), 8.0f, 1e-3f);
    EXPECT_NEAR(box.CenterX(), 310.0f + location.x, 1e-3f);
    EXPECT_NEAR(box.CenterY(), 205.0f + location.y, 1e-3f);

    renderer->Clear();
    system->SetScale(2.0f);
    system->Render(graphics);
    box = Bounds();
    EXPECT_NEAR(box.Width(), 32.0f, 1e-3f) << "the scale sizes the sprite";
    EXPECT_NEAR(box.CenterX(), 310.0f + location.x, 1e-3f) << "but does not spread the particles";
}

TEST_F(ParticleRenderTest, SpinTurnsTheSprite)
{
    // A quarter turn a second, after one second of life: the 8 x 4 sprite stands upright.
    auto system = OneParticle("fSpinStart = 1.5707964\nfSpinEnd = 1.5707964\n");
    ASSERT_EQ(system->GetLiveCount(), 1);
    for (int i = 0; i < 30; ++i)
        system->Update(kpeParticleSystem::kStep);
    Vela::Graphics graphics;
    system->Render(graphics);
    const Box box = Bounds();
    EXPECT_NEAR(box.Width(), 4.0f, 1e-2f);
    EXPECT_NEAR(box.Height(), 8.0f, 1e-2f);
}
