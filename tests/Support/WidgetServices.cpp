/*
 * Builds the services registry for tests that drive widget and input code. The constructor clears
 * the platform message queue, event translator and cursor state, switches to the virtual clock and
 * fills a ServicesSystem with an in-memory clipboard and the input, cursor and zoom managers. It
 * then installs that system as the global one, and the destructor undoes these steps. With a
 * window, its procedure passes keyboard, mouse and touch messages to the input manager.
 */
#include "Support/WidgetServices.h"

#include "Base/IApplication.h"
#include "Base/Text/TextEncoding.h"
#include "Platform/Clock.h"
#include "Platform/Cursor.h"
#include "Platform/EventTranslator.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"
#include "Renderer/Renderer.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinCursorManager.h"
#include "Widgets/WinZoomManager.h"

namespace TestSupport {

using namespace Platform;

std::wstring ClipboardServices::GetClipboardText()
{
    // Stored as UTF-8 and widened on each read.
    return Vela::Utf8ToWide(clipboard);
}

bool ClipboardServices::SetClipboardText(const std::string& text)
{
    clipboard = text;
    ++setCount;
    // setCount counts every call, and each call succeeds.
    return true;
}

WidgetServices::WidgetServices() : WidgetServices(Options{}) {}

WidgetServices::WidgetServices(const Options& options)
    : mSystem(std::make_shared<ServicesSystem>()), mOs(std::make_shared<ClipboardServices>()),
      mInput(std::make_shared<Vela::Win32InputManager>(!options.touch, options.touch)),
      mCursors(std::make_shared<Vela::WinCursorManager>()), mZoom(std::make_shared<Vela::WinZoomManager>())
{
    // Reset first so no queued messages or cursor state from an earlier test leak in.
    ResetMessageQueue();
    ResetEventTranslator();
    ResetCursorState();
    UseVirtualClock(true, 100);
    // The input manager gets its own shared pointer before it is registered.
    mInput->SetSelfPointer(mInput);
    mSystem->mOsServices = mOs;
    mSystem->mInputManager = mInput;
    mSystem->mCursorManager = mCursors;
    mSystem->mZoomManager = mZoom;
    // The global is installed only after all four services are set.
    Vela::System::SetGlobal(mSystem);

    int width = 0;
    int height = 0;
    // The game size is set to its default before the window size, and the zoom is refreshed
    // afterwards.
    mZoom->GetDefaultGameSize(width, height);
    mZoom->SetGameSize(width, height);
    mZoom->SetWindowSize(options.windowWidth, options.windowHeight, options.fullscreen);
    mZoom->Refresh();

    // Without a window, mWindow stays null and the destructor skips ShutdownWindows.
    if (!options.window)
        return;
    WindowDesc desc;
    desc.title = "widget test";
    desc.width = options.windowWidth;
    desc.height = options.windowHeight;
    auto input = mInput;
    // The procedure holds its own copy of the input pointer, so the manager lives as long as the
    // window procedure.
    mWindow = CreateWindow(desc, [input](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
                         message == WM_SYSKEYUP || message == WM_CHAR || message == WM_UNICHAR;
        const bool mouse = message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL;
        // Only key, mouse and touch messages are offered to the input manager, and those it
        // handles return 1; all others go to DefWindowProc.
        if ((key || mouse || message == WM_TOUCH) && input->HandleMessage(message, lParam, wParam, hwnd))
            return 1;
        return DefWindowProc(hwnd, message, wParam, lParam);
    });
    mOs->SetWindowHandle(mWindow);
    // Pumps once so the messages from creating the window are handled before the constructor
    // returns.
    Pump();
}

WidgetServices::~WidgetServices()
{
    if (mWindow)
        ShutdownWindows();
    ResetMessageQueue();
    ResetEventTranslator();
    ResetCursorState();
    UseVirtualClock(false);
    // The app is released before the global is cleared.
    mSystem->mApp.reset();
    Vela::System::SetGlobal(nullptr);
}

void WidgetServices::Pump()
{
    MSG msg;
    // Drains until the queue is empty, removing each message as it is dispatched.
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

void WidgetServices::SetApp(std::shared_ptr<Vela::IApplication> app)
{
    mSystem->mApp = std::move(app);
}

void WidgetServices::SetRenderer(std::shared_ptr<Vela::Renderer> renderer)
{
    mSystem->mRenderer = std::move(renderer);
}

} // namespace TestSupport
