// Mixing 32 playing sound instances into 10 seconds of 44.1 kHz stereo, in the
// audio callback's block size. The counter "realtime" tells how many times
// faster than real time the mixer runs (10 s of sound over the time taken).
#include "Platform/AudioDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kInstances = 32;
constexpr int kSeconds = 10;
constexpr std::size_t kBlock = 1024;

std::vector<std::uint8_t> Tone(int frames, int channels, int bits, double hertz, int rate)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        const double value = std::sin(2.0 * M_PI * hertz * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                bytes.push_back(static_cast<std::uint8_t>(128 + std::lrint(value * 60)));
                continue;
            }
            const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(value * 4000)));
            bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    }
    return bytes;
}

// Looping instances of four sounds (mono and stereo, 8 and 16 bits, 22050 and
// 44100 Hz), at varied pitch, volume and pan, as a busy ward scene would have.
void BM_Mix32Instances(benchmark::State& state)
{
    auto device = Platform::AudioDevice::CreateOffline();
    std::vector<std::shared_ptr<Platform::SoundBuffer>> sources;
    const struct {
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint16_t bits;
    } formats[] = {{1, 44100, 16}, {2, 44100, 16}, {1, 22050, 16}, {2, 22050, 8}};
    for (const auto& f : formats) {
        Platform::WaveFormat format;
        format.channels = f.channels;
        format.samplesPerSec = f.rate;
        format.bitsPerSample = f.bits;
        sources.push_back(device->CreateBuffer(format, Tone(static_cast<int>(f.rate / 2), f.channels, f.bits, 330.0, static_cast<int>(f.rate))));
    }
    std::vector<std::shared_ptr<Platform::SoundBuffer>> instances;
    for (int i = 0; i < kInstances; ++i) {
        auto instance = device->DuplicateBuffer(*sources[i % sources.size()]);
        const std::uint32_t base = instance->GetFormat().samplesPerSec;
        instance->SetFrequency(base + static_cast<std::uint32_t>(i * 311 % 5000));
        instance->SetVolume(-(i * 37 % 1500));
        instance->SetPan((i * 1237 % 8000) - 4000);
        instance->Play(true);
        instances.push_back(std::move(instance));
    }
    std::vector<std::int16_t> out(kBlock * 2);
    const std::size_t total = static_cast<std::size_t>(kSeconds) * Platform::kMixRate;
    for (auto _ : state) {
        for (std::size_t done = 0; done < total; done += kBlock)
            device->Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(kSeconds) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Mix32Instances)->Unit(benchmark::kMillisecond);

} // namespace
