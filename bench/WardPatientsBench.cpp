// Patients on a ward: 60 patients lying in 60 rooms through a scripted minute
// of play at 60 frames a second. Every frame updates each patient, its
// current request and its room; every half second the nurse serves one
// patient's request, in turn. "Busy" patients work through a list of
// requests (with heal, scream and restless episodes, splashes and patience
// steps); "Quiet" ones lie in bed and ask for nothing, the floor cost of the
// same loop.
// Items are patient-frames, so the time per item is the cost per patient per
// frame. Run both interleaved:
//   WardPatientsBench --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include "Base/Math/Random.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "World/TPatience.h"
#include "tests/Support/WardTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The nurse serves every 30 frames, which is 120 serves in the 3600 frames, so each of the 60
// patients is served twice.
constexpr int kPatients = 60;
constexpr int kFrames = 60 * 60;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kServeEvery = 30;

// Pads to two digits: ("Room", 7) gives "Room07" and ("Room", 60) gives "Room60".
std::string Numbered(const char* prefix, int number)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%s%02d", prefix, number);
    return text;
}

// Returns the scene followed by the Walk graph. Rooms are placed 60 apart, so Room01 is at x 60
// and Room60 at 3600. Each room's Def node links to the single Floor00Adhd node.
std::string BenchWardScene()
{
    std::string root = "<clip name='Characters'>";
    for (int i = 1; i <= kPatients; ++i) {
        root += "<clip name='" + Numbered("Patient", i) + "'><clip name='Health'>";
        for (int h = 1; h <= 5; ++h)
            root += "<clip name='Heart" + std::to_string(h) + "'><clip name='Icon'/></clip>";
        root += "</clip><clip name='AnimIdle'/><clip name='AnimRoom'><clip name='Angry'/><clip name='Normal'/></clip>"
                "<clip name='AnimSpecial'/><clip name='AnimSpecialEnd'/><clip name='AnimJoy'/></clip>";
    }
    root += "</clip><clip name='WaterSplash'/>";
    std::string graph = "<graph name='Walk'>";
    for (int i = 1; i <= kPatients; ++i) {
        root += "<clip name='" + Numbered("Room", i) + "' transx='" + std::to_string(i * 60) +
                "' transy='100'><clip name='Request'/><clip name='Patient'/><clip name='Health'/>"
                "<clip name='Item'/><clip name='DarkMask'/><clip name='BrightMask'/>"
                "<clip name='ProgressBar'><clip name='Progress'><clip name='Bar'/></clip><clip name='Icon'/></clip>"
                "<clip name='AlarmProgressBar'><clip name='Progress'><clip name='Bar'/></clip><clip name='Icon'/>"
                "</clip></clip>";
        graph += "<node name='" + Numbered("Floor00Def", i) + "' id='" + Numbered("Room", i) + "Def' transx='" +
                 std::to_string(i * 60) + "' transy='300'><neighbour name='Floor00Adhd' weight='1'/></node>";
    }
    // Appended after the loop, so it follows every node whose neighbour link names it.
    graph += "<node name='Floor00Adhd' id='ADHD' transx='0' transy='400'/></graph>";
    return root + graph;
}

struct BenchWard {
    explicit BenchWard(bool busy)
    {
        // Seeded before anything is built, so every construction, busy or quiet, draws the same
        // random sequence.
        Vela::SeedRand15(1);
        const std::string library = "<clip name='Items'><clip name='Chart'><clip name='Item'/><clip name='Request'/>"
                                    "</clip></clip><clip name='WaterSlpash'/>";
        ward = TestSupport::MakeWard(TestSupport::WorldScene(BenchWardScene(), "", library));
        const auto scene = ward->screen->GetScene();
        auto config = std::make_shared<TInfirmaryPatientConfig>();
        config->mPatience = 6.0f;
        config->mPatiencePenalty = 0.5f;
        config->mSpeed = 200.0f;
        if (busy)
            for (const int type : {4, 12, 10, 14, 2, 15, 0, 13, 9, 1, 16, 11})
                config->mRequests.push_back(RequestRecord(type));
        for (int i = 1; i <= kPatients; ++i) {
            auto record = std::make_shared<TInfirmaryRoomConfig>();
            record->mName = Numbered("Room", i);
            record->mClip = record->mName;
            record->mWidth = 50;
            record->mHeight = 50;
            const auto room = TInfirmaryRoom::Create(ward, record);
            ward->rooms.push_back(room);
            // The path matches the Patient clip names that BenchWardScene builds under Characters.
            const auto patient =
                TInfirmaryPatient::Create(ward, scene->GetClip("_root.Characters." + Numbered("Patient", i)), config);
            // Patient and room are linked both ways, then every patient is entered and set InRoom
            // so it starts in bed. Only busy patients have a state change scheduled; quiet ones
            // never begin requests.
            patient->AssignRoom(room);
            room->SetPatient(patient);
            patient->EnterRoom(nullptr, nullptr);
            patient->SetState(EPatientState::InRoom);
            if (busy)
                patient->ScheduleStateChange();
            patients.push_back(patient);
        }
    }
    static TRequestConfig RequestRecord(int type)
    {
        TRequestConfig record;
        record.mRequestId = type;
        record.mDelay = 1.0f;
        return record;
    }
    void Frame(int frame)
    {
        for (std::size_t i = 0; i < patients.size(); ++i) {
            const auto& patient = patients[i];
            patient->Update(kFrame);
            if (const auto request = patient->GetCurrentRequest())
                request->Update(kFrame);
            // The same index works for rooms and patients because the constructor pushes both in
            // one loop, in the same order.
            ward->rooms[i]->Update(kFrame);
        }
        if (frame % kServeEvery != 0)
            return;
        // The nurse serves the next patient in turn; a caught roamer is sent back.
        const auto& served = patients[static_cast<std::size_t>(frame / kServeEvery) % patients.size()];
        if (served->GetPatientState() == EPatientState::Roaming) {
            served->MarkCaught();
            served->ReturnToRoom();
        } else if (const auto request = served->GetCurrentRequest()) {
            request->Cancel();
        }
    }

    std::shared_ptr<TestSupport::FakeWard> ward;
    std::vector<std::shared_ptr<TInfirmaryPatient>> patients;
};

void RunWardMinute(benchmark::State& state, bool busy)
{
    for (auto _ : state) {
        // Building the ward and tearing it down are left out of the timing, so only the 3600
        // frames are measured.
        state.PauseTiming();
        auto ward = std::make_unique<BenchWard>(busy);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            ward->Frame(frame);
        // The sum of moved and healed is kept so the frames' work cannot be optimised away.
        benchmark::DoNotOptimize(ward->ward->moved + ward->ward->healed);
        state.PauseTiming();
        ward.reset();
        state.ResumeTiming();
    }
    // 60 x 3600 = 216,000 patient-frames per iteration.
    state.SetItemsProcessed(state.iterations() * kPatients * kFrames);
}

void Busy(benchmark::State& state)
{
    RunWardMinute(state, true);
}

void Quiet(benchmark::State& state)
{
    RunWardMinute(state, false);
}

BENCHMARK(Busy)->Unit(benchmark::kMillisecond);
BENCHMARK(Quiet)->Unit(benchmark::kMillisecond);

} // namespace
