// Input from the window to the widgets: injected messages pass the input
// manager, the widget listener maps them through the zoom manager into game
// coordinates, and the widget manager delivers them; the application's own
// keys switch the display mode.
#include "App/VelaAppInputListener.h"
#include "Platform/TestInput.h"
#include "Platform/VirtualKeys.h"
#include "Support/ProbeWidget.h"
#include "Support/WidgetServices.h"
#include "Support/WidgetTestApp.h"
#include "Widgets/WidgManInputListener.h"
#include "Widgets/WidgetManager.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinZoomManager.h"

#include <gtest/gtest.h>

using namespace Platform;
using TestSupport::ProbeLog;
using TestSupport::ProbeWidget;
using TestSupport::WidgetServices;

namespace {

using Lines = std::vector<std::string>;

class WidgetInput : public ::testing::Test {
protected:
    void Start(int width, int height, bool fullscreen, bool touch = false)
    {
        WidgetServices::Options options;
        options.window = true;
        options.windowWidth = width;
        options.windowHeight = height;
        options.fullscreen = fullscreen;
        options.touch = touch;
        mServices = std::make_unique<WidgetServices>(options);
        mManager = std::make_shared<Vela::WidgetManager>(nullptr);
        mManager->SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        mServices->Input().AddListener(std::make_shared<Vela::WidgManInputListener>(mManager));
        // A button in the middle of the game.
        mButton = ProbeWidget::Make("W", mLog, 412, 334, 200, 100);
        mManager->AddChild(mButton);
        mLog->clear();
    }

    Lines Take()
    {
        Lines taken = *mLog;
        mLog->clear();
        return taken;
    }

    void Pump() { mServices->Pump(); }
    HWND Window() { return mServices->Window(); }

    std::unique_ptr<WidgetServices> mServices;
    std::shared_ptr<ProbeLog> mLog = std::make_shared<ProbeLog>();
    std::shared_ptr<Vela::WidgetManager> mManager;
    std::shared_ptr<ProbeWidget> mButton;
};

TEST_F(WidgetInput, GameSizedWindowMapsOneToOne)
{
    Start(1024, 768, false);
    InjectMouseMove(Window(), 420, 340);
    InjectMouseButton(Window(), 1, true, 420, 340);
    InjectMouseButton(Window(), 1, false, 421, 341);
    Pump();
    EXPECT_EQ(Take(), (Lines{"W:enter", "W:move 8,6", "W:down 8,6,1", "W:up 9,7,1", "W:move 9,7"}));
}

TEST_F(WidgetInput, FullScreenClicksAreMappedThroughTheLetterbox)
{
    Start(1920, 1080, true);
    // The game is shown at (240, 0) .. (1680, 1080), 1.40625 window pixels a game unit.
    InjectMouseMove(Window(), 960, 540);
    InjectMouseButton(Window(), 1, true, 960, 540);
    InjectMouseButton(Window(), 1, false, 960, 540);
    // On the left bar: left of the game, no widget.
    InjectMouseMove(Window(), 100, 540);
    Pump();
    EXPECT_EQ(Take(), (Lines{"W:enter", "W:move 100,50", "W:down 100,50,1", "W:up 100,50,1", "W:leave"}));
    EXPECT_LT(mManager->GetPointer().x, 0);
    EXPECT_EQ(mServices->Zoom().GetMouseWindowPos().x, 100.0f);
}

TEST_F(WidgetInput, DragOutsideTheWindowArrivesWithNegativeGameCoordinates)
{
    Start(1024, 768, false);
    InjectMouseMove(Window(), 420, 340);
    InjectMouseButton(Window(), 1, true, 420, 340);
    Pump();
    InjectMouseMove(Window(), -20, -30);
    InjectMouseButton(Window(), 1, false, -20, -30);
    Pump();
    EXPECT_EQ(Take(), (Lines{"W:enter", "W:move 8,6", "W:down 8,6,1", "W:drag -432,-364", "W:leave",
                             "W:up -432,-364,1"}));
    EXPECT_EQ(mManager->GetPointer(), (Vela::WidgetPoint{-20, -30}));
}

TEST_F(WidgetInput, TypedKeysReachTheFocusWidget)
{
    Start(1024, 768, false);
    mManager->SetFocus(mButton.get());
    Take();
    InjectKeyStroke(Window(), 'Q', "q");
    InjectKeyStroke(Window(), VK_BACK, "");
    Pump();
    EXPECT_EQ(Take(), (Lines{"W:key+ 81", "W:char 113", "W:key- 81", "W:key+ 8", "W:char 8", "W:key- 8"}));
}

TEST_F(WidgetInput, TouchHasNoHoverOfItsOwn)
{
    Start(1024, 768, false, true);
    mServices->Input().SetTouchMode(3);
    // Finger on the widget, slide, lift: the pointer is placed for the press
    // and parked far outside afterwards; slides reach widgets only while a
    // scene button is held.
    InjectFinger(Window(), 1, 0, 420.0f / 1024.0f, 340.0f / 768.0f);
    InjectFinger(Window(), 1, 1, 430.0f / 1024.0f, 340.0f / 768.0f);
    Pump();
    mManager->SetButtonHeld(true);
    InjectFinger(Window(), 1, 1, 440.0f / 1024.0f, 340.0f / 768.0f);
    InjectFinger(Window(), 1, 2, 440.0f / 1024.0f, 340.0f / 768.0f);
    Pump();
    EXPECT_EQ(Take(), (Lines{"W:enter", "W:move 8,6", "W:down 8,6,1", "W:drag -65948,-65870", "W:leave",
                             "W:drag 28,6", "W:enter", "W:drag 28,6", "W:up 28,6,1", "W:leave"}));
    EXPECT_EQ(mManager->GetPointer(), (Vela::WidgetPoint{-65536, -65536}));
}

TEST_F(WidgetInput, WheelReachesTheWidgetUnderThePointer)
{
    Start(2048, 1536, false);
    // Twice the game's size: window (840, 680) is game (420, 340), on the widget.
    InjectMouseMove(Window(), 840, 680);
    InjectMouseWheel(Window(), -1);
    InjectMouseMove(Window(), 100, 100);
    InjectMouseWheel(Window(), 2);
    Pump();
    EXPECT_EQ(Take(), (Lines{"W:enter", "W:move 8,6", "W:wheel -120", "W:leave"}));
}

TEST_F(WidgetInput, ListenerOutlivingItsManagerDoesNothing)
{
    Start(1024, 768, false);
    mManager.reset();
    InjectMouseMove(Window(), 420, 340);
    InjectKeyStroke(Window(), 'Q', "q");
    Pump();
    EXPECT_TRUE(Take().empty());
}

TEST_F(WidgetInput, AltEnterSwitchesBetweenWindowAndFullScreen)
{
    Start(1024, 768, false);
    auto app = std::make_shared<TestSupport::WidgetTestApp>();
    app->SetWindowedModeAvailable(true);
    app->SetFollowFullscreenRequest(true);
    app->SetFullscreenRequested(false);
    mServices->Input().AddListener(std::make_shared<Vela::VelaAppInputListener>(app.get()));
    const auto press = [this](int key) {
        InjectKey(Window(), key, true);
        InjectKey(Window(), key, false);
    };
    press(VK_RETURN);
    Pump();
    EXPECT_FALSE(app->WantsFullscreen());
    InjectKey(Window(), VK_LMENU, true);
    press(VK_RETURN);
    Pump();
    EXPECT_TRUE(app->WantsFullscreen());
    press(VK_RETURN);
    InjectKey(Window(), VK_LMENU, false);
    Pump();
    EXPECT_FALSE(app->WantsFullscreen());
    // Ctrl+Shift+S without a back render target saves nothing and changes nothing.
    InjectKey(Window(), VK_LCONTROL, true);
    InjectKey(Window(), VK_LSHIFT, true);
    press('S');
    Pump();
    EXPECT_FALSE(app->WantsFullscreen());
}

} // namespace
