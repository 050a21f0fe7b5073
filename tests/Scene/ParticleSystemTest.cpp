// Particle systems: firing and the life cycle, emission at the fixed 1/30 s
// step, particle motion, size, spin and colour over a particle's life, emitter
// shapes, delayed fire, sounds, copies, and the bounds that keep a bad caller
// or file from stalling or overflowing a system.
#include "Support/ParticleTestHost.h"

#include "Base/Math/Random.h"
#include "Scene/Particles/kpeParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using KPE::kpeParticleSystem;
using TestSupport::ParticleInfo;

namespace {

const float kSystemStep = kpeParticleSystem::kStep;

// A long-lived, motionless point emitter; tests add what they look at.
const char kStill[] = "fParticleLifeMin = 10\nfParticleLifeMax = 10\nfLifetime = 100\n"
                      "fSizeStart = 1\nfSizeEnd = 1\nm_colors[0] = 1 1 1 1\nm_colors[1] = 1 1 1 1\n";

std::unique_ptr<kpeParticleSystem> MakeSystem(const std::string& extra)
{
    auto system = std::make_unique<kpeParticleSystem>();
    system->SetInfo(ParticleInfo(std::string(kStill) + extra));
    Vela::SeedFastRandom(12345);
    Vela::SeedRandom(4357);
    return system;
}

void Steps(kpeParticleSystem& system, int count)
{
    for (int i = 0; i < count; ++i)
        system.Update(kSystemStep);
}

} // namespace

TEST(ParticleSystemTest, NewSystemIsFinishedAndEmitsOnlyOnceFiredUnlessInfinite)
{
    auto plain = MakeSystem("nEmission = 30\n");
    EXPECT_TRUE(plain->IsFinished());
    plain->Update(1.0f);
    EXPECT_EQ(plain->GetLiveCount(), 0);
    plain->Fire();
    plain->Update(kSystemStep);
    EXPECT_GT(plain->GetLiveCount(), 0);

    auto infinite = MakeSystem("nEmission = 30\n");
    infinite->SetInfinite(true);
    infinite->Update(kSystemStep);
    EXPECT_EQ(infinite->GetLiveCount(), 1);
    EXPECT_TRUE(infinite->IsFinished()) << "its lifetime only starts when fired";
}

TEST(ParticleSystemTest, FirstStepAfterFireEmitsOneThenTheRateHolds)
{
    auto system = MakeSystem("nEmission = 10\n");
    system->Fire();
    const int expected[] = {1, 1, 2, 2, 2};
    for (int count : expected) {
        system->Update(kSystemStep);
        EXPECT_EQ(system->GetLiveCount(), count);
    }
    Steps(*system, 25);
    EXPECT_GE(system->GetLiveCount(), 10);
    EXPECT_LE(system->GetLiveCount(), 11);
}

TEST(ParticleSystemTest, UpdateKeepsTheRemainderForTheNextUpdate)
{
    auto system = MakeSystem("nEmission = 30\n");
    system->Fire();
    system->Update(kSystemStep / 2.0f);
    EXPECT_EQ(system->GetLiveCount(), 0);
    system->Update(kSystemStep / 2.0f);
    EXPECT_EQ(system->GetLiveCount(), 2) << "one step: the residue of the fire plus one";
}

TEST(ParticleSystemTest, LifetimeEndsEmissionAndLiveParticlesPlayOut)
{
    auto system = MakeSystem("nEmission = 30\nfLifetime = 1\nfParticleLifeMin = 0.5\nfParticleLifeMax = 0.5\n");
    system->Fire();
    EXPECT_EQ(system->GetAge(), 0.0f);
    Steps(*system, 29);
    EXPECT_FALSE(system->IsFinished());
    Steps(*system, 2);
    EXPECT_TRUE(system->IsFinished());
    EXPECT_GT(system->GetLiveCount(), 0);
    Steps(*system, 16);
    EXPECT_EQ(system->GetLiveCount(), 0);
}

TEST(ParticleSystemTest, LifetimeMinusOneEmitsForEver)
{
    auto system = MakeSystem("nEmission = 30\nfLifetime = -1\nfParticleLifeMin = 1\nfParticleLifeMax = 1\n");
    system->Fire();
    EXPECT_EQ(system->GetAge(), kpeParticleSystem::kContinuous);
    for (int i = 0; i < 10; ++i)
        system->Update(30.0f);
    EXPECT_FALSE(system->IsFinished());
    EXPECT_EQ(system->GetAge(), kpeParticleSystem::kContinuous);
    EXPECT_EQ(system->GetLiveCount(), 30);
}

TEST(ParticleSystemTest, InfiniteSystemExpiresInsteadOfFinishingAndFiresAgain)
{
    auto system = MakeSystem("nEmission = 30\nfLifetime = 1\nfParticleLifeMin = 0.5\nfParticleLifeMax = 0.5\n");
    system->SetInfinite(true);
    system->Fire();
    Steps(*system, 31);
    EXPECT_TRUE(system->IsExpired());
    EXPECT_FALSE(system->IsFinished());
    Steps(*system, 20);
    EXPECT_EQ(system->GetLiveCount(), 0) << "an expired system emits no more";
    system->Fire();
    EXPECT_FALSE(system->IsExpired());
    system->Update(kSystemStep);
    EXPECT_GT(system->GetLiveCount(), 0);
}

TEST(ParticleSystemTest, DelayedFireCountsFloatStepsAndWaitsWhilePaused)
{
    auto system = MakeSystem("nEmission = 30\n");
    system->FireAt(5.0f, 7.0f, 0.5f);
    Steps(*system, 15);
    EXPECT_TRUE(system->IsFinished()) << "after 15 steps about 2e-8 s remain";
    system->Update(kSystemStep);
    EXPECT_FALSE(system->IsFinished());
    EXPECT_EQ(system->GetTransform().GetTranslation().x, 5.0f);
    EXPECT_EQ(system->GetTransform().GetTranslation().y, 7.0f);

    auto paused = MakeSystem("nEmission = 30\n");
    paused->FireAt(1.0f, 1.0f, 0.5f);
    paused->SetPaused(true);
    for (int i = 0; i < 10; ++i)
        paused->Update(1.0f);
    EXPECT_TRUE(paused->IsFinished());
    EXPECT_EQ(paused->GetLiveCount(), 0);
    paused->SetPaused(false);
    paused->Update(0.6f);
    EXPECT_FALSE(paused->IsFinished());
}

TEST(ParticleSystemTest, DelayUsedUpExactlyOrNegativeStillFires)
{
    auto exact = MakeSystem("");
    exact->FireAt(0.0f, 0.0f, kSystemStep);
    exact->Update(kSystemStep);
    EXPECT_FALSE(exact->IsFinished());

    auto negative = MakeSystem("");
    negative->FireAt(3.0f, 4.0f, -1.0f);
    EXPECT_FALSE(negative->IsFinished());
    EXPECT_EQ(negative->GetTransform().GetTranslation().x, 3.0f);
}

TEST(ParticleSystemTest, CopyTakesEverythingButAPendingFire)
{
    auto source = MakeSystem("nEmission = 30\n");
    source->Fire();
    Steps(*source, 3);
    source->SetScale(2.0f);
    source->FireAt(9.0f, 9.0f, 0.5f);
    kpeParticleSystem copy(*source);
    EXPECT_EQ(copy.GetLiveCount(), source->GetLiveCount());
    EXPECT_EQ(copy.GetScale(), 2.0f);
    EXPECT_EQ(copy.GetInfo(), source->GetInfo());
    source->Update(1.0f);
    copy.Update(1.0f);
    EXPECT_EQ(source->GetTransform().GetTranslation().x, 9.0f);
    EXPECT_EQ(copy.GetTransform().GetTranslation().x, 0.0f);
}

TEST(ParticleSystemTest, ScaleStaysWithinItsBounds)
{
    const struct {
        float given;
        float kept;
    } cases[] = {{0.0f, 0.01f}, {1000.0f, 100.0f}, {2.0f, 2.0f}, {-5.0f, 0.01f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.01f}};
    kpeParticleSystem system;
    for (const auto& c : cases) {
        system.SetScale(c.given);
        EXPECT_EQ(system.GetScale(), c.kept) << c.given;
    }
}

TEST(ParticleSystemTest, TintAndColourMakeTheDrawColour)
{
    kpeParticleSystem system;
    system.SetColor(255, 51, 0, 255);
    EXPECT_FLOAT_EQ(system.GetDrawColor().g, 0.04f) << "the clip's colour counts twice";
    EXPECT_FLOAT_EQ(system.GetDrawColor().r, 1.0f);
    system.SetTint(255, 255, 255, 128);
    EXPECT_FLOAT_EQ(system.GetDrawColor().g, 0.2f);
    EXPECT_FLOAT_EQ(system.GetDrawColor().a, 128.0f / 255.0f);
    system.SetTint(300, -20, 255, 255);
    EXPECT_FLOAT_EQ(system.GetDrawColor().r, 1.0f);
    EXPECT_FLOAT_EQ(system.GetDrawColor().g, 0.0f);
}

TEST(ParticleSystemTest, ParticlesMoveByTheirVelocityEachStep)
{
    const struct {
        const char* name;
        const char* description;
        float dx, dy;
    } cases[] = {
        {"up by default", "fSpeedMin = 3\nfSpeedMax = 3\n", 0.0f, -3.0f},
        {"right at a quarter turn", "fSpeedMin = 3\nfSpeedMax = 3\nfDirection = 1.5707964\n", 3.0f, 0.0f},
        {"relative turns a quarter", "fSpeedMin = 3\nfSpeedMax = 3\nbRelative = 1\n", 3.0f, 0.0f},
        {"gravity adds per second", "fGravityMin = 30\nfGravityMax = 30\n", 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto system = MakeSystem(std::string("nEmission = 0\n") + c.description);
        system->Fire();
        system->Update(kSystemStep);
        ASSERT_EQ(system->GetLiveCount(), 1);
        const KPE::kpeVector before = system->GetParticle(0).location;
        system->Update(kSystemStep);
        const KPE::kpeVector after = system->GetParticle(0).location;
        EXPECT_NEAR(after.x - before.x, c.dx, 1e-4f);
        EXPECT_NEAR(after.y - before.y, c.dy, 1e-4f);
    }
}

TEST(ParticleSystemTest, RadialAccelerationPushesAwayFromTheEmitter)
{
    auto system = MakeSystem("nEmission = 0\nfRadialAccelMin = 300\nfRadialAccelMax = 300\n");
    system->Fire();
    system->Update(kSystemStep);
    const KPE::kpeVector start = system->GetParticle(0).location;
    Steps(*system, 10);
    const KPE::kpeVector end = system->GetParticle(0).location;
    EXPECT_GT(end.x * end.x + end.y * end.y, start.x * start.x + start.y * start.y);
}

TEST(ParticleSystemTest, SizeAndSpinRunLinearlyToTheirEnds)
{
    auto system = MakeSystem("nEmission = 0\nfParticleLifeMin = 2\nfParticleLifeMax = 2\nfSizeStart = 1\n"
                             "fSizeEnd = 3\nfSizeVar = 0\nfSpinStart = 0\nfSpinEnd = 4\n");
    system->Fire();
    system->Update(kSystemStep);
    ASSERT_EQ(system->GetLiveCount(), 1);
    EXPECT_EQ(system->GetParticle(0).size, 1.0f);
    Steps(*system, 30);
    EXPECT_NEAR(system->GetParticle(0).size, 2.0f, 1e-4f);
    EXPECT_NEAR(system->GetParticle(0).spin, 2.0f, 1e-4f);
}

TEST(ParticleSystemTest, ColourRunsThroughItsSegments)
{
    const struct {
        const char* description;
        int steps;
        KPE::kpeColor expected;
    } cases[] = {
        {"m_colors[1] = 0 0 1 0\n", 45, {0.5f, 0.0f, 0.5f, 0.5f}},
        {"m_colors[1] = 0 0 1 0\n", 75, {1.0f / 6.0f, 0.0f, 5.0f / 6.0f, 1.0f / 6.0f}},
        // Three colours, the first segment half the life: red to green, then green to blue.
        {"m_colors[1] = 0 1 0 1\nm_colors[2] = 0 0 1 1\nm_colorsActive = 3\nm_colTimePeriods = 0.5 0.5\n", 30,
         {1.0f / 3.0f, 2.0f / 3.0f, 0.0f, 1.0f}},
        {"m_colors[1] = 0 1 0 1\nm_colors[2] = 0 0 1 1\nm_colorsActive = 3\nm_colTimePeriods = 0.5 0.5\n", 60,
         {0.0f, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        auto system = MakeSystem(std::string("nEmission = 0\nfParticleLifeMin = 3\nfParticleLifeMax = 3\n"
                                             "m_colors[0] = 1 0 0 1\n") +
                                 c.description);
        system->Fire();
        system->Update(kSystemStep);
        EXPECT_EQ(system->GetParticle(0).color, KPE::kpeColor(1.0f, 0.0f, 0.0f, 1.0f));
        Steps(*system, c.steps);
        const KPE::kpeColor color = system->GetParticle(0).color;
        EXPECT_NEAR(color.r, c.expected.r, 1e-4f);
        EXPECT_NEAR(color.g, c.expected.g, 1e-4f);
        EXPECT_NEAR(color.b, c.expected.b, 1e-4f);
        EXPECT_NEAR(color.a, c.expected.a, 1e-4f);
    }
}

TEST(ParticleSystemTest, EmitterShapesPlaceParticlesInsideThem)
{
    const struct {
        const char* description;
        bool ellipse;
    } cases[] = {{"m_emiterShape = 1\n", true}, {"m_emiterShape = 2\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        auto system = MakeSystem(std::string("nEmission = 3000\nm_shapeSizeA = 40\nm_shapeSizeB = 10\n"
                                             "vecLocation = 100 200\n") +
                                 c.description);
        system->Fire();
        system->Update(kSystemStep);
        ASSERT_EQ(system->GetLiveCount(), 101) << "100 a step and the residue of the fire";
        float widest = 0.0f;
        for (int i = 0; i < system->GetLiveCount(); ++i) {
            const float x = (system->GetParticle(i).location.x - 100.0f) / 40.0f;
            const float y = (system->GetParticle(i).location.y - 200.0f) / 10.0f;
            if (c.ellipse) {
                EXPECT_LE(x * x + y * y, 1.0001f);
            }
            EXPECT_LE(std::fabs(x), 1.0001f);
            EXPECT_LE(std::fabs(y), 1.0001f);
            widest = std::max(widest, std::fabs(x));
        }
        EXPECT_GT(widest, 0.5f) << "the whole shape is used";
    }
}

TEST(ParticleSystemTest, PointEmitterJittersByTwoUnits)
{
    auto system = MakeSystem("nEmission = 3000\nvecLocation = 50 60\n");
    system->Fire();
    system->Update(kSystemStep);
    for (int i = 0; i < system->GetLiveCount(); ++i) {
        EXPECT_LE(std::fabs(system->GetParticle(i).location.x - 50.0f), 2.0f);
        EXPECT_LE(std::fabs(system->GetParticle(i).location.y - 60.0f), 2.0f);
    }
}

TEST(ParticleSystemTest, StorageGrowsBy64AndStopsAt500)
{
    auto slow = MakeSystem("nEmission = 30\n");
    slow->Fire();
    slow->Update(kSystemStep);
    EXPECT_EQ(slow->GetCapacity(), 64);

    auto flood = MakeSystem("nEmission = 15000\n");
    flood->Fire();
    flood->Update(kSystemStep);
    EXPECT_EQ(flood->GetLiveCount(), 500);
    Steps(*flood, 5);
    EXPECT_EQ(flood->GetLiveCount(), 500);
    EXPECT_EQ(flood->GetCapacity(), 500);
}

TEST(ParticleSystemTest, DyingParticlesMakeRoomForNewOnes)
{
    auto system = MakeSystem("nEmission = 30\nfLifetime = -1\nfParticleLifeMin = 0.1\nfParticleLifeMax = 0.1\n");
    system->Fire();
    Steps(*system, 100);
    EXPECT_EQ(system->GetLiveCount(), 3);
    for (int i = 0; i < system->GetLiveCount(); ++i)
        EXPECT_LT(system->GetParticle(i).age, 0.1f);
}

TEST(ParticleSystemTest, PausingFreezesEmissionAndLifetimeButNotParticles)
{
    auto system = MakeSystem("nEmission = 30\nfSpeedMin = 1\nfSpeedMax = 1\n");
    system->Fire();
    Steps(*system, 3);
    system->SetPaused(true);
    const int count = system->GetLiveCount();
    const float age = system->GetAge();
    const float y = system->GetParticle(0).location.y;
    Steps(*system, 10);
    EXPECT_EQ(system->GetLiveCount(), count);
    EXPECT_EQ(system->GetAge(), age);
    EXPECT_LT(system->GetParticle(0).location.y, y);
}

TEST(ParticleSystemTest, TransformMovesLiveParticlesUnlessSystemOnly)
{
    auto system = MakeSystem("nEmission = 30\n");
    system->Fire();
    system->Update(kSystemStep);
    system->SetTransform(Vela::Matrix3::MakeTranslation(10.0f, 0.0f), true);
    EXPECT_EQ(system->GetParticle(0).transform.GetTranslation().x, 0.0f);
    system->Update(kSystemStep);
    EXPECT_EQ(system->GetParticle(system->GetLiveCount() - 1).transform.GetTranslation().x, 10.0f)
        << "new particles take the emitter's transform at birth";
    system->SetTransform(Vela::Matrix3::MakeTranslation(20.0f, 0.0f));
    EXPECT_EQ(system->GetParticle(0).transform.GetTranslation().x, 20.0f);
}

TEST(ParticleSystemTest, BadTimeStepsNeitherStallNorCorrupt)
{
    auto system = MakeSystem("nEmission = 30\nfLifetime = 3600\n");
    system->Fire();
    system->Update(std::numeric_limits<float>::quiet_NaN());
    system->Update(-1.0f);
    EXPECT_EQ(system->GetAge(), 0.0f);
    system->Update(std::numeric_limits<float>::infinity());
    EXPECT_NEAR(system->GetAge(), kpeParticleSystem::kMaxCatchUp, 0.1f);
    system->Update(1e30f);
    EXPECT_NEAR(system->GetAge(), 2.0f * kpeParticleSystem::kMaxCatchUp, 0.2f);
}

TEST(ParticleSystemTest, StartSoundPlaysOnceAfterItsDelayAndFollowsPause)
{
    TestSupport::InstalledParticleHost host;
    auto system = MakeSystem("m_soundStartPath = C:\\work\\data\\Game\\sounds\\fizz.ogg\nm_loopedSound = 1\n"
                             "m_delaySoundStart = 0.1\nm_soundEndPath = pop.ogg\nfLifetime = 0.2\n");
    EXPECT_EQ(host->soundIds.count("sounds\\fizz.ogg"), 1u) << "the part after the marker";
    EXPECT_EQ(host->soundIds.count("pop.ogg"), 1u) << "a path without the marker stays as it is";
    const int start = system->GetStartSoundId();
    const int end = system->GetEndSoundId();
    Steps(*system, 2);
    EXPECT_TRUE(host->soundLog.empty());
    Steps(*system, 1);
    EXPECT_EQ(host->soundLog, std::vector<std::string>({"play looping " + std::to_string(start)}));
    system->SetPaused(true);
    system->SetPaused(false);
    system->Fire();
    Steps(*system, 10);
    const std::vector<std::string> expected = {
        "play looping " + std::to_string(start), "pause " + std::to_string(start),
        "play looping " + std::to_string(start), "play looping " + std::to_string(start),
        "play " + std::to_string(end)};
    EXPECT_EQ(host->soundLog, expected);
    system->Fire();
    Steps(*system, 10);
    EXPECT_EQ(host->sounds.size(), 2u) << "each sound is made once per system";
}

TEST(ParticleSystemTest, WithoutSoundsOrHostTheSystemStillRuns)
{
    {
        TestSupport::InstalledParticleHost host;
        host->giveSounds = false;
        auto system = MakeSystem("nEmission = 30\nm_soundStartPath = a.ogg\n");
        system->Fire();
        Steps(*system, 3);
        EXPECT_GT(system->GetLiveCount(), 0);
    }
    auto alone = MakeSystem("nEmission = 30\nm_soundStartPath = a.ogg\n");
    EXPECT_EQ(alone->GetStartSoundId(), -1);
    EXPECT_FALSE(alone->LoadTexture());
    alone->Fire();
    Steps(*alone, 3);
    EXPECT_GT(alone->GetLiveCount(), 0);
}
