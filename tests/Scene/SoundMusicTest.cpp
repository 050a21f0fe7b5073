// Music tracks: playing, volumes, fades, pausing and resources, on fake
// sources that record what the music interface sends them.
#include "Support/FakeTrackMusic.h"

#include <gtest/gtest.h>

namespace {

class SoundMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fake files map a name to a length in milliseconds: 30000 reads back as 30 s from
        // GetMusicLength.
        mMusic.mFiles = {{"theme", 30000}, {"other", 5000}};
        ASSERT_TRUE(mMusic.LoadMusic(1, "theme"));
        ASSERT_TRUE(mMusic.LoadMusic(2, "other"));
    }

    TestSupport::FakeTrackMusic mMusic;
};

TEST_F(SoundMusicTest, StreamGetsMasterTimesMusicTimesTrack)
{
    mMusic.SetMasterVolume(2.0f);
    EXPECT_EQ(mMusic.GetMasterVolume(), 2.0f);
    mMusic.SetMusicVolume(2.0f);
    // The master volume is stored as given (2.0), while the music volume is clamped to 1.
    EXPECT_EQ(mMusic.GetMusicVolume(), 1.0f);
    mMusic.SetMusicVolume(0.25f);
    // Starts at position 1500 and, because the third argument is true, without looping.
    mMusic.PlayMusic(1, 1500, true);
    auto& source = mMusic.Source(1);
    EXPECT_TRUE(source.mPlaying);
    EXPECT_FALSE(source.mLooping);
    EXPECT_EQ(source.mPosition, 1500);
    // The source volume is master × music × track, with the track still at 1: 2 × 0.25 = 0.5.
    EXPECT_FLOAT_EQ(source.mVolume, 2.0f * 0.25f * 1.0f);
    mMusic.SetTrackVolume(1, 0.4f);
    // Each setter pushes the new product to the playing source at once: 0.2 here, then 0.1 once
    // the master drops to 1.
    EXPECT_FLOAT_EQ(source.mVolume, 2.0f * 0.25f * 0.4f);
    mMusic.SetMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(source.mVolume, 0.25f * 0.4f);
    EXPECT_FLOAT_EQ(mMusic.GetMusicLength(1), 30.0f);
    // An unknown id reads as length 0.
    EXPECT_EQ(mMusic.GetMusicLength(99), 0.0f);
}

TEST_F(SoundMusicTest, FadeOutTakesOneOverSpeedPerSecondAndStops)
{
    mMusic.PlayMusic(1);
    mMusic.SetTrackVolume(1, 0.5f);
    mMusic.FadeOutMusic(1, true, 2.0);
    // The fade removes 1/speed = 0.5 of volume per second. After 0.9 s in 0.1 s steps, 0.5 − 0.45
    // = 0.05 is left.
    mMusic.Run(0.9f, 0.1f);
    EXPECT_NEAR(mMusic.Volume(1), 0.05f, 1e-5);
    EXPECT_TRUE(mMusic.IsMusicPlaying(1));
    // At 1.1 s the volume has passed 0. It is clamped to 0, the track stops, and its source is
    // rewound once.
    mMusic.Run(0.2f, 0.1f);
    EXPECT_EQ(mMusic.Volume(1), 0.0f);
    EXPECT_FALSE(mMusic.IsMusicPlaying(1));
    EXPECT_EQ(mMusic.Source(1).mRewinds, 1);
    // A plain play of the faded track starts it at full volume again.
    mMusic.PlayMusic(1);
    EXPECT_EQ(mMusic.Volume(1), 1.0f);
    EXPECT_EQ(mMusic.FindTrack(1)->mFadeSpeed, 0.0f);
}

TEST_F(SoundMusicTest, FadeOutWithoutStopKeepsPlayingSilently)
{
    mMusic.PlayMusic(1);
    mMusic.FadeOutMusic(1, false, 1.0);
    // At 1 per second the volume would go below 0 within 2 s. Instead it holds at 0 and the track
    // keeps playing.
    mMusic.Run(2.0f);
    EXPECT_EQ(mMusic.Volume(1), 0.0f);
    EXPECT_TRUE(mMusic.IsMusicPlaying(1));
}

// halfway is the track volume expected after speed / 2 seconds.
struct FadeCase {
    float from;
    float target;
    float speed;
    float halfway;
};

class SoundMusicFadeToTest : public SoundMusicTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(SoundMusicFadeToTest, ArrivesAfterSpeedSeconds)
{
    const FadeCase& c = GetParam();
    mMusic.PlayMusic(1);
    mMusic.SetTrackVolume(1, c.from);
    mMusic.FadeMusicTo(1, c.target, c.speed);
    // For {0.8, 0.4, 4}, the rate is 0.4 / 4 = 0.1 per second, so after 2 s the volume is 0.6.
    mMusic.Run(c.speed / 2);
    EXPECT_NEAR(mMusic.Volume(1), c.halfway, 1e-4);
    // Running 0.1 s past the end shows the fade stops exactly on the target and clears its speed.
    // With master and music at their defaults, the source receives the target itself.
    mMusic.Run(c.speed / 2 + 0.1f);
    EXPECT_EQ(mMusic.Volume(1), c.target);
    EXPECT_EQ(mMusic.FindTrack(1)->mFadeSpeed, 0.0f);
    EXPECT_FLOAT_EQ(mMusic.Source(1).mVolume, c.target);
}

// Towards 0 too: the fade covers the distance from where it starts.
INSTANTIATE_TEST_SUITE_P(Targets, SoundMusicFadeToTest,
                         ::testing::Values(FadeCase{1.0f, 0.0f, 2.0f, 0.5f}, FadeCase{0.2f, 0.6f, 1.0f, 0.4f},
                                           FadeCase{0.8f, 0.4f, 4.0f, 0.6f}));

TEST_F(SoundMusicTest, FadeInRisesToItsTarget)
{
    // Fades up to 0.8 over 2 s and loops, since the fourth argument is false: 0.4 after 1 s.
    mMusic.FadeInMusic(1, 0, 2.0, false, 0.8f);
    EXPECT_TRUE(mMusic.IsMusicPlaying(1));
    EXPECT_TRUE(mMusic.Source(1).mLooping);
    mMusic.Run(1.0f);
    EXPECT_NEAR(mMusic.Volume(1), 0.4f, 1e-4);
    // The settings slider does not disturb the fade: the music volume is a factor of its own.
    mMusic.SetMusicVolume(0.5f);
    mMusic.Run(1.2f);
    EXPECT_EQ(mMusic.Volume(1), 0.8f);
    // Music 0.5 × track 0.8 gives the source 0.4.
    EXPECT_FLOAT_EQ(mMusic.Source(1).mVolume, 0.4f);
}

TEST_F(SoundMusicTest, FadeAllPlayingSkipsTracksAlreadyFading)
{
    mMusic.PlayMusic(1);
    mMusic.PlayMusic(2);
    mMusic.FadeOutMusic(2, false, 10.0);
    // Track 2 is already fading out, so only track 1 gets a target fade, from 1.0 to 0.5 in 1 s.
    mMusic.FadeAllPlayingTo(0.5f, 1.0f);
    EXPECT_TRUE(mMusic.FindTrack(1)->mFadeToTarget);
    EXPECT_FALSE(mMusic.FindTrack(2)->mFadeToTarget);
    mMusic.Run(1.1f);
    EXPECT_EQ(mMusic.Volume(1), 0.5f);
}

TEST_F(SoundMusicTest, SecondLoadUnderAnIdKeepsTheFirst)
{
    mMusic.mFiles["third"] = 100;
    // Reports success, yet keeps the 30 s track already stored under id 1.
    EXPECT_TRUE(mMusic.LoadMusic(1, "third"));
    EXPECT_FLOAT_EQ(mMusic.GetMusicLength(1), 30.0f);
    EXPECT_FALSE(mMusic.LoadMusic(3, "missing"));
    EXPECT_FALSE(mMusic.FindTrack(3));
}

TEST_F(SoundMusicTest, PausedMusicResumesAfterTheDelay)
{
    mMusic.PlayMusic(1);
    // Only track 1 was playing, so only it is marked paused.
    mMusic.PauseAllMusic();
    EXPECT_FALSE(mMusic.IsMusicPlaying(1));
    EXPECT_FALSE(mMusic.FindTrack(2)->mPaused) << "only playing tracks are paused";
    mMusic.ResumeAllMusicAfter(3.0f);
    // Two seconds of the three-second delay pass without resuming. The third second resumes track
    // 1, but not track 2, which was never paused.
    mMusic.Run(2.0f, 1.0f);
    EXPECT_FALSE(mMusic.IsMusicPlaying(1));
    mMusic.Update(1.0f);
    EXPECT_TRUE(mMusic.IsMusicPlaying(1));
    EXPECT_FALSE(mMusic.IsMusicPlaying(2));
    mMusic.PauseMusic(1);
    EXPECT_TRUE(mMusic.FindTrack(1)->mPaused);
    mMusic.ResumeMusic(1);
    EXPECT_TRUE(mMusic.IsMusicPlaying(1));
}

TEST_F(SoundMusicTest, StopAndRemove)
{
    mMusic.PlayMusic(1);
    mMusic.PlayMusic(2);
    mMusic.StopMusic(2);
    EXPECT_FALSE(mMusic.IsMusicPlaying(2));
    // Stopping rewinds the source; StopAllMusic below also leaves the volume at 0.
    EXPECT_EQ(mMusic.Source(2).mRewinds, 1);
    mMusic.StopAllMusic();
    EXPECT_FALSE(mMusic.IsMusicPlaying(1));
    EXPECT_EQ(mMusic.Volume(1), 0.0f);
    mMusic.RemoveMusic(1);
    EXPECT_FALSE(mMusic.FindTrack(1));
    mMusic.RemoveAllMusic();
    EXPECT_FALSE(mMusic.FindTrack(2));
    // Unknown ids change nothing.
    mMusic.PlayMusic(7);
    mMusic.FadeMusicTo(7, 1.0f, 1.0f);
    mMusic.SetTrackVolume(7, 1.0f);
    EXPECT_FALSE(mMusic.IsMusicPlaying(7));
}

TEST_F(SoundMusicTest, ResourcesGoThroughTheLookup)
{
    // The look-up resolves MUSIC_other to a loadable file. For UNDEFINED it throws, and
    // LoadMusicResource turns that into false.
    EXPECT_TRUE(mMusic.LoadMusicResource(10, "MUSIC_other"));
    EXPECT_FALSE(mMusic.LoadMusicResource(11, "UNDEFINED")) << "the look-up's exception is caught";
    // AddMusic loads the file under a new id at or above kFirstFrameworkTrackId and appends it to
    // the current set. A missing file gives -1 and adds nothing.
    const int id = mMusic.AddMusic("MUSIC_theme");
    EXPECT_GE(id, Vela::MusicInterface::kFirstFrameworkTrackId);
    ASSERT_EQ(mMusic.GetCurrentSet().mEntries.size(), 1u);
    EXPECT_EQ(mMusic.GetCurrentSet().mEntries[0].mTrackId, id);
    EXPECT_EQ(mMusic.AddMusic("MUSIC_missing"), -1);
    // Adding loaded track 2 appends it. The unknown id 12345 is ignored, which leaves two entries.
    mMusic.AddTrackToSet(2);
    mMusic.AddTrackToSet(12345);
    EXPECT_EQ(mMusic.GetCurrentSet().mEntries.size(), 2u);
    // An empty look-up makes every later resource load fail.
    mMusic.SetMusicFileLookup({});
    EXPECT_FALSE(mMusic.LoadMusicResource(12, "MUSIC_other"));
}

} // namespace
