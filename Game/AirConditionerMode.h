// The air conditioner's modes as the staff show them. While the unit is
// broken, a staff member's animation clip shows its child named after the
// mode instead of itself: 0 "Normal", 1 "Cold", 2 "Hot", every other value
// "Default". A clip without that child is shown as it is.
#pragma once

#include <memory>
#include <string>

namespace Vela {
class Clip;
}

const std::string& AirConditionerModeName(int mode);
// The clip's child named after the mode, else the clip itself (also when empty).
std::shared_ptr<Vela::Clip> SelectAirConditionerVariant(const std::shared_ptr<Vela::Clip>& clip, int mode);
// Without a variant child, shows or hides the clip itself. With one, the clip
// stays visible and its children are switched: all hidden, then the variant
// shown or left hidden, so a variant of an earlier mode never lingers.
void ShowAirConditionerVariant(const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<Vela::Clip>& variant,
                               bool visible);
