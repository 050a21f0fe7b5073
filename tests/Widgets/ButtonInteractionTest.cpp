// Scene buttons under injected mouse input: the nine signals with their
// order, sounds and caption tints, check boxes, sliders, the enabled and
// check looks, and the state animations played on the button's timeline.
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/TimeAnimation.h"
#include "Support/ButtonTestSupport.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/Win32InputManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

using namespace Vela;

namespace {

using Lines = std::vector<std::string>;

// A 100 x 40 caption button centred on (200, 100).
const std::string kPlain = "x='200' y='100' width='100' height='40' text='#ok' color='0xFF000001' "
                           "over_color='0xFF000002' push_color='0xFF000003' check_color='0xFF000004'";

// Each test gets its own harness. SetUp registers 100 x 40 images under the ids that the markup
// uses for normal, check, disabled and over looks.
class ButtonInteractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before any Load, so the image ids in the markup resolve.
        for (const char* id : {"N", "C", "DN", "DC", "O"})
            mHarness.services->AddImage(id, 100, 40);
    }

    // The caption's tint as ARGB. It is 0 when the text clip has no text renderable, which no tint
    // in kPlain can be, since their alpha is FF.
    std::uint32_t Tint(const std::string& name) const
    {
        const auto text = GetTextRenderable(mHarness.Button(name)->GetTextClip());
        return text ? text->GetTint().ToARGB() : 0;
    }

    // Swapping empties the harness's sound log, so each case sees only its own sounds.
    Lines TakeSounds()
    {
        Lines taken;
        taken.swap(mHarness.app->sounds);
        return taken;
    }

    TestSupport::ButtonHarness mHarness;
};

TEST_F(ButtonInteractionTest, ClicksRaiseTheirSignalsInOrder)
{
    struct Case {
        const char* attributes;
        Lines signals;
        Lines sounds;
    } const cases[] = {
        {"dialog='ID_OPTIONS' next='ID_BACK' click='tick' enter='in' leave='out'",
         {"enter:TheButton", "click:TheButton", "dialog:TheButton", "next:TheButton", "leave:TheButton"},
         {"in", "tick", "out"}},
        {"next='ID_MAIN'", {"enter:TheButton", "click:TheButton", "next:TheButton", "leave:TheButton"}, {}},
        {"normal='N' check='C'", {"enter:TheButton", "check:TheButton", "leave:TheButton"}, {}},
        {"normal='N' check='NO_SUCH_IMAGE'", {"enter:TheButton", "click:TheButton", "leave:TheButton"}, {}},
        {"enable='false' click='tick'", {}, {}},
        {"visible='false' click='tick'", {}, {}},
    };
    for (const Case& c : cases) {
        // Each case loads its own TheButton. Clicking at the centre and then moving far away gives
        // enter, the click signals, then leave.
        mHarness.Load("", "<struct name='TheButton' " + kPlain + " " + c.attributes + "/>");
        mHarness.Click(200, 100);
        mHarness.MoveTo(600, 600);
        // For example, the first row gives click, dialog and next in that order between enter and
        // leave. A check box raises check instead of click, unless its check image id names
        // nothing. A disabled or hidden button raises nothing at all, not even enter.
        EXPECT_EQ(mHarness.TakeSignals(), c.signals) << c.attributes;
        EXPECT_EQ(TakeSounds(), c.sounds) << c.attributes;
    }
}

TEST_F(ButtonInteractionTest, OnlyALeftReleaseOverTheButtonClicks)
{
    mHarness.Load("", "<struct name='TheButton' " + kPlain + "/>");
    mHarness.Press(200, 100);
    // Pressed on the button and released far away: enter and leave only, and no click.
    mHarness.Release(600, 600);
    EXPECT_EQ(mHarness.TakeSignals(), (Lines{"enter:TheButton", "leave:TheButton"}));
    mHarness.controller->Update(0.0f);
    EXPECT_FALSE(mHarness.manager->IsButtonHeld()) << "a release away from the button lets go too";

    // The third argument picks mouse button 3. The pointer comes back, so only enter is raised:
    // there is no click, and no leave while it stays.
    mHarness.Press(200, 100, 3);
    mHarness.Release(200, 100, 3);
    EXPECT_EQ(mHarness.TakeSignals(), (Lines{"enter:TheButton"}));
}

TEST_F(ButtonInteractionTest, CaptionTintFollowsPointerAndCheckState)
{
    // BoxButton acts as a check box because it has both normal and check images.
    mHarness.Load("", "<struct name='PlainButton' " + kPlain +
                          "/><struct name='BoxButton' normal='N' check='C' x='500' y='100' text='#box' "
                          "color='0xFF000001' over_color='0xFF000002' push_color='0xFF000003' "
                          "check_color='0xFF000004'/>");
    struct Step {
        const char* what;
        std::function<void(TestSupport::ButtonHarness&)> act;
        const char* button;
        std::uint32_t tint;
    };
    // The steps build on each other. Pressing and then leaving shows the normal tint, and coming
    // back while still held shows the push tint again. A checked box under the pointer shows the
    // over tint, and the check tint only once the pointer has left.
    const std::vector<Step> steps = {
        {"at rest", [](auto&) {}, "PlainButton", 0xFF000001},
        {"hovered", [](auto& h) { h.MoveTo(200, 100); }, "PlainButton", 0xFF000002},
        {"pressed", [](auto& h) { h.Press(200, 100); }, "PlainButton", 0xFF000003},
        {"released over it", [](auto& h) { h.Release(200, 100); }, "PlainButton", 0xFF000002},
        {"left", [](auto& h) { h.MoveTo(600, 600); }, "PlainButton", 0xFF000001},
        {"pressed, then left", [](auto& h) { h.Press(200, 100); h.MoveTo(600, 600); }, "PlainButton", 0xFF000001},
        {"back while held", [](auto& h) { h.MoveTo(200, 100); }, "PlainButton", 0xFF000003},
        {"check box checked, hovered", [](auto& h) { h.Release(200, 100); h.Click(500, 100); }, "BoxButton",
         0xFF000002},
        {"checked box left", [](auto& h) { h.MoveTo(600, 600); }, "BoxButton", 0xFF000004},
    };
    for (const Step& step : steps) {
        step.act(mHarness);
        EXPECT_EQ(Tint(step.button), step.tint) << step.what;
    }
    EXPECT_TRUE(mHarness.Button("BoxButton")->IsChecked());
}

TEST_F(ButtonInteractionTest, TouchSilencesEnterAndLeaveButNotTheClick)
{
    // A separate harness built for touch. Its controller is driven directly below rather than
    // through mouse input.
    TestSupport::ButtonHarness touch(true);
    touch.widgets->Input().SetTouchMode(3);
    touch.Load("", "<struct name='TapButton' " + kPlain + " click='tick' enter='in' leave='out'/>");
    const int id = touch.controller->GetButtonIdByName("TapButton");
    touch.controller->OnButtonEnter(id);
    touch.controller->OnButtonPress(id, 0);
    touch.controller->OnButtonDepress(id, 0);
    touch.controller->OnButtonLeave(id);
    // Only the click sound plays, yet the enter and leave signals are still raised.
    EXPECT_EQ(touch.app->sounds, (Lines{"tick"}));
    EXPECT_EQ(touch.TakeSignals(), (Lines{"enter:TapButton", "click:TapButton", "leave:TapButton"}));
}

// A slider knob of 20 x 20 on a track clip at (100, 300), running 0 to 200 along x for values 0 to 10.
class SliderTest : public ButtonInteractionTest {
protected:
    void SetUp() override
    {
        ButtonInteractionTest::SetUp();
        // The knob starts 7 units off the axis. FlatButton has min_value equal to max_value, a
        // value range of zero width.
        mHarness.Load("<clip name='track' transx='100' transy='300'/>",
                      "<struct name='KnobButton' clip='track' width='20' height='20' y='7' slide='horizontal' "
                      "min='0' max='200' min_value='0' max_value='10'/>"
                      "<struct name='FlatButton' x='700' y='700' slide='vertical' min='0' max='50' min_value='3' "
                      "max_value='3'/>");
        mKnob = mHarness.Button("KnobButton");
    }

    // Drags in small steps so that the knob stays under the pointer.
    void DragTo(int fromX, int toX, int y)
    {
        // 5 units a step against a knob 20 wide keeps each move inside the knob.
        const int step = toX > fromX ? 5 : -5;
        // Runs from fromX + step up to toX inclusive: 100 to 150 gives 10 moves (105 to 150).
        for (int x = fromX + step; step > 0 ? x <= toX : x >= toX; x += step)
            mHarness.MoveTo(x, y);
    }

    // The knob clip's position, in the track's coordinates, so it runs from 0 to 200.
    float KnobX() const { return mKnob->GetClip()->GetPosition().x; }

    TButtonController::ButtonPtr mKnob;
};

TEST_F(SliderTest, DraggingMovesTheKnobWithinItsRange)
{
    // Scene (100, 307) is the track's origin plus the knob's y of 7.
    mHarness.Press(100, 307);
    EXPECT_EQ(mKnob->GetClip()->GetPosition().y, 7.0f);
    DragTo(100, 150, 307);
    EXPECT_EQ(KnobX(), 50.0f);
    EXPECT_EQ(mKnob->GetClip()->GetPosition().y, 0.0f) << "the cross coordinate snaps to the axis";
    // 50 of 200 units along the track maps to 50 / 200 * 10 = 2.5.
    EXPECT_FLOAT_EQ(mKnob->GetSlideValue(), 2.5f);
    // Past the end: the knob stops at max while the pointer stays on it.
    DragTo(150, 305, 300);
    // The pointer reached 305 - 100 = 205 in track units, but the knob is held at max.
    EXPECT_EQ(KnobX(), 200.0f);
    mHarness.Release(305, 300);
    Lines expected = {"enter:KnobButton", "slidebegin:KnobButton"};
    // 10 moves to 150 and 31 from 155 to 305 make 41, one slide signal each, the last included
    // even though the knob was already at max.
    expected.insert(expected.end(), 41, "slide:KnobButton");
    expected.push_back("slideend:KnobButton");
    EXPECT_EQ(mHarness.TakeSignals(), expected) << "one begin, a change per drag, an end and no click";
    EXPECT_EQ(mHarness.controller->GetDragButton(), nullptr);
}

TEST_F(SliderTest, PressAndReleaseWithoutDragIsAClickAndLeavingEndsTheSlide)
{
    // Pressing and releasing without a move gives a click and no slide signals.
    mHarness.Click(100, 300);
    EXPECT_EQ(mHarness.TakeSignals(), (Lines{"enter:KnobButton", "click:KnobButton"}));
    mHarness.Press(100, 300);
    // One 5-unit move while held is enough to start the drag.
    mHarness.MoveTo(105, 300);
    ASSERT_EQ(mHarness.controller->GetDragButton(), mKnob);
    mHarness.TakeSignals();
    // A leave during a drag ends the slide and clears the drag button.
    mHarness.controller->OnButtonLeave(mKnob->mId);
    EXPECT_EQ(mHarness.TakeSignals(), (Lines{"leave:KnobButton", "slideend:KnobButton"}));
    EXPECT_EQ(mHarness.controller->GetDragButton(), nullptr);
}

TEST_F(SliderTest, ValuesMapOntoTheRange)
{
    struct Case {
        const char* name;
        float value;
        float position;
        float readBack;
    } const cases[] = {
        {"KnobButton", 5.0f, 100.0f, 5.0f},   {"KnobButton", -3.0f, 0.0f, 0.0f},
        {"KnobButton", 12.0f, 200.0f, 10.0f}, {"KnobButton", 2.5f, 50.0f, 2.5f},
        {"FlatButton", 3.0f, 0.0f, 3.0f}, // a value range of zero width sits at min
    };
    for (const Case& c : cases) {
        const auto button = mHarness.Button(c.name);
        button->SetSlideValue(c.value);
        const auto p = button->GetClip()->GetPosition();
        // Each button is checked along its own axis.
        EXPECT_EQ(button->mSlideAxis == TButton::kSlideHorizontal ? p.x : p.y, c.position) << c.name << " " << c.value;
        EXPECT_FLOAT_EQ(button->GetSlideValue(), c.readBack) << c.name << " " << c.value;
    }
    // Refusing NaN keeps the value set by the last knob case, 2.5.
    mKnob->SetSlideValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(mKnob->GetSlideValue(), 2.5f) << "not a number is refused";
}

TEST_F(ButtonInteractionTest, EnabledAndCheckStatesPickTheirImages)
{
    mHarness.Load("", "<struct name='BoxButton' normal='N' check='C' check_disabled='DC' uncheck_disabled='DN' "
                      "text='#b' color='0xFF000001' disabled_color='0xFF000009' check_color='0xFF000004'/>"
                      "<struct name='PlainButton' x='300' normal='N' disabled='DN' over='O'/>");
    const auto box = mHarness.Button("BoxButton");
    const auto plain = mHarness.Button("PlainButton");
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* boxImage;
        std::uint32_t boxTint;
        const char* plainImage;
    };
    // The steps build on each other. Disabling while checked shows DC with the disabled tint, and
    // enabling restores C and the check tint. ToggleChecked unchecks the box but leaves a plain
    // button alone.
    const std::vector<Step> steps = {
        {"created", [] {}, "N", 0xFF000001, "N"},
        {"checked", [&] { box->Check(); }, "C", 0xFF000004, "N"},
        {"disabled while checked", [&] { box->SetEnabled(false); plain->SetEnabled(false); }, "DC", 0xFF000009, "DN"},
        {"disabling twice changes nothing", [&] { box->SetEnabled(false); plain->SetEnabled(false); }, "DC",
         0xFF000009, "DN"},
        {"enabled again", [&] { box->SetEnabled(true); plain->SetEnabled(true); }, "C", 0xFF000004, "N"},
        {"unchecked", [&] { box->ToggleChecked(); }, "N", 0xFF000001, "N"},
        {"disabled while unchecked", [&] { box->SetEnabled(false); }, "DN", 0xFF000009, "N"},
        {"a plain button does not toggle", [&] { plain->ToggleChecked(); }, "DN", 0xFF000009, "N"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(box->mWidget->GetNormalImage(), step.boxImage) << step.what;
        // Only the box has no over image of its own. The plain button keeps O even while disabled.
        EXPECT_EQ(box->mWidget->GetOverImage(), step.boxImage) << step.what << ": no own over image";
        EXPECT_EQ(Tint("BoxButton"), step.boxTint) << step.what;
        EXPECT_EQ(plain->mWidget->GetNormalImage(), step.plainImage) << step.what;
        EXPECT_EQ(plain->mWidget->GetOverImage(), "O") << step.what;
    }
    EXPECT_FALSE(plain->IsChecked());
}

// Records the id of each image drawn (by the picture the services hold under it).
class DrawnImageIds : public Graphics {
public:
    // Holds a reference, so the image map must outlive the recorder. Each step builds a new one
    // over the services' current map, so a replaced entry is seen.
    explicit DrawnImageIds(const std::map<std::string, std::shared_ptr<NullImage>>& images) : mImages(images) {}
    void DrawImageMatrixEx(Image* image, const Matrix3x3*, const DrawParams*) override
    {
        // Matched by pointer identity against whatever each id holds now.
        for (const auto& [id, stored] : mImages)
            if (stored.get() == image) {
                ids.push_back(id);
                return;
            }
        // Anything unmatched is recorded as a line that no expected id equals.
        ids.push_back("(a picture no id names)");
    }

    Lines ids;

private:
    const std::map<std::string, std::shared_ptr<NullImage>>& mImages;
};

// Each look of a button keeps the image its id gave between draws; what is
// drawn still follows every change of the ids and of what they name: a check
// box clicked under the pointer shows its checked image at once, disabling
// shows the disabled images, and an id given another picture (the old one
// still alive) draws the new one.
TEST_F(ButtonInteractionTest, ADrawnButtonShowsWhatItsImageIdsNameNow)
{
    mHarness.Load("", "<struct name='BoxButton' x='200' y='100' normal='N' check='C' check_disabled='DC' "
                      "uncheck_disabled='DN'/>"
                      "<struct name='PlainButton' x='400' y='100' normal='N' disabled='DN' over='O'/>");
    const auto box = mHarness.Button("BoxButton");
    const auto plain = mHarness.Button("PlainButton");
    // Keeps the replaced picture alive, so the new one cannot take its address and the pointer
    // match still tells old from new.
    std::shared_ptr<NullImage> oldCheck;
    struct Step {
        const char* what;
        std::function<void()> act;
        Lines drawn; // the box's image, then the plain button's
    };
    // The box has no over image, so hovering it still draws N, while the plain button draws O
    // under the pointer and again after being enabled.
    const std::vector<Step> steps = {
        {"at rest", [] {}, {"N", "N"}},
        {"the box under the pointer", [&] { mHarness.MoveTo(200, 100); }, {"N", "N"}},
        {"the box clicked", [&] { mHarness.Click(200, 100); }, {"C", "N"}},
        {"the box clicked again", [&] { mHarness.Click(200, 100); }, {"N", "N"}},
        {"the plain button under the pointer", [&] { mHarness.MoveTo(400, 100); }, {"N", "O"}},
        {"both disabled, the box checked",
         [&] {
             box->Check();
             box->SetEnabled(false);
             plain->SetEnabled(false);
         },
         {"DC", "DN"}},
        {"both enabled again", [&] { box->SetEnabled(true); plain->SetEnabled(true); }, {"C", "O"}},
        {"the check image's id given another picture",
         [&] {
             // Copied before AddImage puts a new picture under "C".
             oldCheck = mHarness.services->images["C"];
             mHarness.services->AddImage("C", 100, 40);
         },
         {"C", "O"}},
    };
    for (const Step& step : steps) {
        step.act();
        DrawnImageIds g(mHarness.services->images);
        mHarness.controller->GetScene()->Draw(g);
        EXPECT_EQ(g.ids, step.drawn) << step.what;
    }
    // Confirms that "C" now names a different picture, so the last step's "C" is the new one.
    ASSERT_NE(oldCheck, mHarness.services->images["C"]);
}

// An animation "anim" whose track animates the host clip "anim.PIVOT_host.host".
std::string AnimatedHost(const std::string& namedFrames)
{
    // The markup places clip host inside PIVOT_host inside anim, which is the path the buttons'
    // clip attribute uses.
    return "<Animation name='anim'><clip name='PIVOT_host'><clip name='host'/></clip><Timelines>"
           "<Timeline Id='host'><KeyFrame><Time value='0'/></KeyFrame></Timeline><NamedFrames>" +
           namedFrames + "</NamedFrames></Timelines></Animation>";
}

std::string Frame(const char* name, int time, const char* command)
{
    // Command 'stop' halts the timeline at the label, while 'play' runs on past it.
    return std::string("<NamedFrame Name='") + name + "' Time='" + std::to_string(time) + "' Command='" + command +
           "'/>";
}

class ButtonStateTest : public ButtonInteractionTest {
protected:
    void LoadAnimated(const std::string& namedFrames)
    {
        // StillButton sits on a plain clip with no timeline above it.
        mHarness.Load(AnimatedHost(namedFrames) + "<clip name='plain'/>",
                      "<struct name='AnimButton' clip='anim.PIVOT_host.host' " + kPlain +
                          "/><struct name='StillButton' clip='plain' x='600' y='100' width='100' height='40'/>");
        // The cast gives null if the anim clip's content is not a timeline.
        mTimeline = std::dynamic_pointer_cast<TTimeAnimation>(
            mHarness.controller->GetScene()->GetClip("_root.anim")->GetContent());
        ASSERT_NE(mTimeline, nullptr);
    }

    // frames / 60 seconds plus a millisecond, so the update passes the last frame rather than
    // landing on it; Play(15) is 0.251 s.
    void Play(int frames) { mHarness.controller->GetScene()->Update(static_cast<float>(frames) / 60.0f + 0.001f); }

    std::string State() const { return mHarness.Button("AnimButton")->GetCurrentState(); }

    std::shared_ptr<TTimeAnimation> mTimeline;
};

TEST_F(ButtonStateTest, StatesPlayFromTheirFrameWithTransitionsBetween)
{
    // Normal runs 0 to 5, Focus 10 to 20, KillFocus 30 to 35, Press 40 to 45 and InitPress 50 to
    // 55, and the steps below move between them. Leaving plays KillFocus while the state still
    // reads Focus, and its end leads back to Normal at 0. Pressing kills focus first, then plays
    // InitPress with the state already Press, then stops at Press at 40.
    LoadAnimated(Frame("Normal", 0, "stop") + Frame("EndNormal", 5, "stop") + Frame("Focus", 10, "play") +
                 Frame("EndFocus", 20, "stop") + Frame("KillFocus", 30, "play") + Frame("EndKillFocus", 35, "stop") +
                 Frame("InitPress", 50, "play") + Frame("EndInitPress", 55, "stop") + Frame("Press", 40, "stop") +
                 Frame("EndPress", 45, "stop"));
    struct Step {
        const char* what;
        std::function<void()> act;
        int frame;
        const char* state;
    };
    // A label reached while playing may already have moved the frame on by one.
    const std::vector<Step> steps = {
        {"created", [] {}, 0, "Normal"},
        {"entered", [&] { mHarness.MoveTo(200, 100); }, 10, "Focus"},
        {"focus plays to its end", [&] { Play(15); }, 20, "Focus"},
        {"left: the focus is killed first", [&] { mHarness.MoveTo(600, 600); }, 30, "Focus"},
        {"then normal", [&] { Play(6); }, 0, "Normal"},
        {"entered and pressed: focus is killed first", [&] { mHarness.Press(200, 100); }, 30, "Focus"},
        {"then the press transition", [&] { Play(6); }, 50, "Press"},
        {"then press", [&] { Play(6); }, 40, "Press"},
        {"release plays nothing", [&] { mHarness.Release(200, 100); }, 40, "Press"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_NEAR(mTimeline->GetFrame(), step.frame, 1) << step.what;
        EXPECT_EQ(State(), step.state) << step.what;
    }
    EXPECT_EQ(mHarness.Button("StillButton")->GetCurrentState(), "") << "no timeline above it";
}

TEST_F(ButtonStateTest, AStateWithoutItsEndFrameIsPassedOver)
{
    LoadAnimated(Frame("Normal", 0, "stop") + Frame("EndNormal", 5, "stop") + Frame("Focus", 10, "play"));
    mHarness.MoveTo(200, 100);
    EXPECT_EQ(mTimeline->GetFrame(), 0);
    // Focus has no end frame, so the timeline stays at 0 even though the state reads Focus.
    EXPECT_EQ(State(), "Focus");
}

TEST_F(ButtonStateTest, ChainsStopWithTheController)
{
    // Normal has a KillNormal transition, 30 to 35, which would chain on to Focus at 10.
    LoadAnimated(Frame("Normal", 0, "stop") + Frame("EndNormal", 5, "stop") + Frame("KillNormal", 30, "play") +
                 Frame("EndKillNormal", 35, "stop") + Frame("Focus", 10, "stop") + Frame("EndFocus", 20, "stop"));
    const auto scene = mHarness.controller->GetScene();
    mHarness.MoveTo(200, 100);
    EXPECT_EQ(mTimeline->GetFrame(), 30);
    // After the controller is gone, 0.2 s (12 frames, past 35) lets the timeline run beyond
    // KillNormal.
    mHarness.controller.reset();
    scene->Update(0.2f);
    EXPECT_NE(mTimeline->GetFrame(), 10) << "the chain did not go on to the focus frame";
}

} // namespace
