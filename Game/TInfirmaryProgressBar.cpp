/*
 * Wraps a room's bar clip. Create builds a shared bar, and Load finds its two children, starts the
 * icon animation and empties the bar. The fill is the bar child's x scale, so SetValue and
 * GetValue write and read the same number.
 */
#include "Game/TInfirmaryProgressBar.h"

#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"

#include <algorithm>

std::shared_ptr<TInfirmaryProgressBar> TInfirmaryProgressBar::Create(const std::shared_ptr<IGame>& owner,
                                                                     const ClipPtr& clip)
{
    auto bar = std::make_shared<TInfirmaryProgressBar>();
    // Load fails on a missing clip or child, and the half-set object is then dropped.
    if (!bar->Load(bar, owner, clip))
        return nullptr;
    return bar;
}

bool TInfirmaryProgressBar::Load(const std::shared_ptr<TInfirmaryProgressBar>& self,
                                 const std::shared_ptr<IGame>& owner, const ClipPtr& clip)
{
    mSelf = self;
    mOwner = owner;
    mClip = clip;
    if (!clip)
        return false;
    mBar = clip->FindChild("Progress.Bar");
    mIcon = clip->FindChild("Icon");
    if (!mBar || !mIcon)
        return false;
    Start();
    SetValue(0.0f);
    return true;
}

void TInfirmaryProgressBar::SetVisible(bool visible)
{
    mClip->SetVisible(visible);
}

bool TInfirmaryProgressBar::IsVisible() const
{
    return mClip->IsVisible();
}

void TInfirmaryProgressBar::SetValue(float value)
{
    // Clamped so that 1.2 fills exactly and -0.1 empties; the y scale stays 1.
    mBar->SetScale(std::clamp(value, 0.0f, 1.0f), 1.0f);
}

float TInfirmaryProgressBar::GetValue() const
{
    return mBar->GetScale().x;
}

void TInfirmaryProgressBar::Start()
{
    if (const auto image = Vela::GetImageRenderable(mIcon)) {
        // Rewind comes before Resume, so a restart plays the icon from its first frame.
        image->Rewind();
        image->Resume();
    }
}

void TInfirmaryProgressBar::Stop()
{
    if (const auto image = Vela::GetImageRenderable(mIcon))
        image->Pause();
}
