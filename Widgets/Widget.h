// The interactive element of the widget tree: every menu screen and dialog,
// every game screen, scene-defined button and text field is one. It adds to
// the container visibility, the disabled and focus state, a colour table,
// insets, a click callback, the hand-cursor wish, the input handlers with
// their defaults, the zoom rectangles of a screen and the resource groups a
// screen holds while it is shown.
//
// Click codes of MouseDown and MouseUp: n > 0 the left button clicked n times,
// -n the right button n times, 3 the middle button. They are split into a
// button (0 left, 1 right, 2 middle) and a click count for the Btn handlers.
//
// A widget is owned by a shared pointer elsewhere (a menu stack, a button
// controller); the tree only links it. Destroying a widget takes it out of its
// parent first; its children are unlinked, not destroyed.
#pragma once

#include "Renderer/Color.h"
#include "Widgets/WidgetContainer.h"
#include "Widgets/ZoomViewRects.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class Image;
class cResInstance;

class Widget : public WidgetContainer {
public:
    // Mouse buttons of the Btn handlers.
    static constexpr int kButtonLeft = 0;
    static constexpr int kButtonRight = 1;
    static constexpr int kButtonMiddle = 2;
    static constexpr int kClickMiddle = 3;
    static constexpr int kKeyTab = 9;

    struct Insets {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    using ClickCallback = std::function<void(Widget*)>;
    using NameList = std::vector<std::string>;

    Widget() = default;
    ~Widget() override;

    void Draw(Graphics& g) override;
    void DrawAll(int flags, Graphics& g) override;
    void AddedToManager(WidgetManager* manager) override;

    virtual void OnGlobalRightClick() {}
    virtual void OnOrderChanged() {}
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const { return mVisible; }
    virtual void SetColors(const int* values, int count);
    virtual void SetColorsRGB(const int* values, int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback) const;
    virtual Color GetColor(int index) const;
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool show);
    virtual void ResizeRect(const WidgetRect& rect);
    virtual void Resize(float x, float y, int width, int height);
    virtual void Move(float x, float y);
    virtual bool WantsFocus() { return mWantsFocus; }
    virtual void DrawOverlayAt(Graphics& g, int priority);
    virtual void DrawOverlay(Graphics&) {}
    virtual void GotFocus() { mHasFocus = true; }
    virtual void LostFocus() { mHasFocus = false; }
    virtual void KeyChar(wchar_t) {}
    virtual void KeyDown(int key);
    virtual void KeyUp(int) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseMove(int, int) {}
    virtual void MouseDownBtn(int x, int y, int button, int clicks);
    virtual void MouseDown(int x, int y, int code);
    virtual void MouseUpBtn(int, int, int, int) {}
    virtual void MouseUp(int x, int y, int code);
    virtual void MouseUpAt(int, int) {}
    virtual void MouseDrag(int, int) {}
    // A turn of the wheel over the widget: 120 a notch, positive away from the user.
    virtual void MouseWheel(int) {}
    virtual bool IsPointVisible(int, int) { return true; }
    virtual void SetWantsHandCursor(bool wants) { mWantsHandCursor = wants; }
    virtual bool WantsHandCursor() const { return mWantsHandCursor; }
    virtual bool Contains(float x, float y) const;
    virtual WidgetRect GetInsetRect() const;
    virtual bool ContainsInInsets(int x, int y) const;
    virtual WidgetPoint TransformPoint(int x, int y) const { return {x, y}; }
    virtual ZoomViewRects GetZoomRects();
    virtual bool AppliesZoomRects() { return false; }
    virtual void CollectResourceGroups(NameList&, NameList&) {}
    virtual void CollectInitialResourceGroups(NameList&, NameList&) {}
    // Screen hooks of the screen manager: another screen was pushed over this
    // one; this one became the active top screen.
    virtual void OnCoveredBy(const std::shared_ptr<Widget>&) {}
    virtual void OnActivated() {}

    // Decimal digits of a value: 1 for 0 and for negative values.
    static int CountDigits(int value);
    // Draws a non-negative value with a strip image of the digits 0 to 9 in
    // equal cells; nothing for a negative value or without an image.
    void DrawNumber(Graphics& g, int value, float x, float y, Image* digits, int spacing);

    void DeferOverlay(int priority);
    // Fetches the screen's groups (and on the first showing its initial-only
    // groups) and queues those not yet loaded for the background loader; a
    // name no manifest defines is skipped (logged).
    virtual void AcquireResourceGroups();
    // Drops every held group; answers whether one of them was loaded.
    virtual bool ReleaseResourceGroups();
    void ReleaseInitialResourceGroups();
    std::size_t GetHeldGroupCount() const { return mResourceGroups.size(); }
    bool IsFirstShow() const { return mFirstShow; }

    void SetScreenSelf(const std::shared_ptr<Widget>& self) { mScreenSelf = self; }
    std::shared_ptr<Widget> GetScreenSelf() const { return mScreenSelf.lock(); }

    bool IsDisabled() const { return mDisabled; }
    bool HasFocus() const { return mHasFocus; }
    bool IsPressed() const { return mPressed; }
    void SetPressed(bool pressed) { mPressed = pressed; }
    bool IsMouseOver() const { return mMouseOver; }
    void SetMouseOver(bool over) { mMouseOver = over; }
    std::size_t GetColorCount() const { return mColors.size(); }
    void SetInsets(const Insets& insets) { mInsets = insets; }
    void SetWantsFocusFlag(bool wants) { mWantsFocus = wants; }
    void SetClickCallback(ClickCallback callback) { mClickCallback = std::move(callback); }
    void SetTabLinks(Widget* previous, Widget* next)
    {
        mTabPrevious = previous;
        mTabNext = next;
    }
    bool WasAddedToManager() const { return mInitialised; }

protected:
    // Whether the input manager holds the key down (false without one).
    static bool IsKeyHeld(int key);

    bool mWantsHandCursor = false;
    bool mVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mPressed = false;
    bool mMouseOver = false;
    std::vector<Color> mColors;
    Insets mInsets;
    bool mWantsFocus = false;
    ClickCallback mClickCallback;
    Widget* mTabPrevious = nullptr;
    Widget* mTabNext = nullptr;
    std::map<std::string, std::shared_ptr<cResInstance>> mResourceGroups;
    bool mFirstShow = true;

private:
    void SetColorGroups(const int* values, int count, int stride);

    std::weak_ptr<Widget> mScreenSelf;
};

} // namespace Vela
