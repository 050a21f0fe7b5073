/*
 * Routes mouse and key input to the top-level widgets and tracks focus and mouse capture through
 * weak references, so a destroyed widget stops receiving events. Mouse events go to the captured
 * widget if there is one, else to the topmost screen under the point, in coordinates relative to
 * that widget. A press captures its target; the capture ends when the last held button is
 * released, on ForgetWidget or on ReleaseMouseButtons.
 */
#include "Framework/Widgets/WidgetManager.h"

#include "Framework/Widgets/Widget.h"
#include "Renderer/Renderer/Graphics.h"

namespace Vela {

namespace {

int ButtonBit(int button)
{
    // Buttons 1 to 3 map to bits 2, 4 and 8; any other number yields 0 and leaves the held mask
    // unchanged.
    return button >= 1 && button <= 3 ? 1 << button : 0;
}

} // namespace

WidgetManager::WidgetManager(VelaAppBase* app) : mApp(app)
{
    // The root is its own manager, so AddChild passes this pointer to every subtree added to it.
    mManager = this;
}

void WidgetManager::RemoveChild(Widget* widget)
{
    ForgetWidget(widget);
    WidgetContainer::RemoveChild(widget);
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    if (mFocus.lock().get() == widget)
        mFocus.reset();
    if (mCaptured.lock().get() == widget) {
        mCaptured.reset();
        mHeldButtons = 0;
    }
}

void WidgetManager::SetFocus(const std::shared_ptr<Widget>& widget)
{
    auto old = mFocus.lock();
    if (old == widget)
        return;
    // Focus callbacks wait while the app is inactive; GotAppFocus later delivers OnGotFocus to the
    // stored widget.
    if (old && mAppHasFocus)
        old->OnLostFocus();
    mFocus = widget;
    if (widget && mAppHasFocus)
        widget->OnGotFocus();
}

bool WidgetManager::UpdateFrame()
{
    ++mUpdateCount;
    UpdateChildren();
    return true;
}

void WidgetManager::UpdateFrameTimed(float seconds)
{
    UpdateChildrenTimed(seconds);
}

void WidgetManager::DrawScreen(Graphics& g)
{
    DrawChildren(g);
    mDirty = false;
}

void WidgetManager::SetScreenArea(const Rect& gameArea, const Rect& drawArea)
{
    mGameArea = gameArea;
    mDrawArea = drawArea;
}

void WidgetManager::GotAppFocus()
{
    mAppHasFocus = true;
    if (auto focus = mFocus.lock())
        focus->OnGotFocus();
}

void WidgetManager::LostAppFocus()
{
    if (auto focus = mFocus.lock())
        focus->OnLostFocus();
    mAppHasFocus = false;
}

void WidgetManager::ReleaseMouseButtons()
{
    auto captured = mCaptured.lock();
    const int held = mHeldButtons;
    // State is cleared before the callbacks, so a handler that captures again is not undone.
    mCaptured.reset();
    mHeldButtons = 0;
    if (!captured)
        return;
    for (int button : {1, 3, 2}) {
        if (held & ButtonBit(button))
            captured->OnMouseUp(mMouseX - captured->GetX(), mMouseY - captured->GetY(), button);
    }
}

std::shared_ptr<Widget> WidgetManager::WidgetAt(float x, float y) const
{
    // Reverse order visits the highest z priority first, so that screen wins where screens
    // overlap.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        const auto& child = *it;
        if (child->IsVisible() && !child->IsDisabled() && child->Contains(x, y))
            return child;
    }
    return nullptr;
}

void WidgetManager::MouseMove(float x, float y)
{
    mMouseX = x;
    mMouseY = y;
    auto target = mCaptured.lock();
    if (!target)
        target = WidgetAt(x, y);
    if (target)
        target->OnMouseMove(x - target->GetX(), y - target->GetY());
}

void WidgetManager::MouseDown(float x, float y, int button)
{
    mMouseX = x;
    mMouseY = y;
    auto target = mCaptured.lock();
    if (!target)
        target = WidgetAt(x, y);
    if (!target)
        return;
    mCaptured = target;
    mHeldButtons |= ButtonBit(button);
    target->OnMouseDown(x - target->GetX(), y - target->GetY(), button);
}

void WidgetManager::MouseUp(float x, float y, int button)
{
    mMouseX = x;
    mMouseY = y;
    auto target = mCaptured.lock();
    // With left then right pressed the mask is 2 | 8 = 10; releasing left leaves 8 and keeps the
    // capture, and releasing right empties the mask, yet that release still reaches the widget
    // that held the capture.
    mHeldButtons &= ~ButtonBit(button);
    if (mHeldButtons == 0)
        mCaptured.reset();
    if (!target)
        target = WidgetAt(x, y);
    if (target)
        target->OnMouseUp(x - target->GetX(), y - target->GetY(), button);
}

void WidgetManager::KeyDown(int virtualKey)
{
    if (auto focus = mFocus.lock())
        focus->OnKeyDown(virtualKey);
}

void WidgetManager::KeyUp(int virtualKey)
{
    if (auto focus = mFocus.lock())
        focus->OnKeyUp(virtualKey);
}

void WidgetManager::KeyChar(wchar_t character)
{
    if (auto focus = mFocus.lock())
        focus->OnKeyChar(character);
}

} // namespace Vela
