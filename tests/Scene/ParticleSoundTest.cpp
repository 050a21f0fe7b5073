#include "Scene/Particles/kpeSoundInstanceSound.h"
#include "Support/TestApplication.h"

#include <gtest/gtest.h>

using TestSupport::FakeSoundManager;

namespace {

TEST(ParticleSound, IsMadeOnlyForSoundsTheManagerHas)
{
    const auto manager = std::make_shared<FakeSoundManager>();
    EXPECT_EQ(KPE::kpeSoundInstanceSound::Create(nullptr, 3), nullptr);
    EXPECT_EQ(KPE::kpeSoundInstanceSound::Create(manager, -1), nullptr);
    EXPECT_NE(KPE::kpeSoundInstanceSound::Create(manager, 4), nullptr);
    EXPECT_EQ(manager->requested, (std::vector<int>{-1, 4}));
}

TEST(ParticleSound, PlaysKeepsItsInstanceAndHandsItBackOnce)
{
    const auto manager = std::make_shared<FakeSoundManager>();
    auto sound = KPE::kpeSoundInstanceSound::Create(manager, 2);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(manager->instances.size(), 1u);
    const auto instance = manager->instances[0];
    sound->Play(true);
    EXPECT_TRUE(instance->playing);
    EXPECT_TRUE(instance->looping);
    // The particle system releases its sounds itself; the mixer must not drop them first.
    EXPECT_FALSE(instance->autoRelease);
    EXPECT_FALSE(sound->IsReleased());

    sound->Release();
    EXPECT_TRUE(instance->released);
    EXPECT_TRUE(sound->IsReleased());
    instance->playing = false;
    sound->Play(false);
    sound->Release();
    EXPECT_FALSE(instance->playing);

    auto dropped = KPE::kpeSoundInstanceSound::Create(manager, 5);
    ASSERT_EQ(manager->instances.size(), 2u);
    dropped.reset();
    EXPECT_TRUE(manager->instances[1]->released);
}

} // namespace
