// Music streamed from real files through the archive layer into the mixer:
// Ogg Vorbis written by the test, MP3 made by the lame encoder, looping,
// volumes, and the silent mode without a device.
#include "Platform/AudioDevice.h"
#include "Scene/Music/AudiereMusicInterface.h"
#include "Support/MountedScratchFolder.h"
#include "Support/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr double kAmplitude = 12000.0;
// A sine of peak A has an RMS of A/√2, so the unscaled tone measures about 8485. Every check below
// compares against a multiple of this value.
const double kToneRms = kAmplitude / std::sqrt(2.0);

class SoundMusicStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp ends the test before any file is written if the scratch folder could not
        // be mounted.
        ASSERT_TRUE(mFiles.IsMounted());
        // One second of stereo tone, which matches the 1.0 s length the first test expects. At
        // 44100 Hz a 441 Hz period is exactly 100 frames, so the RMS windows below hold whole
        // periods.
        mFiles.Write("music/theme.ogg",
                     TestSupport::OggVorbisFile(TestSupport::SineTone(44100, 2, 44100, 441.0, kAmplitude), 2, 44100));
        // Copied byte for byte from the test data folder. If that file is absent, the copy is
        // empty and the MP3 test's load fails.
        std::ifstream mp3(CORVELLE_TEST_DATA "/sound/tone.mp3", std::ios::binary);
        mFiles.Write("music/tone.mp3", TestSupport::Bytes(std::istreambuf_iterator<char>(mp3), {}));
        // 5000 repeats of one byte under an .ogg name: a file that exists but is not a valid Ogg
        // stream, for the unreadable-file test.
        mFiles.Write("music/noise.ogg", TestSupport::Bytes(5000, 0x55));
    }

    // Pulls the requested time from the offline device as interleaved stereo. For example, 0.5 s
    // gives 22050 frames, which is 44100 samples.
    std::vector<std::int16_t> Render(double seconds)
    {
        std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * 44100) * 2);
        mDevice->Render(out.data(), out.size() / 2);
        return out;
    }

    TestSupport::MountedScratchFolder mFiles;
    std::shared_ptr<Platform::AudioDevice> mDevice = Platform::AudioDevice::CreateOffline();
    // Declared after mDevice, so the device already exists when the interface is built. The lambda
    // hands the interface that device whenever it is called.
    Vela::AudiereMusicInterface mMusic{[this] { return mDevice; }};
};

TEST_F(SoundMusicStreamTest, OggPlaysAtMasterTimesMusicTimesTrack)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/theme"));
    EXPECT_FLOAT_EQ(mMusic.GetMusicLength(1), 1.0f);
    mMusic.SetMasterVolume(0.8f);
    mMusic.SetMusicVolume(0.5f);
    mMusic.PlayMusic(1);
    const auto out = Render(0.5);
    // The expected level is 0.8 × 0.5 = 0.4 of the tone, within 2%.
    EXPECT_NEAR(TestSupport::ChannelRms(out, 0), kToneRms * 0.4, kToneRms * 0.02);
    EXPECT_NEAR(TestSupport::ChannelRms(out, 1), kToneRms * 0.4, kToneRms * 0.02);
    mMusic.SetTrackVolume(1, 0.5f);
    // The track factor multiplies in at once: 0.8 × 0.5 × 0.5 = 0.2.
    EXPECT_NEAR(TestSupport::ChannelRms(Render(0.2), 0), kToneRms * 0.2, kToneRms * 0.02);
}

TEST_F(SoundMusicStreamTest, LoopingAndOneShotTracks)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/theme"));
    mMusic.PlayMusic(1);
    // Renders 2.5 s of a 1 s track. A plain PlayMusic loops, so the track is still playing
    // afterwards.
    const auto looped = Render(2.5);
    EXPECT_TRUE(mMusic.IsMusicPlaying(1));
    // The window covers frames 88200 to 110250, the first half of the third pass, at full level.
    EXPECT_NEAR(TestSupport::ChannelRms(looped, 0, 44100 * 2, 22050), kToneRms, kToneRms * 0.03)
        << "the third pass plays too";
    mMusic.StopMusic(1);
    // A true third argument plays the track once; the fake-source tests show it clears looping.
    mMusic.PlayMusic(1, -1, true);
    const auto once = Render(1.2);
    EXPECT_FALSE(mMusic.IsMusicPlaying(1));
    // The output is silent from 100 frames past the one-second end onward.
    EXPECT_EQ(TestSupport::ChannelRms(once, 0, 44100 + 100), 0.0);
}

TEST_F(SoundMusicStreamTest, FadesReachTheOutput)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/theme"));
    mMusic.PlayMusic(1);
    // Speed 0.5 lowers the volume by 2 per second, so from 1.0 it reaches 0 after 0.5 s. The six
    // 0.1 s updates cover that time and stop the track.
    mMusic.FadeOutMusic(1, true, 0.5);
    for (int i = 0; i < 6; ++i)
        mMusic.Update(0.1f);
    EXPECT_FALSE(mMusic.IsMusicPlaying(1));
    EXPECT_EQ(TestSupport::ChannelRms(Render(0.1), 0), 0.0);
}

TEST_F(SoundMusicStreamTest, Mp3FromTheEncoderPlays)
{
    ASSERT_TRUE(mMusic.LoadMusic(2, "music/tone"));
    // The encoder adds its delay and pads to whole frames.
    EXPECT_GE(mMusic.GetMusicLength(2), 0.5f);
    EXPECT_LE(mMusic.GetMusicLength(2), 0.6f);
    mMusic.PlayMusic(2, -1, true);
    const auto out = Render(0.4);
    // Mono at 22050 Hz, resampled, on both sides.
    EXPECT_NEAR(TestSupport::ChannelRms(out, 0, 2205), kToneRms, kToneRms * 0.1);
    EXPECT_NEAR(TestSupport::ChannelRms(out, 1, 2205), kToneRms, kToneRms * 0.1);
    // 0.7 s rendered in all is past the track's length of at most 0.6 s, so the one-shot play has
    // ended.
    Render(0.3);
    EXPECT_FALSE(mMusic.IsMusicPlaying(2));
}

TEST_F(SoundMusicStreamTest, UnreadableFilesDoNotLoad)
{
    EXPECT_FALSE(mMusic.LoadMusic(3, "music/missing"));
    EXPECT_FALSE(mMusic.LoadMusic(3, "music/noise"));
    // Failed loads leave no track behind, so the play below has nothing to start and the output
    // stays silent.
    EXPECT_FALSE(mMusic.FindTrack(3));
    mMusic.PlayMusic(3);
    EXPECT_EQ(TestSupport::ChannelRms(Render(0.05), 0), 0.0);
}

TEST(SoundMusicSilentTest, WithoutADeviceNothingLoadsAndNothingFails)
{
    TestSupport::MountedScratchFolder files;
    files.Write("music/theme.ogg",
                TestSupport::OggVorbisFile(TestSupport::SineTone(4410, 1, 44100, 441.0, kAmplitude), 1, 44100));
    // The factory yields an empty pointer, so every call below must return without effect.
    Vela::AudiereMusicInterface music([] { return std::shared_ptr<Platform::AudioDevice>(); });
    EXPECT_FALSE(music.HasDevice());
    EXPECT_FALSE(music.LoadMusic(1, "music/theme"));
    // Even with a look-up that returns the id unchanged, resource loading fails without a device,
    // and AddMusic reports -1.
    music.SetMusicFileLookup([](const std::string& id) { return id; });
    EXPECT_FALSE(music.LoadMusicResource(1, "music/theme"));
    EXPECT_EQ(music.AddMusic("music/theme"), -1);
    music.PlayMusic(1);
    music.SelectSet("Menu");
    music.Update(0.1f);
    music.SetMasterVolume(0.5f);
    music.StopAllMusic();
    EXPECT_FALSE(music.IsMusicPlaying(1));
}

} // namespace
