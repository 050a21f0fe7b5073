// A node of the widget tree: an ordered list of child widgets (not owned; the
// first child is drawn first, the last is front-most), the links to the parent
// and to the widget manager at the root, position and size, the dirty flag and
// the recursive update, draw, hit-test and dirty-marking walks.
//
// Rules a caller must know:
// - Children stay ordered by non-decreasing z priority; with equal priorities
//   a new child goes to the front, and reordering places a child exactly.
// - The walks carry a flags word (bit 1 update, 2 mark dirty on every update,
//   4 draw, 16 mouse); each widget ORs in its add mask and clears its remove
//   mask before using it and handing it to its children.
// - A child removed or moved during the update walk (by itself or another
//   widget) neither stops the walk nor makes it skip or repeat a child.
// - Dirty marking climbs to the top-level widget; only there does it spread
//   to the overlapping siblings that have to be repainted with it.
// - Hidden widgets are updated but not drawn; disabled ones are drawn but
//   neither updated nor hit.
#pragma once

#include "Renderer/Matrix3.h"
#include "Widgets/WidgetRect.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Vela {

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer {
public:
    static constexpr int kFlagUpdate = 1;
    static constexpr int kFlagMarkDirty = 2;
    static constexpr int kFlagDraw = 4;
    static constexpr int kFlagMouse = 16;
    static constexpr int kDefaultFlags = 0x3D;

    WidgetContainer() = default;
    virtual ~WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual bool SetSelfPointer(const std::shared_ptr<WidgetContainer>& self);
    virtual void OnInit() {}
    virtual WidgetRect GetRect() const;
    virtual bool Intersects(const WidgetContainer& other) const;
    virtual void AddChild(Widget* child);
    virtual void RemoveChild(Widget* child);
    virtual bool HasChild(const Widget* child) const;
    virtual void ForgetWidget(Widget*) {}
    virtual void RemoveAllChildren(bool recursive);
    virtual void SetFocus(Widget*) {}
    virtual bool IsBelow(const Widget* a, const Widget* b) const;
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* child);
    virtual void BringToBack(Widget* child);
    virtual void PutBehind(Widget* child, const Widget* reference);
    virtual void PutInFront(Widget* child, const Widget* reference);
    virtual WidgetPoint GetAbsolutePos() const;
    virtual void MarkChildDirty(Widget* child);
    virtual void MarkDirty();
    virtual void MarkChildDirtyFull(Widget* child);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(int flags);
    virtual void UpdateF(float) {}
    virtual void UpdateAllF(int flags, float dt);
    virtual void Draw(Graphics&) {}
    virtual void DrawAll(int flags, Graphics& g);
    virtual void NotifyAll();
    virtual void OnNotify() {}
    virtual void SetTransform(const Matrix3& transform) { mTransform = transform; }

    // The owner is a shared pointer held elsewhere; the tree keeps plain pointers.
    void AddChild(const std::shared_ptr<Widget>& child) { AddChild(child.get()); }
    // The deepest front-most widget under (x, y), given in this container's
    // coordinates, with the point in that widget's coordinates; null when none.
    Widget* FindWidgetAt(int x, int y, int flags, int& localX, int& localY);
    // Detaches the widget's subtree from the manager, leaves first.
    void DetachFromManager(Widget* widget);
    // Widgets removed from the manager when this container leaves it.
    void AddDependent(Widget* widget) { mDependents.push_back(widget); }

    const std::list<Widget*>& GetChildren() const { return mChildren; }
    WidgetContainer* GetParent() const { return mParent; }
    WidgetManager* GetManager() const { return mManager; }
    void SetManagerLink(WidgetManager* manager) { mManager = manager; }
    std::shared_ptr<WidgetContainer> GetSelfPointer() const { return mSelf.lock(); }
    bool IsDirty() const { return mDirty; }
    void SetDirtyFlag(bool dirty) { mDirty = dirty; }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    const Matrix3& GetTransform() const { return mTransform; }
    int GetUpdateCount() const { return mUpdateCount; }
    bool IsSeeThrough() const { return mSeeThrough; }
    void SetSeeThrough(bool seeThrough) { mSeeThrough = seeThrough; }
    void SetFlagMasks(int add, int remove)
    {
        mFlagsAdd = add;
        mFlagsRemove = remove;
    }
    int ApplyFlagMasks(int flags) const { return (flags | mFlagsAdd) & ~mFlagsRemove; }
    int GetOverlayPriority() const { return mOverlayPriority; }
    void SetOverlayPriority(int priority) { mOverlayPriority = priority; }
    int GetZPriority() const { return mZPriority; }
    // Takes effect at the next insertion or reordering.
    void SetZPriority(int priority) { mZPriority = priority; }

protected:
    using ChildList = std::list<Widget*>;

    // Inserts by z priority at the hint (see the file comment).
    void InsertByPriority(Widget* child, ChildList::iterator hint);
    ChildList::iterator Find(const Widget* child);
    // Takes the child out of the list, moving the update walk on when it stood there.
    void TakeOut(ChildList::iterator position);
    // Takes the child out and inserts it again at the hint; then OnOrderChanged.
    void Reorder(Widget* child, bool atEnd, const Widget* reference, bool after);
    template <class Step>
    void WalkChildren(const Step& step);
    // Empties the child list, clearing the children's parent and the whole
    // subtree's manager links without any notification (owner going away).
    void UnlinkChildren();

    std::vector<Widget*> mDependents;
    ChildList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    std::weak_ptr<WidgetContainer> mSelf;
    bool mInitialised = false;
    bool mWalkMovedOn = false;
    ChildList::iterator mWalkPosition = mChildren.end();
    std::int64_t mUpdateStamp = -1;
    int mUpdateCount = 0;
    bool mDirty = false;
    float mX = 0.0f;
    float mY = 0.0f;
    Matrix3 mTransform;
    int mWidth = 0;
    int mHeight = 0;
    bool mSeeThrough = false;
    int mFlagsAdd = 0;
    int mFlagsRemove = 0;
    int mOverlayPriority = 0;
    int mZPriority = 0;
};

} // namespace Vela
