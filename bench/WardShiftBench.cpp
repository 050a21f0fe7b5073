// Shifts on the wards, read from the built data pack (Game.pak and
// Game_en.pak in CORVELLE_PACK_DIR) through the game's own resource manager,
// drawn through the null renderer.
//
// LevelLoad: what the level screen does when it is first attached: the level
// file's scene for the stage's layers, the button controller taking the
// scene, and the ward built from it. The ward's resource group is loaded once
// beforehand, as the loader does before the screen opens (the null renderer
// decodes no pictures, so loading it in the loop would measure nothing real).
//
// BusyFrame: a ward brought into play (the first ward's stage 2, five rooms;
// and the elevator ward's two floors at its last stage), every room
// with a patient working through its requests, the nurse walking through a
// queue of errands, point effects and hearts flying, every patient's lost
// heart bursting into particles and the HUD updating. Each iteration builds
// that shift afresh from the same seed and times its next 30 frames: the
// screen's update (scene, particles, ward), and with "draw" also the scene and
// overlay drawn. The counters tell what the last frame held. The figure to
// read is `frame` (CPU seconds per frame; Time is 30 frames); the aim is below
// 2 ms a frame and 0.2 s a level load. Without a menu manager the briefing
// the level posts at its start cannot open: one logged error per shift.
#include "Base/Files/Pak.h"
#include "Base/Math/Random.h"
#include "Base/ResourceSoundLoader.h"
#include "Base/Text/StringTable.h"
#include "Engine/TApplication.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoom.h"
#include "Renderer/Graphics.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "Scene/Clip.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Particles/kpeResourceParticleFactory.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Widgets/TButton.h"
#include "World/TPatience.h"
#include "tests/Support/PackSceneServices.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kShiftPackDir = CORVELLE_PACK_DIR;
constexpr float kShiftFrame = 1.0f / 60.0f;
constexpr int kFirstLevel = 0;
constexpr int kBusyStage = 2;
// The largest ward in floor space (two floors joined by an elevator, five
// rooms, the longest walks) at its last and busiest stage.
constexpr int kLargestLevel = 1;
constexpr int kLastStage = 9;
constexpr int kLevelCount = 5;
// Frames played before timing starts: requests become active, the nurse sets off.
constexpr int kWarmFrames = 90;
// Frames timed per built shift.
constexpr int kTimedFrames = 30;

// The pack mounted as the game mounts it, manifests and texts read, the
// common game art and the ward's art loaded, the null renderer installed.
// One for the whole program; `error` is empty when all of it worked.
struct ShiftPack {
    ShiftPack()
    {
        renderer = std::make_shared<Vela::NullRenderer>();
        Vela::RendererAccess::SetProvider([this] { return renderer; });
        if (!Vela::PakInit(nullptr) || !Vela::PakMount((kShiftPackDir + "/Game.pak").c_str(), "/", false) ||
            !Vela::PakMount((kShiftPackDir + "/Game_en.pak").c_str(), "/", false)) {
            error = "the data pack could not be mounted from " + kShiftPackDir + " (build the target pack)";
            return;
        }
        manager->SetSoundLoader(sounds);
        manager->SetParticleFactory(std::make_shared<KPE::kpeResourceParticleFactory>());
        for (const char* manifest : {"properties/ResourceManifest.xml", "properties/ResourceManifest_fonts.xml",
                                     "properties/ResourceManifest_platform_images.xml"})
            if (!manager->LoadManifest(manifest))
                error = std::string(manifest) + ": " + manager->GetErrorText();
        for (const char* table : {"properties/localized/Text.xml", "properties/localized/TextPlatformSpecific.xml"})
            strings.LoadProperties(table);
        Vela::SetSceneServices(std::make_shared<TestSupport::PackSceneServices>(*manager, strings));
        std::vector<std::string> groups{"CommonGame", "CommonGameLocalized"};
        for (int level = 0; level < kLevelCount; ++level)
            groups.push_back("Level_0" + std::to_string(level));
        for (const std::string& group : groups)
            if (!manager->LoadGroupNow(group))
                error = "group " + group + ": " + manager->GetErrorText();
    }

    std::shared_ptr<Vela::Renderer> renderer;
    std::shared_ptr<TestSupport::CountingSoundLoader> sounds = std::make_shared<TestSupport::CountingSoundLoader>();
    std::shared_ptr<Vela::ResourceManager> manager = std::make_shared<Vela::ResourceManager>();
    Vela::StringTable strings;
    std::string error;
};

ShiftPack& Pack()
{
    static ShiftPack pack;
    return pack;
}

bool PackReady(benchmark::State& state)
{
    if (Pack().error.empty())
        return true;
    state.SkipWithError(Pack().error.c_str());
    return false;
}

std::shared_ptr<TApplication> ShiftApplication(int level, int stage)
{
    auto application = std::make_shared<TApplication>();
    application->SetCurrentLevel(level);
    application->SetCurrentStage(stage);
    return application;
}

// The level screen of the stage, attached (scene loaded, ward built).
std::shared_ptr<TInfirmaryGame> OpenLevelScreen(const std::shared_ptr<TApplication>& application)
{
    auto screen = std::static_pointer_cast<TInfirmaryGame>(TInfirmaryGame::Create(application, ""));
    screen->OnInit();
    return screen;
}

void LevelLoad(benchmark::State& state)
{
    if (!PackReady(state))
        return;
    const auto application = ShiftApplication(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t rooms = 0;
    for (auto _ : state) {
        auto screen = OpenLevelScreen(application);
        if (!screen->GetWorld()) {
            state.SkipWithError("the level could not be built (see the log)");
            return;
        }
        rooms = screen->GetWorld()->mRooms.size();
        benchmark::DoNotOptimize(rooms);
        // Taking the ward down is no part of the load.
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["rooms"] = static_cast<double>(rooms);
}

// Arguments: level, stage.
BENCHMARK(LevelLoad)
    ->Args({kFirstLevel, 0})
    ->Args({kFirstLevel, kBusyStage})
    ->Args({kLargestLevel, kLastStage})
    ->Unit(benchmark::kMillisecond);

// A shift in full swing, built the same way every time.
class BusyShift {
public:
    BusyShift(int level, int stage)
    {
        Vela::SeedRand15(26);
        screen = OpenLevelScreen(ShiftApplication(level, stage));
        world = screen->GetWorld();
        if (!world) {
            error = "the level could not be built (see the log)";
            return;
        }
        if (world->mTutorial)
            world->mTutorial->Skip();
        world->SetState(EInfirmaryState::kPlay);
        FillRooms();
        for (int frame = 0; frame < kWarmFrames / 2; ++frame)
            screen->UpdateF(kShiftFrame);
        QueueErrands();
        SpawnEffects();
        for (int frame = kWarmFrames / 2; frame < kWarmFrames; ++frame)
            screen->UpdateF(kShiftFrame);
        CheckBusy();
    }

    std::shared_ptr<TInfirmaryGame> screen;
    std::shared_ptr<TInfirmaryImpl> world;
    std::string error;

private:
    // Every room gets a patient of the stage's schedule, in bed and starting its requests.
    void FillRooms()
    {
        const auto scene = screen->GetScene();
        const auto characters = scene->GetClip("_root.Characters");
        std::vector<std::shared_ptr<TInfirmaryImpl::TInfirmaryPatientInfo>> entries(world->mSchedule.begin(), world->mSchedule.end());
        if (!characters || entries.empty()) {
            error = "the ward has no \"Characters\" clip or no schedule";
            return;
        }
        std::size_t next = 0;
        for (const auto& [number, room] : world->mRooms) {
            const auto& entry = entries[next++ % entries.size()];
            const auto record =
                std::dynamic_pointer_cast<TInfirmaryPatientConfig>(world->mConfig->FindCustomerConfig(entry->mCustomerName));
            const auto clipTemplate = scene->GetClip("_library." + entry->mTemplate);
            const auto clip = clipTemplate ? characters->AddChildCopy(clipTemplate) : nullptr;
            if (!record || !clip) {
                error = "no patient could be made for " + entry->mCustomerName;
                return;
            }
            char name[32];
            std::snprintf(name, sizeof(name), "Patient%02d", 50 + number);
            clip->SetName(name);
            const auto patient = TInfirmaryPatient::Create(world, clip, record);
            if (!patient) {
                error = "the patient " + entry->mCustomerName + " could not be made";
                return;
            }
            world->mPatients.push_back(patient);
            patient->AssignRoom(room);
            room->SetPatient(patient);
            patient->EnterRoom(nullptr, nullptr);
            patient->SetState(EPatientState::InRoom);
            patient->ScheduleStateChange();
        }
    }

    // The nurse's queue filled with trips between item sources and rooms.
    void QueueErrands()
    {
        for (const char* spot : {"FlowerBasketDef", "Room01Def", "PillsDef", "Room03Def", "ChartDef", "Room05Def",
                                 "IceCreamDef", "Room02Def"}) {
            const auto button = world->mSpotButtons.find(std::wstring(spot, spot + std::char_traits<char>::length(spot)));
            world->AddAction(spot, button != world->mSpotButtons.end() ? button->second : nullptr, nullptr);
        }
    }

    // Points over every room, hearts flying from the patients to the counter,
    // and every patient losing a heart (its particles burst).
    void SpawnEffects()
    {
        std::shared_ptr<TInfirmaryPatient> previous;
        for (const auto& patient : world->mPatients) {
            if (const auto patience = patient->GetPatience(); patience && patience->GetLevel() > 1)
                patience->SetLevel(patience->GetLevel() - 1);
            if (const auto clip = patient->GetClip())
                world->SpawnPointEffectAt(clip->GetWorldPosition());
            world->SpawnMovableEffect("HeartPointsParticle", patient, Vela::VelaVector2{40.0f, 20.0f}, 1.0f);
            if (previous)
                world->SpawnMovableEffect2("HealingParticle", previous, patient, 1.0f);
            previous = patient;
        }
    }

    void CheckBusy()
    {
        if (!error.empty())
            return;
        int asking = 0;
        for (const auto& patient : world->mPatients)
            if (patient->GetCurrentRequest())
                ++asking;
        if (world->GetState() != EInfirmaryState::kPlay)
            error = "the shift left play while it was being set up";
        else if (asking == 0)
            error = "no patient asks for anything";
        else if (world->mActionQueue.empty())
            error = "the nurse has no errands";
    }
};

// Live particles under the clip, in every particle clip of its tree.
int LiveParticles(const std::shared_ptr<Vela::Clip>& clip)
{
    if (!clip)
        return 0;
    int live = 0;
    const auto controller = std::dynamic_pointer_cast<Vela::TParticleControler>(clip->GetContent());
    if (controller && controller->GetSystem())
        live += controller->GetSystem()->GetLiveCount();
    for (const auto& child : clip->GetChildren())
        live += LiveParticles(child);
    return live;
}

// Clips in the tree under the clip, itself included.
int TreeClips(const std::shared_ptr<Vela::Clip>& clip)
{
    int clips = 1;
    for (const auto& child : clip->GetChildren())
        clips += TreeClips(child);
    return clips;
}

// What the last timed frame held, so the figures can be read against it.
void CountBusyShift(benchmark::State& state, const BusyShift& shift)
{
    const auto& world = *shift.world;
    int asking = 0;
    for (const auto& patient : world.mPatients)
        if (patient->GetCurrentRequest())
            ++asking;
    state.counters["patients"] = static_cast<double>(world.mPatients.size());
    state.counters["asking"] = asking;
    state.counters["errands"] = static_cast<double>(world.mActionQueue.size());
    state.counters["walking"] = world.mNurse && world.mNurse->IsWalking() ? 1 : 0;
    state.counters["point_effects"] = static_cast<double>(world.mPointEffects.size());
    state.counters["particles"] = LiveParticles(shift.screen->GetScene()->GetRoot());
    state.counters["clips"] = TreeClips(shift.screen->GetScene()->GetRoot());
}

void RunBusyFrame(benchmark::State& state, bool draw)
{
    if (!PackReady(state))
        return;
    Vela::Graphics graphics;
    int points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shift = std::make_unique<BusyShift>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        if (!shift->error.empty()) {
            state.SkipWithError(shift->error.c_str());
            return;
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kTimedFrames; ++frame) {
            shift->screen->UpdateF(kShiftFrame);
            if (draw) {
                shift->screen->Draw(graphics);
                shift->screen->DrawOverlay(graphics);
            }
        }
        points = shift->world->GetTotalPoints() + static_cast<int>(shift->world->mPointEffects.size());
        benchmark::DoNotOptimize(points);
        state.PauseTiming();
        CountBusyShift(state, *shift);
        shift.reset();
        state.ResumeTiming();
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTimedFrames,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BusyFrame(benchmark::State& state) { RunBusyFrame(state, false); }
void BusyFrameWithDraw(benchmark::State& state) { RunBusyFrame(state, true); }

// Arguments: level, stage.
BENCHMARK(BusyFrame)->Args({kFirstLevel, kBusyStage})->Args({kLargestLevel, kLastStage})->Unit(benchmark::kMillisecond);
BENCHMARK(BusyFrameWithDraw)
    ->Args({kFirstLevel, kBusyStage})
    ->Args({kLargestLevel, kLastStage})
    ->Unit(benchmark::kMillisecond);

} // namespace
