// Cost of submitting textured quads through the drawing context to a device:
// state set-up, vertex building, batching and software clipping, measured on
// the recording test renderer (which keeps every device draw in memory; the
// record is emptied every few thousand draws). Also the texts of a menu drawn
// with a bitmap font, as every frame draws them.
//
// The benchmarks do not link the test support library, so its two sources are
// compiled in here.
#include "../tests/Support/RecordingRenderer.cpp"
#include "../tests/Support/TestImage.cpp"

#include "Base/Files/Pak.h"
#include "Renderer/Graphics.h"
#include "Renderer/RendererAccess.h"
#include "Renderer/SimpleFont.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Vela;

struct Scene {
    Scene()
    {
        renderer->Init(nullptr, 1024, 768);
        RendererAccess::SetProvider([r = renderer] { return std::shared_ptr<Renderer>(r); });
        const std::vector<std::uint32_t> pixels(64 * 64, 0xFFFFFFFF);
        image.CreateFromPixels(pixels.data(), 64, 64);
        image.UpdateUVs();
        graphics.SetTranslation(3, 4);
        graphics.SetColor(Color(200, 100, 50, 255));
    }
    ~Scene() { RendererAccess::SetProvider(nullptr); }

    // Keeps the record small enough that its growth does not dominate.
    void Drain()
    {
        if (renderer->draws.size() >= 4096)
            renderer->Clear();
    }

    std::shared_ptr<TestSupport::RecordingRenderer> renderer = std::make_shared<TestSupport::RecordingRenderer>();
    TestSupport::TestImage image;
    Graphics graphics;
};

void BM_DrawImage(benchmark::State& state)
{
    Scene scene;
    if (state.range(0))
        scene.graphics.SetClipRect(100, 100, 400, 300);
    int64_t quads = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(quads % 600);
        scene.graphics.DrawImage(&scene.image, x, 120.0f);
        scene.Drain();
        ++quads;
    }
    state.SetItemsProcessed(quads);
}
BENCHMARK(BM_DrawImage)->Arg(0)->Arg(1)->ArgName("clipped");

void BM_DrawImageTransformed(benchmark::State& state)
{
    Scene scene;
    const Matrix3 turn = Matrix3::MakeRotationDegrees(30.0f);
    int64_t quads = 0;
    for (auto _ : state) {
        scene.graphics.DrawImageTransformed(&scene.image, turn, static_cast<float>(quads % 600), 200.0f);
        scene.Drain();
        ++quads;
    }
    state.SetItemsProcessed(quads);
}
BENCHMARK(BM_DrawImageTransformed);

void BM_DrawImageBatch(benchmark::State& state)
{
    Scene scene;
    const int count = static_cast<int>(state.range(0));
    std::vector<ImageBatchEntry> entries(static_cast<size_t>(count));
    int64_t quads = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            entries[i].x = static_cast<float>(i % 60) * 16.0f;
            entries[i].y = static_cast<float>(i / 60) * 16.0f;
            entries[i].w = entries[i].h = 14.0f;
        }
        scene.graphics.DrawImageBatch(&scene.image, entries.data(), count);
        quads += count;
        scene.Drain();
    }
    state.SetItemsProcessed(quads);
}
BENCHMARK(BM_DrawImageBatch)->Arg(16)->Arg(191)->Arg(400);

// A font of the 26 capitals and the blank, 16 x 20 pixels each, in a folder
// mounted for the run.
class MenuFont {
public:
    explicit MenuFont(Scene& scene)
        : mFolder(std::filesystem::temp_directory_path() / ("font-bench-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(mFolder);
        std::string chars = "Define CharList\n(' '";
        std::string widths = "Define WidthList\n(8";
        std::string rects = "Define RectList\n((0,0,1,1)";
        std::string offsets = "Define OffsetList\n((0,0)";
        for (int i = 0; i < 26; ++i) {
            chars += std::string(",'") + static_cast<char>('A' + i) + "'";
            widths += ",15";
            rects += ",(" + std::to_string(i % 4 * 16) + "," + std::to_string(i / 4 * 20) + ",14,18)";
            offsets += ",(1,2)";
        }
        std::ofstream(mFolder / "menu.txt") << chars << ")\n\n" << widths << ")\n\n" << rects << ")\n\n" << offsets
                                            << ")\n\nCreateLayer               Main;\nLayerSetImage Main 'menu.png';\n"
                                               "LayerSetAscent Main 16;\nLayerSetAscentPadding Main 0;\n"
                                               "LineSpacingOffset Main 2;\nLayerSetPointSize Main 16;\n";
        PakInit(nullptr);
        PakMount((mFolder.string() + "/").c_str(), nullptr, false);
        font.SetImageSource([&scene](const std::string&) {
            return std::shared_ptr<Image>(&scene.image, [](Image*) {});
        });
        loaded = font.Load(nullptr, "menu.txt");
    }
    ~MenuFont()
    {
        PakDeinit();
        std::filesystem::remove_all(mFolder);
    }

    SimpleFont font;
    bool loaded = false;

private:
    std::filesystem::path mFolder;
};

void BM_DrawMenuTexts(benchmark::State& state)
{
    Scene scene;
    MenuFont menu(scene);
    if (!menu.loaded) {
        state.SkipWithError("the font did not load");
        return;
    }
    const std::wstring texts[] = {L"NEW SHIFT", L"CONTINUE", L"OPTIONS", L"HELP", L"HIGH SCORES",
                                  L"CHANGE PLAYER", L"QUIT", L"GOOD TO SEE YOU NORA"};
    int64_t strings = 0;
    for (auto _ : state) {
        float y = 100.0f;
        for (const std::wstring& text : texts) {
            menu.font.DrawString(scene.graphics, 400.0f, y, Matrix3(), text, Color(255, 255, 255));
            y += 40.0f;
        }
        scene.Drain();
        strings += static_cast<int64_t>(std::size(texts));
    }
    state.SetItemsProcessed(strings);
}
BENCHMARK(BM_DrawMenuTexts);

} // namespace
