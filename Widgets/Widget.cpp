/*
 * Implements Widget's behaviour on top of the container. Drawing starts by resetting graphics
 * state, and visibility, enabled state and geometry changes mark the widget dirty for repaint.
 * Mouse click codes are decoded into a button and a click count. Colour tables grow on demand.
 * Screens fetch, preload and drop resource groups through the registry's resource manager. Most
 * actions that touch the manager do nothing while the widget is not attached to one.
 */
#include "Widgets/Widget.h"

#include "Base/IResourceManager.h"
#include "Base/Log.h"
#include "Base/OSServices.h"
#include "Base/ServiceRegistry.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/IWidgetHost.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/InputManager.h"
#include "Widgets/WidgetManager.h"

#include <cstdlib>

namespace Vela {

namespace {

// Cursor ids passed to the cursor manager by ShowHandCursor.
constexpr int kHandCursor = 1;
constexpr int kArrowCursor = 0;

} // namespace

bool Widget::IsKeyHeld(int key)
{
    const auto input = ServiceRegistry::GetInputManager();
    return input && input->IsKeyDown(key);
}

Widget::~Widget()
{
    if (mParent)
        mParent->RemoveChild(this);
    UnlinkChildren();
}

void Widget::Draw(Graphics& g)
{
    // Gives each widget a known starting state: opaque white, blending on, linear filtering,
    // clamped wrap, no pixel snapping, and the manager's default font (or none while detached).
    g.SetColor(Color(255, 255, 255, 255));
    g.SetDrawMode(0);
    g.SetStateFlag(true);
    g.SetBlendingEnabled(true);
    g.SetLinearFilter(true);
    g.SetPixelSnapping(false);
    g.SetWrapMode(kWrapClamp);
    g.SetFont(mManager ? mManager->GetDefaultFont() : nullptr);
}

void Widget::DrawAll(int flags, Graphics& g)
{
    // Only widgets that apply zoom rectangles have the host set the view transform before they and
    // their children draw.
    if (mManager && AppliesZoomRects()) {
        if (IWidgetHost* app = mManager->GetApp())
            app->UpdateViewTransform(this);
    }
    WidgetContainer::DrawAll(flags, g);
}

void Widget::AddedToManager(WidgetManager* manager)
{
    WidgetContainer::AddedToManager(manager);
    // OnInit runs on the first attachment only; detaching and attaching again does not repeat it.
    if (mInitialised)
        return;
    mInitialised = true;
    OnInit();
}

void Widget::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    // Hiding needs a full mark because what lay underneath must be repainted too. Showing only
    // needs the widget itself redrawn.
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();
    // The widget under the pointer may have changed.
    if (mManager)
        mManager->RecheckMouse();
}

void Widget::SetColorGroups(const int* values, int count, int stride)
{
    // The table is replaced, not merged. A null array leaves it empty.
    mColors.clear();
    if (!values)
        count = 0;
    for (int i = 0; i < count; ++i) {
        const int* c = values + static_cast<std::ptrdiff_t>(i) * stride;
        // A stride of 3 gives opaque colours. For example, RGB values {10,20,30, 40,50,60} with
        // count 2 become (10,20,30,255) and (40,50,60,255).
        SetColor(i, Color(c[0], c[1], c[2], stride == 4 ? c[3] : 255));
    }
    MarkDirty();
}

void Widget::SetColors(const int* values, int count)
{
    SetColorGroups(values, count, 4);
}

void Widget::SetColorsRGB(const int* values, int count)
{
    SetColorGroups(values, count, 3);
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0) {
        LOG_WARNING("colour index %d is refused", index);
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    // Growing fills any gap with opaque black. SetColor(2, red) on an empty table gives [black,
    // black, red].
    if (mColors.size() <= slot)
        mColors.resize(slot + 1, Color(0, 0, 0, 255));
    mColors[slot] = color;
    MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& fallback) const
{
    // An index out of range, negative or past the end, never fails; it answers the fallback.
    if (index < 0 || static_cast<std::size_t>(index) >= mColors.size())
        return fallback;
    return mColors[static_cast<std::size_t>(index)];
}

Color Widget::GetColor(int index) const
{
    return GetColorOr(index, Color(0, 0, 0, 255));
}

void Widget::SetDisabled(bool disabled)
{
    if (disabled != mDisabled) {
        mDisabled = disabled;
        // A disabled widget must not stay the manager's hover or focus target, so the manager
        // forgets it.
        if (disabled && mManager)
            mManager->ForgetWidget(this);
        MarkDirty();
    }
    // This check runs even when the state did not change, so re-enabling an enabled widget still
    // rechecks hover.
    if (disabled || !mManager)
        return;
    // An enabled widget under a pointer that does not move gets its hover back.
    const WidgetPoint pointer = mManager->GetPointer();
    if (Contains(static_cast<float>(pointer.x), static_cast<float>(pointer.y)))
        mManager->MouseMove(pointer.x, pointer.y);
}

void Widget::ShowHandCursor(bool show)
{
    if (!mManager)
        return;
    // The call has no effect while the widget is detached from a manager.
    if (auto cursor = ServiceRegistry::GetCursorManager())
        cursor->SetCursor(show ? kHandCursor : kArrowCursor);
}

void Widget::ResizeRect(const WidgetRect& rect)
{
    Resize(static_cast<float>(rect.x), static_cast<float>(rect.y), rect.width, rect.height);
}

void Widget::Resize(float x, float y, int width, int height)
{
    // An unchanged geometry returns early and marks nothing dirty.
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
}

void Widget::Move(float x, float y)
{
    Resize(x, y, mWidth, mHeight);
}

void Widget::DrawOverlayAt(Graphics& g, int)
{
    DrawOverlay(g);
}

void Widget::KeyDown(int key)
{
    if (key != kKeyTab || !mManager)
        return;
    // Shift+Tab follows the backward link. An unset link leaves focus where it is.
    Widget* target = IsKeyHeld(InputManager::kShift) ? mTabPrevious : mTabNext;
    if (target)
        mManager->SetFocus(target);
}

void Widget::MouseDownBtn(int, int, int button, int)
{
    if (button == kButtonLeft && mClickCallback)
        mClickCallback(this);
}

void Widget::MouseDown(int x, int y, int code)
{
    // Code 3 always means the middle button with one click, so a left triple click cannot be told
    // apart. Code -2, for example, becomes the right button with 2 clicks.
    if (code == kClickMiddle)
        MouseDownBtn(x, y, kButtonMiddle, 1);
    else
        MouseDownBtn(x, y, code < 0 ? kButtonRight : kButtonLeft, std::abs(code));
}

void Widget::MouseUp(int x, int y, int code)
{
    // MouseUpAt hears every release before the button-specific handler.
    MouseUpAt(x, y);
    if (code == kClickMiddle)
        MouseUpBtn(x, y, kButtonMiddle, 1);
    else
        MouseUpBtn(x, y, code < 0 ? kButtonRight : kButtonLeft, std::abs(code));
}

bool Widget::Contains(float x, float y) const
{
    // The rectangle is half-open. With x 10 and width 5, 10 is inside and 15 is outside.
    return x >= mX && x < mX + static_cast<float>(mWidth) && y >= mY && y < mY + static_cast<float>(mHeight);
}

WidgetRect Widget::GetInsetRect() const
{
    return {static_cast<int>(mX) + mInsets.left, static_cast<int>(mY) + mInsets.top,
            mWidth - mInsets.left - mInsets.right, mHeight - mInsets.top - mInsets.bottom};
}

bool Widget::ContainsInInsets(int x, int y) const
{
    return GetInsetRect().Contains(x, y);
}

ZoomViewRects Widget::GetZoomRects()
{
    if (auto zoom = ServiceRegistry::GetZoomManager())
        return zoom->GetDefaultViewRects();
    return {};
}

int Widget::CountDigits(int value)
{
    int digits = 1;
    // The power is a long long so that passing the largest ints cannot overflow. For example, 999
    // gives 3 and 1000 gives 4.
    for (long long power = 10; power <= value; power *= 10)
        ++digits;
    return digits;
}

void Widget::DrawNumber(Graphics& g, int value, float x, float y, Image* digits, int spacing)
{
    if (!digits || value < 0)
        return;
    const int count = CountDigits(value);
    // The strip's width divided by ten gives one cell: a 200-pixel strip gives 20-pixel cells.
    const int cell = digits->GetWidthInt() / 10;
    long long divisor = 10;
    // The loop finds the first power of ten above the value; each pass then divides it once to
    // peel digits from the left. For 407, the divisor 1000 yields 4, 0 and then 7.
    while (divisor <= value)
        divisor *= 10;
    for (int j = 0; j < count; ++j) {
        const float left = x + static_cast<float>(j * (cell + spacing));
        divisor /= 10;
        const int digit = static_cast<int>((value / divisor) % 10);
        // Each digit gets its own clone clipped to one cell. The strip is shifted left by cell ×
        // digit so that only that digit's cell shows through the clip.
        auto clip = g.Clone();
        clip->ClipRect(left, y, static_cast<float>(cell), digits->GetHeight());
        clip->DrawImage(digits, left - static_cast<float>(cell * digit), y);
    }
}

void Widget::DeferOverlay(int priority)
{
    if (mManager)
        mManager->AddDeferredOverlay(this, priority);
}

void Widget::AcquireResourceGroups()
{
    NameList groups;
    NameList atlasGroups;
    const auto os = ServiceRegistry::GetOsServices();
    // With the platform capability, initial groups are never collected and the first showing
    // counts as over.
    const bool skipInitial = os && os->HasPlatformCapability();
    if (mFirstShow && !skipInitial)
        CollectInitialResourceGroups(groups, atlasGroups);
    else
        mFirstShow = false;
    CollectResourceGroups(groups, atlasGroups);
    if (groups.empty())
        return;
    const auto resources = ServiceRegistry::GetResourceManager();
    if (!resources) {
        LOG_WARNING("no resource manager: %zu resource groups of a screen are not loaded", groups.size());
        return;
    }
    bool loadingNeeded = false;
    for (const std::string& name : groups) {
        // A group already held from an earlier acquisition is reused rather than fetched again.
        auto& held = mResourceGroups[name];
        if (!held)
            held = resources->GetResourceGroup(name);
        if (!held) {
            // Skipped rather than ending the acquisition, so that the groups
            // already queued still get the loader started.
            mResourceGroups.erase(name);
            LOG_WARNING("resource group \"%s\" is not defined and is skipped", name.c_str());
            continue;
        }
        if (!resources->IsGroupLoaded(held)) {
            resources->RequestGroupPreload(held);
            loadingNeeded = true;
        }
    }
    // Atlases are loaded and the background loader started only when some group still needs
    // loading.
    if (!loadingNeeded)
        return;
    for (const std::string& name : atlasGroups)
        resources->LoadGroupAtlases(name);
    resources->StartBackgroundPreload();
}

bool Widget::ReleaseResourceGroups()
{
    const auto resources = ServiceRegistry::GetResourceManager();
    bool anyLoaded = false;
    for (const auto& entry : mResourceGroups) {
        // Without a resource manager, no group counts as loaded, so the answer is false.
        if (resources && entry.second && resources->IsGroupLoaded(entry.second)) {
            anyLoaded = true;
            break;
        }
    }
    mResourceGroups.clear();
    return anyLoaded;
}

void Widget::ReleaseInitialResourceGroups()
{
    // Ends the first showing. Only initial groups are dropped from the held map; the screen's
    // other groups stay held.
    mFirstShow = false;
    NameList groups;
    NameList atlasGroups;
    CollectInitialResourceGroups(groups, atlasGroups);
    for (const std::string& name : groups)
        mResourceGroups.erase(name);
}

} // namespace Vela
