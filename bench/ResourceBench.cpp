// Resource loading speed: a group of 200 generated PNG images loaded on the
// calling thread against the same group on the background loader, paired in
// one run with their ratio (also while a main thread draws frames that hold
// the renderer's lock, as the OpenGL renderer's frames do); and bitmap-font
// string measurement (characters per second). Each comparison prints the
// cores the background side kept busy and the machine's load average: on a
// shared machine the ratio cannot exceed what the process was given.
#include "Platform/AllocatorTuning.h"
#include "Base/Threads/CriticalSection.h"
#include "Base/Files/Pak.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/cResGroup.h"
#include "Scene/Resources/cResInstance.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "Renderer/RendererLock.h"
#include "Renderer/SimpleFont.h"

#include "../tests/Support/ImageEncoders.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace Vela;

namespace {

constexpr int kImages = 200;
constexpr int kImageSide = 128;

// Decodes its files into memory, as a device image does before upload, and
// installs them under the renderer's lock.
class DecodingImage : public Image {
public:
    DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const override
    {
        DecodedImageFile file = Image::DecodeFile(colorPath, alphaPath);
        file.mPixels = LoadImageWithAlpha(colorPath, alphaPath, file.mWidth, file.mHeight, false);
        file.mDecoded = file.mPixels != nullptr;
        return file;
    }
    bool LoadDecoded(DecodedImageFile& file) override
    {
        RendererLock lock;
        mPixels = std::move(file.mPixels);
        if (!mPixels)
            return false;
        SetPixelSize(file.mWidth, file.mHeight);
        SetTextureValid(true);
        return true;
    }
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override
    {
        DecodedImageFile file = DecodeFile(colorPath, alphaPath);
        return LoadDecoded(file);
    }
    bool IsTextureValid() override { return mTextureValid; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return false; }

private:
    PixelArray mPixels;
};

// With a real renderer lock, as the device renderers have.
class DecodingRenderer : public NullRenderer {
public:
    std::shared_ptr<Image> CreateImage() override { return std::make_shared<DecodingImage>(); }
    void Lock() override { mLock.lock(); }
    void Unlock() override { mLock.unlock(); }

private:
    CriticalSection mLock;
};

// A folder of 200 PNG images (128 x 128, with alpha, noisy enough not to
// compress to nothing) and a manifest naming them, mounted for the run.
class ImageFolder {
public:
    ImageFolder()
    {
        // The heap settings of the program (Common/ProgramEntry), for both sides.
        Platform::TuneAllocatorForLoading();
        mFolder = std::filesystem::temp_directory_path() / ("resource-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(mFolder / "images");
        std::mt19937 random(7);
        std::string manifest = "<ResourceManifest><Resources id=\"Bench\">\n";
        for (int i = 0; i < kImages; ++i) {
            TestSupport::PngSpec spec;
            spec.width = kImageSide;
            spec.height = kImageSide;
            for (int b = 0; b < kImageSide * kImageSide * 4; ++b)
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
    ImageFolder(const ImageFolder&) = delete;
    ImageFolder& operator=(const ImageFolder&) = delete;

private:
    std::filesystem::path mFolder;
};

std::shared_ptr<ResourceManager> NewManager()
{
    auto manager = std::make_shared<ResourceManager>();
    manager->LoadManifest("manifest.xml");
    return manager;
}

// The loaded pixels' total width: every image must have loaded.
int LoadedWidth(ResourceManager& manager)
{
    int width = 0;
    for (int i = 0; i < kImages; ++i) {
        const std::shared_ptr<Image> image = manager.GetImage("IMAGE_" + std::to_string(i));
        width += image ? image->GetWidthInt() : 0;
    }
    return width;
}

using Seconds = std::chrono::duration<double>;

// The process's CPU time (all threads): how many cores a side kept busy.
Seconds ProcessCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return Seconds(static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
}

struct LoadTime {
    Seconds mWall{};
    Seconds mCpu{};
};

// The group loaded on the calling thread (cResGroup::LoadNow).
LoadTime LoadSynchronously(int& loadedWidth)
{
    const std::shared_ptr<ResourceManager> manager = NewManager();
    // The handle keeps the group loaded until the images are counted.
    const std::shared_ptr<cResInstance> group = manager->GetResourceGroup("Bench");
    const Seconds cpu = ProcessCpuTime();
    const auto start = std::chrono::steady_clock::now();
    group->LoadNow();
    const LoadTime took{std::chrono::steady_clock::now() - start, ProcessCpuTime() - cpu};
    loadedWidth = LoadedWidth(*manager);
    return took;
}

// A main thread drawing frames while the loader works: each frame holds the
// renderer's lock for its drawing and its swap (kFrameHeld), and lets it go
// between frames for the update (kFrameGap), as the OpenGL renderer does.
class FrameDrawer {
public:
    static constexpr std::chrono::microseconds kFrameHeld{4000};
    static constexpr std::chrono::microseconds kFrameGap{300};

    FrameDrawer()
        : mThread([this] {
              while (!mStop.load()) {
                  {
                      RendererLock frame;
                      std::this_thread::sleep_for(kFrameHeld);
                  }
                  std::this_thread::sleep_for(kFrameGap);
              }
          })
    {
    }
    ~FrameDrawer()
    {
        mStop = true;
        mThread.join();
    }
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The group queued and loaded by the background loader, waited for; with
// `drawing`, while frames are drawn.
LoadTime LoadInBackground(int& loadedWidth, bool drawing = false)
{
    std::unique_ptr<FrameDrawer> frames = drawing ? std::make_unique<FrameDrawer>() : nullptr;
    const std::shared_ptr<ResourceManager> manager = NewManager();
    const std::shared_ptr<cResInstance> group = manager->GetResourceGroup("Bench");
    const Seconds cpu = ProcessCpuTime();
    const auto start = std::chrono::steady_clock::now();
    group->RequestPreload();
    manager->StartBackgroundPreload();
    manager->GetPreloader().WaitWhileBusy();
    const LoadTime took{std::chrono::steady_clock::now() - start, ProcessCpuTime() - cpu};
    frames.reset();
    loadedWidth = LoadedWidth(*manager);
    return took;
}

// The machine's load average over the last minute (runnable threads of every
// process): above the core count, no side gets the cores it asks for.
double LoadAverage()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Both ways in one process, interleaved (the order swaps every iteration),
// after one warm-up load of each; each iteration's time is the pair's. The
// counters give each side's mean, the ratio synchronous / background, and the
// cores the background side kept busy (its CPU time over its wall time): on a
// machine shared with other work the ratio cannot exceed what it was given.
void LoadGroupSynchronousVersusBackground(benchmark::State& state, bool drawing)
{
    ImageFolder folder;
    int width = 0;
    LoadSynchronously(width);
    LoadInBackground(width, drawing);
    Seconds synchronous{};
    Seconds background{};
    Seconds backgroundCpu{};
    bool backgroundFirst = false;
    for (auto _ : state) {
        int synchronousWidth = 0;
        int backgroundWidth = 0;
        LoadTime b;
        LoadTime s;
        if (backgroundFirst) {
            b = LoadInBackground(backgroundWidth, drawing);
            s = LoadSynchronously(synchronousWidth);
        } else {
            s = LoadSynchronously(synchronousWidth);
            b = LoadInBackground(backgroundWidth, drawing);
        }
        background += b.mWall;
        backgroundCpu += b.mCpu;
        synchronous += s.mWall;
        const Seconds pair = b.mWall + s.mWall;
        backgroundFirst = !backgroundFirst;
        if (synchronousWidth != kImages * kImageSide || backgroundWidth != synchronousWidth) {
            state.SkipWithError("an image did not load");
            return;
        }
        state.SetIterationTime(pair.count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["synchronous_ms"] = synchronous.count() * 1000.0 / iterations;
    state.counters["background_ms"] = background.count() * 1000.0 / iterations;
    state.counters["sync_over_background"] = synchronous.count() / background.count();
    state.counters["background_cores"] = backgroundCpu.count() / background.count();
    state.counters["load_average"] = LoadAverage();
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
    state.SetItemsProcessed(state.iterations() * 2 * kImages);
}

void BM_LoadGroupSynchronousVersusBackground(benchmark::State& state)
{
    LoadGroupSynchronousVersusBackground(state, false);
}
BENCHMARK(BM_LoadGroupSynchronousVersusBackground)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same while the main thread draws frames holding the renderer's lock:
// the loader must not wait for a frame to end but to install.
void BM_LoadGroupSynchronousVersusBackgroundWhileDrawing(benchmark::State& state)
{
    LoadGroupSynchronousVersusBackground(state, true);
}
BENCHMARK(BM_LoadGroupSynchronousVersusBackgroundWhileDrawing)->Unit(benchmark::kMillisecond)->UseManualTime();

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
