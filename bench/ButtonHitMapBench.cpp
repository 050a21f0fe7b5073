// The start of a menu whose buttons show one large picture (a 2048 x 2048
// progressive JPEG, as a pack may hold in place of a button's picture): the
// picture loaded for its image, then every button's hit mask made of it, as
// a menu's buttons are made; against one decode of that picture. The hit
// masks read the alpha kept from the image's decode, so the start costs about
// one decode (it cost one decode more for every button). Both sides run in
// one process, interleaved (the order swaps every iteration), after a warm-up
// of each; each side's answer is checked.
#include "Base/Files/Pak.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "Scene/cImageHitMap.h"

#include "tests/Support/ImageEncoders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kSide = 2048;
// The main menu's and the first dialogs' buttons of the two button pictures.
constexpr int kButtons = 14;
constexpr char kPicture[] = "face.jpg";

// The picture in a scratch folder mounted for the run, with the null
// renderer's images; all undone when it goes.
class PictureFolder {
public:
    PictureFolder()
    {
        mFolder = std::filesystem::temp_directory_path() / ("button-hit-map-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(mFolder);
        std::vector<std::uint8_t> samples(std::size_t(kSide) * kSide * 3);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>((i / 3 % kSide) * 255 / kSide);
        const std::vector<std::uint8_t> jpeg = TestSupport::EncodeJpeg(samples.data(), kSide, kSide, 3, 85, true);
        std::ofstream(mFolder / kPicture, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        Vela::PakInit(nullptr);
        mMounted = Vela::PakMount((mFolder.string() + "/").c_str(), nullptr, false);
        Vela::RendererAccess::SetProvider([renderer = mRenderer] { return renderer; });
    }
    ~PictureFolder()
    {
        Vela::RendererAccess::SetProvider(nullptr);
        Vela::PakDeinit();
        std::filesystem::remove_all(mFolder);
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    bool Mounted() const { return mMounted; }
    Vela::Renderer& R() { return *mRenderer; }

private:
    std::filesystem::path mFolder;
    std::shared_ptr<Vela::Renderer> mRenderer = std::make_shared<Vela::NullRenderer>();
    bool mMounted = false;
};

// The picture loaded into a new image and every button's hit mask made of
// it; how many masks hit the picture's middle (all of them when right).
int MenuStart(Vela::Renderer& renderer)
{
    const std::shared_ptr<Vela::Image> image = renderer.CreateImage();
    if (!image || !image->LoadFromFile(kPicture, nullptr))
        return -1;
    std::vector<Vela::cImageHitMap> masks(kButtons);
    int hits = 0;
    for (Vela::cImageHitMap& mask : masks) {
        mask.BuildFromImage(image.get());
        mask.SetThreshold(Vela::cImageHitMap::kButtonThreshold);
        hits += mask.HitTest(image->GetWidth() / 2, image->GetHeight() / 2);
    }
    return hits;
}

// One decode of the picture; its width (kSide when right).
int OneDecode()
{
    int width = 0;
    int height = 0;
    const Vela::PixelArray pixels = Vela::LoadImageWithAlpha(kPicture, nullptr, width, height, false);
    return pixels ? width : -1;
}

void BM_ButtonsOfOnePictureAgainstOneDecode(benchmark::State& state)
{
    PictureFolder folder;
    if (!folder.Mounted()) {
        state.SkipWithError("the scratch folder could not be mounted");
        return;
    }
    if (MenuStart(folder.R()) != kButtons || OneDecode() != kSide) {
        state.SkipWithError("the picture did not load, or a hit mask misses it");
        return;
    }
    Seconds start{};
    Seconds decode{};
    bool decodeFirst = false;
    for (auto _ : state) {
        int hits = 0;
        int width = 0;
        const auto timeStart = [&] {
            const Clock::time_point begin = Clock::now();
            hits = MenuStart(folder.R());
            start += Clock::now() - begin;
        };
        const auto timeDecode = [&] {
            const Clock::time_point begin = Clock::now();
            width = OneDecode();
            decode += Clock::now() - begin;
        };
        if (decodeFirst) {
            timeDecode();
            timeStart();
        } else {
            timeStart();
            timeDecode();
        }
        decodeFirst = !decodeFirst;
        if (hits != kButtons || width != kSide) {
            state.SkipWithError("a side gave a wrong answer");
            return;
        }
        benchmark::DoNotOptimize(hits + width);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["menu_start_ms"] = start.count() * 1e3 / iterations;
    state.counters["one_decode_ms"] = decode.count() * 1e3 / iterations;
    state.counters["start_over_one_decode"] = start.count() / decode.count();
}
BENCHMARK(BM_ButtonsOfOnePictureAgainstOneDecode)->Unit(benchmark::kMillisecond);

} // namespace
