/*
 * Builds, from the optional values a key holds, the list of property groups to apply, in the
 * enum's order.
 */
#include "Scene/KeyframeAttributes.h"

namespace Vela {

void TKeyframeAttributes::RegisterAppliers()
{
    // Clearing first keeps a repeated call from doubling entries; volume, file or state each add
    // the sound group once.
    appliers.clear();
    if (position || pivot)
        appliers.push_back(kApplyPlacement);
    if (rotation)
        appliers.push_back(kApplyRotation);
    if (scale)
        appliers.push_back(kApplyScale);
    if (imagePath)
        appliers.push_back(kApplyImage);
    if (opacity)
        appliers.push_back(kApplyOpacity);
    if (text)
        appliers.push_back(kApplyText);
    if (textColor)
        appliers.push_back(kApplyTextColor);
    if (volume || file || state)
        appliers.push_back(kApplySound);
    if (show)
        appliers.push_back(kApplyShow);
}

} // namespace Vela
