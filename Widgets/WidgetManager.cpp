/*
 * Routes frames and input through the root of the widget tree. Update and draw walk the top-level
 * children with the default flags, and the draw keeps the given Graphics in mCurrentGraphics so
 * that overlays queued by widgets during the walk can be drawn afterwards, lowest priority first.
 * The pointer handlers share mPointer, mOver, mCaptured and three button sets; MouseDown and
 * MouseUp both end in MouseMove, so hover follows every button event. Each path that drops hover
 * or capture clears the pointer before calling Leave or sending releases, so a callback that
 * re-enters the manager already sees the widget gone.
 */
#include "Widgets/WidgetManager.h"

#include "Base/ServiceRegistry.h"
#include "Renderer/Graphics.h"
#include "Widgets/InputManager.h"
#include "Widgets/Widget.h"

#include <algorithm>

namespace Vela {

namespace {

// One button's release: its bit in the button sets and the code MouseUp receives for it.
struct PendingRelease {
    int bit;
    int code;
};

// Owed releases go out left, right, middle; the right button's code is -1, which ButtonBitOf maps
// back to the right bit like any negative code.
constexpr PendingRelease kReleaseOrder[] = {
    {WidgetManager::kLeftBit, 1},
    {WidgetManager::kRightBit, -1},
    {WidgetManager::kMiddleBit, 3},
};

// With no input manager registered, Ctrl counts as not held.
bool IsCtrlHeld()
{
    const auto input = ServiceRegistry::GetInputManager();
    return input && input->IsKeyDown(InputManager::kCtrl);
}

} // namespace

WidgetManager::WidgetManager(IWidgetHost* app) : mApp(app)
{
    // The root's own manager link points at itself, so GetManager on the root returns it.
    mManager = this;
}

WidgetManager::~WidgetManager()
{
    // Focus, hover, capture and queued overlays are dropped without LostFocus, MouseLeave or
    // releases, and UnlinkChildren likewise notifies no one.
    mFocus = nullptr;
    mOver = nullptr;
    mCaptured = nullptr;
    mOverlays.clear();
    UnlinkChildren();
}

// Any negative code is the right button, kClickMiddle the middle, every other code the left.
int WidgetManager::ButtonBitOf(int code)
{
    if (code < 0)
        return kRightBit;
    return code == Widget::kClickMiddle ? kMiddleBit : kLeftBit;
}

void WidgetManager::SetScreenArea(const Rect& area, const Rect& secondArea)
{
    const auto toInts = [](const Rect& r) {
        return WidgetRect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                          static_cast<int>(r.height)};
    };
    mArea = toInts(area);
    mSecondArea = toInts(secondArea);
    // The offset is counted on both sides: an area at (80, 0) of 640 by 480 gives a root of 800 by
    // 480.
    mWidth = mArea.width + 2 * mArea.x;
    mHeight = mArea.height + 2 * mArea.y;
}

bool WidgetManager::UpdateFrame()
{
    // The stamp equals the number of UpdateFrame calls so far; UpdateFrameTimed advances neither
    // the count nor the stamp.
    ++mUpdateCount;
    mUpdateStamp = mUpdateCount;
    UpdateAll(mDefaultFlags);
    return mDirty;
}

bool WidgetManager::UpdateFrameTimed(float dt)
{
    UpdateAllF(mDefaultFlags, dt);
    return mDirty;
}

bool WidgetManager::DrawScreen()
{
    Graphics g;
    return DrawScreen(g);
}

bool WidgetManager::DrawScreen(Graphics& g)
{
    // A copy, so a draw that adds or removes a top-level widget does not disturb this loop.
    const std::vector<Widget*> screens(mChildren.begin(), mChildren.end());
    const bool anyDirty = std::any_of(screens.begin(), screens.end(), [](Widget* w) { return w->IsDirty(); });
    // Overlays left queued by an earlier draw are discarded.
    mLowestOverlayPriority = kNoOverlay;
    mOverlays.clear();
    mCurrentGraphics = &g;
    // The font kept for this draw is forgotten however the draw ends.
    struct DrawFontScope {
        WidgetManager& manager;
        explicit DrawFontScope(WidgetManager& drawing) : manager(drawing) { manager.mDrawingScreen = true; }
        ~DrawFontScope()
        {
            manager.mDrawingScreen = false;
            manager.mDrawFontKnown = false;
            manager.mDrawFont = nullptr;
        }
    } drawFontScope(*this);
    bool drew = false;
    if (anyDirty) {
        Graphics base(g);
        // A top-level widget at (10, 20) in an area at (80, 0) is drawn at (-70, 20) of g.
        base.Translate(static_cast<float>(-mArea.x), static_cast<float>(-mArea.y));
        for (Widget* widget : screens) {
            // A widget removed by an earlier one's draw is skipped.
            if (!widget->IsDirty() || !widget->IsVisible() || !HasChild(widget))
                continue;
            Graphics placed(base);
            placed.Translate(widget->GetX(), widget->GetY());
            widget->DrawAll(mDefaultFlags, placed);
            // Cleared only after drawing, so a hidden or removed screen keeps its flag for a later
            // DrawScreen.
            widget->SetDirtyFlag(false);
            drew = true;
        }
    }
    // With the kNoOverlay limit every queued level is drawn, including overlays queued by other
    // overlays, until none remains.
    FlushDeferredOverlays(kNoOverlay);
    mCurrentGraphics = nullptr;
    return drew;
}

Font* WidgetManager::GetDefaultFont() const
{
    if (!mDefaultFontSource)
        return nullptr;
    // Outside a screen draw every call asks the source again.
    if (!mDrawingScreen)
        return mDefaultFontSource();
    // Tracked by a flag rather than by null, so a source that gives null is also asked only once
    // per draw.
    if (!mDrawFontKnown) {
        mDrawFont = mDefaultFontSource();
        mDrawFontKnown = true;
    }
    return mDrawFont;
}

void WidgetManager::AddDeferredOverlay(Widget* widget, int priority)
{
    if (!widget)
        return;
    mOverlays.push_back(Overlay{widget, priority});
    mLowestOverlayPriority = std::min(mLowestOverlayPriority, priority);
}

void WidgetManager::FlushDeferredOverlays(int limit)
{
    // Each pass draws the overlays at mLowestOverlayPriority and collects the smallest other
    // priority still queued: queued priorities 5, 2, 5 draw the 2, then both 5s. Once the next
    // level reaches the limit the rest stay queued, with mLowestOverlayPriority set to that level.
    for (;;) {
        int next = kNoOverlay;
        // By index: an overlay may queue another one while it draws.
        for (std::size_t i = 0; i < mOverlays.size(); ++i) {
            const Overlay entry = mOverlays[i];
            if (!entry.widget)
                continue;
            if (entry.priority != mLowestOverlayPriority) {
                next = std::min(next, entry.priority);
                continue;
            }
            // Marked done before drawing, so a later pass skips it; done slots stay in the vector
            // until every level is drawn.
            mOverlays[i].widget = nullptr;
            // Outside a draw the overlays of this level are dropped unseen.
            if (!mCurrentGraphics)
                continue;
            Graphics placed(*mCurrentGraphics);
            placed.Translate(static_cast<float>(-mArea.x), static_cast<float>(-mArea.y));
            placed.Translate(entry.widget->GetX(), entry.widget->GetY());
            entry.widget->DrawOverlayAt(placed, entry.priority);
        }
        mLowestOverlayPriority = next;
        if (next == kNoOverlay) {
            mOverlays.clear();
            return;
        }
        if (next >= limit)
            return;
    }
}

void WidgetManager::GotAppFocus()
{
    // Repeated notices change nothing, so the focus widget gets one GotFocus or LostFocus per
    // change.
    if (mAppHasFocus)
        return;
    mAppHasFocus = true;
    if (mFocus)
        mFocus->GotFocus();
}

void WidgetManager::LostAppFocus()
{
    if (!mAppHasFocus)
        return;
    // Releases made while the application is inactive are not seen, so the button sets restart
    // empty; capture is kept.
    mButtonsDown = 0;
    mDroppedButtons = 0;
    mAppHasFocus = false;
    if (mFocus)
        mFocus->LostFocus();
}

void WidgetManager::ReleaseMouseButtons()
{
    if (!mCaptured || mCapturedButtons == 0)
        return;
    Widget* widget = mCaptured;
    const int buttons = mCapturedButtons;
    // Capture is cleared before the releases go out, so a MouseUp handler already sees none.
    mCapturedButtons = 0;
    mCaptured = nullptr;
    SendPendingMouseUps(widget, buttons);
}

void WidgetManager::DropPress()
{
    // Every held button is marked, and MouseDown ignores a repeated press of it until MouseUp
    // clears the bit.
    mDroppedButtons |= mButtonsDown;
    // Without hover the releases are no click of the screen that is gone.
    if (mCaptured && mCaptured == mOver) {
        mOver = nullptr;
        Leave(mCaptured);
    }
    ReleaseMouseButtons();
}

void WidgetManager::Enter(Widget* widget)
{
    widget->SetMouseOver(true);
    widget->MouseEnter();
    if (widget->WantsHandCursor())
        widget->ShowHandCursor(true);
}

void WidgetManager::Leave(Widget* widget)
{
    widget->SetMouseOver(false);
    widget->MouseLeave();
    if (widget->WantsHandCursor())
        widget->ShowHandCursor(false);
}

void WidgetManager::SendPendingMouseUps(Widget* widget, int buttons)
{
    for (const PendingRelease& release : kReleaseOrder) {
        if ((buttons & release.bit) == 0)
            continue;
        // Each release is at the last pointer position in the widget's coordinates: pointer (300,
        // 200) and widget origin (250, 180) give MouseUp(50, 20, code).
        widget->SetPressed(false);
        const WidgetPoint origin = widget->GetAbsolutePos();
        widget->MouseUp(mPointer.x - origin.x, mPointer.y - origin.y, release.code);
    }
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int& localX, int& localY)
{
    Widget* hit = FindWidgetAt(x, y, mDefaultFlags, localX, localY);
    // A disabled front-most hit gives null, not the widget behind it.
    return hit && !hit->IsDisabled() ? hit : nullptr;
}

bool WidgetManager::MouseMove(int x, int y)
{
    const WidgetPoint previous = mPointer;
    mPointer = {x, y};
    int localX = 0;
    int localY = 0;
    Widget* hit = GetWidgetAt(x, y, localX, localY);
    // When hover changes the new widget gets MouseMove even if the pointer did not move; otherwise
    // MouseMove goes out only when the position changed.
    if (hit != mOver) {
        Widget* old = mOver;
        mOver = nullptr;
        if (old)
            Leave(old);
        mOver = hit;
        if (hit) {
            Enter(hit);
            hit->MouseMove(localX, localY);
        }
        return true;
    }
    if (hit && previous != mPointer)
        hit->MouseMove(localX, localY);
    return true;
}

bool WidgetManager::MousePosition(int x, int y)
{
    // While a captured button is held, position reports are drags.
    if (mCapturedButtons != 0)
        return MouseDrag(x, y);
    mPointerInWindow = true;
    return MouseMove(x, y);
}

bool WidgetManager::MouseDrag(int x, int y)
{
    mPointerInWindow = true;
    mPointer = {x, y};
    // During a drag only the captured widget may keep hover.
    if (mOver && mOver != mCaptured) {
        Widget* old = mOver;
        mOver = nullptr;
        Leave(old);
    }
    if (!mCaptured)
        return true;
    const WidgetPoint origin = mCaptured->GetAbsolutePos();
    mCaptured->MouseDrag(x - origin.x, y - origin.y);
    int localX = 0;
    int localY = 0;
    Widget* hit = GetWidgetAt(x, y, localX, localY);
    // The captured widget regains hover when the pointer returns over it and loses it elsewhere.
    if (hit && hit == mCaptured) {
        if (!mOver) {
            mOver = mCaptured;
            Enter(mCaptured);
        }
    } else if (mOver) {
        Widget* old = mOver;
        mOver = nullptr;
        Leave(old);
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int code)
{
    const int bit = ButtonBitOf(code);
    // A press held since before the screen changed, delivered again, is not
    // one of the new screen's.
    if ((mDroppedButtons & bit) != 0)
        return MouseMove(x, y);
    mButtonsDown |= bit;
    // A right press first reaches every top-level widget, front-most first, skipping any removed
    // by an earlier handler.
    if (code == -1) {
        const std::vector<Widget*> screens(mChildren.begin(), mChildren.end());
        for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
            if (HasChild(*it))
                (*it)->OnGlobalRightClick();
        }
    }
    // Hover is settled first, so the pressed widget has had MouseEnter before its MouseDown.
    MouseMove(x, y);
    int localX = 0;
    int localY = 0;
    Widget* hit = GetWidgetAt(x, y, localX, localY);
    // Another button on the same widget joins its capture; a press elsewhere first settles the old
    // capture's owed releases.
    if (mCaptured && hit != mCaptured) {
        Widget* old = mCaptured;
        const int owed = mCapturedButtons;
        mCapturedButtons = 0;
        SendPendingMouseUps(old, owed);
    }
    mCapturedButtons |= bit;
    // With nothing hit the capture is null but the bit stays set, so position reports go to
    // MouseDrag until the release.
    mCaptured = hit;
    if (!hit)
        return true;
    if (hit->WantsFocus())
        SetFocus(hit);
    hit->SetPressed(true);
    hit->MouseDown(localX, localY, code);
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int code)
{
    const int bit = ButtonBitOf(code);
    mButtonsDown &= ~bit;
    mDroppedButtons &= ~bit;
    // Only a button the captured widget holds produces a MouseUp; capture ends with its last
    // button.
    if (mCaptured && (mCapturedButtons & bit) != 0) {
        Widget* widget = mCaptured;
        mCapturedButtons &= ~bit;
        if (mCapturedButtons == 0)
            mCaptured = nullptr;
        widget->SetPressed(false);
        // In the widget's own coordinates, as drags are, also for a nested widget.
        const WidgetPoint origin = widget->GetAbsolutePos();
        widget->MouseUp(x - origin.x, y - origin.y, code);
    } else {
        mCapturedButtons &= ~bit;
    }
    return MouseMove(x, y);
}

bool WidgetManager::MouseWheel(int x, int y, int delta)
{
    int localX = 0;
    int localY = 0;
    // The captured widget gets the wheel even when the pointer is elsewhere.
    Widget* target = mCaptured ? mCaptured : GetWidgetAt(x, y, localX, localY);
    if (target)
        target->MouseWheel(delta);
    return true;
}

bool WidgetManager::MouseExit()
{
    mPointerInWindow = false;
    if (!mOver)
        return true;
    Widget* old = mOver;
    mOver = nullptr;
    Leave(old);
    return true;
}

bool WidgetManager::KeyDown(int key)
{
    if (mFocus)
        mFocus->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    // Only the key-up and character of Tab are swallowed while Ctrl is held; KeyDown still reaches
    // the focus.
    if (key == Widget::kKeyTab && IsCtrlHeld())
        return true;
    if (mFocus)
        mFocus->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(wchar_t character)
{
    if (character == static_cast<wchar_t>(Widget::kKeyTab) && IsCtrlHeld())
        return true;
    if (mFocus)
        mFocus->KeyChar(character);
    return true;
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocus)
        return;
    Widget* old = mFocus;
    mFocus = nullptr;
    // Without application focus the old widget already had its LostFocus.
    if (old && mAppHasFocus)
        old->LostFocus();
    // A null widget, or one linked to another manager, leaves the focus empty.
    if (!widget || widget->GetManager() != this)
        return;
    mFocus = widget;
    if (mAppHasFocus)
        widget->GotFocus();
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    if (!widget)
        return;
    // Slots are cleared rather than erased, since a flush may be walking the vector by index.
    for (Overlay& overlay : mOverlays) {
        if (overlay.widget == widget)
            overlay.widget = nullptr;
    }
    if (widget == mOver) {
        mOver = nullptr;
        Leave(widget);
    }
    if (widget == mCaptured) {
        mCaptured = nullptr;
        const int owed = mCapturedButtons;
        mCapturedButtons = 0;
        SendPendingMouseUps(widget, owed);
    }
    if (widget == mFocus) {
        mFocus = nullptr;
        widget->LostFocus();
    }
}

void WidgetManager::RemoveChild(Widget* widget)
{
    // The capture is dropped here without sending the owed releases.
    if (widget && widget == mCaptured)
        mCaptured = nullptr;
    WidgetContainer::RemoveChild(widget);
}

void WidgetManager::RecheckMouse()
{
    // While a widget is captured only loss of hover is checked; hover returns at the next drag.
    if (mCaptured) {
        int localX = 0;
        int localY = 0;
        if (mOver && GetWidgetAt(mPointer.x, mPointer.y, localX, localY) != mCaptured) {
            Widget* old = mOver;
            mOver = nullptr;
            Leave(old);
        }
        return;
    }
    // A replayed move at the last position re-evaluates hover.
    if (mPointerInWindow)
        MouseMove(mPointer.x, mPointer.y);
}

} // namespace Vela
