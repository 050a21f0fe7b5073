/*
 * Maps an air conditioner mode to the name of a clip child, picks that child as the variant to
 * show, and switches visibility so that one variant at most is shown.
 * SelectAirConditionerVariant's result is what ShowAirConditionerVariant expects as its variant
 * argument.
 */
#include "Game/AirConditionerMode.h"

#include "Scene/Clip.h"

const std::string& AirConditionerModeName(int mode)
{
    static const std::string names[] = {"Normal", "Cold", "Hot", "Default"};
    // Negative values and values of 3 or more all fall to "Default", for example -1 and 7.
    return mode >= 0 && mode < 3 ? names[mode] : names[3];
}

std::shared_ptr<Vela::Clip> SelectAirConditionerVariant(const std::shared_ptr<Vela::Clip>& clip, int mode)
{
    if (!clip)
        return clip;
    const auto variant = clip->FindChild(AirConditionerModeName(mode));
    return variant ? variant : clip;
}

void ShowAirConditionerVariant(const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<Vela::Clip>& variant,
                               bool visible)
{
    if (!clip)
        return;
    // When the variant equals the clip itself, no child was found for the mode, so the clip is
    // handled as one without variants.
    if (!variant || variant == clip) {
        // Variants of other modes must not show through the clip itself.
        for (int mode = 0; mode < 4; ++mode)
            if (const auto other = clip->FindChild(AirConditionerModeName(mode)))
                other->Show(false);
        clip->Show(visible);
        return;
    }
    // Hiding only hides the variant and leaves the clip as it was.
    if (visible)
        clip->Show(true);
    if (const auto parent = variant->GetParent())
        for (const auto& child : parent->GetChildren())
            if (child)
                child->Show(false);
    variant->Show(visible);
}
