// The software mixer and its DirectSound-like buffers, rendered directly on a
// device without output, and the SDL output on the dummy driver.
#include "Platform/AudioDevice.h"
#include "Support/SoundFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using TestSupport::Bytes;
using TestSupport::SampleBytes;
using TestSupport::SineTone;

Platform::WaveFormat Format(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Platform::WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    return format;
}

std::vector<std::int16_t> Render(Platform::AudioDevice& device, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2);
    device.Render(out.data(), frames);
    return out;
}

struct LevelCase {
    long volume;
    long pan;
    double left;
    double right;
};

class SoundMixerLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SoundMixerLevelTest, ToneComesOutScaledByVolumeAndPan)
{
    const LevelCase& c = GetParam();
    auto device = Platform::AudioDevice::CreateOffline();
    const auto tone = SineTone(441, 1, 44100, 441.0, 20000.0);
    auto buffer = device->CreateBuffer(Format(1, 44100, 16), SampleBytes(tone));
    ASSERT_TRUE(buffer);
    buffer->SetVolume(c.volume);
    buffer->SetPan(c.pan);
    ASSERT_TRUE(buffer->Play(false));
    const auto out = Render(*device, 441);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        ASSERT_NEAR(out[i * 2], tone[i] * c.left, 1.0) << "frame " << i;
        ASSERT_NEAR(out[i * 2 + 1], tone[i] * c.right, 1.0) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SoundMixerLevelTest,
                         ::testing::Values(LevelCase{0, 0, 1.0, 1.0},
                                           LevelCase{-600, 0, 0.501187, 0.501187},  // -6 dB
                                           LevelCase{-2000, 0, 0.1, 0.1},           // -20 dB
                                           LevelCase{-10000, 0, 0.0, 0.0},          // silence
                                           LevelCase{500, 0, 1.0, 1.0},             // above 0 is full
                                           LevelCase{0, 600, 0.501187, 1.0},        // right: left attenuated
                                           LevelCase{0, -2000, 1.0, 0.1},           // left: right attenuated
                                           LevelCase{0, -10000, 1.0, 0.0},          // full left
                                           LevelCase{0, 20000, 0.0, 1.0},           // clamped full right
                                           LevelCase{-600, -600, 0.501187, 0.251189}));

TEST(SoundMixerTest, FormatsAreConvertedToStereoSixteenBits)
{
    auto device = Platform::AudioDevice::CreateOffline();
    // 8-bit unsigned: 128 is silence, one step is 256.
    auto eight = device->CreateBuffer(Format(1, 44100, 8), Bytes{128, 228, 28});
    // Stereo 16-bit keeps its channels apart.
    auto stereo = device->CreateBuffer(Format(2, 44100, 16), SampleBytes({1000, -2000, 3000, -4000, 0, 0}));
    ASSERT_TRUE(eight && stereo);
    eight->Play(false);
    stereo->Play(false);
    const auto out = Render(*device, 3);
    EXPECT_EQ(out, (std::vector<std::int16_t>{1000, -2000, 100 * 256 + 3000, 100 * 256 - 4000, -100 * 256, -100 * 256}));
}

TEST(SoundMixerTest, UnplayableFormatsAreRefused)
{
    auto device = Platform::AudioDevice::CreateOffline();
    EXPECT_FALSE(device->CreateBuffer(Format(3, 44100, 16), Bytes(12)));
    EXPECT_FALSE(device->CreateBuffer(Format(1, 44100, 24), Bytes(12)));
    EXPECT_FALSE(device->CreateBuffer(Format(0, 44100, 16), Bytes(12)));
}

TEST(SoundMixerTest, OneShotEndsAndRewindsWhileLoopRepeats)
{
    auto device = Platform::AudioDevice::CreateOffline();
    const auto tone = SineTone(100, 1, 44100, 441.0, 10000.0);
    auto once = device->CreateBuffer(Format(1, 44100, 16), SampleBytes(tone));
    auto looped = device->DuplicateBuffer(*once);
    looped->SetPan(-10000); // the loop on the left only
    once->SetPan(10000);    // the one-shot on the right only
    once->Play(false);
    looped->Play(true);
    const auto out = Render(*device, 250);
    for (std::size_t i = 0; i < 250; ++i) {
        EXPECT_EQ(out[i * 2], tone[i % 100]) << "loop frame " << i;
        EXPECT_EQ(out[i * 2 + 1], i < 100 ? tone[i] : 0) << "one-shot frame " << i;
    }
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->GetCurrentPosition(), 0u);
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(device->GetMixer().GetPlayingVoiceCount(), 1);
}

TEST(SoundMixerTest, DuplicatesShareSamplesWithOwnPositions)
{
    auto device = Platform::AudioDevice::CreateOffline();
    auto source = device->CreateBuffer(Format(1, 44100, 16), SampleBytes({100, 200, 300, 400}));
    auto a = device->DuplicateBuffer(*source);
    auto b = device->DuplicateBuffer(*source);
    EXPECT_EQ(a->GetData(), source->GetData());
    b->SetCurrentPosition(4); // two frames in
    a->Play(false);
    b->Play(false);
    const auto out = Render(*device, 4);
    EXPECT_EQ(out, (std::vector<std::int16_t>{400, 400, 600, 600, 300, 300, 400, 400}));
}

TEST(SoundMixerTest, StopKeepsThePositionAndPlayResumes)
{
    auto device = Platform::AudioDevice::CreateOffline();
    auto buffer = device->CreateBuffer(Format(1, 44100, 16), SampleBytes({1, 2, 3, 4}));
    buffer->Play(false);
    Render(*device, 2);
    buffer->Stop();
    EXPECT_EQ(Render(*device, 1), (std::vector<std::int16_t>{0, 0}));
    buffer->Play(false);
    EXPECT_EQ(Render(*device, 2), (std::vector<std::int16_t>{3, 3, 4, 4}));
}

TEST(SoundMixerTest, FrequencySetsThePitchAndIsClamped)
{
    auto device = Platform::AudioDevice::CreateOffline();
    auto buffer = device->CreateBuffer(Format(1, 22050, 16), SampleBytes({0, 1000, 2000, 3000}));
    EXPECT_EQ(buffer->GetFrequency(), 22050u);
    buffer->Play(false);
    // At half the mix rate every sample lasts two frames, halfway points interpolated.
    EXPECT_EQ(Render(*device, 8), (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000,
                                                              2500, 2500, 3000, 3000, 3000, 3000}));
    EXPECT_FALSE(buffer->IsPlaying());
    buffer->SetFrequency(88200);
    buffer->Play(false);
    EXPECT_EQ(Render(*device, 3), (std::vector<std::int16_t>{0, 0, 2000, 2000, 0, 0}));
    buffer->SetFrequency(5);
    EXPECT_EQ(buffer->GetFrequency(), Platform::kFrequencyMin);
    buffer->SetFrequency(1000000);
    EXPECT_EQ(buffer->GetFrequency(), Platform::kFrequencyMax);
}

TEST(SoundMixerTest, LoudSumsAreClipped)
{
    auto device = Platform::AudioDevice::CreateOffline();
    auto high = device->CreateBuffer(Format(1, 44100, 16), SampleBytes({30000, -30000}));
    auto again = device->DuplicateBuffer(*high);
    high->Play(false);
    again->Play(false);
    EXPECT_EQ(Render(*device, 2), (std::vector<std::int16_t>{32767, 32767, -32768, -32768}));
}

TEST(SoundMixerTest, EmptyBufferStopsAtOnce)
{
    auto device = Platform::AudioDevice::CreateOffline();
    auto empty = device->CreateBuffer(Format(2, 44100, 16), Bytes(3)); // less than a frame
    ASSERT_TRUE(empty);
    empty->Play(true);
    EXPECT_EQ(Render(*device, 2), (std::vector<std::int16_t>(4, 0)));
    EXPECT_FALSE(empty->IsPlaying());
}

class SoundMixerStreamTest : public ::testing::Test {
protected:
    std::shared_ptr<Platform::MusicStream> Open(std::vector<std::int16_t> samples, int channels, int rate)
    {
        return mDevice->OpenStream(std::make_unique<TestSupport::MemoryDecoder>(std::move(samples), channels, rate));
    }

    std::shared_ptr<Platform::AudioDevice> mDevice = Platform::AudioDevice::CreateOffline();
};

TEST_F(SoundMixerStreamTest, PlaysAtItsVolumeAndStopsAtTheEnd)
{
    const auto tone = SineTone(10000, 2, 44100, 300.0, 12000.0);
    auto stream = Open(tone, 2, 44100);
    EXPECT_EQ(stream->GetLength(), 10000);
    stream->SetVolume(0.5f);
    stream->Play();
    const auto out = Render(*mDevice, 10100);
    for (std::size_t i = 0; i < 10000; ++i)
        ASSERT_NEAR(out[i * 2], tone[i * 2] * 0.5, 0.51) << i;
    EXPECT_EQ(out[10050 * 2], 0);
    EXPECT_FALSE(stream->IsPlaying());
    // Stopped at the end, it starts again from the beginning.
    stream->Play();
    EXPECT_NEAR(Render(*mDevice, 5)[8], tone[8] * 0.5, 0.51);
}

TEST_F(SoundMixerStreamTest, RepeatsStopsInPlaceAndSeeks)
{
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 5000; ++i)
        ramp.push_back(static_cast<std::int16_t>(i));
    auto stream = Open(ramp, 1, 44100);
    stream->SetRepeat(true);
    stream->Play();
    const auto out = Render(*mDevice, 12000);
    EXPECT_EQ(out[4999 * 2], 4999);
    EXPECT_EQ(out[5000 * 2], 0);
    EXPECT_EQ(out[11999 * 2], 1999);
    EXPECT_TRUE(stream->IsPlaying());
    stream->Stop();
    EXPECT_EQ(Render(*mDevice, 1)[0], 0);
    stream->Play();
    EXPECT_EQ(Render(*mDevice, 1)[0], 2000);
    stream->SetPosition(4000);
    EXPECT_EQ(Render(*mDevice, 1)[1], 4000);
    // A seek the decoder refuses (past the end) leaves the music where it was.
    stream->SetPosition(90000);
    EXPECT_EQ(Render(*mDevice, 1)[1], 4001);
    stream->Reset();
    EXPECT_EQ(Render(*mDevice, 1)[1], 0);
    stream->SetVolume(7.0f);
    EXPECT_EQ(stream->GetVolume(), 1.0f);
}

TEST_F(SoundMixerStreamTest, SlowerStreamIsResampled)
{
    auto stream = Open({0, 1000, 2000}, 1, 22050);
    stream->Play();
    const auto out = Render(*mDevice, 8);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000, 0, 0, 0, 0}));
    EXPECT_FALSE(stream->IsPlaying());
}

TEST_F(SoundMixerStreamTest, EmptyRepeatingStreamEnds)
{
    auto stream = Open({}, 2, 44100);
    stream->SetRepeat(true);
    stream->Play();
    EXPECT_EQ(Render(*mDevice, 4), (std::vector<std::int16_t>(8, 0)));
    EXPECT_FALSE(stream->IsPlaying());
}

// The stream decodes ahead past the track's end; whether it plays on is the
// repeat flag at the moment the end is reached, not when it was decoded.
TEST_F(SoundMixerStreamTest, RepeatChangedAfterTheEndWasDecodedStillDecides)
{
    struct Case {
        bool repeatAtDecode;
        bool repeatAtEnd;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeatAtDecode);
        std::vector<std::int16_t> ramp;
        for (int i = 1; i <= 3000; ++i)
            ramp.push_back(static_cast<std::int16_t>(i));
        auto stream = Open(ramp, 1, 44100);
        stream->SetRepeat(c.repeatAtDecode);
        stream->Play();
        EXPECT_EQ(Render(*mDevice, 1)[0], 1); // the whole track and more is decoded by now
        stream->SetRepeat(c.repeatAtEnd);
        const auto out = Render(*mDevice, 4000);
        EXPECT_EQ(out[2998 * 2], 3000);
        EXPECT_EQ(out[2999 * 2], c.repeatAtEnd ? 1 : 0);
        EXPECT_EQ(stream->IsPlaying(), c.repeatAtEnd);
        // A stream that stopped at its end is rewound.
        stream->Stop();
        stream->SetRepeat(false);
        if (!c.repeatAtEnd) {
            stream->Play();
            EXPECT_EQ(Render(*mDevice, 1)[0], 1);
        }
    }
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : mName(name)
    {
        const char* previous = std::getenv(name);
        mHad = previous != nullptr;
        mPrevious = mHad ? previous : "";
        setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (mHad)
            setenv(mName.c_str(), mPrevious.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mPrevious;
    bool mHad = false;
};

// The output and the music's decoder run on threads of their own, which get
// little of a machine busy with other work: a wait on them is bounded by
// wall-clock time, wide enough for that, and only ends one that never ends.
constexpr auto kOtherThreadWait = std::chrono::seconds(60);

// Waits (bounded) until the condition holds; answers whether it did.
template <class Condition>
bool Eventually(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + kOtherThreadWait;
    while (!condition() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

TEST(SoundMixerOutputTest, DummyDriverRunsTheMixer)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    auto device = Platform::AudioDevice::Acquire();
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->HasOutput());
    EXPECT_EQ(Platform::AudioDevice::Acquire(), device);
    auto buffer = device->CreateBuffer(Format(1, 44100, 16), SampleBytes(SineTone(100, 1, 44100, 441.0, 1000.0)));
    buffer->Play(true);
    const std::uint64_t start = device->GetMixer().GetRenderedFrames();
    // The dummy driver pulls output in real time on its own thread.
    EXPECT_TRUE(Eventually([&] { return device->GetMixer().GetRenderedFrames() > start; }));
    EXPECT_TRUE(buffer->IsPlaying());
}

// A decoder whose seek blocks until the test opens its gate, noting every
// thread that uses it.
class GatedDecoder : public TestSupport::MemoryDecoder {
public:
    using MemoryDecoder::MemoryDecoder;

    long Read(std::int16_t* destination, long frames) override
    {
        Note();
        return MemoryDecoder::Read(destination, frames);
    }
    bool SeekFrame(std::int64_t frame) override
    {
        Note();
        if (frame > 0) {
            seeking = true;
            // Bounded, so that a stream seeking on the caller's thread fails the test instead of hanging it.
            gate.wait_for(kOtherThreadWait);
            seeking = false;
        }
        return MemoryDecoder::SeekFrame(frame);
    }
    std::size_t ThreadCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreads.size();
    }
    bool UsedBy(std::thread::id id)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreads.count(id) != 0;
    }

    std::shared_future<void> gate;
    std::atomic<bool> seeking{false};

private:
    void Note()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mThreads.insert(std::this_thread::get_id());
    }

    std::mutex mMutex;
    std::set<std::thread::id> mThreads;
};

// Music is decoded on a thread of its own: a seek returns at once on the
// caller's thread, and the output keeps being mixed while the decoder is stuck
// in that seek.
TEST(SoundMixerOutputTest, ASeekBlocksNeitherTheCallerNorTheOutput)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    auto device = Platform::AudioDevice::Acquire();
    ASSERT_TRUE(device);
    std::promise<void> open;
    auto decoder = std::make_unique<GatedDecoder>(SineTone(44100, 2, 44100, 440.0, 8000.0), 2, 44100);
    decoder->gate = open.get_future().share();
    GatedDecoder& probe = *decoder;
    auto stream = device->OpenStream(std::move(decoder));
    ASSERT_TRUE(stream);
    stream->SetRepeat(true);
    stream->Play();

    stream->SetPosition(20000);
    EXPECT_FALSE(probe.UsedBy(std::this_thread::get_id()));
    ASSERT_TRUE(Eventually([&] { return probe.seeking.load(); }));
    const std::uint64_t during = device->GetMixer().GetRenderedFrames();
    EXPECT_TRUE(Eventually([&] { return device->GetMixer().GetRenderedFrames() > during + 2048; }));
    EXPECT_TRUE(probe.seeking);
    EXPECT_TRUE(stream->IsPlaying());
    open.set_value();
    EXPECT_TRUE(Eventually([&] { return !probe.seeking; }));
    // One thread, not this one nor the output's, has used the decoder.
    EXPECT_EQ(probe.ThreadCount(), 1u);
    EXPECT_FALSE(probe.UsedBy(std::this_thread::get_id()));
}

TEST(SoundMixerOutputTest, NoDeviceMeansNoOutputAndNoFailure)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(Platform::AudioDevice::Acquire());
}

} // namespace
