// The node of the retained scene tree. A clip has a name, ordered children
// (list order is drawing order: later children appear on top), at most one
// content, an optional transform modifier and render modifier, its own and an
// inherited colour, a visibility flag and group bits tested against its
// scene's layer mask.
//
// Life cycle: a clip lives while a shared pointer holds it (its parent's child
// list, a scene, game code). Parent, scene and self links are weak, so a
// detached clip never keeps its parent alive and a clip outlives its scene
// without error (it then ignores the layer mask).
//
// Transforms are pushed eagerly: every change of a clip's local or base
// transform hands the new world transform to its content and sets it as the
// base transform of every child, through the whole subtree. Colours are pushed
// the same way, but only when a clip's own or inherited colour is set: a child
// added later keeps its old inherited colour until then.
//
// Draw and Update walk the child list in place, by index, reading its length
// again at every step. Callbacks run inside these walks (image "finished"
// callbacks, timeline frames) may change the list: a child added during the
// pass is visited in the same pass, a child removed before its turn is not,
// and a reorder neither skips a child nor visits one twice (each child carries
// the number of the walk that last visited it). A clip in the middle of its
// own pass keeps whatever is let go of meanwhile (itself as a removed child,
// its replaced content or modifiers) until the pass ends, so no callback
// destroys the code that runs it; the walks themselves take no references.
// A clip is never made a child of itself or of one of its descendants: every
// operation that attaches a child refuses that.
#pragma once

#include "Renderer/Color.h"
#include "Scene/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class Scene;
class TRenderModifer;
class TTransModifer;

class Clip : public TTransform {
public:
    using ClipPtr = std::shared_ptr<Clip>;
    using ChildList = std::vector<ClipPtr>;

    // Longest clip path, in names; longer look-ups find nothing.
    static constexpr std::size_t kMaxPathParts = 100;

    static ClipPtr Create(const std::string& name, const std::weak_ptr<Scene>& scene = {});
    ~Clip() override;
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    // As a content of another clip a clip is never cloned nor drawn.
    std::shared_ptr<TClipContent> Clone() const override { return nullptr; }
    // The parent's effective colour arrives here.
    void SetColor(const Color& inherited) override;
    void OnTransformChanged() override;

    void Draw(Graphics& graphics, const Matrix3& view) override;
    void DrawAt(Graphics& graphics, float x, float y);
    void DrawAtOrigin(Graphics& graphics) { DrawAt(graphics, 0.0f, 0.0f); }
    void Update(float dt) override;

    void SetVisible(bool visible) { mVisible = visible; }
    void Show(bool visible) { SetVisible(visible); }
    bool IsVisible() const { return mVisible; }
    // The visibility flags of this clip and of all its ancestors are set.
    bool IsVisibleWithAncestors() const;

    // The first child whose name equals the given one byte for byte; -1 when none.
    int IndexOfChild(const std::string& name) const;
    ClipPtr FindChildByParts(const std::vector<std::string>& parts, std::size_t first = 0) const;
    // A dotted path of child names below this clip (not naming the clip itself).
    ClipPtr FindChild(const std::string& path) const;

    std::shared_ptr<TRenderable> GetRenderable() const;
    const std::shared_ptr<TClipContent>& GetContent() const { return mContent; }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    std::shared_ptr<TTransform> GetTransform();
    std::shared_ptr<Scene> GetScene() const { return mScene.lock(); }
    std::size_t GetChildCount() const { return mChildren.size(); }
    const ChildList& GetChildren() const { return mChildren; }
    ClipPtr GetChildAt(int index) const;
    const std::shared_ptr<TTransModifer>& GetModifier() const { return mModifier; }
    const std::shared_ptr<TRenderModifer>& GetRenderModifier() const { return mRenderModifier; }
    // Names from the top clip down, joined by '.'.
    std::string GetFullPath() const;
    // A deep copy, not attached anywhere.
    ClipPtr Duplicate() const;

    Color GetColor() const { return Color::Modulate(mOwnColor, mInheritedColor); }
    const Color& GetOwnColor() const { return mOwnColor; }
    const Color& GetInheritedColor() const { return mInheritedColor; }
    void SetOwnColor(const Color& color);
    void SetColorARGB(std::uint32_t argb) { SetOwnColor(Color(argb)); }
    void SetGroup(std::uint32_t bits) { mGroup = bits; }
    std::uint32_t GetGroup() const { return mGroup; }

    // Image contents only; (x, y) relative to the image centre.
    bool HitTestLocal(float x, float y) const;
    // (x, y) in scene coordinates. Visibility and the layer mask do not matter.
    bool HitTest(float x, float y) const;
    ClipPtr GetClipAtLocal(float x, float y);
    // This clip, else the first hit among the children in list order.
    ClipPtr GetClipAt(float x, float y);

    void AttachContent(const std::shared_ptr<TClipContent>& content) { SetContent(content); }
    void SetContent(const std::shared_ptr<TClipContent>& content);
    void SetDrawCenter(bool drawCenter, std::uint32_t centerColor);
    bool GetDrawCenter() const { return mDrawCenter; }
    std::uint32_t GetCenterColor() const { return mCenterColor; }
    // Makes the modifier's current effect a lasting part of the local transform.
    void ApplyModifier();

    // Additions return the new clip, or empty when the name is taken.
    ClipPtr AddChildWithContent(const std::shared_ptr<TClipContent>& content, const std::string& name);
    ClipPtr AddContent(const std::shared_ptr<TClipContent>& content, const std::string& name)
    {
        return AddChildWithContent(content, name);
    }
    ClipPtr AddChildCopy(const ClipPtr& source);
    ClipPtr AddChildCopyAfter(const ClipPtr& after, const ClipPtr& source);
    ClipPtr AddChildWithContentAfter(const ClipPtr& after, const std::shared_ptr<TClipContent>& content,
                                     const std::string& name);
    // A copy of source, named `name`, takes the place of the child of that name.
    ClipPtr ReplaceChild(const ClipPtr& source, const std::string& name, bool keepTransform);
    ClipPtr ReplaceChildWithContent(const std::shared_ptr<TClipContent>& content, const std::string& name,
                                    bool keepTransform);

    // Sets the link only (child lists untouched); refused for this clip and its descendants.
    void SetParent(const ClipPtr& parent);
    ClipPtr GetParent() const { return mParent.lock(); }
    void SetModifier(const std::shared_ptr<TTransModifer>& modifier);
    void SetRenderModifier(const std::shared_ptr<TRenderModifer>& modifier);

    void BringChildToFront(const ClipPtr& child);
    void MoveChildAbove(const ClipPtr& child, const ClipPtr& reference);
    void SendChildToBack(const ClipPtr& child);

    // False when the name is taken among the children, or when the child is this
    // clip or one of its ancestors; otherwise moved here from its old parent.
    bool AddChild(const ClipPtr& child);
    bool InsertChildBefore(const ClipPtr& reference, const ClipPtr& child);
    bool InsertChildAfter(const ClipPtr& reference, const ClipPtr& child);
    bool RemoveChildByRenderable(const std::shared_ptr<TRenderable>& renderable);
    bool RemoveChildByName(const std::string& name);
    bool RemoveChild(const ClipPtr& child);
    // Detaches every child and releases the content; the modifiers stay.
    void Clear();

    void SetDrawAbsolute(bool on) { mDrawAbsolute = on; }
    bool GetDrawAbsolute() const { return mDrawAbsolute; }
    void SetAbsoluteSize(bool on) { mAbsoluteSize = on; }
    bool GetAbsoluteSize() const { return mAbsoluteSize; }
    // True when clip is this clip or one of its ancestors.
    bool IsSelfOrAncestor(const Clip* clip) const;

    // Splits a dotted path into names: empty names between dots count, a final
    // dot adds none. False (with a logged warning) beyond kMaxPathParts names.
    static bool SplitPath(const std::string& path, std::vector<std::string>& parts);

private:
    Clip(const std::string& name, const std::weak_ptr<Scene>& scene);

    // The scene is alive and shares no layer bit with the clip.
    bool IsMaskedOut() const;
    // Visits each child once, in list order, as the walks above describe.
    template <typename Visit>
    void VisitChildren(Visit visit);
    // Lets go of the pointer; what it held is kept until the end of the pass
    // when a pass of this clip is under way.
    template <typename Held>
    void Release(std::shared_ptr<Held>& held);
    // A child leaving the list keeps itself alive to the end of its own pass.
    static void ReleaseChild(ClipPtr child);
    // The end of a Draw or Update pass: what was kept for the passes goes.
    void EndPass()
    {
        if (--mPasses == 0 && !mKeptForPass.empty())
            ReleaseKeptForPass();
    }
    // May release this clip itself: nothing of it is touched after this.
    void ReleaseKeptForPass();
    bool HasChildNamed(const std::string& name) const { return IndexOfChild(name) >= 0; }
    ChildList::iterator Find(const Clip* child);
    // Sets the link and base transform of a clip about to join this one.
    void Adopt(const ClipPtr& child);
    void Detach(const ClipPtr& child);
    void LinkParent(const std::weak_ptr<Clip>& parent, Clip* parentObject);
    // Detaches a clip from its old parent before it joins this one; false
    // (nothing changed) when it is this clip or one of its ancestors.
    bool TakeFromParent(const ClipPtr& child);
    // Common end of the "...After" forms and plain appends.
    void InsertAt(ChildList::iterator where, const ClipPtr& child);
    bool InsertChildNear(const ClipPtr& reference, const ClipPtr& child, bool after);
    ClipPtr ReplaceChildWith(const ClipPtr& replacement, const std::string& name, bool keepTransform);

    // The fields every Draw and Update pass reads come first, close together.
    // The number of the child walk that last visited this clip.
    std::uint64_t mVisitedInWalk = 0;
    // The scene itself, read only while mScene has not expired: clips live on
    // the main thread with their scene, so the layer mask is read without
    // taking a reference for every clip of every pass.
    Scene* mSceneObject = nullptr;
    std::weak_ptr<Scene> mScene;
    std::uint32_t mGroup = 0xFFFFFFFFu;
    // Draw and Update passes of this clip under way (nested through callbacks).
    int mPasses = 0;
    bool mVisible = true;
    bool mDrawAbsolute = false;
    bool mAbsoluteSize = false;
    bool mDrawCenter = false;
    std::shared_ptr<TClipContent> mContent;
    std::shared_ptr<TTransModifer> mModifier;
    std::shared_ptr<TRenderModifer> mRenderModifier;
    ChildList mChildren;

    std::string mName;
    Color mInheritedColor{255, 255, 255, 255};
    Color mOwnColor{255, 255, 255, 255};
    std::weak_ptr<Clip> mParent;
    // The parent itself, read only while mParent has not expired.
    Clip* mParentObject = nullptr;
    std::weak_ptr<Clip> mSelf;
    std::uint32_t mCenterColor = 0xFF000000u;
    std::vector<std::shared_ptr<void>> mKeptForPass;
};

} // namespace Vela
