#include "Game/TInfirmaryProgressBar.h"

#include "Framework/Log.h"
#include "Framework/Scene/Clip.h"
#include "Framework/Scene/ClipHelpers.h"
#include "Framework/Scene/ImageExRenderable.h"

#include <algorithm>

std::shared_ptr<TInfirmaryProgressBar> TInfirmaryProgressBar::Create(const std::shared_ptr<IGame>& owner,
                                                                     const ClipPtr& clip)
{
    auto bar = std::make_shared<TInfirmaryProgressBar>();
    if (!bar->Load(bar, owner, clip)) {
        LOG_WARNING("progress bar \"%s\" lacks \"Progress.Bar\" or \"Icon\"; no bar",
                    clip ? clip->GetFullPath().c_str() : "");
        return nullptr;
    }
    return bar;
}

bool TInfirmaryProgressBar::Load(const std::shared_ptr<TInfirmaryProgressBar>& self,
                                 const std::shared_ptr<IGame>& owner, const ClipPtr& clip)
{
    mSelf = self;
    mOwner = owner;
    mClip = clip;
    mBar = clip ? clip->FindChild("Progress.Bar") : nullptr;
    mIcon = clip ? clip->FindChild("Icon") : nullptr;
    if (!mBar || !mIcon)
        return false;
    Start();
    SetValue(0.0f);
    return true;
}

void TInfirmaryProgressBar::SetVisible(bool visible)
{
    mClip->Show(visible);
}

bool TInfirmaryProgressBar::IsVisible() const
{
    return mClip->IsVisible();
}

void TInfirmaryProgressBar::SetValue(float value)
{
    mBar->SetScale(std::min(std::max(value, 0.0f), 1.0f), 1.0f);
}

float TInfirmaryProgressBar::GetValue() const
{
    return mBar->GetScale().x;
}

void TInfirmaryProgressBar::Start()
{
    if (const auto image = Vela::GetImageRenderable(mIcon)) {
        image->Rewind();
        image->Resume();
    }
}

void TInfirmaryProgressBar::Stop()
{
    if (const auto image = Vela::GetImageRenderable(mIcon))
        image->Pause();
}
