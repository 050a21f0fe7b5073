/*
 * Drives the Platform input layer through its injection calls and checks the Windows-style
 * messages a window procedure receives. The fixture resets the queue, switches to a virtual clock
 * starting at 100 ms, and creates one 320x200 window. Its procedure appends every message except
 * WM_CREATE and WM_DESTROY to mSeen. Each test injects events, pumps with peek, translate and
 * dispatch, and filters mSeen with Only or Ids, since other messages can be interleaved. Later
 * tests cover timers on the virtual clock, registered messages sent through TNotifyChannel, and a
 * forked process refused by TSingleInstance.
 */
#include "Platform/Clock.h"
#include "Platform/EventTranslator.h"
#include "Platform/MessageQueue.h"
#include "Platform/NotifyChannel.h"
#include "Platform/SingleInstance.h"
#include "Platform/TestInput.h"
#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Platform;

namespace {

// One message as the procedure received it.
struct SeenInput {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden window whose procedure records what it is given, pumped as the
// frame loop does: peek with removal, translate, dispatch.
class InputMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMessageQueue();
        // On the virtual clock, timers fire only when a test moves time, so timer counts are
        // exact.
        UseVirtualClock(true, 100);
        WindowDesc desc;
        desc.title = "input test";
        desc.width = 320;
        desc.height = 200;
        // WM_CLOSE returns mCloseAnswer instead of reaching DefWindowProc, so each test decides
        // whether a close request destroys the window.
        mWindow = CreateWindow(desc, [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_CREATE || message == WM_DESTROY)
                return 0;
            mSeen.push_back(SeenInput{message, wParam, lParam});
            if (message == WM_CLOSE)
                return mCloseAnswer;
            return DefWindowProc(hwnd, message, wParam, lParam);
        });
        ASSERT_NE(mWindow, nullptr);
        // Drains the messages of window creation and then forgets them, so each test starts from
        // an empty record.
        Pump();
        mSeen.clear();
    }

    void TearDown() override
    {
        // Windows go first while the queue still exists, and the real clock comes back last.
        ShutdownWindows();
        ResetMessageQueue();
        UseVirtualClock(false);
    }

    void Pump()
    {
        MSG msg;
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }

    // Only the messages of the given kinds, in order (window managers add
    // focus and paint messages of their own).
    std::vector<SeenInput> Only(std::initializer_list<UINT> kinds) const
    {
        std::vector<SeenInput> result;
        // The result keeps the order of mSeen, not the order of kinds. A kind listed twice would
        // copy each match twice.
        for (const auto& seen : mSeen) {
            for (UINT kind : kinds) {
                if (seen.message == kind)
                    result.push_back(seen);
            }
        }
        return result;
    }

    // Only the message ids of Only's result, for comparing whole sequences at once.
    std::vector<UINT> Ids(std::initializer_list<UINT> kinds) const
    {
        std::vector<UINT> ids;
        for (const auto& seen : Only(kinds))
            ids.push_back(seen.message);
        return ids;
    }

    HWND mWindow = nullptr;
    std::vector<SeenInput> mSeen;
    // -1 by default, so a close request leaves the window alive until a test sets 0.
    LRESULT mCloseAnswer = -1;
};

// Every plain and system keyboard message, used to check full key sequences.
constexpr std::initializer_list<UINT> kKeyboard = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};

TEST_F(InputMessages, TypedLetterArrivesAsKeyDownCharKeyUpInOrder)
{
    // A keystroke with text gives a key down, the character, then a key up.
    InjectKeyStroke(mWindow, VK_A, "a");
    Pump();
    const auto seen = Only(kKeyboard);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(VK_A));
    // The low 16 bits hold a repeat count of 1, and a fresh press has the previous-state and
    // transition bits clear.
    EXPECT_EQ(seen[0].lParam & 0xFFFF, 1);
    EXPECT_EQ(seen[0].lParam & (kKeyPreviousBit | kKeyTransitionBit), 0);
    EXPECT_EQ(seen[1].message, WM_CHAR);
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(seen[2].message, WM_KEYUP);
    // A key up sets both bits: the key was down and is going up.
    EXPECT_NE(seen[2].lParam & kKeyTransitionBit, 0);
    EXPECT_NE(seen[2].lParam & kKeyPreviousBit, 0);
}

TEST_F(InputMessages, CtrlLettersGiveTheClipboardAndUndoControlCodes)
{
    const struct {
        int key;
        WPARAM code;
    } cases[] = {{'C', 3}, {'V', 22}, {'X', 24}, {'Z', 26}, {'A', 1}};
    for (const auto& c : cases) {
        mSeen.clear();
        InjectKey(mWindow, VK_LCONTROL, true);
        InjectKey(mWindow, c.key, true);
        InjectKey(mWindow, c.key, false);
        InjectKey(mWindow, VK_LCONTROL, false);
        Pump();
        // WM_SYSCHAR is included so the count also proves Ctrl does not turn the letter into a
        // system character.
        const auto chars = Only({WM_CHAR, WM_SYSCHAR});
        ASSERT_EQ(chars.size(), 1u) << "key " << c.key;
        EXPECT_EQ(chars[0].message, WM_CHAR);
        EXPECT_EQ(chars[0].wParam, c.code);
        // The character comes right after its key down, before the key up.
        EXPECT_EQ(Ids(kKeyboard), (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}));
    }
}

TEST_F(InputMessages, EditingKeysGiveTheirCharacters)
{
    for (int key : {VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE}) {
        mSeen.clear();
        // The text is empty, yet each editing key still yields one WM_CHAR whose code equals the
        // key code.
        InjectKeyStroke(mWindow, key, "");
        Pump();
        const auto chars = Only({WM_CHAR});
        ASSERT_EQ(chars.size(), 1u);
        EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(key));
    }
}

TEST_F(InputMessages, AltEnterIsASystemKeyAndASystemCharacter)
{
    InjectKey(mWindow, VK_LMENU, true);
    InjectKey(mWindow, VK_RETURN, true);
    InjectKey(mWindow, VK_RETURN, false);
    InjectKey(mWindow, VK_LMENU, false);
    Pump();
    // While Alt is held, every key message becomes a system message, including the Return
    // character, 13.
    EXPECT_EQ(Ids(kKeyboard), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}));
    const auto sys = Only({WM_SYSKEYDOWN});
    // The left Alt arrives as the generic VK_MENU code.
    EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(sys[1].wParam, static_cast<WPARAM>(VK_RETURN));
    // The context bit marks a key pressed while Alt is down.
    EXPECT_NE(sys[1].lParam & kKeyContextBit, 0);
    EXPECT_EQ(Only({WM_SYSCHAR})[0].wParam, 13u);
}

TEST_F(InputMessages, AltLetterTypesNoOrdinaryCharacter)
{
    InjectKey(mWindow, VK_LMENU, true);
    // The text "r" arrives only as WM_SYSCHAR, with no WM_CHAR, because Alt is held.
    InjectKeyStroke(mWindow, 'R', "r");
    InjectKey(mWindow, VK_LMENU, false);
    Pump();
    EXPECT_TRUE(Only({WM_CHAR}).empty());
    const auto sys = Only({WM_SYSCHAR});
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>('r'));
}

TEST_F(InputMessages, RightAltIsAltGrAndTypesCharacters)
{
    InjectKey(mWindow, VK_RMENU, true);
    // Right Alt is AltGr: no system messages, and the text "@" arrives as an ordinary character.
    InjectKeyStroke(mWindow, 'Q', "@");
    InjectKey(mWindow, VK_RMENU, false);
    Pump();
    EXPECT_TRUE(Only({WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}).empty());
    const auto chars = Only({WM_CHAR});
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('@'));
}

TEST_F(InputMessages, AutoRepeatKeepsSendingKeyDownWithThePreviousStateBit)
{
    InjectKey(mWindow, VK_LEFT, true);
    // The last argument marks the press as an auto-repeat.
    InjectKey(mWindow, VK_LEFT, true, true);
    InjectKey(mWindow, VK_LEFT, true, true);
    InjectKey(mWindow, VK_LEFT, false);
    Pump();
    const auto downs = Only({WM_KEYDOWN});
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].lParam & kKeyPreviousBit, 0);
    EXPECT_NE(downs[1].lParam & kKeyPreviousBit, 0);
    EXPECT_NE(downs[0].lParam & kKeyExtendedBit, 0); // arrows are extended keys
}

TEST_F(InputMessages, TextBecomesOneCharacterPerCodePoint)
{
    InjectText(mWindow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");          // a e-acute euro grinning-face
    // A lead byte with nothing after it becomes 0xFFFD, and the 'b' after it is still delivered.
    InjectText(mWindow, std::string("\xC3", 1) + "b");                      // a cut sequence
    Pump();
    std::vector<WPARAM> codes;
    for (const auto& seen : Only({WM_CHAR}))
        codes.push_back(seen.wParam);
    // 0x1F600 is wider than 16 bits, so wParam carries a whole code point rather than two halves.
    EXPECT_EQ(codes, (std::vector<WPARAM>{'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD, 'b'}));
}

TEST_F(InputMessages, MouseDragOutsideTheCapturedWindowKeepsNegativeCoordinates)
{
    InjectMouseMove(mWindow, 10, 20);
    InjectMouseButton(mWindow, 1, true, 10, 20);
    // Capture is taken after the button goes down, so the later move outside the window still
    // reaches it.
    SetCapture(mWindow);
    InjectMouseMove(mWindow, -15, -4);
    InjectMouseButton(mWindow, 1, false, -15, -4);
    ReleaseCapture();
    Pump();
    const auto mouse = Only({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(mouse.size(), 4u);
    EXPECT_EQ(mouse[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(mouse[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(mouse[1].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(mouse[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(mouse[2].wParam & MK_LBUTTON, MK_LBUTTON); // still held while dragging
    EXPECT_EQ(GetXLParam(mouse[2].lParam), -15);
    EXPECT_EQ(GetYLParam(mouse[2].lParam), -4);
    // The unsigned view of -15 in the low word is 65536 - 15 = 65521.
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(mouse[2].lParam)), 65521);
    EXPECT_EQ(mouse[3].message, WM_LBUTTONUP);
    EXPECT_EQ(mouse[3].wParam & MK_LBUTTON, 0u);
    // ReleaseCapture leaves no window holding the mouse.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputMessages, ButtonsMapToTheirMessagesAndNeverToDoubleClicks)
{
    const struct {
        int button;
        UINT down, up;
    } cases[] = {{1, WM_LBUTTONDOWN, WM_LBUTTONUP}, {3, WM_RBUTTONDOWN, WM_RBUTTONUP}, {2, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const auto& c : cases) {
        mSeen.clear();
        // Two clicks at the same spot with no time passing still give no double-click message.
        for (int i = 0; i < 2; ++i) {
            InjectMouseButton(mWindow, c.button, true, 5, 6);
            InjectMouseButton(mWindow, c.button, false, 5, 6);
        }
        Pump();
        EXPECT_EQ(Ids({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
                       WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}),
                  (std::vector<UINT>{c.down, c.up, c.down, c.up}));
    }
}

TEST_F(InputMessages, WheelNotchesAreMultiplesOf120)
{
    InjectMouseWheel(mWindow, -2);
    InjectMouseWheel(mWindow, 1);
    Pump();
    const auto wheel = Only({WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 2u);
    // Two notches down give -2 × 120 = -240.
    EXPECT_EQ(GetWheelDeltaWParam(wheel[0].wParam), -240);
    EXPECT_EQ(GetWheelDeltaWParam(wheel[1].wParam), 120);
}

TEST_F(InputMessages, MouseInputMadeByTouchCarriesTheTouchSignature)
{
    MSG msg;
    // The last argument marks the mouse event as made by touch.
    InjectMouseMove(mWindow, 1, 1, true);
    ASSERT_TRUE(PeekMessage(msg, mWindow, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    // GetMessageExtraInfo describes the message most recently removed, so each peek is checked
    // right after it is taken.
    EXPECT_EQ(GetMessageExtraInfo() & kTouchMouseSignature, kTouchMouseSignature);
    InjectMouseMove(mWindow, 2, 2, false);
    ASSERT_TRUE(PeekMessage(msg, mWindow, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(GetMessageExtraInfo(), 0u);
}

TEST_F(InputMessages, FingersBecomeTouchRecordsWithOnePrimaryContact)
{
    // Finger 11 goes down at the centre, finger 12 goes down at the top edge, and finger 11 then
    // comes up. A second argument of 0 gives a down and 2 gives an up, as the flags below show.
    InjectFinger(mWindow, 11, 0, 0.5f, 0.5f);
    InjectFinger(mWindow, 12, 0, 0.25f, 0.0f);
    InjectFinger(mWindow, 11, 2, 0.5f, 0.5f);
    Pump();
    const auto touches = Only({WM_TOUCH});
    ASSERT_EQ(touches.size(), 3u);
    std::vector<TOUCHINPUT> records;
    for (const auto& seen : touches) {
        // Each WM_TOUCH carries one record, the count in wParam's low word.
        EXPECT_EQ(LoWord(seen.wParam), 1);
        TOUCHINPUT record;
        ASSERT_TRUE(GetTouchInputInfo(seen.lParam, 1, &record));
        EXPECT_TRUE(CloseTouchInputHandle(seen.lParam));
        // A closed handle no longer yields its record.
        EXPECT_FALSE(GetTouchInputInfo(seen.lParam, 1, &record)); // closed handles are gone
        records.push_back(record);
    }
    POINT origin{0, 0};
    ClientToScreen(mWindow, origin);
    EXPECT_EQ(records[0].dwFlags, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
    // Touch coordinates are screen hundredths of a pixel: 0.5 × 320 = 160 and 0.5 × 200 = 100 once
    // the client origin is removed.
    EXPECT_EQ(records[0].x / 100 - origin.x, 160);
    EXPECT_EQ(records[0].y / 100 - origin.y, 100);
    EXPECT_EQ(records[1].dwFlags, TOUCHEVENTF_DOWN);
    EXPECT_NE(records[1].dwID, records[0].dwID);
    // The first finger stays primary through its up, while the second, which went down while the
    // first was down, never is.
    EXPECT_EQ(records[2].dwFlags, TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(records[2].dwID, records[0].dwID);
}

TEST_F(InputMessages, CloseBoxOnlyAsksAndTheProcedureDecides)
{
    // A close request only sends WM_CLOSE, and the procedure's -1 keeps the window alive.
    InjectCloseRequest(mWindow);
    Pump();
    ASSERT_EQ(Only({WM_CLOSE}).size(), 1u);
    EXPECT_TRUE(IsWindow(mWindow)); // answered -1: still there
    mCloseAnswer = 0;
    mSeen.clear();
    PostMessage(mWindow, WM_CLOSE, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, mWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    // Handed straight to DefWindowProc, bypassing the procedure, which destroys the window.
    DefWindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    EXPECT_FALSE(IsWindow(mWindow));
    // A message left for a destroyed window is dropped, never dispatched.
    msg.message = WM_USER;
    // Dispatching to a destroyed window returns 0, and posting to it fails.
    EXPECT_EQ(DispatchMessage(msg), 0);
    EXPECT_EQ(PostMessage(mWindow, WM_USER, 0, 0), false);
}

TEST_F(InputMessages, FocusAndMinimizeBecomeActivationAndSizeMessages)
{
    // Losing focus gives WM_ACTIVATEAPP 0 then WM_KILLFOCUS; minimize and restore each give a
    // WM_SIZE; regaining focus gives WM_ACTIVATEAPP 1 then WM_SETFOCUS.
    InjectFocus(mWindow, false);
    InjectMinimized(mWindow, true);
    InjectMinimized(mWindow, false);
    InjectFocus(mWindow, true);
    Pump();
    const auto seen = Only({WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS, WM_SIZE});
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(seen[0].wParam, 0u);
    EXPECT_EQ(seen[1].message, WM_KILLFOCUS);
    EXPECT_EQ(seen[2].message, WM_SIZE);
    EXPECT_EQ(seen[2].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(seen[3].message, WM_SIZE);
    EXPECT_EQ(seen[3].wParam, SIZE_RESTORED);
    // The restored size reports the window's width of 320 in the low word.
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(seen[3].lParam)), 320);
    EXPECT_EQ(seen[4].message, WM_ACTIVATEAPP);
    EXPECT_EQ(seen[4].wParam, 1u);
    EXPECT_EQ(seen[5].message, WM_SETFOCUS);
}

TEST_F(InputMessages, OneSecondTimerReachesTheProcedure)
{
    // Timer id 100 every 1000 ms: each advance of a full second followed by a pump delivers
    // exactly one WM_TIMER.
    SetTimer(mWindow, 100, 1000);
    AdvanceVirtualClock(1000);
    Pump();
    AdvanceVirtualClock(1000);
    Pump();
    const auto timers = Only({WM_TIMER});
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].wParam, 100u);
}

TEST_F(InputMessages, WaitingForATimerOnTheVirtualClockMovesTime)
{
    SetTimer(mWindow, 100, 1000);
    const std::uint32_t start = GetTimeMs();
    MSG msg;
    // On the virtual clock, GetMessage moves time forward to the timer's due point instead of
    // blocking, so exactly 1000 ms pass.
    ASSERT_TRUE(GetMessage(msg, mWindow, WM_TIMER, WM_TIMER));
    EXPECT_EQ(msg.wParam, 100u);
    EXPECT_EQ(GetTimeMs() - start, 1000u);
}

TEST_F(InputMessages, BroadcastOfARegisteredMessageFromASecondCopyReachesTheWindow)
{
    // The window learns the id under the same name the channel uses, and 0 would mean registration
    // failed.
    const UINT id = RegisterWindowMessage("NotifyInputMessagesTest");
    ASSERT_NE(id, 0u);
    TNotifyChannel secondCopy("NotifyInputMessagesTest");
    // A channel opened with the same name sends as another copy of the program would.
    ASSERT_TRUE(secondCopy.Send(0, 0));
    Pump();
    const auto seen = Only({id});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 0u);
}

TEST_F(InputMessages, SecondCopyRefusedByTheLockRaisesTheRunningOne)
{
    TestSupport::ScratchFolder folder;
    TSingleInstance running;
    // The parent holds the lock in the scratch folder before forking, so the child must be
    // refused.
    ASSERT_EQ(running.Acquire(folder.Path().string(), "NotifyWardProcessTest"), TSingleInstance::Result::Owned);
    const UINT id = RegisterWindowMessage("NotifyWardProcessTest");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second copy: refused by the lock, it broadcasts the notification.
        TSingleInstance copy;
        const bool refused = copy.Acquire(folder.Path().string(), "NotifyWardProcessTest") == TSingleInstance::Result::AlreadyRunning;
        TNotifyChannel channel("NotifyWardProcessTest");
        // _exit skips the test framework's exit handlers in the forked copy. The exit code is 0
        // only if the lock refused it, Listen failed and Send succeeded.
        _exit(refused && !channel.Listen() && channel.Send(0, 0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The child has already exited, so its broadcast is waiting in the queue.
    Pump();
    ASSERT_EQ(Only({id}).size(), 1u);
}

TEST_F(InputMessages, KeyStateSeenByTheProcedureMatchesTheMessage)
{
    bool ctrlDownAtC = false;
    InjectKey(mWindow, VK_RCONTROL, true);
    InjectKey(mWindow, 'C', true);
    MSG msg;
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        // GetKeyState reflects the state as of the message being handled, and a negative value
        // means down, for both the generic and the right-hand code.
        if (msg.message == WM_KEYDOWN && msg.wParam == 'C')
            ctrlDownAtC = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_RCONTROL) < 0;
    }
    EXPECT_TRUE(ctrlDownAtC);
}

} // namespace
