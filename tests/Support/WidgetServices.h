// The services registry as the widget and input code reaches it, for tests: OS
// services with an in-memory clipboard, the desktop input, cursor and zoom
// managers and optionally a renderer, installed as the global System for the
// life of the object. With a window, injected keyboard, mouse and touch input
// runs through the window procedure into the input manager as in the game.
#pragma once

#include "App/System.h"
#include "Base/WinServices.h"
#include "Platform/Messages.h"

#include <memory>
#include <string>

namespace Vela {
class Win32InputManager;
class WinCursorManager;
class WinZoomManager;
class IApplication;
class Renderer;
} // namespace Vela

namespace TestSupport {

// WinServices whose clipboard is a string of the test.
class ClipboardServices : public Vela::WinServices {
public:
    std::wstring GetClipboardText() override;
    bool SetClipboardText(const std::string& text) override;

    std::string clipboard; // UTF-8
    int setCount = 0;
};

class ServicesSystem : public Vela::System {
public:
    void CreatePlatformServices() override {}

    using Vela::System::mApp;
    using Vela::System::mCursorManager;
    using Vela::System::mInputManager;
    using Vela::System::mOsServices;
    using Vela::System::mRenderer;
    using Vela::System::mResourceManager;
    using Vela::System::mZoomManager;
};

class WidgetServices {
public:
    struct Options {
        bool window = false;      // a hidden window whose procedure feeds the input manager
        bool touch = false;       // a touch screen and no mouse
        int windowWidth = 1024;
        int windowHeight = 768;
        bool fullscreen = false;  // the zoom manager's fill choice
    };

    WidgetServices();
    explicit WidgetServices(const Options& options);
    ~WidgetServices();
    WidgetServices(const WidgetServices&) = delete;
    WidgetServices& operator=(const WidgetServices&) = delete;

    // Dispatches every queued message as the frame loop does.
    void Pump();
    void SetApp(std::shared_ptr<Vela::IApplication> app);
    void SetRenderer(std::shared_ptr<Vela::Renderer> renderer);

    ServicesSystem& System() { return *mSystem; }
    ClipboardServices& Os() { return *mOs; }
    Vela::Win32InputManager& Input() { return *mInput; }
    const std::shared_ptr<Vela::Win32InputManager>& SharedInput() const { return mInput; }
    Vela::WinCursorManager& Cursors() { return *mCursors; }
    Vela::WinZoomManager& Zoom() { return *mZoom; }
    Platform::HWND Window() const { return mWindow; }

private:
    std::shared_ptr<ServicesSystem> mSystem;
    std::shared_ptr<ClipboardServices> mOs;
    std::shared_ptr<Vela::Win32InputManager> mInput;
    std::shared_ptr<Vela::WinCursorManager> mCursors;
    std::shared_ptr<Vela::WinZoomManager> mZoom;
    Platform::HWND mWindow = nullptr;
};

} // namespace TestSupport
