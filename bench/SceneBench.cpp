// Scene costs: loading a generated scene of 5,000 clips (groups of images,
// rectangles, texts and modifiers), one update plus draw of it through
// Graphics to the null renderer, and path search on a 500-node grid graph.
#include "Renderer/Font.h"
#include "Renderer/Graphics.h"
#include "Renderer/NullImage.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Font with fixed metrics set on its inherited fields (height 16, ascent 12) and a width of 8 per
// character, so text layout costs only arithmetic; Load reports success without reading anything.
class BenchFont : public Vela::Font {
public:
    BenchFont()
    {
        mHeight = 16;
        mAscent = 12;
    }
    bool Load(Vela::FontRes*, const std::string&) override { return true; }
    // The string every lookup returns, "Bed ready", has 9 characters, so it measures 72.
    float StringWidth(const std::wstring& text) override { return 8.0f * static_cast<float>(text.size()); }
};

// Answers every image lookup with one shared 64 x 64 NullImage, every font lookup with one
// BenchFont and every string lookup with the same text, whatever the name, so no path or key in
// the generated scene can fail to resolve.
class BenchServices : public Vela::ISceneServices {
public:
    BenchServices()
    {
        // Sized and its UVs updated here, before any lookup hands the image out, so every clip
        // that receives it gets it already set up.
        mImage->SetPixelSize(64, 64);
        mImage->UpdateUVs();
    }
    std::shared_ptr<Vela::Image> GetImage(const std::string&) override { return mImage; }
    Vela::Font* GetFont(const std::string&) override { return &mFont; }
    bool TryGetString(const std::string&, std::wstring& text) override
    {
        text = L"Bed ready";
        return true;
    }

private:
    std::shared_ptr<Vela::NullImage> mImage = std::make_shared<Vela::NullImage>();
    BenchFont mFont;
};

// Groups of five clips: a container with an image, a rectangle, a text and a waver.
std::vector<std::uint8_t> MakeScene(int clips)
{
    std::string text = "<scene><root>";
    // Each group adds five clips, so the count rounds up: 5000 gives groups 0 to 999, and 5001
    // would give 1001 groups. Groups sit 32 to a row, 30 apart across and 20 down; group 999 lands
    // in column 7, row 31, at 210, 620.
    for (int group = 0; group * 5 < clips; ++group) {
        const std::string id = std::to_string(group);
        text += "<clip name='g" + id + "' transx='" + std::to_string(group % 32 * 30) + "' transy='" +
                std::to_string(group / 32 * 20) + "' color='0xFFE0E0E0'>"
                "<Image name='bed' Path='IMAGE_BED' scale='0.5'/>"
                "<FilledRect name='bar' width='40' height='6' color='0xFF00FF00' transy='20'/>"
                "<text name='label' sText='LABEL' transy='-20'/>"
                "<waver name='bob' fWaveScaleY='2' fWaveSpeedY='3'/></clip>";
    }
    text += "</root></scene>";
    return {text.begin(), text.end()};
}

void InstallServices()
{
    // The static is initialised only on the first call, so every benchmark can call this, but the
    // services and renderer are installed only once. The renderer is itself static so the provider
    // lambda returns the same pointer without capturing anything.
    static const bool installed = [] {
        Vela::SetSceneServices(std::make_shared<BenchServices>());
        static std::shared_ptr<Vela::Renderer> renderer = std::make_shared<Vela::NullRenderer>();
        Vela::RendererAccess::SetProvider([] { return renderer; });
        return true;
    }();
    (void)installed;
}

void BM_LoadScene5000Clips(benchmark::State& state)
{
    InstallServices();
    // Built outside the loop so only loading is timed.
    const std::vector<std::uint8_t> bytes = MakeScene(5000);
    for (auto _ : state) {
        auto scene = Vela::Scene::Create();
        if (!scene->LoadFromMemory(bytes, "bench.xml"))
            state.SkipWithError(scene->GetLastError().c_str());
        benchmark::DoNotOptimize(scene->GetRoot());
    }
    // Iterations times the XML size, so the report shows load throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadScene5000Clips)->Unit(benchmark::kMillisecond);

void BM_UpdateAndDrawScene5000Clips(benchmark::State& state)
{
    InstallServices();
    // Loaded once; each iteration advances the same scene by one 60 Hz frame, so animation state
    // such as the waver carries over from one iteration to the next.
    auto scene = Vela::Scene::Create();
    if (!scene->LoadFromMemory(MakeScene(5000), "bench.xml")) {
        state.SkipWithError(scene->GetLastError().c_str());
        return;
    }
    Vela::Graphics graphics;
    for (auto _ : state) {
        scene->Update(1.0f / 60.0f);
        scene->Draw(graphics);
    }
}
BENCHMARK(BM_UpdateAndDrawScene5000Clips)->Unit(benchmark::kMicrosecond);

// A 25 x 20 grid with links both ways between neighbours; every seventh node
// lies in another group so that the mask has work to do.
std::shared_ptr<Vela::TGraph> MakeGrid()
{
    // 25 x 20 = 500 nodes, named N0 to N499 by the row-major index y * 25 + x.
    constexpr int kWidth = 25;
    constexpr int kHeight = 20;
    auto graph = std::make_shared<Vela::TGraph>();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            auto node = std::make_shared<Vela::TGraphNode>();
            node->mName = "N" + std::to_string(y * kWidth + x);
            node->mX = static_cast<float>(x * 40);
            node->mY = static_cast<float>(y * 40);
            // 71 of the 500 indices leave 3 when divided by 7 (N3, N10, N17 and so on); those
            // nodes are in group 2 and the other 429 are in group 3.
            node->mGroup = (y * kWidth + x) % 7 == 3 ? 2u : 3u;
            const auto link = [&node](int index) {
                auto neighbour = std::make_shared<Vela::TGraphNeighbour>();
                neighbour->mName = "N" + std::to_string(index);
                // The cost depends on the neighbour's index: index % 3 of 0, 1 or 2 gives 1.0, 1.5
                // or 2.0, so an edge into N4 costs 1.5.
                neighbour->mCost = 1.0f + static_cast<float>(index % 3) * 0.5f;
                node->mNeighbours.push_back(neighbour);
            };
            // Corner nodes get two links, other border nodes three and inner nodes four.
            if (x > 0)
                link(y * kWidth + x - 1);
            if (x + 1 < kWidth)
                link(y * kWidth + x + 1);
            if (y > 0)
                link((y - 1) * kWidth + x);
            if (y + 1 < kHeight)
                link((y + 1) * kWidth + x);
            graph->AddNode(node);
        }
    // Called after the loop, once every node named in a link exists; N0's links name N1 and N25,
    // which are added after it.
    graph->ComputeEdgeCosts();
    return graph;
}

void BM_FindPath500Nodes(benchmark::State& state)
{
    const auto graph = MakeGrid();
    // N0 is the corner at 0, 0 and N499 the opposite corner at 960, 760.
    const auto start = graph->FindNode("N0");
    const auto goal = graph->FindNode("N499");
    std::size_t length = 0;
    for (auto _ : state) {
        const auto path = graph->GetPath(start, goal, 1u);
        length = path.size();
        benchmark::DoNotOptimize(length);
    }
    // The length of the last path found, or zero if the loop never ran.
    state.counters["path_nodes"] = static_cast<double>(length);
}
BENCHMARK(BM_FindPath500Nodes)->Unit(benchmark::kMicrosecond);

} // namespace
