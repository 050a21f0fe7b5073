// The base of every screen and control: a rectangle in game pixels with
// visibility, a disabled flag, focus, input hooks and a timed update. A widget
// pushed as a screen remembers itself weakly (its screen-self reference), and
// holds the resource groups it needs while it is shown.
#pragma once

#include "Framework/Widgets/WidgetContainer.h"
#include "Framework/Widgets/ZoomViewRects.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vela {

class cResInstance;

class Widget : public WidgetContainer {
public:
    Widget() = default;

    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }
    void SetDisabled(bool disabled);
    bool IsDisabled() const { return mDisabled; }
    void Resize(float x, float y, int width, int height);
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Game pixels, relative to the parent.
    bool Contains(float x, float y) const;

    void SetScreenSelf(const std::shared_ptr<Widget>& self) { mScreenSelf = self; }
    std::shared_ptr<Widget> GetScreenSelf() const { return mScreenSelf.lock(); }

    // Draws this widget and then its children, when visible.
    void DrawAll(Graphics& g);

    virtual void Draw(Graphics&) {}
    virtual void Update() {}
    virtual void UpdateTimed(float) {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnCoveredBy(const std::shared_ptr<Widget>&) {}
    virtual void OnActivated() {}
    virtual void OnGotFocus() { mHasFocus = true; }
    virtual void OnLostFocus() { mHasFocus = false; }
    virtual void OnMouseMove(float, float) {}
    virtual void OnMouseDown(float, float, int) {}
    virtual void OnMouseUp(float, float, int) {}
    virtual void OnKeyDown(int) {}
    virtual void OnKeyUp(int) {}
    virtual void OnKeyChar(wchar_t) {}
    virtual ZoomViewRects GetZoomRects();
    virtual bool AppliesZoomRects() { return false; }

    // The groups named by SetResourceGroups are fetched from the resource
    // manager (atlas descriptions read first) and held while the screen shows.
    void SetResourceGroups(std::vector<std::string> groups, std::vector<std::string> initialGroups = {});
    virtual void AcquireResourceGroups();
    // Answers whether any released group was loaded.
    virtual bool ReleaseResourceGroups();
    virtual void ReleaseInitialResourceGroups();
    std::size_t GetHeldGroupCount() const { return mHeldGroups.size(); }

    bool HasFocus() const { return mHasFocus; }

protected:
    float mX = 0.0f;
    float mY = 0.0f;
    int mWidth = 0;
    int mHeight = 0;
    bool mVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;

private:
    void Acquire(const std::vector<std::string>& names);

    std::weak_ptr<Widget> mScreenSelf;
    std::vector<std::string> mResourceGroups;
    std::vector<std::string> mInitialGroups;
    std::vector<std::pair<std::string, std::shared_ptr<cResInstance>>> mHeldGroups;
    bool mShownBefore = false;
};

} // namespace Vela
