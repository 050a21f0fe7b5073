// Resource loading speed: a group of 200 generated PNG images loaded on the
// calling thread and on the background loader (images per second), and
// bitmap-font string measurement (characters per second).
#include "Framework/Pak.h"
#include "Framework/ResourceManager.h"
#include "Renderer/Renderer/Image.h"
#include "Renderer/Renderer/ImageFileGlue.h"
#include "Renderer/Renderer/NullRenderer.h"
#include "Renderer/Renderer/RendererAccess.h"
#include "Renderer/Renderer/SimpleFont.h"

#include "../tests/Support/ImageEncoders.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace Vela;

namespace {

constexpr int kImages = 200;

// Decodes its files into memory, as a device image does before upload.
class DecodingImage : public Image {
public:
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override
    {
        int w = 0;
        int h = 0;
        mPixels = LoadImageWithAlpha(colorPath, alphaPath, w, h, false);
        if (!mPixels)
            return false;
        SetPixelSize(w, h);
        SetTextureValid(true);
        return true;
    }
    bool IsTextureValid() override { return mTextureValid; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return false; }

private:
    PixelArray mPixels;
};

class DecodingRenderer : public NullRenderer {
public:
    std::shared_ptr<Image> CreateImage() override { return std::make_shared<DecodingImage>(); }
};

// A folder of 200 PNG images and a manifest naming them, mounted for the run.
class ImageFolder {
public:
    ImageFolder()
    {
        mFolder = std::filesystem::temp_directory_path() / ("resource-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(mFolder / "images");
        std::mt19937 random(7);
        std::string manifest = "<ResourceManifest><Resources id=\"Bench\">\n";
        for (int i = 0; i < kImages; ++i) {
            TestSupport::PngSpec spec;
            spec.width = 64;
            spec.height = 64;
            for (int b = 0; b < 64 * 64 * 4; ++b)
                spec.rows.push_back(static_cast<std::uint8_t>(random() & 0x3F));
            const std::vector<std::uint8_t> png = TestSupport::EncodePng(spec);
            const std::string name = "images/i" + std::to_string(i) + ".png";
            std::ofstream(mFolder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            manifest += "<Image id=\"IMAGE_" + std::to_string(i) + "\" path=\"" + name + "\"/>\n";
        }
        manifest += "</Resources></ResourceManifest>\n";
        std::ofstream(mFolder / "manifest.xml") << manifest;
        PakInit(nullptr);
        PakMount((mFolder.string() + "/").c_str(), nullptr, false);
        RendererAccess::SetProvider([renderer = std::make_shared<DecodingRenderer>()] { return renderer; });
    }
    ~ImageFolder()
    {
        RendererAccess::SetProvider(nullptr);
        PakDeinit();
        std::filesystem::remove_all(mFolder);
    }

private:
    std::filesystem::path mFolder;
};

std::shared_ptr<ResourceManager> NewManager()
{
    auto manager = std::make_shared<ResourceManager>();
    manager->LoadManifest("manifest.xml");
    return manager;
}

void BM_LoadGroupSynchronously(benchmark::State& state)
{
    ImageFolder folder;
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<ResourceManager> manager = NewManager();
        state.ResumeTiming();
        benchmark::DoNotOptimize(manager->LoadGroupNow("Bench"));
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_LoadGroupSynchronously)->Unit(benchmark::kMillisecond);

void BM_LoadGroupInBackground(benchmark::State& state)
{
    ImageFolder folder;
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<ResourceManager> manager = NewManager();
        const std::shared_ptr<cResInstance> group = manager->GetResourceGroup("Bench");
        state.ResumeTiming();
        group->RequestPreload();
        manager->StartBackgroundPreload();
        manager->GetPreloader().WaitWhileBusy();
        benchmark::DoNotOptimize(group->IsLoaded());
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_LoadGroupInBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FontStringWidth(benchmark::State& state)
{
    std::string descriptor = "Define CharList\n(";
    std::string widths = "Define WidthList\n(";
    for (char c = 'a'; c <= 'z'; ++c) {
        descriptor += std::string(c == 'a' ? "" : ",") + "'" + c + "'";
        widths += std::string(c == 'a' ? "" : ",") + std::to_string(5 + (c - 'a') % 7);
    }
    descriptor += ")\n" + widths + ")\n";
    SimpleFont font;
    font.ParseDescriptorText(descriptor.data(), descriptor.size());
    const std::wstring text = L"the quick brown fox jumps over the lazy dog and keeps on running";
    for (auto _ : state)
        benchmark::DoNotOptimize(font.StringWidth(text));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FontStringWidth);

} // namespace
