// Software decoding speed of compressed textures: DXT5 read-back of a whole
// 256 x 256 level, and PVRTC decompression at both rates.
#include "Renderer/ImageFiles/DxtDecoder.h"
#include "Renderer/ImageFiles/PvrtcDecoder.h"
#include "Renderer/TextureType.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 256;

// The fixed seed 7 gives every run the same bytes; the output is never checked, so any block
// contents serve to time the decoders.
std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes)
        b = std::uint8_t(random());
    return bytes;
}

void DecodeDxt5Level(benchmark::State& state)
{
    // A DXT5 block holds 4 x 4 texels in 16 bytes: 64 x 64 blocks, 65536 bytes for the 256 x 256
    // level.
    const auto blocks = RandomBytes(std::size_t(kSide / 4) * (kSide / 4) * 16);
    std::vector<std::uint32_t> pixels;
    for (auto _ : state) {
        // The row pitch is one row of blocks, 64 x 16 = 1024 bytes; the same output vector is
        // passed every iteration.
        Vela::DecodeDxtImage(Vela::TextureDxt5, blocks.data(), blocks.size(), kSide, kSide, kSide / 4 * 16, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(DecodeDxt5Level);

void DecompressPvrtc(benchmark::State& state)
{
    // Range 0 picks the rate: 2 means two bits per pixel, any other value four.
    const bool twoBpp = state.range(0) == 2;
    const auto data = RandomBytes(Vela::PvrtcDataSize(twoBpp, kSide, kSide));
    std::vector<std::uint8_t> pixels;
    for (auto _ : state) {
        Vela::PvrtcDecompress(data.data(), data.size(), twoBpp, kSide, kSide, false, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(DecompressPvrtc)->Arg(2)->Arg(4);

} // namespace
