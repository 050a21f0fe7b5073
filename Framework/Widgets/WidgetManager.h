// The root of the widget tree of one application. Screens are its children.
// It draws the visible top-level widgets, runs their updates, tracks the focus
// widget, the widget under the mouse and the widget that captured the mouse
// while a button is held, and hands input events to them in game pixels.
#pragma once

#include "Framework/Rect.h"
#include "Framework/Widgets/WidgetContainer.h"

#include <memory>

namespace Vela {

class VelaAppBase;

class WidgetManager : public WidgetContainer {
public:
    explicit WidgetManager(VelaAppBase* app);

    void RemoveChild(Widget* widget) override;
    void SetFocus(const std::shared_ptr<Widget>& widget);
    std::shared_ptr<Widget> GetFocus() const { return mFocus.lock(); }
    // Clears the focus, hover and capture references to a widget.
    void ForgetWidget(Widget* widget);

    // Advances the update count and runs every widget's update.
    bool UpdateFrame();
    void UpdateFrameTimed(float seconds);
    void DrawScreen(Graphics& g);
    void SetScreenArea(const Rect& gameArea, const Rect& drawArea);
    const Rect& GetScreenArea() const { return mGameArea; }
    int GetUpdateCount() const { return mUpdateCount; }
    VelaAppBase* GetApp() const { return mApp; }

    void GotAppFocus();
    void LostAppFocus();
    void ReleaseMouseButtons();
    bool HasFocusOfApp() const { return mAppHasFocus; }

    // Input in game pixels; buttons 1 left, 2 middle, 3 right.
    void MouseMove(float x, float y);
    void MouseDown(float x, float y, int button);
    void MouseUp(float x, float y, int button);
    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    void KeyChar(wchar_t character);

private:
    // The topmost enabled, visible screen under the point.
    std::shared_ptr<Widget> WidgetAt(float x, float y) const;

    VelaAppBase* mApp;
    std::weak_ptr<Widget> mFocus;
    std::weak_ptr<Widget> mCaptured;
    int mHeldButtons = 0;
    bool mAppHasFocus = true;
    int mUpdateCount = 0;
    Rect mGameArea;
    Rect mDrawArea;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
};

} // namespace Vela
