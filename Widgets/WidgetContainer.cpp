/*
 * Keeps the child list of a widget tree node and the operations over it. Children are kept in
 * ascending z priority, so list order is drawing order and the last child is on top. Adding,
 * removing and reordering go through InsertByPriority and TakeOut. TakeOut cooperates with
 * WalkChildren so that a child may leave the list during an update pass. Dirty marks climb to the
 * root container. There, overlapping siblings are marked as well, so that partial repaints stay
 * correct. Attachment to a manager spreads down the tree and is undone depth first.
 */
#include "Widgets/WidgetContainer.h"

#include "Renderer/Graphics.h"
#include "Widgets/Widget.h"
#include "Widgets/WidgetManager.h"

#include <algorithm>
#include <iterator>

namespace Vela {

bool WidgetContainer::SetSelfPointer(const std::shared_ptr<WidgetContainer>& self)
{
    mSelf = self;
    return true;
}

WidgetRect WidgetContainer::GetRect() const
{
    return {static_cast<int>(mX), static_cast<int>(mY), mWidth, mHeight};
}

bool WidgetContainer::Intersects(const WidgetContainer& other) const
{
    return GetRect().Intersects(other.GetRect());
}

WidgetContainer::ChildList::iterator WidgetContainer::Find(const Widget* child)
{
    return std::find(mChildren.begin(), mChildren.end(), child);
}

bool WidgetContainer::HasChild(const Widget* child) const
{
    return std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end();
}

// The child goes at the hint when priorities allow; otherwise it moves to the edge of its own
// priority band. With priorities [0,1,1,2], inserting a 1 with the hint at the end walks back past
// the 2 to give [0,1,1,1*,2]. With the hint at the beginning, it steps past the 0 to give
// [0,1*,1,1,2].
void WidgetContainer::InsertByPriority(Widget* child, ChildList::iterator hint)
{
    const int z = child->GetZPriority();
    auto position = hint;
    while (position != mChildren.end() && (*position)->GetZPriority() < z)
        ++position;
    const bool higherBefore = position != mChildren.end() && position != mChildren.begin() &&
                              (*std::prev(position))->GetZPriority() > z;
    if (position == mChildren.end() || higherBefore) {
        // Back to just after the nearest child whose priority is not above ours.
        while (position != mChildren.begin() && (*std::prev(position))->GetZPriority() > z)
            --position;
    }
    mChildren.insert(position, child);
}

void WidgetContainer::AddChild(Widget* child)
{
    // Null, the container itself and a child already present are ignored, so a repeated add
    // changes nothing.
    if (!child || child == this || HasChild(child))
        return;
    // A widget lives in one list only.
    if (child->GetParent())
        child->GetParent()->RemoveChild(child);
    // A new child goes last among equal priorities, on top of its band.
    InsertByPriority(child, mChildren.end());
    child->mManager = mManager;
    child->mParent = this;
    // A detached container defers this to its own AddedToManager.
    if (mManager) {
        child->AddedToManager(mManager);
        child->MarkDirtyFull();
        mManager->RecheckMouse();
    }
    MarkDirty();
}

void WidgetContainer::TakeOut(ChildList::iterator position)
{
    // If the walk stands on the erased child, it is moved to the next one and flagged, so
    // WalkChildren does not advance a second time.
    if (position == mWalkPosition) {
        ++mWalkPosition;
        mWalkMovedOn = true;
    }
    mChildren.erase(position);
}

void WidgetContainer::RemoveChild(Widget* child)
{
    if (!HasChild(child))
        return;
    // Detaching runs while mParent is still set, so the full-dirty mark reaches this container and
    // the area the child covered is repainted.
    DetachFromManager(child);
    child->mParent = nullptr;
    // The detach cascade may have changed the list: find the child again.
    const auto position = Find(child);
    if (position != mChildren.end())
        TakeOut(position);
}

void WidgetContainer::DetachFromManager(Widget* widget)
{
    if (!widget || !widget->mManager)
        return;
    WidgetManager* manager = widget->mManager;
    // Copied because a detach may change the child list being walked.
    const std::vector<Widget*> children(widget->mChildren.begin(), widget->mChildren.end());
    for (Widget* child : children)
        widget->DetachFromManager(child);
    // The subtree is detached depth first: children leave the manager before their parent does.
    manager->ForgetWidget(widget);
    widget->RemovedFromManager(manager);
    widget->MarkChildDirtyFull(widget);
    widget->mManager = nullptr;
}

void WidgetContainer::RemoveAllChildren(bool recursive)
{
    while (!mChildren.empty()) {
        Widget* child = mChildren.front();
        RemoveChild(child);
        // Grandchildren leave only after their own parent is out of this list.
        if (recursive)
            child->RemoveAllChildren(true);
    }
}

namespace {

// Pre-order search: 1 when a is met first, 2 when b is, 0 when neither is found.
int FirstMet(const std::list<Widget*>& children, const Widget* a, const Widget* b)
{
    for (const Widget* child : children) {
        if (child == a)
            return 1;
        if (child == b)
            return 2;
        if (const int met = FirstMet(child->GetChildren(), a, b))
            return met;
    }
    return 0;
}

} // namespace

// In drawing order, meeting a first means a draws under b. If children are [A, B] and A has a
// child A1, then IsBelow(A1, B) is true. It is false when neither is found.
bool WidgetContainer::IsBelow(const Widget* a, const Widget* b) const
{
    return FirstMet(mChildren, a, b) == 1;
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mChildren) {
        // Setting the flag first makes the child's own MarkDirty stop at once in MarkChildDirty,
        // so no overlap search runs for each child.
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::Reorder(Widget* child, bool atEnd, const Widget* reference, bool after)
{
    const auto position = Find(child);
    if (position == mChildren.end())
        return;
    TakeOut(position);
    // BringToFront and BringToBack differ only in this hint. A reference that is not found leaves
    // the hint at the end, and after is then not applied.
    auto hint = atEnd ? mChildren.end() : mChildren.begin();
    if (reference) {
        hint = Find(reference);
        if (hint != mChildren.end() && after)
            ++hint;
    }
    InsertByPriority(child, hint);
    child->OnOrderChanged();
}

void WidgetContainer::BringToFront(Widget* child)
{
    Reorder(child, true, nullptr, false);
}

void WidgetContainer::BringToBack(Widget* child)
{
    Reorder(child, false, nullptr, false);
}

void WidgetContainer::PutBehind(Widget* child, const Widget* reference)
{
    Reorder(child, true, reference, false);
}

void WidgetContainer::PutInFront(Widget* child, const Widget* reference)
{
    Reorder(child, true, reference, true);
}

WidgetPoint WidgetContainer::GetAbsolutePos() const
{
    // Each level truncates its own offset before adding. A child at 10.7 inside a parent at 5 is
    // at 15.
    WidgetPoint position{static_cast<int>(mX), static_cast<int>(mY)};
    if (!mParent)
        return position;
    const WidgetPoint parent = mParent->GetAbsolutePos();
    return {position.x + parent.x, position.y + parent.y};
}

void WidgetContainer::MarkChildDirty(Widget* child)
{
    // An already dirty child stops here, which also ends the recursion among overlapping siblings.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    // Only the root container marks overlapping siblings; nested containers just pass the mark
    // upward.
    if (mParent)
        return;
    // A see-through child shows what is behind it, so the siblings below must be repainted as
    // well.
    if (child->mSeeThrough) {
        MarkChildDirtyFull(child);
        return;
    }
    auto position = Find(child);
    if (position == mChildren.end())
        return;
    for (++position; position != mChildren.end(); ++position) {
        Widget* above = *position;
        if (above->IsVisible() && above->Intersects(*child))
            MarkChildDirty(above);
    }
}

void WidgetContainer::MarkDirty()
{
    if (mParent)
        mParent->MarkChildDirty(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkChildDirtyFull(Widget* child)
{
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent)
        return;
    const auto position = Find(child);
    if (position == mChildren.end())
        return;
    // Only the part of the child inside this container's bounds is tested against the siblings
    // below.
    const WidgetRect area = child->GetRect().Intersection(WidgetRect{0, 0, mWidth, mHeight});
    for (auto below = std::make_reverse_iterator(position); below != mChildren.rend(); ++below) {
        Widget* sibling = *below;
        if (!sibling->IsVisible())
            continue;
        const bool covers = !sibling->mSeeThrough &&
                            sibling->Contains(static_cast<float>(area.x), static_cast<float>(area.y)) &&
                            sibling->Contains(static_cast<float>(area.x + area.width - 1),
                                              static_cast<float>(area.y + area.height - 1));
        if (covers) {
            // Everything below is hidden by this sibling.
            sibling->MarkDirty();
            break;
        }
        // A dirty sibling is left as it is: the overlap test is skipped.
        if (!sibling->mDirty && sibling->Intersects(*child))
            MarkChildDirty(sibling);
    }
    for (auto above = std::next(position); above != mChildren.end(); ++above) {
        if (!(*above)->mDirty && (*above)->IsVisible() && (*above)->Intersects(*child))
            MarkChildDirty(*above);
    }
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent)
        mParent->MarkChildDirtyFull(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    for (Widget* child : mChildren) {
        child->mManager = manager;
        child->AddedToManager(manager);
        // Attaching marks this container dirty once per child; with no children it is not marked.
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    const std::vector<Widget*> children(mChildren.begin(), mChildren.end());
    for (Widget* child : children) {
        // Children detached by the cascade already went through this.
        if (!child->mManager)
            continue;
        manager->ForgetWidget(child);
        child->RemovedFromManager(manager);
        child->mManager = nullptr;
    }
    // Dependents are taken out of the manager along with this container.
    for (Widget* dependent : mDependents)
        manager->RemoveChild(dependent);
}

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

template <class Step>
void WidgetContainer::WalkChildren(const Step& step)
{
    // The position is a member so that TakeOut can move it when a step removes the current child.
    mWalkPosition = mChildren.begin();
    for (;;) {
        if (mWalkPosition == mChildren.end()) {
            mWalkMovedOn = true;
            return;
        }
        mWalkMovedOn = false;
        Widget* child = *mWalkPosition;
        // A disabled child and its whole subtree are skipped for this pass.
        if (!child->IsDisabled()) {
            // A child that drops its last owner during its own pass lives until the pass ends.
            const auto keepAlive = child->GetSelfPointer();
            step(*child);
        }
        if (!mWalkMovedOn)
            ++mWalkPosition;
    }
}

void WidgetContainer::UpdateAll(int flags)
{
    const int f = ApplyFlagMasks(flags);
    if ((f & kFlagMarkDirty) != 0)
        MarkDirty();
    if (!mManager)
        return;
    // The stamp keeps Update to once per manager update count, even when UpdateAll reaches this
    // container more than once.
    if ((f & kFlagUpdate) != 0 && mUpdateStamp != mManager->GetUpdateCount()) {
        mUpdateStamp = mManager->GetUpdateCount();
        Update();
    }
    WalkChildren([f](Widget& child) { child.UpdateAll(f); });
}

void WidgetContainer::UpdateAllF(int flags, float dt)
{
    const int f = ApplyFlagMasks(flags);
    if ((f & kFlagUpdate) != 0)
        UpdateF(dt);
    WalkChildren([f, dt](Widget& child) { child.UpdateAllF(f, dt); });
}

void WidgetContainer::DrawAll(int flags, Graphics& g)
{
    if (!mManager)
        return;
    // The manager is asked to flush deferred overlays up to this container's overlay priority
    // before it draws.
    if (mManager->GetLowestOverlayPriority() < mOverlayPriority)
        mManager->FlushDeferredOverlays(mOverlayPriority);
    const int f = ApplyFlagMasks(flags);
    if ((f & kFlagDraw) != 0)
        Draw(g);
    for (Widget* child : mChildren) {
        if (!child->IsVisible())
            continue;
        // Each child draws through a copy translated by its offset, so it draws in its own
        // coordinates and siblings are unaffected.
        Graphics placed(g);
        placed.Translate(child->mX, child->mY);
        child->DrawAll(f, placed);
        // A child counts as clean once drawn; hidden children keep their dirty flag.
        child->mDirty = false;
    }
}

namespace {

void ClearManagerLinks(const std::list<Widget*>& children)
{
    for (Widget* child : children) {
        ClearManagerLinks(child->GetChildren());
        child->SetManagerLink(nullptr);
    }
}

} // namespace

void WidgetContainer::UnlinkChildren()
{
    // Manager links are cleared through the whole subtree, but parent links only on direct
    // children. No widget is destroyed.
    ClearManagerLinks(mChildren);
    for (Widget* child : mChildren)
        child->mParent = nullptr;
    mChildren.clear();
    // The stored walk iterator is reset so it does not point into the cleared list.
    mWalkPosition = mChildren.end();
}

void WidgetContainer::NotifyAll()
{
    OnNotify();
    for (Widget* child : mChildren)
        child->NotifyAll();
}

Widget* WidgetContainer::FindWidgetAt(int x, int y, int flags, int& localX, int& localY)
{
    const int fc = ApplyFlagMasks(flags);
    // The search runs from the top child down, and a child's own descendants are searched before
    // the child. The deepest visible, enabled hit wins, and the local coordinates are written only
    // on a hit.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* child = *it;
        const int f = child->ApplyFlagMasks(fc);
        if ((f & kFlagMouse) == 0 || !child->IsVisible() || child->IsDisabled())
            continue;
        const int cx = static_cast<int>(child->mX);
        const int cy = static_cast<int>(child->mY);
        if (Widget* inner = child->FindWidgetAt(x - cx, y - cy, f, localX, localY))
            return inner;
        const WidgetPoint t = child->TransformPoint(x, y);
        // The hit needs the point inside the insets and IsPointVisible to agree, so a transparent
        // part of a widget can let the pointer pass to what lies below.
        if (child->ContainsInInsets(t.x, t.y) && child->IsPointVisible(t.x - cx, t.y - cy)) {
            localX = t.x - cx;
            localY = t.y - cy;
            return child;
        }
    }
    return nullptr;
}

} // namespace Vela
