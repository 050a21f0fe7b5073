// Feeds arbitrary bytes to the level-file reader: the bytes are loaded as a
// scene file, its configuration sections are read by a game-like
// configuration (patients, rooms, departments) with a current player profile
// holding bought levels, and every upgrade is priced, tested for availability
// (dependency chains included) and applied before the configuration writes
// its levels back. The ward's configuration reads the same bytes for its own
// records, and the ward's world objects are built from the scene and run for
// a few seconds: elevators of every shaft variable, reception desks,
// characters walking between graph nodes and customers taking places.
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/Config/TLevelConfig.h"
#include "World/TCustomer.h"
#include "World/TElevator.h"
#include "World/TPatience.h"
#include "World/TReception.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Game/TInfirmaryConfig.h"
#include "tests/Support/LevelConfigFixtures.h"
#include "tests/Support/WorldTestSupport.h"
#include "FuzzQuietRun.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kMostElevators = 4;
constexpr std::size_t kMostCharacters = 12;

void RunWard(const std::shared_ptr<Vela::Scene>& scene)
{
    scene->SetLayerMask(0xFFFFFFFFu);
    const auto game = TestSupport::WorldGame::Make(scene);
    game->config = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(scene, 1, 1, false);
    for (const auto& [name, variable] : scene->GetVariableMap())
        if (name.rfind("ElevatorShaft", 0) == 0 && game->elevators.size() < kMostElevators)
            game->elevators.push_back(TElevator::Create(name, game));
    std::vector<std::shared_ptr<TReception>> desks;
    for (int number = 0; number < 3; ++number)
        if (auto desk = TReception::Create(number, game))
            desks.push_back(desk);
    const auto graph = scene->GetGraphs().empty() ? nullptr : scene->GetGraphs().front();
    const auto holder = scene->GetClip("_root.Characters");
    std::vector<std::shared_ptr<TCustomer>> customers;
    if (holder)
        for (const auto& clip : holder->GetChildren()) {
            if (customers.size() >= kMostCharacters)
                break;
            auto customer = std::make_shared<TCustomer>();
            customer->InitCustomer(customer, game, clip, game->config->FindCharacterConfig("Patient"));
            customer->SetState(1, 0);
            customer->SetHitClips(clip->GetChildren());
            for (const auto& desk : desks)
                if (desk->HasFreeSlot()) {
                    customer->SetReceptionSlot(desk->AssignSlot(customer));
                    customer->MoveToWaitPoint();
                    break;
                }
            customer->GetPatience()->SetLevel(customer->GetPatience()->GetMaxLevel() / 2);
            customers.push_back(customer);
        }
    if (graph && !graph->GetNodes().empty()) {
        const auto& nodes = graph->GetNodes();
        for (std::size_t i = 0; i < customers.size(); ++i) {
            customers[i]->PlaceAtNode(nodes[i % nodes.size()]);
            customers[i]->WalkTo(nodes[(nodes.size() - 1 + i * 5) % nodes.size()], {});
        }
    }
    for (int frame = 0; frame < 120; ++frame) {
        for (const auto& elevator : game->elevators)
            elevator->Update(0.05f);
        for (const auto& customer : customers)
            customer->Update(0.05f);
    }
    for (const auto& customer : customers)
        customer->LeaveReception();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzQuietRun::QuietRun quiet;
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
    RunWard(scene);
    Vela::SetCurrentPlayerProfile(nullptr);
    return 0;
}
