// PNG and JPEG decoding speed of the image library, in megapixels a second,
// beside a plain libpng / libjpeg decode of the same bytes for comparison.
// The picture is a generated 1024 x 1024 one: gradients with a little
// deterministic grain, so that neither format compresses it to nothing. And
// the time the JPEG reader takes to refuse a flood of scans.
#include "Renderer/ImageFiles/JpegReader.h"
#include "Renderer/ImageFiles/PngReader.h"
#include "tests/Support/ImageEncoders.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

// The grey picture, progressive, its last scan (a refinement of every AC
// band) repeated to a thousand scans: each walks every block in a few bytes.
const std::vector<uint8_t>& ScanFloodBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<uint8_t> grey = Samples(1);
        TestSupport::JpegLayout layout;
        layout.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}};
        return TestSupport::WithLastScanRepeated(TestSupport::EncodeJpeg(grey.data(), kSide, kSide, 1, 90, true, layout),
                                                 997);
    }();
    return bytes;
}

void CountMegapixels(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    state.counters["Mpx/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void DecodeWithImageLib(benchmark::State& state, const std::vector<uint8_t>& bytes, Vela::ImageLib::Decoder decoder)
{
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
}

void ImageLibPng(benchmark::State& state)
{
    DecodeWithImageLib(state, PngBytes(), Vela::ImageLib::DecodePngImage);
}

void ImageLibJpeg(benchmark::State& state)
{
    DecodeWithImageLib(state, JpegBytes(), Vela::ImageLib::DecodeJpegImage);
}

// The time to refuse the flood: its scans are decoded only until they would
// walk the blocks 32 times over (all thousand were decoded before).
void ImageLibJpegScanFlood(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = ScanFloodBytes();
    for (auto _ : state) {
        std::string message;
        if (Vela::ImageLib::DecodeJpegImage(bytes.data(), bytes.size(), message)) {
            state.SkipWithError("the flood of scans was decoded");
            return;
        }
    }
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
BENCHMARK(ImageLibJpegScanFlood)->Unit(benchmark::kMillisecond);
