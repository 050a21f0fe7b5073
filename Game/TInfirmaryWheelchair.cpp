/*
 * Controls a wheelchair clip through its "Left" and "Right" sides. Load finds the two sides, and
 * Create discards any chair that lacks either one. SetMode chooses which side is shown and pauses
 * or resumes their animated images, and GetSeatPosition reports where the patient sits on the
 * visible side.
 */
#include "Game/TInfirmaryWheelchair.h"

#include "Base/Log.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"

namespace {

// The animated image of the side's first child.
std::shared_ptr<Vela::TImageExRenderable> SideImage(const std::shared_ptr<Vela::Clip>& side)
{
    // Called only after SetMode has checked that both sides exist, so `side` is never null here.
    return Vela::GetImageRenderable(side->GetChildAt(0));
}

} // namespace

std::shared_ptr<TInfirmaryWheelchair> TInfirmaryWheelchair::Create(const std::shared_ptr<IGame>& game,
                                                                   const ClipPtr& clip)
{
    auto wheelchair = std::make_shared<TInfirmaryWheelchair>();
    if (!wheelchair->Load(wheelchair, game, clip)) {
        LOG_WARNING("wheelchair \"%s\" lacks \"Left\" or \"Right\"; the paramedic pushes none",
                    clip ? clip->GetFullPath().c_str() : "");
        return nullptr;
    }
    return wheelchair;
}

bool TInfirmaryWheelchair::Load(const std::shared_ptr<TInfirmaryWheelchair>& self,
                                const std::shared_ptr<IGame>& game, const ClipPtr& clip)
{
    mSelf = self;
    mOwner = game;
    mClip = clip;
    // Only the stored mode is reset; the sides keep whatever visibility the clip gave them until
    // the first SetMode call.
    mMode = kHidden;
    mLeft = clip ? clip->FindChild("Left") : nullptr;
    mRight = clip ? clip->FindChild("Right") : nullptr;
    return mLeft && mRight;
}

void TInfirmaryWheelchair::SetMode(int mode)
{
    // The mode is stored before the checks, so an out-of-range value, or a chair missing a side,
    // still changes GetMode but leaves the pictures untouched.
    mMode = mode;
    if (!mLeft || !mRight || mode < kHidden || mode > kRollingRight)
        return;
    // Example: kRollingRight (4) gives left false, so Right is shown and Left hidden; kHidden
    // hides both, because both Show calls receive false.
    const bool left = mode == kStandingLeft || mode == kRollingLeft;
    mLeft->Show(mode != kHidden && left);
    mRight->Show(mode != kHidden && !left);
    if (mode == kHidden)
        return;
    const bool rolling = mode == kRollingLeft || mode == kRollingRight;
    // Both sides' images are paused or resumed, the hidden one too, so whichever side is shown
    // next already matches the mode.
    for (const auto& image : {SideImage(mLeft), SideImage(mRight)}) {
        if (!image)
            continue;
        if (rolling)
            image->Resume();
        else
            image->Pause();
    }
}

Vela::VelaVector2 TInfirmaryWheelchair::GetSeatPosition() const
{
    // Falls back to the whole clip when neither side is visible, as in hidden mode, and to the
    // side itself when it has no "Patient" child.
    ClipPtr side = mClip;
    if (mLeft && mLeft->IsVisible())
        side = mLeft;
    else if (mRight && mRight->IsVisible())
        side = mRight;
    if (!side)
        return {};
    const ClipPtr seat = side->FindChild("Patient");
    return (seat ? seat : side)->GetWorldPosition();
}
