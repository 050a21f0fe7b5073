// The root of the widget tree and its only entry point. The application base
// drives it every frame (UpdateFrame, UpdateFrameTimed, DrawScreen) and on
// activation changes; WidgManInputListener hands it pointer and key input in
// game coordinates. It decides who receives each event:
// - hover: the widget under the pointer gets MouseEnter, MouseMove, MouseLeave;
// - capture: the widget that got a press keeps receiving drags and gets the
//   releases of its buttons wherever the pointer is; a press on another widget
//   first sends it the releases still owed;
// - a press belongs to the screen it was made on: when another screen becomes
//   the active one (DropPress, from the screen manager), the pressed widget
//   loses its hover and gets its releases at once, which is no click, and the
//   buttons still held are ignored, a press of them delivered again included,
//   until they are released;
// - wheel: the captured widget, else the widget under the pointer;
// - focus: keys and characters go to the focus widget only; a press on a
//   widget that wants focus moves the focus there.
// Focus, hover and capture are plain pointers; every widget that is disabled
// or leaves the tree passes through ForgetWidget, so they never dangle.
//
// Drawing: only top-level widgets whose dirty flag is set are drawn; overlays
// that widgets request during the draw follow, lowest priority first.
#pragma once

#include "Base/Math/Rect.h"
#include "Widgets/WidgetContainer.h"

#include <functional>
#include <limits>
#include <vector>

namespace Vela {

class Font;
class IWidgetHost;

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kNoOverlay = std::numeric_limits<int>::max();
    // Bits of the button sets.
    static constexpr int kLeftBit = 1;
    static constexpr int kRightBit = 2;
    static constexpr int kMiddleBit = 4;

    explicit WidgetManager(IWidgetHost* app);
    ~WidgetManager() override;

    void RemoveChild(Widget* widget) override;
    void ForgetWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;
    using WidgetContainer::AddChild;
    void SetFocus(const std::shared_ptr<Widget>& widget) { SetFocus(widget.get()); }

    // Frame entry points.
    void SetScreenArea(const Rect& area, const Rect& secondArea);
    bool UpdateFrame();
    bool UpdateFrameTimed(float dt);
    bool DrawScreen();
    // Draws into the given context instead of a fresh one.
    bool DrawScreen(Graphics& g);
    void GotAppFocus();
    void LostAppFocus();
    void ReleaseMouseButtons();
    // Another screen became the active one: see the file comment.
    void DropPress();

    // Input entry points, game coordinates; each answers true.
    bool MouseMove(int x, int y);
    bool MouseDrag(int x, int y);
    bool MousePosition(int x, int y);
    bool MouseDown(int x, int y, int code);
    bool MouseUp(int x, int y, int code);
    bool MouseExit();
    bool MouseWheel(int x, int y, int delta);
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(wchar_t character);

    // The enabled widget under a root point, with the point in its coordinates.
    Widget* GetWidgetAt(int x, int y, int& localX, int& localY);
    bool IsRightButtonDown() const { return (mButtonsDown & kRightBit) != 0; }
    void AddDeferredOverlay(Widget* widget, int priority);
    void FlushDeferredOverlays(int limit);
    int GetLowestOverlayPriority() const { return mLowestOverlayPriority; }
    // Re-evaluates hover after visibility and tree changes.
    void RecheckMouse();

    IWidgetHost* GetApp() const { return mApp; }
    Widget* GetFocus() const { return mFocus; }
    Widget* GetCaptured() const { return mCaptured; }
    Widget* GetOver() const { return mOver; }
    int GetCapturedButtons() const { return mCapturedButtons; }
    int GetButtonsDown() const { return mButtonsDown; }
    WidgetPoint GetPointer() const { return mPointer; }
    bool IsPointerInWindow() const { return mPointerInWindow; }
    bool HasAppFocus() const { return mAppHasFocus; }
    const WidgetRect& GetArea() const { return mArea; }
    const WidgetRect& GetSecondArea() const { return mSecondArea; }
    int GetDefaultFlags() const { return mDefaultFlags; }
    bool IsButtonHeld() const { return mButtonHeld; }
    // Set by the scene buttons while one of them is pressed.
    void SetButtonHeld(bool held) { mButtonHeld = held; }
    // Where Widget::Draw takes its default font from (the resource manager's).
    void SetDefaultFontSource(std::function<Font*()> source) { mDefaultFontSource = std::move(source); }
    // The source's font; while the screen is drawn, the one it gave first in
    // that draw.
    Font* GetDefaultFont() const;

private:
    struct Overlay {
        Widget* widget;
        int priority;
    };

    void Enter(Widget* widget);
    void Leave(Widget* widget);
    void SendPendingMouseUps(Widget* widget, int buttons);
    static int ButtonBitOf(int code);

    IWidgetHost* mApp;
    Graphics* mCurrentGraphics = nullptr;
    std::vector<Overlay> mOverlays;
    int mLowestOverlayPriority = kNoOverlay;
    bool mAppHasFocus = true;
    Widget* mFocus = nullptr;
    Widget* mCaptured = nullptr;
    Widget* mOver = nullptr;
    int mDefaultFlags = kDefaultFlags;
    WidgetRect mArea;
    WidgetRect mSecondArea;
    bool mPointerInWindow = false;
    WidgetPoint mPointer;
    int mCapturedButtons = 0;
    int mButtonsDown = 0;
    // Buttons held since before the active screen changed.
    int mDroppedButtons = 0;
    bool mButtonHeld = false;
    std::function<Font*()> mDefaultFontSource;
    // Every widget drawn asks for the default font, and the look-up is a
    // named resource search; within one DrawScreen it is made once. Fonts
    // are released with their resource groups, never while widgets draw.
    bool mDrawingScreen = false;
    mutable bool mDrawFontKnown = false;
    mutable Font* mDrawFont = nullptr;
};

} // namespace Vela
