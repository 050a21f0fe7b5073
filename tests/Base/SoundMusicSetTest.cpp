// Music sets read from a scene file and played on fake tracks with a fake
// clock: keywords, passes, order, fades, pauses and switching sets.
#include "Base/Math/Random.h"
#include "Support/FakeTrackMusic.h"
#include "Support/MountedScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Tracks a, b and c last 10 seconds; "long" 100.
const char* const kSetList = R"(<?xml version="1.0" encoding="utf-8"?>
<scene>
  <root>
    <clip name="Menu">
      <clip name="MUSIC_a"/>
    </clip>
    <clip name="Game">
      <clip name="InOrder"/>
      <clip name="nofade"/>
      <clip name="MUSIC_a"/>
      <clip name="MUSIC_b" transx="3" transy="1"/>
      <clip name="INORDER"/>
      <clip name="MUSIC_c" transx="2" transy="4"/>
    </clip>
    <clip name="Pauses">
      <clip name="makepause"/>
      <clip name="Inorder"/>
      <clip name="MUSIC_a"/>
      <clip name="MUSIC_b"/>
    </clip>
    <clip name="Random">
      <clip name="NoFade"/>
      <clip name="MUSIC_a"/>
      <clip name="MUSIC_b"/>
    </clip>
    <clip name="Quiet">
      <clip name="MUSIC_missing"/>
    </clip>
  </root>
</scene>
)";

// Each test starts from a scratch folder holding the set list, a fixed random seed and three fake
// 10-second tracks. The list is written under a forward-slash path and loaded through a backslash
// path, and the assertion of five sets fails if that path does not reach the file.
class SoundMusicSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFiles.IsMounted());
        // A fixed seed makes the random picks of tracks and pass counts repeat from run to run.
        Vela::SeedRandom(7);
        mFiles.Write("properties/MusicSetList.xml", std::vector<std::uint8_t>(kSetList, kSetList + std::strlen(kSetList)));
        // Durations are in milliseconds: 10000 is 10 seconds. No file is given for "missing", so
        // MUSIC_missing in Quiet resolves to nothing.
        mMusic.mFiles = {{"a", 10000}, {"b", 10000}, {"c", 10000}};
        mMusic.LoadSets("properties\\MusicSetList.xml");
        // The five sets are Menu, Game, Pauses, Random and Quiet. Quiet counts even though its
        // only track has no file.
        ASSERT_EQ(mMusic.GetSets().size(), 5u);
    }

    // at() throws for an unknown name, so a misspelt set fails the test instead of reading an
    // empty set.
    const Vela::MusicSet& Set(const std::string& name) { return mMusic.GetSets().at(name); }
    int TrackOf(const std::string& set, std::size_t entry) { return Set(set).mEntries.at(entry).mTrackId; }
    // Passes are the time left on the set's current track divided by one play of it. Just after a
    // three-pass start this is 30 s / 10 s = 3.
    float Passes() { return mMusic.GetSetTrackRemaining() / mMusic.GetMusicLength(mMusic.GetSetTrackId()); }

    TestSupport::MountedScratchFolder mFiles;
    TestSupport::FakeTrackMusic mMusic;
};

TEST_F(SoundMusicSetTest, KeywordsAndTracksAreRead)
{
    const Vela::MusicSet& game = Set("Game");
    // Game's InOrder and nofade clear mRandom and mFade. Menu has no keyword and stays random and
    // fading, and makepause sets mPause for Pauses.
    EXPECT_FALSE(game.mRandom);
    EXPECT_FALSE(game.mFade);
    EXPECT_FALSE(game.mPause);
    ASSERT_EQ(game.mEntries.size(), 3u) << "INORDER is no keyword: a track that does not exist";
    // MUSIC_b has transx 3 and transy 1, so the minimum is 3 and the maximum of 1 is raised to 3.
    EXPECT_EQ(game.mEntries[1].mMinPlays, 3);
    EXPECT_EQ(game.mEntries[1].mMaxPlays, 3) << "a maximum below the minimum becomes the minimum";
    // MUSIC_c has transx 2 and transy 4, so it plays two to four passes.
    EXPECT_EQ(game.mEntries[2].mMinPlays, 2);
    EXPECT_EQ(game.mEntries[2].mMaxPlays, 4);
    EXPECT_TRUE(Set("Pauses").mPause);
    EXPECT_FALSE(Set("Pauses").mRandom);
    EXPECT_TRUE(Set("Menu").mRandom && Set("Menu").mFade);
    EXPECT_TRUE(Set("Quiet").mEntries.empty());
    for (const auto& entry : game.mEntries)
        EXPECT_GE(entry.mTrackId, Vela::MusicInterface::kFirstFrameworkTrackId);
    // Before any SelectSet the current set is the one named DEFAULT.
    EXPECT_EQ(mMusic.GetCurrentSet().mName, "DEFAULT");
}

TEST_F(SoundMusicSetTest, PassesRunFromTheMinimumToTheMaximum)
{
    mMusic.SelectSet("Game");
    EXPECT_EQ(mMusic.GetSetTrackId(), TrackOf("Game", 0));
    EXPECT_FLOAT_EQ(Passes(), 1.0f) << "position (0, 0): one pass";
    std::set<int> seen;
    for (int round = 0; round < 40; ++round) {
        // Running 0.01 s past what is left ends the current track whatever its pass count, so each
        // round reaches the next entry in order.
        mMusic.Run(mMusic.GetSetTrackRemaining() + 0.01f, 0.5f); // to the next track
        if (mMusic.GetSetTrackId() == TrackOf("Game", 1)) {
            EXPECT_FLOAT_EQ(Passes(), 3.0f) << "position (3, 1): three passes";
        }
        if (mMusic.GetSetTrackId() == TrackOf("Game", 2))
            seen.insert(static_cast<int>(Passes() + 0.5f));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4})) << "position (2, 4): two to four passes";
}

TEST_F(SoundMusicSetTest, InOrderWithoutFadeEndsTracksByTime)
{
    mMusic.SelectSet("Game");
    const int a = TrackOf("Game", 0), b = TrackOf("Game", 1);
    EXPECT_EQ(mMusic.Volume(a), 1.0f) << "no fade: full at once";
    // Set tracks loop on their source, so a track ends when the set's own count of remaining time
    // runs out, not when the source stops.
    EXPECT_TRUE(mMusic.Source(a).mLooping);
    mMusic.Run(9.5f, 0.5f);
    EXPECT_EQ(mMusic.GetSetTrackId(), a);
    // The last 0.5 s brings the total to 10 s, one pass of a, and the in-order set moves on to b.
    mMusic.Update(0.5f);
    EXPECT_EQ(mMusic.GetSetTrackId(), b);
    EXPECT_FALSE(mMusic.IsMusicPlaying(a));
    EXPECT_TRUE(mMusic.IsMusicPlaying(b));
}

TEST_F(SoundMusicSetTest, TimeCountsOnlyWhileTheTrackPlaysUnpaused)
{
    mMusic.SelectSet("Game");
    mMusic.PauseAllMusic();
    mMusic.Run(20.0f, 0.5f);
    // Twenty seconds pass while paused, yet the full 10 s are still left.
    EXPECT_FLOAT_EQ(mMusic.GetSetTrackRemaining(), 10.0f);
}

TEST_F(SoundMusicSetTest, OneTrackFadingSetFadesOutAndInAgain)
{
    mMusic.SelectSet("Menu");
    const int a = TrackOf("Menu", 0);
    mMusic.Run(2.0f);
    EXPECT_NEAR(mMusic.Volume(a), 1.0f, 1e-4) << "faded in over 2 seconds";
    // At 7.9 s the track is short of its last 2 seconds.
    mMusic.Run(5.9f);
    EXPECT_TRUE(mMusic.IsSetPlaying()) << "not yet fading";
    mMusic.Run(0.1f);
    EXPECT_FALSE(mMusic.IsSetPlaying()) << "the last 2 seconds fade out";
    mMusic.Run(1.0f);
    // One second into the 2-second fade-out, the volume is about half.
    EXPECT_NEAR(mMusic.Volume(a), 0.5f, 0.03);
    mMusic.Run(1.1f);
    // A random set with a single track can only pick that track again, and it starts fading in
    // from near zero.
    EXPECT_TRUE(mMusic.IsSetPlaying()) << "the same track again";
    EXPECT_EQ(mMusic.GetSetTrackId(), a);
    EXPECT_TRUE(mMusic.IsMusicPlaying(a));
    EXPECT_LT(mMusic.Volume(a), 0.1f);
}

TEST_F(SoundMusicSetTest, RandomSetNeverRepeatsATrack)
{
    mMusic.SelectSet("Random");
    int previous = mMusic.GetSetTrackId();
    for (int round = 0; round < 30; ++round) {
        // Random is NoFade with one-pass tracks, so 10 s ends each track. With two tracks, every
        // change must land on the other one.
        mMusic.Run(10.0f, 0.5f);
        ASSERT_NE(mMusic.GetSetTrackId(), previous) << round;
        previous = mMusic.GetSetTrackId();
    }
}

TEST_F(SoundMusicSetTest, SelectingSwitchesWithAFade)
{
    mMusic.SelectSet("Menu");
    mMusic.Run(3.0f);
    const int a = TrackOf("Menu", 0);
    // Selecting the set already playing is ignored, so there is no fade-out.
    mMusic.SelectSet("Menu");
    EXPECT_TRUE(mMusic.IsSetPlaying()) << "the set already playing: nothing changes";
    // An unknown name leaves the current set as it was.
    mMusic.SelectSet("Nonexistent");
    EXPECT_EQ(mMusic.GetCurrentSet().mName, "Menu");

    mMusic.SelectSet("Pauses");
    EXPECT_EQ(mMusic.GetCurrentSet().mName, "Pauses");
    mMusic.Run(1.0f);
    // Halfway through the 2-second fade-out, a is at 0.5.
    EXPECT_NEAR(mMusic.Volume(a), 0.5f, 1e-3) << "the old track fades out over 2 seconds";
    mMusic.Run(1.05f);
    EXPECT_FALSE(mMusic.IsMusicPlaying(a));
    // Its track was not one of the new set's: no pause, the first track fades in.
    const int first = TrackOf("Pauses", 0);
    EXPECT_EQ(mMusic.GetSetTrackId(), first);
    mMusic.Run(1.0f);
    EXPECT_NEAR(mMusic.Volume(first), 0.5f, 0.03);
}

TEST_F(SoundMusicSetTest, PauseBetweenTracksHoldsEverything)
{
    mMusic.SelectSet("Pauses");
    const int a = TrackOf("Pauses", 0), b = TrackOf("Pauses", 1);
    mMusic.mFiles["other"] = 100000;
    // Id 5 is a track loaded outside the set: a 100-second file used to watch whether fades move
    // during the set's pause.
    ASSERT_TRUE(mMusic.LoadMusic(5, "other"));
    mMusic.Run(10.05f);
    EXPECT_FALSE(mMusic.IsMusicPlaying(a));
    EXPECT_TRUE(mMusic.IsSetPausing());
    mMusic.PlayMusic(5);
    // A 4-second fade-out on the outside track, started while the set pauses.
    mMusic.FadeOutMusic(5, false, 4.0);
    mMusic.Run(3.9f);
    EXPECT_EQ(mMusic.Volume(5), 1.0f) << "no fade advances during the pause";
    EXPECT_FALSE(mMusic.IsMusicPlaying(b));
    // The pause ends between 3.9 and 4.1 s after a stopped, and then b becomes the set's track.
    mMusic.Run(0.2f);
    EXPECT_FALSE(mMusic.IsSetPausing());
    EXPECT_EQ(mMusic.GetSetTrackId(), b);
}

TEST_F(SoundMusicSetTest, StopSetAtOnceOrWithAFade)
{
    mMusic.SelectSet("Game");
    const int a = TrackOf("Game", 0);
    // Stopping without a fade ends the track at once and clears the set's track id to -1.
    mMusic.StopSet(false);
    EXPECT_FALSE(mMusic.IsMusicPlaying(a));
    EXPECT_EQ(mMusic.GetSetTrackId(), -1);
    mMusic.Run(30.0f, 0.5f);
    EXPECT_FALSE(mMusic.IsSetPlaying()) << "nothing more plays";

    // StartSet begins the set at the given track rather than at the first entry.
    mMusic.StartSet(TrackOf("Game", 2));
    EXPECT_EQ(mMusic.GetSetTrackId(), TrackOf("Game", 2));
    mMusic.StopSet(true);
    mMusic.Run(2.1f);
    // A stop with a fade pauses the set only for the 2-second fade. After it, the set starts again
    // from its first entry, a.
    EXPECT_EQ(mMusic.GetSetTrackId(), a) << "after the fade-out the set goes on";
}

TEST_F(SoundMusicSetTest, MissingListOrEmptySetsPlayNothing)
{
    TestSupport::FakeTrackMusic other;
    // A list file that does not exist leaves the set map empty.
    other.LoadSets("properties\\Missing.xml");
    EXPECT_TRUE(other.GetSets().empty());
    // Quiet has no playable entry, so selecting it starts no track.
    mMusic.SelectSet("Quiet");
    EXPECT_EQ(mMusic.GetSetTrackId(), -1);
    EXPECT_FALSE(mMusic.IsSetPlaying());
}

} // namespace
