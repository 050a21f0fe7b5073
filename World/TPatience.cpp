/*
 * Runs a patience meter over a clip whose children each hold an icon and maybe a half icon. Create
 * binds the owner, clip and weak self pointer, then CollectIcons builds two parallel vectors and
 * starts the level full. ApplyLevel shows the first `level` icons, hides every half icon, and,
 * when particles are wanted, fires one particle for each icon that went out. Reparent and
 * RestoreParent move the clip between parents while keeping its world position.
 */
#include "World/TPatience.h"

#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Scene/Clip.h"

std::shared_ptr<TPatience> TPatience::Create(const std::shared_ptr<IGame>& owner, const ClipPtr& clip)
{
    auto meter = std::make_shared<TPatience>();
    meter->mOwner = owner;
    meter->mClip = clip;
    meter->mSelf = meter;
    meter->CollectIcons();
    return meter;
}

void TPatience::CollectIcons()
{
    // Clearing first lets a second call rebuild the lists instead of appending duplicates.
    mIcons.clear();
    mHalfIcons.clear();
    if (mClip)
        for (const ClipPtr& child : mClip->GetChildren()) {
            // Both vectors get one entry per child, so index i means the same child in each; the
            // icon entry may be empty when the child has no "Icon".
            mIcons.push_back(child->FindChild("Icon"));
            ClipPtr half = child->FindChild("HalfIcon");
            if (half)
                half->Show(false);
            mHalfIcons.push_back(std::move(half));
        }
    // The meter starts full: with 5 children, mLevel is 5.
    mLevel = static_cast<int>(mIcons.size());
}

void TPatience::ApplyLevel(int level, bool particles)
{
    if (level < 0 || level > GetMaxLevel())
        return;
    for (std::size_t i = 0; i < mIcons.size(); ++i) {
        if (mHalfIcons[i] && mHalfIcons[i]->IsVisible())
            mHalfIcons[i]->Show(false);
        if (mIcons[i])
            mIcons[i]->Show(static_cast<int>(i) < level);
    }
    const auto owner = particles ? mOwner.lock() : nullptr;
    const auto screen = owner ? owner->GetOwnerScreen() : nullptr;
    // Runs from the new level up to the old one before mLevel is updated: going from 5 to 3 fires
    // for icons 3 and 4, while raising the level fires none. SetLevelQuietly leaves owner empty,
    // so the loop never starts.
    for (int gone = level; screen && gone < mLevel; ++gone) {
        const ClipPtr& icon = mIcons[static_cast<std::size_t>(gone)];
        const ClipPtr holder = icon ? icon->GetParent() : nullptr;
        if (holder)
            screen->FireParticle(holder->GetFullPath() + ".Particle");
    }
    mLevel = level;
}

void TPatience::SetVisible(bool visible)
{
    if (mClip)
        mClip->Show(visible);
}

void TPatience::SetPosition(const Vela::VelaVector2& position)
{
    if (mClip)
        mClip->SetWorldPosition(position.x, position.y);
}

void TPatience::Reparent(const ClipPtr& parent)
{
    if (!mClip || !parent)
        return;
    // The world position is taken before the move and set again after it, so the meter stays still
    // on screen under its new parent.
    const Vela::VelaVector2 at = mClip->GetWorldPosition();
    // Going home first keeps mHomeParent the original parent, not an intermediate one.
    if (mHomeParent)
        RestoreParent();
    mHomeParent = mClip->GetParent();
    parent->AddChild(mClip);
    mClip->SetWorldPosition(at.x, at.y);
}

void TPatience::RestoreParent()
{
    // A meter that was never moved stays where it is: taking it out of its
    // parent would lose it from the customer's clip for good.
    if (!mClip || !mHomeParent)
        return;
    const Vela::VelaVector2 at = mClip->GetWorldPosition();
    mHomeParent->AddChild(mClip);
    // Cleared so a second call does nothing.
    mHomeParent = nullptr;
    mClip->SetWorldPosition(at.x, at.y);
}
