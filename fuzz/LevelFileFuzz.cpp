// Feeds arbitrary bytes to the level-file reader: the bytes are loaded as a
// scene file, its configuration sections are read by a game-like
// configuration (patients, rooms, departments) with a current player profile
// holding bought levels, and every upgrade is priced, tested for availability
// (dependency chains included) and applied before the configuration writes
// its levels back.
#include "Common/TElevatorConfig.h"
#include "Common/TLevelConfig.h"
#include "Framework/CurrentPlayerProfile.h"
#include "Framework/PlayerProfile.h"
#include "tests/Support/LevelConfigFixtures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto scene = Vela::Scene::Create();
    scene->LoadFromMemory(std::vector<std::uint8_t>(data, data + size), "level.xml");
    const auto profile = std::make_shared<Vela::PlayerProfile>(0);
    profile->SetInt("Common.Cook", 1);
    profile->SetInt("Level_01.Shelf", 7);
    Vela::SetCurrentPlayerProfile(profile);
    for (const bool endless : {false, true}) {
        const auto config = LevelConfigFixtures::LoadConfig(scene, 1, endless ? 10 : 1, endless);
        if (!config->IsLoaded())
            __builtin_trap();
        for (const std::uint32_t layers : {1u << 1, 1u << 10, 0u}) {
            scene->SetLayerMask(layers);
            for (const auto& [key, upgrade] : config->GetUpgradeMap()) {
                upgrade->IsAvailable(config);
                upgrade->Apply(scene);
                const int next = upgrade->GetNextIndex();
                if (upgrade->GetNextCost() != (next < 0 ? -1 : upgrade->mLevels[next]->mPrice))
                    __builtin_trap();
                upgrade->SetCurrentIndex(next);
                upgrade->GetUpgradeFactor();
            }
        }
        if (const auto stage = config->GetCurrentStageConfig())
            if (stage->mArrivalTimes.size() != stage->mCustomerNames.size() ||
                stage->mCustomerNames.size() != stage->mArrivalIndices.size())
                __builtin_trap();
        for (const auto& [key, record] : config->GetCharacterMap())
            config->FindCustomerConfig(key);
        for (const auto& [number, elevator] : config->GetElevatorMap())
            elevator->GetLiftSpeed();
    }
    Vela::SetCurrentPlayerProfile(nullptr);
    return 0;
}
