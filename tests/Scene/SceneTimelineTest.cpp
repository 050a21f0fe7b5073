// Keyframe timelines read from small scene files: frame stepping, key
// interpolation and the property appliers, named frames with their commands,
// delays and callbacks, copies of animated clips, and damaged timeline data.
#include "Base/Math/Random.h"
#include "Scene/Clip.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/TimeAnimation.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::SceneWithRoot;

namespace {

// Builds one KeyFrame: its Time child first, then the given value children.
std::string Key(int time, const std::string& values)
{
    return "<KeyFrame><Time value='" + std::to_string(time) + "'/>" + values + "</KeyFrame>";
}

// std::to_string writes six decimals, so 0.9f becomes "0.900000" in the scene text.
std::string Rotation(float value) { return "<Rotation value='" + std::to_string(value) + "'/>"; }

// An animation "anim" whose track "box" animates "PIVOT_box.box"; `inner` is the animated clip's element.
std::string Animation(const std::string& keys, const std::string& namedFrames = "", const std::string& attributes = "",
                      const std::string& inner = "<clip name='box'/>")
{
    // The pivot clip is PIVOT_box with the inner clip inside, so track Id 'box' finds both.
    // NamedFrames is always written, even when empty, and attributes go raw into the Animation tag
    // (for example jumpto).
    return "<Animation name='anim' " + attributes + "><clip name='PIVOT_box'>" + inner +
           "</clip><Timelines><Timeline Id='box'>" + keys + "</Timeline><NamedFrames>" + namedFrames +
           "</NamedFrames></Timelines></Animation>";
}

std::string Label(const std::string& name, int time, const std::string& extra = "")
{
    // extra is pasted raw into the tag, for Command, CommandParams and delay attributes.
    return "<NamedFrame Name='" + name + "' Time='" + std::to_string(time) + "' " + extra + "/>";
}

class SceneTimelineTest : public ::testing::Test {
protected:
    bool Load(const std::string& body)
    {
        const std::string text = SceneWithRoot(body);
        mScene = Scene::Create();
        return mScene->LoadFromMemory({text.begin(), text.end()}, "timeline.xml");
    }

    // Null when the clip is missing or its content is not a TTimeAnimation, so tests can assert on
    // it directly.
    std::shared_ptr<TTimeAnimation> Timeline(const std::string& path = "_root.anim") const
    {
        const Clip::ClipPtr clip = mScene->GetClip(path);
        return clip ? std::dynamic_pointer_cast<TTimeAnimation>(clip->GetContent()) : nullptr;
    }

    Clip::ClipPtr Pivot() const { return mScene->GetClip("_root.anim.PIVOT_box"); }
    Clip::ClipPtr Box() const { return mScene->GetClip("_root.anim.PIVOT_box.box"); }

    // Used to register images and text strings before a scene is loaded.
    TestSupport::InstalledSceneServices mServices;
    std::shared_ptr<Scene> mScene;
};

TEST_F(SceneTimelineTest, UpdateRunsWholeFramesAndKeepsTheRest)
{
    struct Case {
        float dt;
        int frames;
    };
    // The float frame length is a little above 1/60, so 0.05 s makes 2 frames, not 3;
    // 2 s make 61 frames and the further ones are dropped.
    const Case cases[] = {{0.02f, 1}, {0.016f, 0}, {0.05f, 2}, {2.0f, 61}};
    for (const Case& c : cases) {
        TTimeAnimation timeline;
        timeline.Update(c.dt);
        EXPECT_EQ(timeline.GetFrame(), c.frames) << "dt " << c.dt;
    }

    TTimeAnimation kept;
    // 0.016 s is kept in full; adding 0.001 gives 0.017 s, past one frame, so exactly one frame
    // runs.
    kept.Update(0.016f); // all kept
    kept.Update(0.001f);
    EXPECT_EQ(kept.GetFrame(), 1);

    TTimeAnimation dropped;
    dropped.Update(2.0f);
    dropped.Update(0.016f); // had the dropped frames been kept this would run many
    EXPECT_LE(dropped.GetFrame(), 62);

    // 0.02 s runs one frame and keeps about 0.0033 s. Adding 0.013 gives about 0.0163 s, still
    // under a frame. Another 0.001 gives about 0.0173 s, enough for frame 2.
    TTimeAnimation remainder;
    remainder.Update(0.02f); // keeps about 0.0033 s
    remainder.Update(0.013f);
    EXPECT_EQ(remainder.GetFrame(), 1);
    remainder.Update(0.001f);
    EXPECT_EQ(remainder.GetFrame(), 2);
}

TEST_F(SceneTimelineTest, BadTimeStepsNeitherHangNorMoveTheTimeline)
{
    TTimeAnimation timeline;
    // NaN and infinity run no frames at all.
    timeline.Update(std::numeric_limits<float>::quiet_NaN());
    timeline.Update(std::numeric_limits<float>::infinity());
    EXPECT_EQ(timeline.GetFrame(), 0);
    // A huge finite step runs exactly kMaxFramesPerUpdate frames. None of the surplus is kept, so
    // the next 0.02 s adds only one frame.
    timeline.Update(1e30f);
    EXPECT_EQ(timeline.GetFrame(), TTimeAnimation::kMaxFramesPerUpdate);
    timeline.Update(0.02f);
    EXPECT_EQ(timeline.GetFrame(), TTimeAnimation::kMaxFramesPerUpdate + 1);
}

TEST_F(SceneTimelineTest, KeysInterpolateBetweenFrames)
{
    struct Case {
        const char* what;
        std::string keys;
        int frame;
        float rotation;
    };
    // The expected values fit a fraction of (frame - start) / (end - 1 - start). With keys 0 and
    // 10 that gives 0.9 * 9/9 at frame 9 and 0.9 * 5/9 = 0.5 at frame 5. Keys 4 and 5 give a zero
    // span, so the start value is held. An Interpolation value of 1 on either key holds the start
    // value until the end key.
    const Case cases[] = {
        {"linear, last frame before the key shows its value", Key(0, Rotation(0)) + Key(10, Rotation(0.9f)), 9, 0.9f},
        {"linear, midway", Key(0, Rotation(0)) + Key(10, Rotation(0.9f)), 5, 0.5f},
        {"consecutive keys: start key's value", Key(4, Rotation(0.2f)) + Key(5, Rotation(0.6f)), 4, 0.2f},
        {"step on the start key",
         Key(0, Rotation(0.1f) + "<Interpolation value='1'/>") + Key(10, Rotation(0.9f)), 8, 0.1f},
        {"step on the end key", Key(0, Rotation(0.1f)) + Key(10, Rotation(0.9f) + "<Interpolation value='1'/>"), 8,
         0.1f},
        {"Catmull-Rom ends", Key(0, Rotation(0.1f) + "<Interpolation value='2'/>") +
                                 Key(10, Rotation(0.9f) + "<Interpolation value='2'/>"),
         0, 0.1f},
        {"keys out of order hold the start value", Key(10, Rotation(0.3f)) + Key(10, Rotation(0.7f)), 10, 0.7f},
    };
    for (const Case& c : cases) {
        // Every case reloads the scene, so no case starts from an earlier case's frame or values.
        ASSERT_TRUE(Load(Animation(c.keys))) << c.what << ": " << mScene->GetLastError();
        // Walk there frame by frame as a playing timeline does, ending in full mode.
        Timeline()->GotoFrame(c.frame);
        // The rotation is read from the pivot clip, since the track applies placement to the
        // PIVOT_ clip.
        EXPECT_NEAR(Pivot()->GetRotation(), c.rotation, 1e-5f) << c.what;
    }
}

TEST_F(SceneTimelineTest, TrackLeavesItsClipsAloneBeforeItsFirstKey)
{
    ASSERT_TRUE(Load(Animation(Key(20, Rotation(0.5f)) + Key(30, Rotation(0.7f)))));
    // A hand-set rotation survives frames 0 to 19 because nothing is applied before the first key
    // at 20.
    Pivot()->SetRotation(0.25f);
    for (int frame : {0, 10, 19}) {
        Timeline()->GotoFrame(frame);
        EXPECT_FLOAT_EQ(Pivot()->GetRotation(), 0.25f) << frame;
    }
    // GotoFrame(19) leaves the frame at 19, so forty more frames end at 59.
    Timeline()->AdvanceFrames(40);
    // Past the last key the frame counts on and the clips keep the last values.
    EXPECT_FLOAT_EQ(Pivot()->GetRotation(), 0.7f);
    EXPECT_EQ(Timeline()->GetFrame(), 59);
}

TEST_F(SceneTimelineTest, CaughtUpFramesApplyOnlyKeysOnThem)
{
    // After frames 0 and 1 the expected rotation is exactly 0, not a value between the keys at 0
    // and 3.
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)) + Key(3, Rotation(0.3f)) + Key(60, Rotation(0.9f)))));
    Timeline()->AdvanceFrames(2); // intermediate frames between keys apply nothing
    EXPECT_FLOAT_EQ(Pivot()->GetRotation(), 0.0f);
    Timeline()->AdvanceFrames(2); // frame 3 falls on a key
    EXPECT_FLOAT_EQ(Pivot()->GetRotation(), 0.3f);
}

TEST_F(SceneTimelineTest, PlacementTurnsAboutThePivotPoint)
{
    // The 20 by 10 image gives the half extent (10, 5) used in the placement numbers below; the
    // box position 6, 3 is (10 - 4, 5 - 2).
    mServices->AddImage("img", 20, 10);
    ASSERT_TRUE(Load(Animation(Key(0, "<Position x='100' y='50'/><Pivot x='4' y='2'/>"), "", "",
                               "<Image name='box' Path='img'/>")))
        << mScene->GetLastError();
    Timeline()->GotoFrame(0);
    // Pivot value (4,2)-(10,5); position value (100,50)+(10,5): the pivot clip sits on
    // the pivot point (104, 52) and the image is drawn back by the pivot offset.
    EXPECT_FLOAT_EQ(Pivot()->GetPosition().x, 104.0f);
    EXPECT_FLOAT_EQ(Pivot()->GetPosition().y, 52.0f);
    EXPECT_FLOAT_EQ(Box()->GetPosition().x, 6.0f);
    EXPECT_FLOAT_EQ(Box()->GetPosition().y, 3.0f);
}

TEST_F(SceneTimelineTest, AppliersSetOpacityVisibilityScaleColourImageAndText)
{
    mServices->AddImage("a", 8, 8);
    mServices->AddImage("b", 8, 8);
    // Opacity 0.5 becomes alpha 127, since 0.5 * 255 = 127.5 is truncated. Opacity, Show and Scale
    // go to the pivot clip, while ImagePath changes the image content of the box itself.
    ASSERT_TRUE(Load(Animation(Key(0, "<Opacity value='0.5'/><Show value='false'/><Scale x='2' y='3'/>"
                                      "<ImagePath value='b'/>"),
                               "", "", "<Image name='box' Path='a'/>")));
    Timeline()->GotoFrame(0);
    EXPECT_EQ(Pivot()->GetOwnColor(), Color(255, 255, 255, 127));
    EXPECT_FALSE(Pivot()->IsVisible());
    EXPECT_FLOAT_EQ(Pivot()->GetScale().x, 2.0f);
    EXPECT_FLOAT_EQ(Pivot()->GetScale().y, 3.0f);
    EXPECT_EQ(std::dynamic_pointer_cast<TImageExRenderable>(Box()->GetContent())->GetImagePath(), "b");

    // A Text value that is a key in strings shows the looked-up text; any other value is shown as
    // written.
    mServices->strings["HELLO"] = L"Hallo";
    for (const auto& [value, shown] : {std::pair<std::string, std::wstring>{"HELLO", L"Hallo"}, {"plain", L"plain"}}) {
        ASSERT_TRUE(Load(Animation(Key(0, "<Text value='" + value + "'/><TextColor value='0x80102030'/>"), "", "",
                                   "<text name='box' font='FONT_DEFAULT' text=''/>")))
            << mScene->GetLastError();
        Timeline()->GotoFrame(0);
        const auto text = std::dynamic_pointer_cast<TRenderableString2>(Box()->GetContent());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetText(), shown) << value;
        // TextColor 0x80102030 is read with alpha in the top byte, then red, green and blue, and
        // is set on the box, not on the pivot.
        EXPECT_EQ(Box()->GetOwnColor(), Color(0x10, 0x20, 0x30, 0x80));
    }
}

TEST_F(SceneTimelineTest, MissingPivotOrAnimatedClipIsPassedOver)
{
    // Only PIVOT_other exists, so track 'box' finds no pivot. Stepping and going back must still
    // move the frame without failing.
    ASSERT_TRUE(Load("<Animation name='anim'><clip name='PIVOT_other'/><Timelines><Timeline Id='box'>" +
                     Key(0, Rotation(0.5f)) + "</Timeline></Timelines></Animation>"));
    Timeline()->AdvanceFrames(5);
    Timeline()->GotoFrame(0);
    EXPECT_EQ(Timeline()->GetFrame(), 0);
}

TEST_F(SceneTimelineTest, GotoAndPlayAtTheEndLoops)
{
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0.1f)) + Key(10, Rotation(0.9f)),
                               Label("start", 0) + Label("end", 10, "Command='gotoandplay' CommandParams='start'"))));
    // Ten advances process frames 0 to 9; the eleventh processes frame 10, whose label jumps to
    // 'start'.
    Timeline()->AdvanceFrames(10);
    EXPECT_EQ(Timeline()->GetFrame(), 10);
    Timeline()->AdvanceFrames(1); // frame 10 jumps to 0, applies its keys, then steps on
    EXPECT_EQ(Timeline()->GetFrame(), 1);
    EXPECT_FLOAT_EQ(Pivot()->GetRotation(), 0.1f);
    EXPECT_TRUE(Timeline()->IsPlaying());
}

TEST_F(SceneTimelineTest, CommandsAndJumpTo)
{
    // Only the exact lower-case words are commands.
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("halt", 3, "Command='Stop'"))));
    // 'Stop' with a capital is not a command, so all ten frames run.
    Timeline()->AdvanceFrames(10);
    EXPECT_EQ(Timeline()->GetFrame(), 10);

    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("halt", 3, "Command='stop'"))));
    // The stop on frame 3 takes effect after that frame is processed and the counter has stepped
    // on, leaving frame 4.
    Timeline()->AdvanceFrames(10);
    EXPECT_EQ(Timeline()->GetFrame(), 4);
    EXPECT_FALSE(Timeline()->IsPlaying());

    // The jump-to label is gone to while loading; its "stop" leaves the timeline there.
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0.1f)) + Key(8, Rotation(0.8f)),
                               Label("idle", 8, "Command='stop'"), "jumpto='idle'")));
    EXPECT_EQ(Timeline()->GetFrame(), 8);
    EXPECT_FALSE(Timeline()->IsPlaying());
    EXPECT_FLOAT_EQ(Pivot()->GetRotation(), 0.8f);
    // A stopped timeline ignores AdvanceFrames and stays on frame 8.
    Timeline()->AdvanceFrames(5);
    EXPECT_EQ(Timeline()->GetFrame(), 8);
    // Playing on from a stop label runs the label again first: one frame, then stopped.
    Timeline()->Play();
    Timeline()->AdvanceFrames(2);
    EXPECT_EQ(Timeline()->GetFrame(), 9);
    EXPECT_FALSE(Timeline()->IsPlaying());
}

TEST_F(SceneTimelineTest, GotoNamedFramePicksTheNextOccurrence)
{
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("mark", 10) + Label("mark", 50) + Label("one", 7))));
    const auto timeline = Timeline();
    struct Case {
        int from;
        int index;
        int frame;
    };
    // From 20 the next 'mark' is the second one, at 50 (index 1). From 60 no later one exists, so
    // it wraps to the first, at 10. From 0 the first, at 10, is the next.
    for (const Case& c : {Case{20, 1, 50}, Case{60, 0, 10}, Case{0, 0, 10}}) {
        timeline->GotoFrame(c.from);
        EXPECT_EQ(timeline->GotoNamedFrame("mark"), c.index) << c.from;
        EXPECT_EQ(timeline->GetFrame(), c.frame) << c.from;
    }
    timeline->GotoFrame(30);
    EXPECT_EQ(timeline->GotoNamedFrame("one"), 0);
    EXPECT_EQ(timeline->GetFrame(), 7);
    // An unknown label returns -1, and so does its count, rather than 0.
    EXPECT_EQ(timeline->GotoNamedFrame("none"), -1);
    EXPECT_EQ(timeline->GetNamedFrameCount("mark"), 2);
    EXPECT_EQ(timeline->GetNamedFrameCount("none"), -1);
    EXPECT_EQ(timeline->GetNamedFrame("mark", 1), 50);
    // Indexes below 0 or at the count and above give -1.
    for (int n : {-1, 2})
        EXPECT_EQ(timeline->GetNamedFrame("mark", n), -1);
    EXPECT_EQ(timeline->GetNamedFrame("none", 0), -1);
}

TEST_F(SceneTimelineTest, CallbacksAreSetReplacedAndRemoved)
{
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("hit", 2))));
    const auto timeline = Timeline();
    int calls = 0;
    // Setting a callback on an unknown label fails and stores nothing.
    EXPECT_FALSE(timeline->SetNamedFrameCallback("none", [&] { ++calls; }));
    EXPECT_TRUE(timeline->SetNamedFrameCallback("hit", [&] { ++calls; }));
    // Frames 0, 1 and 2 are processed, so the label on frame 2 fires once.
    timeline->AdvanceFrames(3);
    EXPECT_EQ(calls, 1);
    // An empty function removes the callback, so jumping to the label afterwards calls nothing.
    EXPECT_TRUE(timeline->SetNamedFrameCallback("hit", {}));
    timeline->GotoNamedFrame("hit");
    EXPECT_EQ(calls, 1);
}

TEST_F(SceneTimelineTest, DelayedLabelsRepeatAfterTheirFirstRun)
{
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("tick", 0, "delay='30'"))));
    std::vector<int> steps;
    int step = 0;
    Timeline()->SetNamedFrameCallback("tick", [&] { steps.push_back(step); });
    for (step = 0; step < 100; ++step)
        Timeline()->AdvanceFrames(1);
    // A delayed label fires when first reached and then every 30 frames, even though the timeline
    // has long moved past frame 0.
    EXPECT_EQ(steps, (std::vector<int>{0, 30, 60, 90}));

    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("tick", 0, "delay='30' random_delay='true'"))));
    steps.clear();
    Timeline()->SetNamedFrameCallback("tick", [&] { steps.push_back(step); });
    for (step = 0; step < 3000; ++step)
        Timeline()->AdvanceFrames(1);
    ASSERT_GT(steps.size(), 60u);
    bool varied = false;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const int gap = steps[i] - steps[i - 1];
        // With random_delay the gaps stay between 15 and 44 frames and must not all be equal.
        EXPECT_GE(gap, 15);
        EXPECT_LE(gap, 44);
        varied = varied || gap != steps[1] - steps[0];
    }
    EXPECT_TRUE(varied);

    // The random delays come from the program's seeded generator: a seed replays them.
    std::vector<int> replayed[2];
    for (std::vector<int>& run : replayed) {
        // The seed is set before loading, so both runs draw the same delays from the start.
        Vela::SeedRand15(7);
        ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("tick", 0, "delay='30' random_delay='true'"))));
        Timeline()->SetNamedFrameCallback("tick", [&] { run.push_back(step); });
        for (step = 0; step < 600; ++step)
            Timeline()->AdvanceFrames(1);
    }
    EXPECT_EQ(replayed[0], replayed[1]);

    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("tick", 0, "delay='0'"))));
    steps.clear();
    Timeline()->SetNamedFrameCallback("tick", [&] { steps.push_back(step); });
    for (step = 0; step < 100; ++step)
        Timeline()->AdvanceFrames(1);
    // A zero delay means the label runs once and never repeats.
    EXPECT_EQ(steps, (std::vector<int>{0}));
}

TEST_F(SceneTimelineTest, GotoChainsThatLoopEndInsteadOfRecursingForever)
{
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0)), Label("a", 5, "Command='goto' CommandParams='b'") +
                                                        Label("b", 8, "Command='gotoandplay' CommandParams='a'") +
                                                        Label("self", 12, "Command='goto' CommandParams='self'") +
                                                        Label("lost", 14, "Command='goto' CommandParams='nowhere'"))));
    const auto timeline = Timeline();
    // a jumps to b and b jumps back to a; the chain must end on one of their frames instead of
    // recursing. Each call returns index 0, the only occurrence of its label.
    EXPECT_EQ(timeline->GotoNamedFrame("a"), 0);
    EXPECT_TRUE(timeline->GetFrame() == 5 || timeline->GetFrame() == 8);
    EXPECT_EQ(timeline->GotoNamedFrame("self"), 0);
    EXPECT_EQ(timeline->GetFrame(), 12);
    // A goto to an unknown label leaves the timeline on the label's own frame.
    EXPECT_EQ(timeline->GotoNamedFrame("lost"), 0);
    EXPECT_EQ(timeline->GetFrame(), 14);
    // Playing into the loop keeps stepping.
    timeline->GotoFrame(0);
    timeline->Play();
    // Half a second of play through the looping labels must still move the frame forward.
    timeline->Update(0.5f);
    EXPECT_GT(timeline->GetFrame(), 0);
}

TEST_F(SceneTimelineTest, CopyAnimatesItsOwnClipAndOutlivesTheOriginal)
{
    ASSERT_TRUE(Load(Animation(Key(0, Rotation(0.1f)) + Key(10, Rotation(0.9f)), Label("mid", 5))));
    Timeline()->AdvanceFrames(3);
    // The duplicate's timeline targets the new clip and carries over the current frame and the
    // named frames.
    Clip::ClipPtr copy = mScene->GetClip("_root.anim")->Duplicate();
    const auto copied = std::dynamic_pointer_cast<TTimeAnimation>(copy->GetContent());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetTarget(), copy);
    EXPECT_EQ(copied->GetFrame(), 3);
    EXPECT_EQ(copied->GetNamedFrame("mid", 0), 5);

    Pivot()->SetRotation(0.0f);
    // Moving the copy to frame 10 turns only the copy's pivot and leaves the original timeline on
    // frame 3.
    copied->GotoFrame(10);
    EXPECT_FLOAT_EQ(Pivot()->GetRotation(), 0.0f);
    EXPECT_FLOAT_EQ(copy->FindChild("PIVOT_box")->GetRotation(), 0.9f);
    EXPECT_EQ(Timeline()->GetFrame(), 3);

    mScene.reset(); // the original timeline and its clips are gone
    // From frame 10, 0.1 s is just under six frame lengths, so five frames run: 10 + 5 = 15.
    copied->Update(0.1f);
    EXPECT_EQ(copied->GetFrame(), 15);
}

TEST_F(SceneTimelineTest, PlayAndStopReachNestedTimelines)
{
    ASSERT_TRUE(Load("<Animation name='anim'><clip name='PIVOT_inner'><Animation name='inner'/></clip>"
                     "<clip name='other'><Animation name='hidden'/></clip></Animation>"));
    const auto inner = Timeline("_root.anim.PIVOT_inner.inner");
    const auto hidden = Timeline("_root.anim.other.hidden");
    ASSERT_TRUE(inner && hidden);
    // Stop reaches a timeline inside a PIVOT_ clip but not one under a clip with another name.
    Timeline()->Stop();
    EXPECT_FALSE(inner->IsPlaying());
    EXPECT_TRUE(hidden->IsPlaying());
    inner->AdvanceFrames(4);
    // PlayFromStart restarts the nested timeline at frame 0 even after it was advanced to 4.
    Timeline()->PlayFromStart();
    EXPECT_TRUE(inner->IsPlaying());
    EXPECT_EQ(inner->GetFrame(), 0);

    TTimeAnimation orphan;
    orphan.Stop(); // no target: nothing changes
    EXPECT_TRUE(orphan.IsPlaying());
}

TEST_F(SceneTimelineTest, KeyFramesReadTheirValuesAndDefaults)
{
    // A key without Time gets time 0 and interpolation 0. A Position without y reads y as 0, and
    // 'abc' as a time gives -1. State value 3 sets no state, while State with no value means true.
    // The later of two Time children wins, and 4 means false. A TextColor with no value is opaque
    // white.
    ASSERT_TRUE(Load(Animation("<KeyFrame><Position x='10'/></KeyFrame>"
                               "<KeyFrame><Time value='abc'/><State value='3'/></KeyFrame>"
                               "<KeyFrame><Time value='7'/><State/><Volume value='0.5'/><File value='s'/>"
                               "<Unknown/><Time value='9'/></KeyFrame>"
                               "<KeyFrame><State value='4'/><TextColor/></KeyFrame>")));
    const auto& tracks = Timeline()->GetTracks();
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(tracks[0].keys.size(), 4u);
    const auto& first = tracks[0].keys[0];
    EXPECT_EQ(first.time, 0);
    EXPECT_EQ(first.interpolation, 0);
    ASSERT_TRUE(first.position);
    EXPECT_EQ(*first.position, VelaVector2(10.0f, 0.0f));
    EXPECT_FALSE(first.scale || first.pivot || first.rotation || first.opacity || first.show || first.state);
    EXPECT_EQ(tracks[0].keys[1].time, -1);
    EXPECT_FALSE(tracks[0].keys[1].state);
    const auto& third = tracks[0].keys[2];
    EXPECT_EQ(third.time, 9); // the later child wins
    EXPECT_EQ(third.state, std::optional<bool>(true));
    EXPECT_EQ(third.volume, std::optional<float>(0.5f));
    EXPECT_EQ(third.file, std::optional<std::string>("s"));
    EXPECT_EQ(tracks[0].keys[3].state, std::optional<bool>(false));
    EXPECT_EQ(tracks[0].keys[3].textColor, std::optional<Color>(Color(255, 255, 255, 255)));
}

TEST_F(SceneTimelineTest, DamagedTimelineElements)
{
    struct Case {
        const char* what;
        std::string body;
        bool loads;
    };
    // Only a timeline without an Id or with an empty Id, or an unclosed element, fails the load.
    // Deep unknown nesting and unknown children are skipped.
    const Case cases[] = {
        {"timeline without Id", "<Animation name='anim'><Timelines><Timeline><KeyFrame/></Timeline></Timelines>"
                                "</Animation>",
         false},
        {"timeline with an empty Id", "<Animation name='anim'><Timelines><Timeline Id=''/></Timelines></Animation>",
         false},
        {"unclosed key", "<Animation name='anim'><Timelines><Timeline Id='x'><KeyFrame><Time value='1'/>", false},
        {"unclosed named frames", "<Animation name='anim'><Timelines><NamedFrames><NamedFrame Name='a'/>", false},
        {"deeply nested junk in a key",
         "<Animation name='anim'><Timelines><Timeline Id='x'><KeyFrame>" + std::string(50, ' ') +
             "<Time value='1'><a><b><c/></b></a></Time></KeyFrame></Timeline></Timelines></Animation>",
         true},
        {"unknown children", "<Animation name='anim'><Timelines><Other/><Timeline Id='x'><Junk/></Timeline>"
                             "<NamedFrames><Junk/></NamedFrames></Timelines></Animation>",
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.body), c.loads) << c.what;
        // The last error is empty exactly when the load succeeds.
        EXPECT_EQ(mScene->GetLastError().empty(), c.loads) << c.what;
    }
    EXPECT_FALSE(Load("<Animation name='anim'><Timelines><Timeline/></Timelines></Animation>"));
    // The error text checked here names the attribute 'Id' and the section 'Timeline'.
    EXPECT_NE(mScene->GetLastError().find("Brak atrybutu 'Id' w sekcji 'Timeline'"), std::string::npos);
}

TEST_F(SceneTimelineTest, TimelinesOutsideAnAnimationAreDroppedAndFilteredAnimationsAddNothing)
{
    // A Timelines section under a plain clip is dropped without ending the load, so 'after' still
    // loads. The Animation whose platform attribute filters it out adds neither itself nor its
    // children, and the next sibling still loads.
    ASSERT_TRUE(Load("<clip name='plain'><Timelines><Timeline Id='x'>" + Key(0, Rotation(1)) +
                     "</Timeline></Timelines><clip name='after'/></clip>"
                     "<Animation name='gone' platform='!pc'><clip name='child'/></Animation><clip name='next'/>"));
    EXPECT_TRUE(mScene->GetClip("_root.plain.after"));
    EXPECT_FALSE(mScene->GetClip("_root.gone"));
    EXPECT_FALSE(mScene->GetClip("_root.child"));
    EXPECT_TRUE(mScene->GetClip("_root.next"));
}

} // namespace
