// A node of the widget tree that holds children. Children are kept sorted by
// their z priority (lower first, equal ones in insertion order) and are drawn
// and updated in that order; the widget manager is the root container.
#pragma once

#include <memory>
#include <vector>

namespace Vela {

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer {
public:
    virtual ~WidgetContainer() = default;

    void AddChild(const std::shared_ptr<Widget>& widget);
    virtual void RemoveChild(Widget* widget);
    bool HasChild(const Widget* widget) const;
    const std::vector<std::shared_ptr<Widget>>& GetChildren() const { return mChildren; }

    void MarkDirty();
    void MarkAllDirty();
    bool IsDirty() const { return mDirty; }

    // Draws the visible children (and their children) in z order.
    void DrawChildren(Graphics& g);
    void UpdateChildren();
    void UpdateChildrenTimed(float seconds);

    WidgetContainer* GetParent() const { return mParent; }
    WidgetManager* GetManager() const { return mManager; }
    int GetZPriority() const { return mZPriority; }
    void SetZPriority(int priority) { mZPriority = priority; }

protected:
    void SetManagerRecursive(WidgetManager* manager);

    std::vector<std::shared_ptr<Widget>> mChildren;
    WidgetContainer* mParent = nullptr;
    WidgetManager* mManager = nullptr;
    int mZPriority = 0;
    bool mDirty = true;
};

} // namespace Vela
