// Particle effects through the resource manager: the manifest's particle
// files loaded as prototypes with their sprite, copies handed out per effect,
// and damaged or missing files leaving their ids defined without a system.
#include "Support/ResourceFiles.h"

#include "Renderer/Image.h"
#include "Scene/Particles/kpeParticleDescription.h"
#include "Scene/Particles/kpeParticleFile.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Particles/kpeResourceParticleFactory.h"
#include "Scene/Particles/kpeResourceParticleHost.h"
#include "Scene/Resources/ResourceManager.h"

#include <gtest/gtest.h>

namespace {

std::string ParticleFile(KPE::kpeParticleFile::Format format)
{
    KPE::TKpeParticleSystemInfo info;
    std::string reason;
    EXPECT_TRUE(KPE::kpeParticleDescription::Parse(
        "mTextureName = spark.png\nnEmission = 30\nfLifetime = 1\nfParticleLifeMin = 1\nfParticleLifeMax = 1\n"
        "fSizeStart = 1\nfSizeEnd = 1\n",
        info, reason));
    std::string bytes;
    EXPECT_TRUE(KPE::kpeParticleFile::Write(info, format, bytes, reason)) << reason;
    return bytes;
}

class ParticleResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        manager->SetParticleFactory(std::make_shared<KPE::kpeResourceParticleFactory>());
        KPE::kpeParticleHost::Install(std::make_shared<KPE::kpeResourceParticleHost>(manager));
        files.Write("particles/fountain.psi", ParticleFile(KPE::kpeParticleFile::kXml));
        files.Write("particles/sparks.psi", ParticleFile(KPE::kpeParticleFile::kBinary));
        files.Write("particles/broken.psi", ParticleFile(KPE::kpeParticleFile::kBinary).substr(0, 60));
        files.WritePng("particles/spark.png", 8, 8);
        files.Write("properties/Manifest.xml", R"(<ResourceManifest><Resources id="Fx">
    <Particle id="PARTICLE_FOUNTAIN" path="particles/fountain.psi"/>
    <Particle id="PARTICLE_SPARKS" path="particles/sparks.psi"/>
    <Particle id="PARTICLE_BROKEN" path="particles/broken.psi"/>
    <Particle id="PARTICLE_GONE" path="particles/gone.psi"/>
  </Resources></ResourceManifest>)");
        ASSERT_TRUE(manager->LoadManifest("properties/Manifest.xml"));
    }
    void TearDown() override { KPE::kpeParticleHost::Install(nullptr); }

    TestSupport::ResourceFiles files;
    std::shared_ptr<Vela::ResourceManager> manager = std::make_shared<Vela::ResourceManager>();
};

} // namespace

TEST_F(ParticleResourceTest, EachEffectIsAFreshCopyWithTheSprite)
{
    for (const char* id : {"PARTICLE_FOUNTAIN", "PARTICLE_SPARKS"}) {
        SCOPED_TRACE(id);
        const auto first = manager->GetParticleOrThrow(id);
        const auto second = manager->GetParticleOrThrow(id);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        EXPECT_EQ(first->GetName(), id);
        EXPECT_TRUE(first->IsTextured());
        EXPECT_EQ(first->GetTexture(), second->GetTexture());
        EXPECT_EQ(first->GetTexture()->GetWidth(), 8.0f);
        first->Fire();
        first->Update(0.5f);
        EXPECT_GT(first->GetLiveCount(), 0);
        EXPECT_EQ(second->GetLiveCount(), 0) << "copies run on their own";
        EXPECT_TRUE(second->IsFinished());
    }
}

TEST_F(ParticleResourceTest, DamagedOrMissingFilesLeaveTheIdWithoutASystem)
{
    EXPECT_NE(manager->GetErrorText().find("Particle file not found"), std::string::npos) << manager->GetErrorText();
    for (const char* id : {"PARTICLE_BROKEN", "PARTICLE_GONE"}) {
        EXPECT_FALSE(manager->CreateParticleSystem(id)) << id;
        EXPECT_THROW(manager->GetParticleOrThrow(id), Vela::ResourceManagerException) << id;
    }
}
