/*
 * Mirrors the context's loading progress on each update. The value, clamped to 0..1, scales the
 * "ProgressBar" clip horizontally and picks a frame of the timeline found two parents above
 * "Bar.PIVOT_Bar.Bar". The bar clip is looked up once in OnInit, while the timeline is looked up
 * again on every update.
 */
#include "Engine/Menus/TMenuLoading.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Scene/TimeAnimation.h"
#include "Scene/Transform.h"

#include <algorithm>

namespace {

// The timeline that animates the pivot clip of "Bar.PIVOT_Bar.Bar": the
// content of the clip above the pivot.
std::shared_ptr<Vela::TTimeAnimation> ProgressTimeline(const TMenuBase& menu)
{
    const auto bar = FindLayoutClip(menu, "Bar.PIVOT_Bar.Bar");
    // A bar with no parent or grandparent gives no timeline, and only the bar scaling happens.
    const auto pivot = bar ? bar->GetParent() : nullptr;
    const auto owner = pivot ? pivot->GetParent() : nullptr;
    return owner ? std::dynamic_pointer_cast<Vela::TTimeAnimation>(owner->GetContent()) : nullptr;
}

} // namespace

std::shared_ptr<TMenuBase> TMenuLoading::Create(const std::shared_ptr<TApplication>& application,
                                                const std::string& layout)
{
    return CreateMenuOf<TMenuLoading>(application, layout);
}

void TMenuLoading::OnInit()
{
    TMenuBase::OnInit();
    mProgressBar = FindLayoutClip(*this, "ProgressBar");
}

void TMenuLoading::UpdateF(float dt)
{
    TMenuBase::UpdateF(dt);
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    // Progress outside 0..1 is clamped, so the bar never scales past full or below empty.
    const float progress = std::clamp(context->GetLoadingProgress(), 0.0f, 1.0f);
    if (mProgressBar) {
        if (const auto transform = mProgressBar->GetTransform())
            transform->SetScale(progress, 1.0f);
    }
    const auto timeline = ProgressTimeline(*this);
    if (!timeline)
        return;
    const int begin = timeline->GetNamedFrame("Begin", 0);
    const int end = timeline->GetNamedFrame("End", 0);
    // Without both marks the frame has no meaning; the timeline is left alone.
    if (begin < 0 || end < 0)
        return;
    // A linear map from progress to frame: Begin 10, End 60 and progress 0.5 give frame 35. The
    // int cast drops the fraction.
    timeline->GotoFrame(static_cast<int>(progress * static_cast<float>(end - begin) + static_cast<float>(begin)));
}
