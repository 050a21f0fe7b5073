// Sound tracks of timelines: the TSoundXAudio content on its own (playing,
// stopping, replacing the sound, copies sharing one instance) and driven by
// timeline keys read from a scene file.
#include "Base/Sound/SoundInstance.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "Scene/SoundXAudio.h"
#include "Scene/TimeAnimation.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::SceneWithRoot;

namespace {

// Records what the content asks of its instance.
class FakeSoundInstance : public SoundInstance {
public:
    // The path is kept so a test can tell which sound each handed-out instance was made for.
    explicit FakeSoundInstance(std::string soundPath) : path(std::move(soundPath)) {}
    // Counts every release and clears the playing flag, so the tests can check how often content
    // let go of an instance, including one shared by copies.
    void Release() override
    {
        ++releases;
        playing = false;
    }
    void SetBaseVolume(float) override {}
    void SetBasePan(int) override {}
    void SetPitch(float) override {}
    void SetVolume(float value) override { volume = value; }
    void SetPan(int) override {}
    float GetDuration() override { return 1.0f; }
    // Records the loop and auto-release arguments of the last call, which the tests read to check
    // how the content starts its sound.
    bool Play(bool loop, bool autoRelease) override
    {
        ++plays;
        looping = loop;
        released = autoRelease;
        playing = true;
        return true;
    }
    void Stop() override
    {
        ++stops;
        playing = false;
    }
    void Pause() override {}
    bool IsPlaying() override { return playing; }
    // Reports released once any release has happened, however many times it was called.
    bool IsReleased() override { return releases > 0; }
    float GetVolume() override { return volume; }
    void Update(float) override {}
    void SetFadeOutSpeed(float) override {}

    std::string path;
    int plays = 0;
    int stops = 0;
    int releases = 0;
    bool playing = false;
    // Starts true and false respectively, so only a Play call that passes false and true can
    // satisfy the expectations on them.
    bool looping = true;
    bool released = false;
    float volume = 1.0f;
};

// Hands out instances for the known sounds only, as a sound manager with those files loaded would.
class SoundSceneServices : public TestSupport::FakeSceneServices {
public:
    // Returns null for any path outside known, which is how the tests get a silent track. Each
    // instance handed out is also appended to made, in order, so tests can count creations and
    // inspect instances after the content has dropped them.
    std::shared_ptr<SoundInstance> GetSoundInstance(const std::string& path) override
    {
        if (!known.count(path))
            return nullptr;
        auto instance = std::make_shared<FakeSoundInstance>(path);
        made.push_back(instance);
        return instance;
    }

    std::set<std::string> known{"click", "bell"};
    std::vector<std::shared_ptr<FakeSoundInstance>> made;
};

class SceneSoundTrackTest : public ::testing::Test {
protected:
    // Services are installed before any TSoundXAudio is built, because constructing one asks for
    // an instance at once: made already holds one right after construction. The destructor
    // uninstalls them so nothing later reaches this fixture's services.
    SceneSoundTrackTest() { SetSceneServices(mServices); }
    ~SceneSoundTrackTest() override { SetSceneServices(nullptr); }

    // Each call replaces mScene, but mServices->made keeps growing across calls, which is why
    // later checks read made.back().
    bool Load(const std::string& body)
    {
        const std::string text = SceneWithRoot(body);
        mScene = Scene::Create();
        return mScene->LoadFromMemory({text.begin(), text.end()}, "sound.xml");
    }

    std::shared_ptr<SoundSceneServices> mServices = std::make_shared<SoundSceneServices>();
    std::shared_ptr<Scene> mScene;
};

TEST_F(SceneSoundTrackTest, PlayStopAndReplaceTheSound)
{
    TSoundXAudio sound("click");
    ASSERT_EQ(mServices->made.size(), 1u);
    const auto first = mServices->made[0];
    EXPECT_EQ(sound.GetPath(), "click");

    // One Play on the content gives one Play on the instance, with looping off and auto-release
    // on.
    sound.Play();
    EXPECT_EQ(first->plays, 1);
    EXPECT_FALSE(first->looping);
    EXPECT_TRUE(first->released);
    EXPECT_TRUE(sound.IsPlaying());

    sound.SetFile("click"); // the same sound: nothing restarts or stops
    EXPECT_EQ(mServices->made.size(), 1u);
    EXPECT_EQ(first->stops + first->releases, 0);
    EXPECT_TRUE(sound.IsPlaying());

    // A different path releases the old instance, clears the playing flag and asks the services
    // for a new one.
    sound.SetFile("bell");
    EXPECT_EQ(first->releases, 1);
    EXPECT_FALSE(sound.IsPlaying());
    ASSERT_EQ(mServices->made.size(), 2u);
    EXPECT_EQ(sound.GetPath(), "bell");

    // Even when no new instance comes back, the previous one is still released, which is why
    // made[1] shows one release.
    sound.SetFile("missing"); // no instance comes back: silent, the old path stays
    EXPECT_EQ(mServices->made[1]->releases, 1);
    EXPECT_FALSE(sound.GetInstance());
    EXPECT_EQ(sound.GetPath(), "bell");
}

TEST_F(SceneSoundTrackTest, SilentTrackOnlyTracksItsPlayingFlag)
{
    // Unlike SetFile, construction with an unknown path leaves the path empty; Play then leaves
    // the flag false and SetVolume has nothing to reach.
    TSoundXAudio sound("missing");
    EXPECT_FALSE(sound.GetInstance());
    EXPECT_EQ(sound.GetPath(), "");
    sound.Play();
    EXPECT_FALSE(sound.IsPlaying());
    sound.SetVolume(0.5f);

    TSoundXAudio played("click");
    played.Play();
    played.SetFile("missing"); // releases the old one and clears the flag
    EXPECT_FALSE(played.IsPlaying());
    played.Play();
    EXPECT_FALSE(played.IsPlaying());
}

TEST_F(SceneSoundTrackTest, CopiesShareOneInstanceReleasedOnce)
{
    // Clone hands the same instance to the copy along with the current playing flag. Stop and Play
    // on the copy reach that shared instance, while the original keeps its own flag. Each
    // destroyed copy releases the instance once, so releases reach 2 after both are gone and no
    // second instance is ever requested.
    auto sound = std::make_shared<TSoundXAudio>("click");
    const auto instance = mServices->made.at(0);
    sound->Play();
    auto copy = std::dynamic_pointer_cast<TSoundXAudio>(sound->Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsPlaying());
    EXPECT_EQ(copy->GetInstance(), sound->GetInstance());
    copy->Stop();
    EXPECT_EQ(instance->stops, 1);
    EXPECT_TRUE(sound->IsPlaying()); // each copy keeps its own flag
    copy->Play();
    EXPECT_EQ(instance->plays, 2);
    copy.reset();
    EXPECT_EQ(instance->releases, 1);
    sound.reset();
    EXPECT_EQ(instance->releases, 2);
    EXPECT_EQ(mServices->made.size(), 1u);
}

TEST_F(SceneSoundTrackTest, LoaderMakesHiddenSoundClips)
{
    // A SoundXAudio with path 'null' or no path makes no clip, yet loading goes on to the sibling
    // 'after'. The 'snd' clip is hidden and its volume attribute reaches the instance.
    ASSERT_TRUE(Load("<clip name='box'><SoundXAudio name='none' path='null'/><SoundXAudio name='empty'/>"
                     "<SoundXAudio name='snd' path='click' volume='0.25'/><clip name='after'/></clip>"))
        << mScene->GetLastError();
    EXPECT_FALSE(mScene->GetClip("_root.box.none"));
    EXPECT_FALSE(mScene->GetClip("_root.box.empty"));
    EXPECT_TRUE(mScene->GetClip("_root.box.after"));
    const Clip::ClipPtr clip = mScene->GetClip("_root.box.snd");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->IsVisible());
    EXPECT_TRUE(std::dynamic_pointer_cast<TSoundXAudio>(clip->GetContent()));
    ASSERT_EQ(mServices->made.size(), 1u);
    EXPECT_FLOAT_EQ(mServices->made[0]->volume, 0.25f);

    ASSERT_TRUE(Load("<SoundXAudio name='plain' path='click'/>"));
    EXPECT_FLOAT_EQ(mServices->made.back()->volume, 1.0f);
}

TEST_F(SceneSoundTrackTest, KeysStartFadeReplaceAndStopTheTrack)
{
    // Key 2 starts the sound at volume 0; key 12 raises the volume to 0.9; key 20 swaps the file
    // to bell and starts it; key 25 sends state 4, which stops it.
    const std::string keys = "<KeyFrame><Time value='2'/><State value='2'/><Volume value='0'/></KeyFrame>"
                             "<KeyFrame><Time value='12'/><Volume value='0.9'/></KeyFrame>"
                             "<KeyFrame><Time value='20'/><File value='bell'/><State value='2'/></KeyFrame>"
                             "<KeyFrame><Time value='25'/><State value='4'/></KeyFrame>";
    ASSERT_TRUE(Load("<Animation name='anim'><clip name='PIVOT_snd'><SoundXAudio name='snd' path='click'/></clip>"
                     "<Timelines><Timeline Id='snd'>" +
                     keys + "</Timeline></Timelines></Animation>"))
        << mScene->GetLastError();
    const auto timeline = std::dynamic_pointer_cast<TTimeAnimation>(mScene->GetClip("_root.anim")->GetContent());
    ASSERT_TRUE(timeline);
    const auto click = mServices->made.at(0);

    // Each advance processes the current frame and then steps on, so the first two process frames
    // 0 and 1 and the third processes frame 2, where the start key is.
    timeline->AdvanceFrames(2);
    EXPECT_EQ(click->plays, 0);
    timeline->AdvanceFrames(1); // frame 2
    EXPECT_EQ(click->plays, 1);
    EXPECT_FLOAT_EQ(click->volume, 0.0f);

    // The expected value counts the fraction up to the frame before the next key: 0.9 * (7 - 2) /
    // (12 - 1 - 2) = 0.9 * 5/9 = 0.5.
    timeline->GotoFrame(7); // halfway in volume; a key that starts elsewhere does not play again
    EXPECT_NEAR(click->volume, 0.5f, 1e-5f);
    EXPECT_EQ(click->plays, 1);

    // Reaching the key at 20 releases click, asks for bell and plays it once.
    timeline->GotoFrame(20);
    EXPECT_EQ(click->releases, 1);
    ASSERT_EQ(mServices->made.size(), 2u);
    const auto bell = mServices->made[1];
    EXPECT_EQ(bell->path, "bell");
    EXPECT_EQ(bell->plays, 1);

    timeline->GotoFrame(25);
    EXPECT_EQ(bell->stops, 1);
    const auto sound = std::dynamic_pointer_cast<TSoundXAudio>(mScene->GetClip("_root.anim.PIVOT_snd.snd")->GetContent());
    EXPECT_FALSE(sound->IsPlaying());
}

} // namespace
