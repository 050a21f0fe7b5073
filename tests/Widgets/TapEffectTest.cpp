// The tap effect: a burst of its particle effect where the input manager
// reports a tap, replaced by the next tap, stepped and drawn by its owner.
#include "Support/InstalledRenderer.h"
#include "Support/ParticleTestHost.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"

#include "Renderer/Graphics.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Widgets/TapEffect.h"
#include "Widgets/Win32InputManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using KPE::kpeParticleSystem;
using TestSupport::RecordingRenderer;

namespace {

// A motionless particle of size 1 at the emitter.
const char kBurst[] = "nEmission = 0\nfParticleLifeMin = 10\nfParticleLifeMax = 10\nfLifetime = 100\n"
                      "fSizeStart = 1\nfSizeEnd = 1\nvecLocation = 0 0\n";

// Feeds contacts straight into the translation.
struct TouchFeed : Vela::Win32InputManager {
    TouchFeed() : Vela::Win32InputManager(false, true) {}
    using Vela::Win32InputManager::TouchDown;
    using Vela::Win32InputManager::TouchUp;
};

class TapEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer->Init(nullptr, 1024, 768);
        const std::uint32_t pixels[4 * 4] = {};
        sprite->CreateFromPixels(pixels, 4, 4);
        sprite->OnLoaded("particles/spark.png", "");
    }

    // Makes the effect's systems and remembers the ids asked for.
    Vela::TapEffect::SystemFactory Factory(bool defined = true)
    {
        return [this, defined](const std::string& id) -> std::shared_ptr<kpeParticleSystem> {
            asked.push_back(id);
            if (!defined)
                return nullptr;
            auto system = std::make_shared<kpeParticleSystem>();
            system->SetInfo(TestSupport::ParticleInfo(kBurst));
            system->SetTexture(sprite);
            return system;
        };
    }

    // The centre of everything drawn.
    std::pair<float, float> DrawnCentre() const
    {
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const auto& draw : renderer->draws) {
            for (const auto& v : draw.vertices) {
                left = std::min(left, v.x);
                top = std::min(top, v.y);
                right = std::max(right, v.x);
                bottom = std::max(bottom, v.y);
            }
        }
        return {(left + right) / 2.0f, (top + bottom) / 2.0f};
    }

    TestSupport::InstalledRenderer<RecordingRenderer> renderer;
    std::shared_ptr<TestSupport::TestImage> sprite = std::make_shared<TestSupport::TestImage>();
    std::vector<std::string> asked;
};

} // namespace

TEST_F(TapEffectTest, ATapFromTheInputManagerBurstsWhereTheFingerLifted)
{
    auto effect = std::make_shared<Vela::TapEffect>(Factory());
    TouchFeed input;
    input.AddListener(effect);
    input.TouchDown(1, 300.0f, 200.0f, true);
    EXPECT_FALSE(effect->GetSystem()) << "a press alone is no tap";
    input.TouchUp(1, 308.0f, 206.0f, true); // 10 pixels away: still a tap
    ASSERT_TRUE(effect->GetSystem());
    EXPECT_EQ(asked, std::vector<std::string>{"PARTICLE_COMMON_GUI_TAP"});

    effect->Update(kpeParticleSystem::kStep);
    EXPECT_GT(effect->GetSystem()->GetLiveCount(), 0);
    Vela::Graphics graphics;
    effect->Draw(graphics);
    ASSERT_FALSE(renderer->draws.empty());
    const auto [x, y] = DrawnCentre();
    // Where the finger lifted, not where it went down (the sparks spread a little).
    EXPECT_NEAR(x, 308.0f, 3.0f);
    EXPECT_NEAR(y, 206.0f, 3.0f);
}

TEST_F(TapEffectTest, EachTapReplacesThePreviousBurst)
{
    Vela::TapEffect effect(Factory());
    effect.Tap(10.0f, 20.0f);
    const auto first = effect.GetSystem();
    effect.Tap(30.0f, 40.0f);
    ASSERT_TRUE(effect.GetSystem());
    EXPECT_NE(effect.GetSystem(), first);
    EXPECT_EQ(effect.GetLastTap().x, 30.0f);
    EXPECT_EQ(effect.GetLastTap().y, 40.0f);
}

TEST_F(TapEffectTest, AnUndefinedEffectShowsNothing)
{
    Vela::TapEffect effect(Factory(false));
    effect.Tap(10.0f, 20.0f);
    EXPECT_FALSE(effect.GetSystem());
    effect.Update(0.1f);
    Vela::Graphics graphics;
    effect.Draw(graphics);
    EXPECT_TRUE(renderer->draws.empty());
    EXPECT_EQ(asked.size(), 1u);
}
