// PNG and JPEG decoding speed of the image library, in megapixels a second,
// beside a plain libpng / libjpeg decode of the same bytes for comparison.
// The picture is a generated 1024 x 1024 one: gradients with a little
// deterministic grain, so that neither format compresses it to nothing. And
// what the JPEG reader takes to refuse floods of scans (time, and the peak of
// resident memory the refusal adds), beside a sound progressive file's decode.
#include "Renderer/ImageFiles/JpegReader.h"
#include "Renderer/ImageFiles/PngReader.h"
#include "tests/Support/ImageEncoders.h"
#include "tests/Support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr double kMegapixels = double(kSide) * kSide / 1e6;

uint8_t Grain(int x, int y)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return uint8_t((h >> 15) & 0x0F);
}

std::vector<uint8_t> Samples(int components)
{
    std::vector<uint8_t> out;
    out.reserve(std::size_t(kSide) * kSide * components);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint8_t values[4] = {uint8_t(x / 4 + Grain(x, y)), uint8_t(y / 4), uint8_t((x + y) / 8 + Grain(y, x)),
                                       uint8_t(255 - x / 8)};
            out.insert(out.end(), values, values + components);
        }
    return out;
}

const std::vector<uint8_t>& PngBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        TestSupport::PngSpec spec;
        spec.width = spec.height = kSide;
        spec.rows = Samples(4);
        return TestSupport::EncodePng(spec);
    }();
    return bytes;
}

const std::vector<uint8_t>& JpegBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<uint8_t> rgb = Samples(3);
        return TestSupport::EncodeJpeg(rgb.data(), kSide, kSide, 3, 90);
    }();
    return bytes;
}

const std::vector<uint8_t>& ProgressiveJpegBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<uint8_t> rgb = Samples(3);
        return TestSupport::EncodeJpeg(rgb.data(), kSide, kSide, 3, 90, true);
    }();
    return bytes;
}

// A small flat picture of `components`, progressive by `scans`, its last scan
// (a refinement of every AC band) repeated `copies` times, made to claim
// 8192 x 8192 in its frame header and padded with comments so that its data
// could code a picture of that size: what the library would walk is the
// same as for a real file of those scans.
std::vector<uint8_t> ScanFlood(int components, std::vector<jpeg_scan_info> scans, int copies)
{
    const std::vector<uint8_t> flat(std::size_t(64) * 64 * components, 120);
    TestSupport::JpegLayout layout;
    layout.scans = std::move(scans);
    std::vector<uint8_t> file = TestSupport::WithFrameSize(
        TestSupport::WithLastScanRepeated(TestSupport::EncodeJpeg(flat.data(), 64, 64, components, 90, true, layout),
                                          copies),
        8192, 8192);
    std::vector<uint8_t> padding;
    for (int i = 0; i < 16; ++i) {
        padding.insert(padding.end(), {0xFF, 0xFE, 0xFF, 0xFF});
        padding.resize(padding.size() + 0xFFFD, 'x');
    }
    file.insert(file.end() - 2, padding.begin(), padding.end());
    return file;
}

// Grey, a thousand scans: the DC scan, the first AC pass and 998 refinements.
const std::vector<uint8_t>& GreyFloodBytes()
{
    static const std::vector<uint8_t> bytes =
        ScanFlood(1, {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}}, 997);
    return bytes;
}

// CMYK, 126 scans: the DC scan of all four, the first AC pass of each and
// 121 refinements of the first.
const std::vector<uint8_t>& CmykFloodBytes()
{
    static const std::vector<uint8_t> bytes = ScanFlood(4,
                                                        {{4, {0, 1, 2, 3}, 0, 0, 0, 0},
                                                         {1, {0}, 1, 63, 0, 1},
                                                         {1, {1}, 1, 63, 0, 0},
                                                         {1, {2}, 1, 63, 0, 0},
                                                         {1, {3}, 1, 63, 0, 0},
                                                         {1, {0}, 1, 63, 1, 0}},
                                                        120);
    return bytes;
}

// The peak of resident memory the loop added, in MiB.
class PeakCounter
{
public:
    PeakCounter() : mBefore(TestSupport::ResetPeakKib()) {}
    void Report(benchmark::State& state) const
    {
        state.counters["peak MiB"] = double(std::max(0L, TestSupport::PeakKib() - mBefore)) / 1024;
    }

private:
    long mBefore;
};

void CountMegapixels(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    state.counters["Mpx/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void DecodeWithImageLib(benchmark::State& state, const std::vector<uint8_t>& bytes, Vela::ImageLib::Decoder decoder)
{
    const PeakCounter peak;
    for (auto _ : state) {
        std::string message;
        auto image = decoder(bytes.data(), bytes.size(), message);
        if (!image) {
            state.SkipWithError(message.c_str());
            return;
        }
        benchmark::DoNotOptimize(image->mPixels.get());
    }
    CountMegapixels(state, bytes);
    peak.Report(state);
}

void ImageLibPng(benchmark::State& state)
{
    DecodeWithImageLib(state, PngBytes(), Vela::ImageLib::DecodePngImage);
}

void ImageLibJpeg(benchmark::State& state)
{
    DecodeWithImageLib(state, JpegBytes(), Vela::ImageLib::DecodeJpegImage);
}

void ImageLibJpegProgressive(benchmark::State& state)
{
    DecodeWithImageLib(state, ProgressiveJpegBytes(), Vela::ImageLib::DecodeJpegImage);
}

// The time and memory to refuse a flood: its scans are counted from their
// headers, and nothing is decoded (32 passes over the picture's blocks were,
// before: seconds and hundreds of megabytes).
void RefuseWithImageLib(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    const PeakCounter peak;
    for (auto _ : state) {
        std::string message;
        if (Vela::ImageLib::DecodeJpegImage(bytes.data(), bytes.size(), message)) {
            state.SkipWithError("the flood of scans was decoded");
            return;
        }
        benchmark::DoNotOptimize(message.data());
    }
    peak.Report(state);
}

void ImageLibJpegGreyFlood(benchmark::State& state)
{
    RefuseWithImageLib(state, GreyFloodBytes());
}

void ImageLibJpegCmykFlood(benchmark::State& state)
{
    RefuseWithImageLib(state, CmykFloodBytes());
}

// libpng's simplified reading interface straight into BGRA.
void PlainLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PngBytes();
    std::vector<uint8_t> pixels(std::size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            state.SkipWithError("libpng refused the file");
            return;
        }
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    CountMegapixels(state, bytes);
}

// libjpeg's default RGB output, row by row into one buffer.
void PlainLibjpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = JpegBytes();
    std::vector<uint8_t> pixels(std::size_t(kSide) * kSide * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * info.output_width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    CountMegapixels(state, bytes);
}

} // namespace

BENCHMARK(ImageLibPng)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLibJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLibJpegProgressive)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLibJpegGreyFlood)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLibJpegCmykFlood)->Unit(benchmark::kMillisecond);
