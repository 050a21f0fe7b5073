// The sound-effect manager over a device without output: slots, play slots,
// volumes, pan, pitch, fades, mute, the silent mode and failed loads.
#include "Base/Sound/DSoundManager.h"
#include "Base/Sound/SoundInstance.h"
#include "Platform/AudioDevice.h"
#include "Platform/Clock.h"
#include "Support/MountedScratchFolder.h"
#include "Support/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TestSupport::SampleBytes;
using TestSupport::SimpleWave;
using TestSupport::SineTone;

// Peak amplitude of the test tone. The expected peaks are this value scaled by a volume.
constexpr double kFull = 10000.0;

struct VolumeCase {
    float factor;
    long volume;
};

class SoundVolumeFormulaTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(SoundVolumeFormulaTest, FactorMapsToHundredthsOfDecibels)
{
    // The factor becomes hundredths of decibels. Both 0.04 and 0 give -10000, while 0.05 still
    // gives -1956.
    EXPECT_EQ(Vela::DSoundVolumeFromFactor(GetParam().factor), GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(Factors, SoundVolumeFormulaTest,
                         ::testing::Values(VolumeCase{1.0f, 0}, VolumeCase{0.5f, -605}, VolumeCase{0.1f, -1682},
                                           VolumeCase{1.5f, 376}, VolumeCase{0.05f, -1956},
                                           VolumeCase{0.04f, -10000}, VolumeCase{0.0f, -10000}));

class SoundManagerTest : public ::testing::Test {
protected:
    // The virtual clock starts at 5000 ms so tests can advance time by hand. The broken file has a
    // RIFF header and a data tag but nothing after them. Sounds 1 and 2 are loaded before every
    // test.
    void SetUp() override
    {
        ASSERT_TRUE(mFiles.IsMounted());
        Platform::UseVirtualClock(true, 5000);
        // A 100-frame tone at the mix rate and a 22050 Hz one.
        mFiles.Write("fx/tone.wav", SimpleWave(1, 44100, 16, SampleBytes(mTone)));
        mFiles.Write("fx/half.wav", SimpleWave(1, 22050, 16, SampleBytes(mTone)));
        mFiles.Write("fx/broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a'});
        ASSERT_TRUE(mManager.Init());
        ASSERT_TRUE(mManager.Initialized());
        ASSERT_TRUE(mManager.LoadSound(1, "fx/tone"));
        ASSERT_TRUE(mManager.LoadSound(2, "fx/half"));
    }
    // Restores the real clock so later tests do not run on virtual time.
    void TearDown() override { Platform::UseVirtualClock(false); }

    std::vector<std::int16_t> Render(std::size_t frames)
    {
        // Two interleaved channels per frame, filled by the offline device from the manager's mix.
        std::vector<std::int16_t> out(frames * 2);
        mDevice->Render(out.data(), frames);
        return out;
    }

    // The left channel's first peak, from the tone's first quarter wave.
    double Peak(const std::vector<std::int16_t>& out, int channel = 0) const
    {
        // Scans every frame of the chosen channel (0 left, 1 right) in the interleaved buffer and
        // returns the largest magnitude.
        double peak = 0.0;
        for (std::size_t i = 0; i < out.size() / 2; ++i)
            peak = std::max(peak, std::fabs(static_cast<double>(out[i * 2 + channel])));
        return peak;
    }

    std::vector<std::int16_t> mTone = SineTone(100, 1, 44100, 441.0, kFull);
    TestSupport::MountedScratchFolder mFiles;
    std::shared_ptr<Platform::AudioDevice> mDevice = Platform::AudioDevice::CreateOffline();
    // The lambda hands the manager the fixture's device. mDevice is declared first, so it is set
    // before the manager is constructed.
    Vela::DSoundManager mManager{[this] { return mDevice; }};
};

TEST_F(SoundManagerTest, InstanceVolumeCombinesEveryLevel)
{
    auto instance = mManager.GetSoundInstance(1);
    ASSERT_TRUE(instance);
    instance->SetVolume(0.5f);
    mManager.SetVolume(1.5f); // clamped to 1
    EXPECT_EQ(mManager.GetVolume(), 1.0f);
    instance->Play(false, true);
    // Expected peaks turn hundredths of decibels back into amplitude as 10^(v/2000), so -605 gives
    // 10000 * 0.498, about 4983.
    EXPECT_NEAR(Peak(Render(100)), kFull * std::pow(10.0, -605 / 2000.0), 2.0);

    instance->SetVolume(1.0f);
    mManager.SetMasterVolume(1.5f); // stored as it is; the buffer tops out at full
    EXPECT_EQ(mManager.GetMasterVolume(), 1.5f);
    mManager.SetBaseVolume(1, 0.1f); // for instances made later
    instance->Play(false, true);
    // With the instance at 1 and master at 1.5, the output reaches full amplitude. The base volume
    // of 0.1 does not affect this existing instance.
    EXPECT_NEAR(Peak(Render(100)), kFull, 2.0);

    auto quiet = mManager.GetSoundInstance(1);
    mManager.SetMasterVolume(1.0f);
    quiet->Play(false, true);
    // An instance made after SetBaseVolume plays at -1682, about 1442 of 10000.
    EXPECT_NEAR(Peak(Render(100)), kFull * std::pow(10.0, -1682 / 2000.0), 2.0);
}

TEST_F(SoundManagerTest, PanAddsTheBasePan)
{
    ASSERT_TRUE(mManager.SetBasePan(1, -4000));
    auto instance = mManager.GetSoundInstance(1);
    // The base pan of -4000 plus the instance's -6000 gives -10000, leaving the left channel at
    // full and the right silent.
    instance->SetPan(-6000);
    instance->Play(false, true);
    const auto out = Render(100);
    EXPECT_NEAR(Peak(out, 0), kFull, 2.0);
    EXPECT_EQ(Peak(out, 1), 0.0);
    // 256 lies outside the slots, so both base setters refuse it.
    EXPECT_FALSE(mManager.SetBasePan(256, 0));
    EXPECT_FALSE(mManager.SetBaseVolume(256, 1.0f));
}

TEST_F(SoundManagerTest, PitchInSemitonesIsLimited)
{
    auto instance = mManager.GetSoundInstance(2);
    // Sound 2 holds 100 frames at 22050 Hz, so it lasts 100/22050 s and spans 200 frames of the
    // 44100 Hz mix.
    EXPECT_NEAR(instance->GetDuration(), 100.0 / 22050.0, 1e-6);
    instance->Play(false, false);
    Render(100);
    EXPECT_TRUE(instance->IsPlaying()) << "at 22050 Hz the tone lasts 200 frames";
    instance->Stop();
    instance->SetPitch(12.0f); // one octave up: 44100 Hz
    instance->Play(false, false);
    Render(100);
    EXPECT_FALSE(instance->IsPlaying());
    instance->SetPitch(-100.0f); // limited to 100 Hz
    instance->Play(false, false);
    // Rendering exactly 44100 frames, one second, must leave the slowed sound still playing.
    Render(44100);
    EXPECT_TRUE(instance->IsPlaying()) << "100 frames at 100 Hz last a second";
}

TEST_F(SoundManagerTest, FadeOutReleasesAfterItsStepsWhateverTheTime)
{
    auto instance = mManager.GetSoundInstance(1);
    instance->Play(true, false);
    // Each Update lowers the volume by the speed regardless of the seconds passed: 1 - 3 * 0.25 =
    // 0.25 after three steps, and the fourth reaches 0 and releases the instance.
    instance->SetFadeOutSpeed(0.25f);
    const float times[] = {0.001f, 5.0f, 0.0f};
    for (float seconds : times) {
        mManager.Update(seconds);
        EXPECT_FALSE(instance->IsReleased());
    }
    EXPECT_NEAR(instance->GetVolume(), 0.25f, 1e-6);
    mManager.Update(0.016f);
    EXPECT_TRUE(instance->IsReleased());
    EXPECT_FALSE(instance->IsPlaying());
}

TEST_F(SoundManagerTest, MuteSilencesAndKeepsTheVolumes)
{
    auto instance = mManager.GetSoundInstance(1);
    instance->SetVolume(0.5f);
    instance->Play(true, false);
    mManager.SetMuted(true);
    // Mute silences the output without changing any stored volume. Unmuting plays again at the
    // instance's 0.5, about 4983.
    EXPECT_EQ(Peak(Render(100)), 0.0);
    EXPECT_EQ(instance->GetVolume(), 0.5f);
    EXPECT_EQ(mManager.GetMasterVolume(), 1.0f);
    EXPECT_EQ(mManager.GetVolume(), 1.0f);
    mManager.SetMuted(false);
    EXPECT_NEAR(Peak(Render(100)), kFull * std::pow(10.0, -605 / 2000.0), 2.0);
}

TEST_F(SoundManagerTest, ThirtyThreeOverlappingSoundsAndSlotReuse)
{
    auto first = mManager.GetSoundInstance(1);
    ASSERT_TRUE(first && first->Play(false, true));
    Render(50); // the first is half-way through
    std::vector<std::shared_ptr<Vela::SoundInstance>> others;
    // kPlaySlots - 1 more instances fill every play slot while the first still plays.
    for (int i = 1; i < Vela::SoundManager::kPlaySlots; ++i) {
        others.push_back(mManager.GetSoundInstance(1));
        ASSERT_TRUE(others.back()) << i;
        others.back()->Play(false, true);
    }
    EXPECT_FALSE(mManager.GetSoundInstance(1)) << "the 33rd while all 32 play";
    EXPECT_EQ(mManager.GetPlaySlotsInUse(), 32);
    Render(50); // the first ends
    EXPECT_FALSE(first->IsPlaying());
    // Once the first has ended, a new request reuses its slot and releases it, so the count stays
    // at 32.
    auto next = mManager.GetSoundInstance(1);
    ASSERT_TRUE(next);
    EXPECT_TRUE(first->IsReleased());
    EXPECT_EQ(mManager.GetPlaySlotsInUse(), 32);
}

TEST_F(SoundManagerTest, SweepRunsAtMostOnceASecond)
{
    // Four instances take four play slots. The first is released at once, the next two end after
    // 100 frames and the last is paused.
    auto released = mManager.GetSoundInstance(1); // play slot 0
    auto ended1 = mManager.GetSoundInstance(1);
    auto ended2 = mManager.GetSoundInstance(1);
    auto paused = mManager.GetSoundInstance(1);
    released->Release();
    for (const auto& instance : {ended1, ended2, paused})
        instance->Play(false, true);
    paused->Pause();
    Render(100);
    // Before the clock moves, only the released slot 0 is reused, and the ended instances stay
    // counted.
    mManager.GetSoundInstance(2); // within the second: slot 0 is reused, no sweep
    EXPECT_EQ(mManager.GetPlaySlotsInUse(), 4);
    Platform::AdvanceVirtualClock(1001);
    // After 1001 ms the sweep frees the two ended slots and the new instance takes one: 4 - 2 + 1
    // = 3.
    mManager.GetSoundInstance(2); // the sweep empties both ended slots; one is reused
    EXPECT_EQ(mManager.GetPlaySlotsInUse(), 3);
    EXPECT_FALSE(paused->IsReleased()) << "a paused auto-release instance is never swept";
}

TEST_F(SoundManagerTest, StopAllKeepsAutoRelease)
{
    auto oneShot = mManager.GetSoundInstance(1);
    auto kept = mManager.GetSoundInstance(1);
    oneShot->Play(true, true);
    kept->Play(true, false);
    // Stopping everything releases the instances played with auto-release and keeps the others.
    mManager.StopAllInstances();
    EXPECT_FALSE(oneShot->IsPlaying());
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_TRUE(oneShot->IsReleased());
    EXPECT_FALSE(kept->IsReleased());
}

TEST_F(SoundManagerTest, IdsOutsideTheSlotsAreRefused)
{
    // Ids run from 0 to 255. An id in range with no sound gives no instance until something is
    // loaded there.
    EXPECT_FALSE(mManager.GetSoundInstance(256));
    EXPECT_FALSE(mManager.GetSoundInstance(-1));
    EXPECT_FALSE(mManager.LoadSound(256, "fx/tone"));
    EXPECT_FALSE(mManager.GetSoundInstance(255)) << "empty slot";
    ASSERT_TRUE(mManager.LoadSound(255, "fx/tone"));
    EXPECT_TRUE(mManager.GetSoundInstance(255));
}

TEST_F(SoundManagerTest, SlotsByFileName)
{
    // LoadSoundFile returns the slot already holding the name, -1 for a missing file, and
    // otherwise the highest empty slot. Slot 0 stays the one GetFreeSoundId reports.
    EXPECT_EQ(mManager.LoadSoundFile("fx/tone"), 1) << "already loaded";
    EXPECT_EQ(mManager.LoadSoundFile("fx/other"), -1);
    mFiles.Write("fx/other.wav", SimpleWave(2, 44100, 8, {128, 128}));
    EXPECT_EQ(mManager.LoadSoundFile("fx/other"), 255) << "highest empty slot";
    EXPECT_EQ(mManager.GetNumSounds(), 3);
    EXPECT_EQ(mManager.GetFreeSoundId(), 0);
    EXPECT_NEAR(mManager.GetSoundDuration(1), 100.0 / 44100.0, 1e-6);
    // An empty slot reports a zero duration.
    EXPECT_EQ(mManager.GetSoundDuration(3), 0.0f);
    mManager.ReleaseSound(1);
    EXPECT_EQ(mManager.GetSoundFileName(1), "");
    EXPECT_EQ(mManager.GetNumSounds(), 2);
    // Releasing one sound clears its name. After ReleaseSounds the count is 0, yet slot 2's name
    // is still reported.
    mManager.ReleaseSounds();
    EXPECT_EQ(mManager.GetNumSounds(), 0);
    EXPECT_EQ(mManager.GetSoundFileName(2), "fx/half");
}

TEST_F(SoundManagerTest, FailedLoadsLeaveTheSlotEmpty)
{
    // Loading over a slot first empties it; a failure leaves it empty, with no name.
    EXPECT_FALSE(mManager.LoadSound(1, "fx/broken"));
    EXPECT_EQ(mManager.GetSoundFileName(1), "");
    EXPECT_FALSE(mManager.GetSoundInstance(1));
    EXPECT_FALSE(mManager.LoadSound(3, "fx/missing"));
    // Retried again and again, a bad file never uses up the slots.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(mManager.LoadSoundFile("fx/broken"), -1);
    // After the failures only sound 2 stays loaded, and slot 0 is still the free one.
    EXPECT_EQ(mManager.GetNumSounds(), 1);
    EXPECT_EQ(mManager.GetFreeSoundId(), 0);
}

TEST_F(SoundManagerTest, ReleasedInstancesLiveOnForTheirHolders)
{
    auto instance = mManager.GetSoundInstance(1);
    // Releasing the manager's instances frees every play slot, but the held instance can still
    // play at full volume. A second Release changes nothing.
    mManager.ReleaseInstances();
    EXPECT_EQ(mManager.GetPlaySlotsInUse(), 0);
    EXPECT_TRUE(instance->Play(false, false));
    EXPECT_NEAR(Peak(Render(100)), kFull, 2.0);
    instance->Release();
    instance->Release();
    EXPECT_TRUE(instance->IsReleased());
    EXPECT_FALSE(instance->IsPlaying());
}

TEST(SoundManagerSilentTest, WithoutADeviceEverythingAnswersAndNothingPlays)
{
    TestSupport::MountedScratchFolder files;
    files.Write("fx/tone.wav", SimpleWave(1, 44100, 16, SampleBytes(SineTone(10, 1, 44100, 441.0, 100.0))));
    // The device factory returns an empty pointer, so Init fails and the manager runs without
    // output.
    Vela::DSoundManager manager([] { return std::shared_ptr<Platform::AudioDevice>(); });
    EXPECT_FALSE(manager.Init()) << "no device: the start failed, the manager stays silent";
    EXPECT_FALSE(manager.Initialized());
    EXPECT_TRUE(manager.LoadSound(7, "fx/tone"));
    EXPECT_TRUE(manager.LoadSound(8, "fx/missing"));
    // Loads report success even for a missing file, yet nothing is counted.
    EXPECT_EQ(manager.GetNumSounds(), 0);
    for (int id : {0, 7, 255}) {
        // Any id from 0 to 255 gets an instance, loaded or not. It never plays, accepts the
        // setters and has zero duration.
        auto instance = manager.GetSoundInstance(id);
        ASSERT_TRUE(instance) << id;
        EXPECT_FALSE(instance->Play(true, true));
        instance->SetVolume(0.3f);
        instance->SetPitch(3.0f);
        instance->SetPan(100);
        EXPECT_FALSE(instance->IsPlaying());
        EXPECT_EQ(instance->GetDuration(), 0.0f);
    }
    EXPECT_FALSE(manager.GetSoundInstance(256));
    // Mute, Update and StopAllInstances must all run without a device.
    manager.SetMuted(true);
    manager.Update(0.1f);
    manager.StopAllInstances();
}

} // namespace
