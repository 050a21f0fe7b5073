// Walking on the ward: 200 characters on a 1,000-node grid graph, one frame
// update of all of them. "Walk" keeps them walking and searches a new path
// for each one that arrives; "Retarget" starts a new walk (a path search) for
// every character in every frame, the worst case. Items are characters, so
// the time per item is the cost per character per frame. Run both in one
// process, interleaved:
//   WardWalkBench --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include "Engine/Config/TCharacterConfig.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/CharacterAnimation.h"
#include "World/TCharacter.h"
#include "tests/Support/WorldTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kNodes = kColumns * kRows;
constexpr int kCharacters = 200;
constexpr float kFrame = 1.0f / 60.0f;

std::string NodeName(int index)
{
    return "N" + std::to_string(index);
}

// A grid of nodes 20 units apart, each linked to its four neighbours, and the characters' clips.
std::vector<std::uint8_t> WardScene()
{
    std::string text = "<scene><root><clip name=\"Characters\">";
    for (int i = 0; i < kCharacters; ++i)
        text += "<clip name=\"C" + std::to_string(i) + "\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/></clip>";
    text += "</clip><graph name=\"Walk\">";
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int index = row * kColumns + column;
            text += "<node name=\"" + NodeName(index) + "\" transx=\"" + std::to_string(column * 20) + "\" transy=\"" +
                    std::to_string(row * 20) + "\">";
            const auto link = [&text](int to) { text += "<neighbour name=\"" + NodeName(to) + "\" weight=\"1\"/>"; };
            if (column > 0)
                link(index - 1);
            if (column + 1 < kColumns)
                link(index + 1);
            if (row > 0)
                link(index - kColumns);
            if (row + 1 < kRows)
                link(index + kColumns);
            text += "</node>";
        }
    text += "</graph></root></scene>";
    return {text.begin(), text.end()};
}

class Ward {
public:
    Ward()
    {
        mScene->LoadFromMemory(WardScene(), "ward.xml");
        mGame = TestSupport::WorldGame::Make(mScene);
        mGraph = mScene->GetGraphs().front();
        auto config = std::make_shared<TCharacterConfig>();
        config->mSpeed = 120.0f;
        for (int i = 0; i < kCharacters; ++i) {
            auto character = std::make_shared<TCharacter>();
            character->Init(character, mGame, mScene->GetClip("_root.Characters.C" + std::to_string(i)), config);
            character->SetState(kStateIdle, 0);
            character->PlaceAtNode(Node(i * 37));
            mCharacters.push_back(character);
            SendOn(i);
        }
    }
    // Each character walks to a far node; on arrival it gets the next one.
    void SendOn(int i)
    {
        const int target = (i * 101 + 500 + mTrips++ * 7) % kNodes;
        mCharacters[static_cast<std::size_t>(i)]->WalkTo(Node(target), [this, i] { SendOn(i); });
    }
    void Frame()
    {
        for (const auto& character : mCharacters)
            character->Update(kFrame);
    }
    void RetargetAll()
    {
        for (int i = 0; i < kCharacters; ++i)
            SendOn(i);
    }
    float Checksum() const
    {
        float sum = 0.0f;
        for (const auto& character : mCharacters)
            sum += character->GetClip()->GetWorldPosition().x;
        return sum;
    }

private:
    std::shared_ptr<Vela::TGraphNode> Node(int index) const
    {
        return mGraph->GetNodes()[static_cast<std::size_t>(index % kNodes)];
    }

    std::shared_ptr<Vela::Scene> mScene = Vela::Scene::Create();
    std::shared_ptr<TestSupport::WorldGame> mGame;
    std::shared_ptr<Vela::TGraph> mGraph;
    std::vector<std::shared_ptr<TCharacter>> mCharacters;
    int mTrips = 0;
};

void Walk(benchmark::State& state)
{
    Ward ward;
    for (int i = 0; i < 60; ++i)
        ward.Frame();
    for (auto _ : state) {
        ward.Frame();
        benchmark::DoNotOptimize(ward.Checksum());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(Walk);

void Retarget(benchmark::State& state)
{
    Ward ward;
    for (int i = 0; i < 60; ++i)
        ward.Frame();
    for (auto _ : state) {
        ward.RetargetAll();
        ward.Frame();
        benchmark::DoNotOptimize(ward.Checksum());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(Retarget);

} // namespace
