// The input manager fed through a real window procedure: injected keyboard,
// mouse and touch input becomes key, pointer and touch events for the
// listeners, as in the game.
#include "Platform/Cursor.h"
#include "Platform/MessageQueue.h"
#include "Platform/TestInput.h"
#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"
#include "Support/WidgetServices.h"
#include "Widgets/InputListenerInterface.h"
#include "Widgets/Win32InputManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Platform;
using TestSupport::WidgetServices;

namespace {

// Writes every event as a short line: "down 1 @10,20", "key+ 65", "char 97",
// "touch+ 3 @160,100 p"...
class Recorder : public Vela::InputListenerInterface {
public:
    // The tag prefixes every line, so several recorders in one test can be told apart, as with the
    // "2:" and "late:" listeners.
    explicit Recorder(std::string tag = "") : mTag(std::move(tag)) {}

    void KeyDown(int key) override { Add("key+ " + std::to_string(key)); }
    void KeyUp(int key) override { Add("key- " + std::to_string(key)); }
    void KeyChar(wchar_t c) override { Add("char " + std::to_string(static_cast<int>(c))); }
    void MouseDown(float x, float y, int code) override { Add("down " + std::to_string(code) + At(x, y)); }
    void MouseUp(float x, float y, int code) override { Add("up " + std::to_string(code) + At(x, y)); }
    void MouseMove(float x, float y) override { Add("move" + At(x, y)); }
    void MouseWheel(float x, float y, int delta) override { Add("wheel " + std::to_string(delta) + At(x, y)); }
    void Tap(float x, float y) override { Add("tap" + At(x, y)); }
    void MouseEnterWindow() override { Add("enter"); }
    void MouseLeaveWindow() override { Add("leave"); }
    // A touch line keeps the contact id in touchIds rather than in its text, and it ends in " p"
    // for the primary contact.
    void TouchBegin(int id, float x, float y, bool p) override { Add(Touch("touch+", id, x, y, p)); }
    void TouchEnd(int id, float x, float y, bool p) override { Add(Touch("touch-", id, x, y, p)); }
    void TouchMove(int id, float x, float y, bool p) override { Add(Touch("touch~", id, x, y, p)); }
    void TouchCancel(int id, float x, float y, bool p) override { Add(Touch("touchX", id, x, y, p)); }

    std::vector<std::string> events;
    std::vector<int> touchIds;

private:
    // Default stream formatting prints whole values without decimals, so lines read "@160,100",
    // and negative values keep their sign.
    static std::string At(float x, float y)
    {
        std::ostringstream out;
        out << " @" << x << "," << y;
        return out.str();
    }
    std::string Touch(const char* kind, int id, float x, float y, bool primary)
    {
        touchIds.push_back(id);
        return std::string(kind) + At(x, y) + (primary ? " p" : "");
    }
    void Add(const std::string& line) { events.push_back(mTag + line); }

    std::string mTag;
};

class InputManagerTest : public ::testing::Test {
protected:
    // Each call builds new services with a 320 × 200 window; touch positions are given as
    // fractions of this size, so 0.5, 0.5 arrives at 160,100.
    void Start(bool touch = false)
    {
        WidgetServices::Options options;
        options.window = true;
        options.touch = touch;
        options.windowWidth = 320;
        options.windowHeight = 200;
        // One set of services at a time: the last one's end would tear down the new one's.
        mServices.reset();
        mServices = std::make_unique<WidgetServices>(options);
        mRecorder = std::make_shared<Recorder>();
        // The fixture's recorder is always the first listener, added before any listener the test
        // adds.
        Input().AddListener(mRecorder);
    }

    Vela::Win32InputManager& Input() { return mServices->Input(); }
    HWND Window() { return mServices->Window(); }
    void Pump() { mServices->Pump(); }
    std::vector<std::string>& Events() { return mRecorder->events; }

    std::unique_ptr<WidgetServices> mServices;
    std::shared_ptr<Recorder> mRecorder;
};

using Lines = std::vector<std::string>;

// Auto-repeated key-downs, marked by the fourth argument, raise no further key+ lines, but each
// typed character still arrives; the key-up clears the key's down state.
TEST_F(InputManagerTest, HeldKeyRaisesOneKeyDownButEveryCharacter)
{
    Start();
    InjectKey(Window(), VK_A, true);
    InjectText(Window(), "a");
    InjectKey(Window(), VK_A, true, true);
    InjectText(Window(), "a");
    InjectKey(Window(), VK_A, true, true);
    InjectText(Window(), "a");
    InjectKey(Window(), VK_A, false);
    Pump();
    EXPECT_EQ(Events(), (Lines{"key+ 65", "char 97", "char 97", "char 97", "key- 65"}));
    EXPECT_FALSE(Input().IsKeyDown(VK_A));
}

// Left and right shift, left and right control, and left alt report the generic codes 16, 17 and
// 18 while held, and clear them on release.
TEST_F(InputManagerTest, ModifiersOfEitherSideAreTheGenericKeys)
{
    Start();
    const int sides[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU};
    const int generic[] = {16, 16, 17, 17, 18};
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        InjectKey(Window(), sides[i], true);
        Pump();
        EXPECT_TRUE(Input().IsKeyDown(generic[i])) << sides[i];
        InjectKey(Window(), sides[i], false);
        Pump();
        EXPECT_FALSE(Input().IsKeyDown(generic[i])) << sides[i];
    }
}

// With control held, each letter arrives as its place in the alphabet: C = 3, V = 22, X = 24, Z =
// 26.
TEST_F(InputManagerTest, ControlLettersArriveAsTheirControlCharacters)
{
    Start();
    InjectKey(Window(), VK_LCONTROL, true);
    for (int key : {'C', 'V', 'X', 'Z'}) {
        InjectKey(Window(), key, true);
        InjectKey(Window(), key, false);
    }
    InjectKey(Window(), VK_LCONTROL, false);
    Pump();
    Lines chars;
    // Only the character lines are compared; the key lines are left out.
    for (const auto& line : Events()) {
        if (line.rfind("char", 0) == 0)
            chars.push_back(line);
    }
    EXPECT_EQ(chars, (Lines{"char 3", "char 22", "char 24", "char 26"}));
}

TEST_F(InputManagerTest, OddKeyAndCharacterMessagesAreHandledWithoutEffect)
{
    Start();
    // Key codes outside the key table, the "no character" probe, messages of other kinds.
    EXPECT_TRUE(Input().HandleMessage(WM_KEYDOWN, 0, 300, Window()));
    EXPECT_TRUE(Input().HandleMessage(WM_KEYUP, 0, static_cast<WPARAM>(-1), Window()));
    EXPECT_TRUE(Input().HandleMessage(WM_UNICHAR, 0, UNICODE_NOCHAR, Window()));
    // A double-click message and a paint message are accepted too, yet raise no pointer or other
    // event.
    EXPECT_TRUE(Input().HandleMessage(WM_LBUTTONDBLCLK, MakePointLParam(5, 5), 0, Window()));
    EXPECT_TRUE(Input().HandleMessage(WM_PAINT, 0, 0, Window()));
    EXPECT_TRUE(Events().empty());
    // Key code 300 lies outside the key table, so it never reads as down.
    EXPECT_FALSE(Input().IsKeyDown(300));
    // A key that types nothing (F1) raises its key events and no character.
    InjectKey(Window(), VK_F1, true);
    InjectKey(Window(), VK_F1, false);
    Pump();
    // F1, code 112, gives key lines only.
    EXPECT_EQ(Events(), (Lines{"key+ 112", "key- 112"}));
}

// Every listener hears each event, in the order the listeners were added.
TEST_F(InputManagerTest, ListenersHearEveryEventInRegistrationOrder)
{
    Start();
    auto second = std::make_shared<Recorder>("2:");
    Input().AddListener(second);
    // A listener added while an event is delivered hears only later events.
    struct Adder : Recorder {
        std::shared_ptr<Recorder> late = std::make_shared<Recorder>("late:");
        bool added = false;
        // Adds late once, during the first key-down, so late misses that key-down but hears the
        // character and the key-up that follow.
        void KeyDown(int key) override
        {
            Recorder::KeyDown(key);
            if (!added)
                GetInputManager()->AddListener(late);
            added = true;
        }
    };
    auto adder = std::make_shared<Adder>();
    Input().AddListener(adder);
    InjectKeyStroke(Window(), 'B', "b");
    Pump();
    EXPECT_EQ(Events(), (Lines{"key+ 66", "char 98", "key- 66"}));
    EXPECT_EQ(second->events, (Lines{"2:key+ 66", "2:char 98", "2:key- 66"}));
    EXPECT_EQ(adder->late->events, (Lines{"late:char 98", "late:key- 66"}));
    // Four listeners remain: the fixture's recorder, second, adder and late.
    EXPECT_EQ(Input().GetListenerCount(), 4u);
}

// A repeated move to the same point raises one move line, and button messages carry their position
// without an extra move line, as the up at 12,20 shows. Injected button 1 gives click code 1,
// button 3 gives -1 and button 2 gives 3.
TEST_F(InputManagerTest, ButtonsGiveClickCodesAndMovesOnlyWhenThePointerChanges)
{
    Start();
    InjectMouseMove(Window(), 10, 20);
    InjectMouseMove(Window(), 10, 20);
    InjectMouseButton(Window(), 1, true, 10, 20);
    InjectMouseButton(Window(), 1, false, 12, 20);
    InjectMouseButton(Window(), 3, true, 12, 20);
    InjectMouseButton(Window(), 3, false, 12, 20);
    InjectMouseButton(Window(), 2, true, 12, 21);
    InjectMouseButton(Window(), 2, false, 12, 21);
    Pump();
    EXPECT_EQ(Events(), (Lines{"move @10,20", "down 1 @10,20", "up 1 @12,20", "down -1 @12,20", "up -1 @12,20",
                               "down 3 @12,21", "up 3 @12,21"}));
    // With every button released, the pressed-button mask is back to 0.
    EXPECT_EQ(Input().GetButtons(), 0u);
}

// While a button is held the window captures the mouse, so moves and the release outside the 320 ×
// 200 client still arrive with their negative or oversized positions. The release ends capture and
// leaves the pointer outside the client.
TEST_F(InputManagerTest, DragLeavingTheWindowKeepsItsSignedPosition)
{
    Start();
    InjectMouseMove(Window(), 10, 20);
    InjectMouseButton(Window(), 1, true, 10, 20);
    Pump();
    EXPECT_EQ(GetCapture(), Window());
    InjectMouseMove(Window(), -15, -4);
    InjectMouseMove(Window(), 400, 260);
    InjectMouseButton(Window(), 1, false, -30, 250);
    Pump();
    EXPECT_EQ(Events(), (Lines{"move @10,20", "down 1 @10,20", "move @-15,-4", "move @400,260", "up 1 @-30,250"}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(Input().IsMouseInClient());
}

// Each coordinate word is read as a signed 16-bit value: 40000 becomes 40000 − 65536 = -25536, and
// 65535 becomes -1.
TEST_F(InputManagerTest, OutOfRangeCoordinatesAreReadAsSignedWords)
{
    Start();
    const struct {
        int x, y;
        const char* expected;
    } cases[] = {{-1, -1, "move @-1,-1"},
                 {40000, 5, "move @-25536,5"},
                 {-40000, 70000, "move @-32768,32767"},
                 {65535, 0, "move @-1,0"}};
    for (const auto& c : cases) {
        Events().clear();
        // Raw words as a window system could pack them, not through the clamping packer.
        const LPARAM raw = MakeLParam(static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y));
        // Values a 16-bit word can't hold go through MakePointLParam, which clamps -40000 to
        // -32768 and 70000 to 32767; the rest are cast to words as they are.
        const LPARAM packed = (c.x < -32768 || c.x > 65535 || c.y > 65535) ? MakePointLParam(c.x, c.y) : raw;
        Input().HandleMessage(WM_MOUSEMOVE, packed, 0, Window());
        EXPECT_EQ(Events(), (Lines{c.expected})) << c.x << "," << c.y;
    }
}

// Reset sends a key-up for every held key in rising code order (16, 17, 66) rather than the order
// pressed, then cancels each touch at its last position. The held button is cleared with no up
// line, and the pointer's x returns to 0.
TEST_F(InputManagerTest, ResetReleasesHeldKeysInKeyCodeOrderThenCancelsTouches)
{
    Start(true);
    InjectKey(Window(), 'B', true);
    InjectKey(Window(), VK_LCONTROL, true);
    InjectKey(Window(), VK_LSHIFT, true);
    InjectFinger(Window(), 7, 0, 0.5f, 0.5f);
    InjectMouseButton(Window(), 1, true, 4, 4);
    Pump();
    Events().clear();
    Input().Reset();
    EXPECT_EQ(Events(), (Lines{"key- 16", "key- 17", "key- 66", "touchX @160,100 p"}));
    EXPECT_EQ(Input().GetButtons(), 0u);
    EXPECT_EQ(Input().GetPointer().x, 0.0f);
    EXPECT_TRUE(Input().GetTouches().empty());
}

// One touch mode, and the lines that mode gives for the same finger script.
struct TouchModeCase {
    int mode;
    Lines expected;
};

class TouchModes : public InputManagerTest, public ::testing::WithParamInterface<TouchModeCase> {};

// A first finger (the primary contact) goes down, a second finger goes down,
// both move, the second lifts, the first lifts.
TEST_P(TouchModes, PrimaryContactDrivesTheMouseByTheMode)
{
    // Every non-zero mode counts as touch mode.
    Start(true);
    Input().SetTouchMode(GetParam().mode);
    EXPECT_EQ(Input().IsTouchMode(), GetParam().mode != 0);
    // Finger 1 starts at 160,100 and moves to 160,150; finger 2 starts at 80,0 and moves to
    // 80,100. The middle argument gives down, move and up as 0, 1 and 2.
    InjectFinger(Window(), 1, 0, 0.5f, 0.5f);
    InjectFinger(Window(), 2, 0, 0.25f, 0.0f);
    InjectFinger(Window(), 1, 1, 0.5f, 0.75f);
    InjectFinger(Window(), 2, 1, 0.25f, 0.5f);
    InjectFinger(Window(), 2, 2, 0.25f, 0.5f);
    InjectFinger(Window(), 1, 2, 0.5f, 0.75f);
    Pump();
    EXPECT_EQ(Events(), GetParam().expected);
}

// Mode 0 gives touch lines only, with finger 1 as primary. Mode 1 turns the primary contact into
// button-1 mouse lines and drops finger 2. Mode 2 turns the primary into mouse lines and keeps
// finger 2 as touch. Mode 3 sends the primary both as mouse lines, first, and as primary touch
// lines.
INSTANTIATE_TEST_SUITE_P(
    Modes, TouchModes,
    ::testing::Values(
        TouchModeCase{0,
                      {"touch+ @160,100 p", "touch+ @80,0", "touch~ @160,150 p", "touch~ @80,100", "touch- @80,100",
                       "touch- @160,150 p"}},
        TouchModeCase{1, {"down 1 @160,100", "move @160,150", "up 1 @160,150"}},
        TouchModeCase{2,
                      {"down 1 @160,100", "touch+ @80,0", "move @160,150", "touch~ @80,100", "touch- @80,100",
                       "up 1 @160,150"}},
        TouchModeCase{3,
                      {"down 1 @160,100", "touch+ @160,100 p", "touch+ @80,0", "move @160,150",
                       "touch~ @160,150 p", "touch~ @80,100", "touch- @80,100", "up 1 @160,150",
                       "touch- @160,150 p"}}));

// A freshly created manager reports a mouse and starts outside touch mode.
TEST(InputManagerCreation, AMachineWithAMouseKeepsItsMouseInput)
{
    // Whether or not a touch screen is present: a touch laptop's touchpad must keep working.
    const auto input = Vela::CreateWin32InputManager();
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->HasMouse());
    EXPECT_FALSE(input->IsTouchMode());
}

// Each wheel notch is 120 units, so 1 and -3 notches give 120 and -360, reported at the last
// pointer position, 30,40.
TEST_F(InputManagerTest, WheelNotchesArriveAtThePointer)
{
    Start();
    InjectMouseMove(Window(), 30, 40);
    InjectMouseWheel(Window(), 1);
    InjectMouseWheel(Window(), -3);
    // Sideways scrolling has no listener event.
    InjectMouseWheel(Window(), 0, 2);
    Pump();
    EXPECT_EQ(Events(), (Lines{"move @30,40", "wheel 120 @30,40", "wheel -360 @30,40"}));
}

// A finger that lifts near where it went down is a tap, in every touch mode;
// one that slides away, or is cancelled by a reset, is none.
TEST_F(InputManagerTest, ContactsLiftedWhereTheyBeganAreTaps)
{
    // Each of modes 0, 1 and 3 gets fresh services, because Start replaces the previous set.
    for (const int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        Start(true);
        Input().SetTouchMode(mode);
        InjectFinger(Window(), 1, 0, 0.5f, 0.5f);   // (160, 100)
        InjectFinger(Window(), 1, 1, 0.52f, 0.52f); // 6 px away: still a tap
        InjectFinger(Window(), 1, 2, 0.52f, 0.52f);
        InjectFinger(Window(), 2, 0, 0.25f, 0.25f); // slides 40 px away and back
        InjectFinger(Window(), 2, 1, 0.375f, 0.25f);
        InjectFinger(Window(), 2, 2, 0.25f, 0.25f);
        InjectFinger(Window(), 3, 0, 0.75f, 0.75f);
        Pump();
        // Reset cancels finger 3, so its later lift is ignored and gives no tap.
        Input().Reset();
        InjectFinger(Window(), 3, 2, 0.75f, 0.75f);
        Pump();
        Lines taps;
        for (const std::string& event : Events()) {
            if (event.rfind("tap", 0) == 0)
                taps.push_back(event);
        }
        // Finger 2 lifts where it began yet gives no tap, because it slid away first. The one tap
        // is reported where finger 1 lifted, at 0.52 of 320 × 200, not where it went down.
        EXPECT_EQ(taps, Lines{"tap @166,104"});
    }
}

// In touch mode 3, real mouse moves, buttons and wheel are all dropped, and no button stays
// pressed.
TEST_F(InputManagerTest, RealMouseInputIsDiscardedInTouchMode)
{
    Start(true);
    Input().SetTouchMode(3);
    InjectMouseMove(Window(), 30, 30);
    InjectMouseButton(Window(), 1, true, 30, 30);
    InjectMouseButton(Window(), 1, false, 30, 30);
    InjectMouseWheel(Window(), 1);
    Pump();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Input().GetButtons(), 0u);
}

TEST_F(InputManagerTest, SecondDownForATrackedContactCancelsTheOldOne)
{
    Start(true);
    // Straight into the translation, as a driver that loses an up would send it.
    struct Feeder : Vela::Win32InputManager {
        using Vela::Win32InputManager::Win32InputManager;
        using Vela::Win32InputManager::TouchDown;
        using Vela::Win32InputManager::TouchMoved;
        using Vela::Win32InputManager::TouchUp;
    };
    // Feeder republishes the protected touch entry points so they can be called directly; it
    // reports to the fixture's recorder.
    Feeder feed(false, true);
    feed.AddListener(mRecorder);
    feed.TouchDown(5, 10.0f, 10.0f, false);
    feed.TouchDown(5, 20.0f, 20.0f, false);
    feed.TouchMoved(5, 25.0f, 25.0f, false);
    feed.TouchUp(5, 30.0f, 30.0f, false);
    feed.TouchMoved(5, 1.0f, 1.0f, false);
    // The second down for contact 5 cancels the first at its old position, 10,10, and adds no new
    // begin line. The contact still takes the move to 25,25 and the up at 30,30, and the move
    // after the up is ignored.
    EXPECT_EQ(Events(), (Lines{"touch+ @10,10", "touchX @10,10", "touch~ @25,25", "touch- @30,30"}));
}

} // namespace
