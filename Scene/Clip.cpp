/*
 * Implements the scene-tree node: creation through Create, which sets the clip's weak self link;
 * colour and transform pushes down the subtree; the Draw and Update passes; path look-ups; hit
 * tests; and the child-list operations. Content, modifiers and children let go of by these
 * operations pass through Release or ReleaseChild. These park the object in mKeptForPass while
 * mPasses is above zero, and EndPass empties that list when the clip's outermost pass ends.
 * Appends and inserts go through InsertAt, which links the child and sets its base transform
 * before it enters the list.
 */
#include "Scene/Clip.h"

#include "Base/Log.h"
#include "Renderer/GuiGraphics.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderModifier.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/TransModifier.h"

#include <algorithm>

namespace Vela {

namespace {
// Numbers the child walks of this thread, so that a child visited by a walk
// can tell that walk apart from every other.
thread_local std::uint64_t tLastChildWalk = 0;
} // namespace

// mSceneObject is null when no scene is given or it is already gone; IsMaskedOut reads it only
// while mScene is alive.
Clip::Clip(const std::string& name, const std::weak_ptr<Scene>& scene)
    : mSceneObject(scene.lock().get()), mScene(scene), mName(name)
{
}

// The constructor is private, so every clip comes from here and gets mSelf. A clip needs it to
// hand out shared pointers to itself and to serve as its children's parent link.
Clip::ClipPtr Clip::Create(const std::string& name, const std::weak_ptr<Scene>& scene)
{
    ClipPtr clip(new Clip(name, scene));
    clip->mSelf = clip;
    return clip;
}

Clip::~Clip() { Clear(); }

// Setting the own colour again recomputes the effective colour from the new inherited one and
// pushes it down.
void Clip::SetColor(const Color& inherited)
{
    mInheritedColor = inherited;
    SetOwnColor(mOwnColor);
}

void Clip::SetOwnColor(const Color& color)
{
    mOwnColor = color;
    // Each child's SetColor stores this as its inherited colour and repeats the push for its own
    // subtree.
    const Color effective = GetColor();
    for (const ClipPtr& child : mChildren)
        child->SetColor(effective);
    if (mContent)
        mContent->SetColor(effective);
}

void Clip::OnTransformChanged()
{
    const Matrix3 world = GetWorldTransform();
    if (mContent)
        mContent->SetTransform(world);
    for (const ClipPtr& child : mChildren)
        child->SetBaseTransform(world);
}

bool Clip::IsMaskedOut() const
{
    // Without a live scene a clip is never masked out; with the default group of all bits, only a
    // mask of 0 masks it out.
    return !mScene.expired() && (mSceneObject->GetLayerMask() & mGroup) == 0;
}

template <typename Held>
void Clip::Release(std::shared_ptr<Held>& held)
{
    // The object is held as shared_ptr<void> until EndPass brings mPasses back to 0.
    if (mPasses > 0 && held)
        mKeptForPass.push_back(std::move(held));
    held.reset();
}

// The by-value copy lets the child hold itself: mid-pass it parks its own pointer in its
// mKeptForPass; otherwise the copy drops on return.
void Clip::ReleaseChild(ClipPtr child) { child->Release(child); }

void Clip::ReleaseKeptForPass()
{
    // The member list is emptied before anything in it is destroyed, so destructors that reach
    // back see it empty. The kept objects, possibly this clip, die only as the function returns.
    std::vector<std::shared_ptr<void>> kept;
    kept.swap(mKeptForPass);
}

template <typename Visit>
void Clip::VisitChildren(Visit visit)
{
    // Each walk gets a number no clip carries yet, so the stamps tell visited children from the
    // others even after a reorder.
    const std::uint64_t walk = ++tLastChildWalk;
    std::size_t i = 0;
    while (i < mChildren.size()) {
        Clip* child = mChildren[i].get();
        if (child->mVisitedInWalk == walk) {
            ++i;
            continue;
        }
        child->mVisitedInWalk = walk;
        // E.g. with A, B, C, visiting B removes A, leaving B, C. mChildren[1] is now C, not B, so
        // the walk restarts at 0, skips B by its stamp and visits C.
        visit(*child);
        // Unless the list changed around this child, go on with the next one;
        // otherwise look again from the start for children not yet visited.
        // The child may be gone by now: only its address is compared.
        i = i < mChildren.size() && mChildren[i].get() == child ? i + 1 : 0;
    }
}

void Clip::Draw(Graphics& graphics, const Matrix3& view)
{
    // An invisible or masked-out clip draws nothing of its subtree and starts no pass.
    if (!mVisible || IsMaskedOut())
        return;
    ++mPasses;
    Matrix3 world;
    if (mModifier) {
        // The modifier is folded in only to read this draw's world transform; local and world are
        // put back at once, so the stored transform never includes it.
        const Matrix3 kept = GetLocalTransform();
        const Matrix3 keptWorld = GetWorldTransform();
        SetLocalTransform(mModifier->GetTransform().Multiply(kept));
        world = GetWorldTransform();
        RestoreLocalTransform(kept, keptWorld);
    } else {
        world = GetWorldTransform();
    }
    // Content gets world then view; children get only view, since their world transforms already
    // include this clip's through their base.
    const Matrix3 m = world.Multiply(view);
    // The switched target serves the content, the render modifier and the whole subtree.
    Graphics& target = mDrawAbsolute ? *GetGuiGraphics(&graphics) : graphics;
    if (mRenderModifier)
        mRenderModifier->BeforeDraw(*this, target);
    if (mContent)
        mContent->Draw(target, m);
    VisitChildren([&target, &view](Clip& child) { child.Draw(target, view); });
    if (mRenderModifier)
        mRenderModifier->AfterDraw(*this, target);
    EndPass();
}

void Clip::DrawAt(Graphics& graphics, float x, float y)
{
    Matrix3 view;
    view.Translate(x, y);
    Draw(graphics, view);
}

void Clip::Update(float dt)
{
    // Visibility does not stop updates; only the layer mask does. Content and children update
    // before the modifier, and absolute size then resets the scale to the view scale.
    if (IsMaskedOut())
        return;
    ++mPasses;
    if (mContent)
        mContent->Update(dt);
    VisitChildren([dt](Clip& child) { child.Update(dt); });
    if (mModifier)
        mModifier->Update(dt);
    if (mAbsoluteSize) {
        const float scale = SceneGetViewScale();
        SetScale(scale, scale);
    }
    EndPass();
}

bool Clip::IsVisibleWithAncestors() const
{
    // The raw parent pointer is followed only while the weak link lives; a detached clip ends the
    // walk.
    for (const Clip* clip = this; clip; clip = clip->mParent.expired() ? nullptr : clip->mParentObject)
        if (!clip->mVisible)
            return false;
    return true;
}

int Clip::IndexOfChild(const std::string& name) const
{
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i]->mName == name)
            return static_cast<int>(i);
    return -1;
}

bool Clip::SplitPath(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    std::size_t start = 0;
    while (start < path.size()) {
        // Checked before each name is added, so a 101st name fails the whole split. Example:
        // "a..b." gives "a", "", "b"; an empty path gives no names and true.
        if (parts.size() == kMaxPathParts) {
            LOG_WARNING("Clip path has more than %zu names: %.200s", kMaxPathParts, path.c_str());
            parts.clear();
            return false;
        }
        const std::size_t dot = path.find('.', start);
        if (dot == std::string::npos) {
            parts.push_back(path.substr(start));
            break;
        }
        parts.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return true;
}

Clip::ClipPtr Clip::FindChildByParts(const std::vector<std::string>& parts, std::size_t first) const
{
    const Clip* clip = this;
    // found keeps each step's child alive while its raw pointer is used. If first is at or beyond
    // parts.size(), nothing is searched and the result is empty.
    ClipPtr found;
    for (std::size_t i = first; i < parts.size(); ++i) {
        const int index = clip->IndexOfChild(parts[i]);
        if (index < 0)
            return nullptr;
        found = clip->mChildren[static_cast<std::size_t>(index)];
        clip = found.get();
    }
    return found;
}

Clip::ClipPtr Clip::FindChild(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    std::vector<std::string> parts;
    if (!SplitPath(path, parts))
        return nullptr;
    return FindChildByParts(parts);
}

std::shared_ptr<TRenderable> Clip::GetRenderable() const
{
    return std::dynamic_pointer_cast<TRenderable>(mContent);
}

std::shared_ptr<TTransform> Clip::GetTransform()
{
    // Once no shared pointer holds the clip, a fresh, unrelated transform comes back instead.
    if (const ClipPtr self = mSelf.lock())
        return self;
    return std::make_shared<TTransform>();
}

Clip::ClipPtr Clip::GetChildAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mChildren.size())
        return nullptr;
    return mChildren[static_cast<std::size_t>(index)];
}

std::string Clip::GetFullPath() const
{
    const ClipPtr parent = GetParent();
    return parent ? parent->GetFullPath() + "." + mName : mName;
}

Clip::ClipPtr Clip::Duplicate() const
{
    ClipPtr copy = Create(mName, mScene);
    // The whole transform state is copied; colours are copied as fields and are not pushed to
    // anything.
    static_cast<TTransform&>(*copy) = static_cast<const TTransform&>(*this);
    copy->mOwnColor = mOwnColor;
    copy->mInheritedColor = mInheritedColor;
    copy->mVisible = mVisible;
    copy->mDrawCenter = mDrawCenter;
    copy->mCenterColor = mCenterColor;
    copy->mGroup = mGroup;
    copy->mDrawAbsolute = mDrawAbsolute;
    copy->mAbsoluteSize = mAbsoluteSize;
    if (mModifier)
        copy->mModifier = mModifier->Clone();
    if (mRenderModifier)
        copy->mRenderModifier = mRenderModifier->Clone();
    if (mContent)
        copy->SetContent(mContent->Clone());
    // Child copies are linked directly, without Adopt or a name check, and keep the base
    // transforms copied from the originals.
    for (const ClipPtr& child : mChildren) {
        ClipPtr childCopy = child->Duplicate();
        childCopy->LinkParent(copy, copy.get());
        copy->mChildren.push_back(std::move(childCopy));
    }
    return copy;
}

bool Clip::HitTestLocal(float x, float y) const
{
    // Only image content can be hit; any other content, or none, never is.
    const auto image = std::dynamic_pointer_cast<TImageExRenderable>(mContent);
    return image && image->HitTest(x, y);
}

bool Clip::HitTest(float x, float y) const
{
    Matrix3 inverse = GetWorldTransform();
    inverse.Invert();
    const VelaVector2 local = inverse.TransformPoint({x, y});
    return HitTestLocal(local.x, local.y);
}

Clip::ClipPtr Clip::GetClipAtLocal(float x, float y)
{
    const VelaVector2 world = GetWorldTransform().TransformPoint({x, y});
    return GetClipAt(world.x, world.y);
}

Clip::ClipPtr Clip::GetClipAt(float x, float y)
{
    // This clip is tested before its children, so it wins even over children drawn on top of it.
    // The loop runs on a copy of the list, which keeps each child alive and the order fixed.
    if (HitTest(x, y))
        return mSelf.lock();
    const ChildList pass = mChildren;
    for (const ClipPtr& child : pass)
        if (ClipPtr hit = child->GetClipAt(x, y))
            return hit;
    return nullptr;
}

void Clip::SetContent(const std::shared_ptr<TClipContent>& content)
{
    // The old content is moved out first so that Release can park it during a pass.
    std::shared_ptr<TClipContent> previous = std::move(mContent);
    mContent = content;
    Release(previous);
    if (!mContent)
        return;
    // Only new content gets the owner link and the current world transform; null content just
    // empties the slot.
    mContent->SetOwner(mSelf);
    mContent->SetTransform(GetWorldTransform());
}

void Clip::SetModifier(const std::shared_ptr<TTransModifer>& modifier)
{
    std::shared_ptr<TTransModifer> previous = std::move(mModifier);
    mModifier = modifier;
    Release(previous);
}

void Clip::SetRenderModifier(const std::shared_ptr<TRenderModifer>& modifier)
{
    std::shared_ptr<TRenderModifer> previous = std::move(mRenderModifier);
    mRenderModifier = modifier;
    Release(previous);
}

void Clip::SetDrawCenter(bool drawCenter, std::uint32_t centerColor)
{
    mDrawCenter = drawCenter;
    mCenterColor = centerColor;
}

void Clip::ApplyModifier()
{
    if (mModifier)
        SetLocalTransform(GetLocalTransform().Multiply(mModifier->GetTransform()));
}

Clip::ChildList::iterator Clip::Find(const Clip* child)
{
    return std::find_if(mChildren.begin(), mChildren.end(), [child](const ClipPtr& c) { return c.get() == child; });
}

void Clip::Adopt(const ClipPtr& child)
{
    // The child is linked and placed before the caller puts it in the list, so no walk meets it
    // without its base transform.
    child->LinkParent(mSelf, this);
    child->SetBaseTransform(GetWorldTransform());
}

void Clip::Detach(const ClipPtr& child) { child->LinkParent({}, nullptr); }

void Clip::LinkParent(const std::weak_ptr<Clip>& parent, Clip* parentObject)
{
    mParent = parent;
    mParentObject = parentObject;
}

void Clip::InsertAt(ChildList::iterator where, const ClipPtr& child)
{
    Adopt(child);
    mChildren.insert(where, child);
}

Clip::ClipPtr Clip::AddChildWithContent(const std::shared_ptr<TClipContent>& content, const std::string& name)
{
    return AddChildWithContentAfter(nullptr, content, name);
}

Clip::ClipPtr Clip::AddChildWithContentAfter(const ClipPtr& after, const std::shared_ptr<TClipContent>& content,
                                             const std::string& name)
{
    if (!name.empty() && HasChildNamed(name))
        return nullptr;
    ClipPtr clip = Create(name, mScene);
    // A null after-clip, or one not among the children here, appends at the end; otherwise the new
    // clip goes right behind it, one step nearer the top.
    auto where = after ? Find(after.get()) : mChildren.end();
    InsertAt(where == mChildren.end() ? where : where + 1, clip);
    // The content comes after insertion, so it gets a world transform built on the base that Adopt
    // set.
    clip->SetContent(content);
    return clip;
}

Clip::ClipPtr Clip::AddChildCopy(const ClipPtr& source) { return AddChildCopyAfter(nullptr, source); }

Clip::ClipPtr Clip::AddChildCopyAfter(const ClipPtr& after, const ClipPtr& source)
{
    if (!source || (!source->mName.empty() && HasChildNamed(source->mName)))
        return nullptr;
    ClipPtr copy = source->Duplicate();
    auto where = after ? Find(after.get()) : mChildren.end();
    InsertAt(where == mChildren.end() ? where : where + 1, copy);
    return copy;
}

Clip::ClipPtr Clip::ReplaceChildWith(const ClipPtr& replacement, const std::string& name, bool keepTransform)
{
    const int index = IndexOfChild(name);
    if (index < 0)
        return nullptr;
    ClipPtr old = mChildren[static_cast<std::size_t>(index)];
    // The replacement takes the index, name and base transform. With keepTransform, the old
    // child's whole transform state then overwrites its own before OnTransformChanged pushes the
    // result.
    replacement->LinkParent(mSelf, this);
    replacement->mName = name;
    replacement->SetBaseTransform(GetWorldTransform());
    if (keepTransform)
        static_cast<TTransform&>(*replacement) = static_cast<const TTransform&>(*old);
    replacement->OnTransformChanged();
    // The old child is unlinked before it leaves the list; ReleaseChild keeps it alive to the end
    // of its own pass if one is under way.
    Detach(old);
    mChildren[static_cast<std::size_t>(index)] = replacement;
    ReleaseChild(old);
    return replacement;
}

Clip::ClipPtr Clip::ReplaceChild(const ClipPtr& source, const std::string& name, bool keepTransform)
{
    if (!source || source->mName.empty() || IndexOfChild(name) < 0)
        return nullptr;
    return ReplaceChildWith(source->Duplicate(), name, keepTransform);
}

Clip::ClipPtr Clip::ReplaceChildWithContent(const std::shared_ptr<TClipContent>& content, const std::string& name,
                                            bool keepTransform)
{
    if (name.empty() || IndexOfChild(name) < 0)
        return nullptr;
    // The empty clip is put in place first, so the content attached afterwards gets the final
    // world transform.
    ClipPtr clip = ReplaceChildWith(Create(name, mScene), name, keepTransform);
    clip->AttachContent(content);
    return clip;
}

bool Clip::IsSelfOrAncestor(const Clip* clip) const
{
    if (!clip)
        return false;
    // Walks up the live parent links; the last comparison covers a clip whose mSelf can no longer
    // be locked.
    for (ClipPtr walk = mSelf.lock(); walk; walk = walk->GetParent())
        if (walk.get() == clip)
            return true;
    return clip == this;
}

void Clip::SetParent(const ClipPtr& parent)
{
    // This is true when this clip is the parent or above it, which would close a loop; a null
    // parent just clears the link.
    if (parent && parent->IsSelfOrAncestor(this))
        return;
    LinkParent(parent, parent.get());
}

void Clip::BringChildToFront(const ClipPtr& child)
{
    auto it = Find(child.get());
    if (it == mChildren.end())
        return;
    // Rotation keeps the others' order: with A, B, C, bringing A to the front gives B, C, A, and A
    // is drawn last.
    std::rotate(it, it + 1, mChildren.end());
}

void Clip::SendChildToBack(const ClipPtr& child)
{
    auto it = Find(child.get());
    if (it == mChildren.end())
        return;
    // With A, B, C, sending C to the back gives C, A, B.
    std::rotate(mChildren.begin(), it, it + 1);
}

void Clip::MoveChildAbove(const ClipPtr& child, const ClipPtr& reference)
{
    auto it = Find(child.get());
    if (it == mChildren.end())
        return;
    const ClipPtr kept = *it;
    // The reference is looked up after the erase, which may shift it; a missing reference, or the
    // child itself, sends the child to the end.
    mChildren.erase(it);
    auto where = Find(reference.get());
    mChildren.insert(where == mChildren.end() ? where : where + 1, kept);
}

bool Clip::TakeFromParent(const ClipPtr& child)
{
    if (IsSelfOrAncestor(child.get())) {
        LOG_WARNING("Clip '%s' cannot become a child of itself or of its descendant '%s'", child->mName.c_str(),
                    mName.c_str());
        return false;
    }
    // The old parent may be this clip; the caller's pointer keeps the child alive through the
    // removal.
    if (const ClipPtr oldParent = child->GetParent())
        oldParent->RemoveChild(child);
    return true;
}

bool Clip::AddChild(const ClipPtr& child)
{
    // Empty names skip the uniqueness check; a named clip already here finds its own name and is
    // refused.
    if (!child || (!child->mName.empty() && HasChildNamed(child->mName)) || !TakeFromParent(child))
        return false;
    InsertAt(mChildren.end(), child);
    return true;
}

bool Clip::InsertChildNear(const ClipPtr& reference, const ClipPtr& child, bool after)
{
    // Here an empty name is checked too, so an unnamed child is refused when any child here is
    // unnamed.
    if (!child || Find(reference.get()) == mChildren.end() || HasChildNamed(child->mName) || !TakeFromParent(child))
        return false;
    // The removal from the old parent may have moved the reference (same parent).
    auto where = Find(reference.get());
    if (where == mChildren.end())
        return false;
    InsertAt(after ? where + 1 : where, child);
    return true;
}

bool Clip::InsertChildBefore(const ClipPtr& reference, const ClipPtr& child)
{
    return InsertChildNear(reference, child, false);
}

bool Clip::InsertChildAfter(const ClipPtr& reference, const ClipPtr& child)
{
    return InsertChildNear(reference, child, true);
}

bool Clip::RemoveChildByRenderable(const std::shared_ptr<TRenderable>& renderable)
{
    if (!renderable)
        return false;
    // The function returns from inside the loop, so iteration never continues after RemoveChild
    // has changed the list.
    for (const ClipPtr& child : mChildren)
        if (child->GetRenderable() == renderable)
            return RemoveChild(child);
    return false;
}

bool Clip::RemoveChildByName(const std::string& name)
{
    if (name.empty())
        return false;
    const int index = IndexOfChild(name);
    return index >= 0 && RemoveChild(mChildren[static_cast<std::size_t>(index)]);
}

bool Clip::RemoveChild(const ClipPtr& child)
{
    auto it = Find(child.get());
    if (it == mChildren.end())
        return false;
    // The pointer is moved out before the erase so the child outlives its slot until ReleaseChild
    // decides.
    ClipPtr removed = std::move(*it);
    mChildren.erase(it);
    Detach(removed);
    ReleaseChild(std::move(removed));
    return true;
}

void Clip::Clear()
{
    ChildList children;
    // The list is swapped out first, so callbacks run by the releases see no children; all are
    // detached before any is released.
    children.swap(mChildren);
    for (const ClipPtr& child : children)
        Detach(child);
    for (ClipPtr& child : children)
        ReleaseChild(std::move(child));
    Release(mContent);
}

} // namespace Vela
