/*
 * Implements the base widget's state changes, drawing and holding of resource groups. A setter
 * that changes something calls MarkDirty, and a visibility change also calls the OnShow or OnHide
 * hook. DrawAll draws the widget and its subtree inside a translated graphics state. Group names
 * go from SetResourceGroups to AcquireResourceGroups, which looks them up in the resource manager
 * and keeps them in mHeldGroups until one of the release calls drops them.
 */
#include "Framework/Widgets/Widget.h"

#include "Framework/IResourceManager.h"
#include "Framework/System.h"
#include "Framework/VelaAppBase.h"
#include "Framework/Widgets/IZoomManager.h"
#include "Framework/Widgets/WidgetManager.h"
#include "Renderer/Renderer/Graphics.h"

#include <algorithm>

namespace Vela {

void Widget::SetVisible(bool visible)
{
    // Returning when nothing changes keeps OnShow and OnHide from firing twice for the same state.
    if (mVisible == visible)
        return;
    mVisible = visible;
    MarkDirty();
    if (visible)
        OnShow();
    else
        OnHide();
}

void Widget::SetDisabled(bool disabled)
{
    mDisabled = disabled;
    // Only disabling tells the manager, which drops focus and mouse capture on this widget;
    // enabling again restores neither.
    if (disabled && mManager)
        mManager->ForgetWidget(this);
}

void Widget::Resize(float x, float y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
}

bool Widget::Contains(float x, float y) const
{
    // Half-open in both axes: a widget at x 10 with width 100 contains x 10 but not x 110.
    return x >= mX && y >= mY && x < mX + static_cast<float>(mWidth) && y < mY + static_cast<float>(mHeight);
}

void Widget::DrawAll(Graphics& g)
{
    if (!mVisible)
        return;
    // A widget that applies zoom rectangles updates the app's view transform before any of its
    // drawing.
    if (AppliesZoomRects()) {
        if (auto app = gApp)
            app->UpdateViewTransform(this);
    }
    // Children draw inside the pushed state, so their positions add to this widget's, and PopState
    // removes the translation before siblings draw.
    g.PushState();
    g.Translate(mX, mY);
    Draw(g);
    DrawChildren(g);
    g.PopState();
    mDirty = false;
}

ZoomViewRects Widget::GetZoomRects()
{
    if (auto zoom = System::GetZoomManager())
        return zoom->GetSetup();
    return ZoomViewRects{};
}

void Widget::SetResourceGroups(std::vector<std::string> groups, std::vector<std::string> initialGroups)
{
    mResourceGroups = std::move(groups);
    mInitialGroups = std::move(initialGroups);
}

void Widget::AcquireResourceGroups()
{
    Acquire(mResourceGroups);
    if (!mShownBefore)
        Acquire(mInitialGroups);
    mShownBefore = true;
}

void Widget::Acquire(const std::vector<std::string>& names)
{
    auto resources = System::GetResourceManager();
    if (!resources)
        return;
    bool queued = false;
    for (const std::string& name : names) {
        resources->LoadGroupAtlases(name);
        auto group = resources->GetResourceGroup(name);
        if (!group)
            continue;
        // The request is evaluated before the ||, so every unloaded group is requested even after
        // queued is true; a found group is held whether or not it was loaded.
        if (!resources->IsGroupLoaded(group))
            queued = resources->RequestGroupPreload(group) || queued;
        mHeldGroups.push_back({name, std::move(group)});
    }
    if (queued)
        resources->StartBackgroundPreload();
}

bool Widget::ReleaseResourceGroups()
{
    auto resources = System::GetResourceManager();
    bool anyLoaded = false;
    for (const auto& held : mHeldGroups)
        anyLoaded = anyLoaded || (resources && resources->IsGroupLoaded(held.second));
    mHeldGroups.clear();
    return anyLoaded;
}

void Widget::ReleaseInitialResourceGroups()
{
    const auto initial = [this](const std::pair<std::string, std::shared_ptr<cResInstance>>& held) {
        return std::find(mInitialGroups.begin(), mInitialGroups.end(), held.first) != mInitialGroups.end();
    };
    mHeldGroups.erase(std::remove_if(mHeldGroups.begin(), mHeldGroups.end(), initial), mHeldGroups.end());
}

} // namespace Vela
