/*
 * Maintains the parent and child links of the widget tree and walks the tree for drawing and
 * updates. AddChild and RemoveChild keep mParent, mChildren and the manager pointer of a whole
 * subtree in step, and both mark the container dirty. The update walks are depth-first, running a
 * child's own hook before descending into its children.
 */
#include "Framework/Widgets/WidgetContainer.h"

#include "Framework/Widgets/Widget.h"

#include <algorithm>

namespace Vela {

void WidgetContainer::AddChild(const std::shared_ptr<Widget>& widget)
{
    if (!widget || HasChild(widget.get()))
        return;
    if (widget->mParent)
        widget->mParent->RemoveChild(widget.get());
    // upper_bound places a new child after all children of equal priority: with priorities 0, 0,
    // 5, a new 0 goes to index 2.
    const auto position = std::upper_bound(
        mChildren.begin(), mChildren.end(), widget->GetZPriority(),
        [](int priority, const std::shared_ptr<Widget>& child) { return priority < child->GetZPriority(); });
    mChildren.insert(position, widget);
    widget->mParent = this;
    widget->SetManagerRecursive(mManager);
    MarkDirty();
}

void WidgetContainer::RemoveChild(Widget* widget)
{
    const auto found = std::find_if(mChildren.begin(), mChildren.end(),
                                    [widget](const std::shared_ptr<Widget>& child) { return child.get() == widget; });
    if (found == mChildren.end())
        return;
    // Keep the child alive until its links are cleared.
    const std::shared_ptr<Widget> child = *found;
    mChildren.erase(found);
    child->mParent = nullptr;
    child->SetManagerRecursive(nullptr);
    MarkDirty();
}

bool WidgetContainer::HasChild(const Widget* widget) const
{
    return std::any_of(mChildren.begin(), mChildren.end(),
                       [widget](const std::shared_ptr<Widget>& child) { return child.get() == widget; });
}

void WidgetContainer::MarkDirty()
{
    mDirty = true;
    // Only the direct parent is marked; further ancestors keep their flag.
    if (mParent)
        mParent->mDirty = true;
}

void WidgetContainer::MarkAllDirty()
{
    mDirty = true;
    for (const auto& child : mChildren)
        child->MarkAllDirty();
}

void WidgetContainer::DrawChildren(Graphics& g)
{
    // A copy: drawing may add or remove widgets.
    const auto children = mChildren;
    for (const auto& child : children)
        child->DrawAll(g);
}

void WidgetContainer::UpdateChildren()
{
    // Because the loop runs over a copy, a child removed during this pass is still updated now,
    // and one added waits for the next pass.
    const auto children = mChildren;
    for (const auto& child : children) {
        child->Update();
        child->UpdateChildren();
    }
}

void WidgetContainer::UpdateChildrenTimed(float seconds)
{
    const auto children = mChildren;
    for (const auto& child : children) {
        child->UpdateTimed(seconds);
        child->UpdateChildrenTimed(seconds);
    }
}

void WidgetContainer::SetManagerRecursive(WidgetManager* manager)
{
    mManager = manager;
    for (const auto& child : mChildren)
        child->SetManagerRecursive(manager);
}

} // namespace Vela
