// The ward upgrades' pictures: the upgrade shop's row buttons (the menus'
// teal buttons, wide enough for a title and its count) and, on the ward, the
// badge of a bought upgrade (a cream disc with the upgrade's sign and a pip
// per level bought). The "CommonGame" group of the resource manifest names
// them IMAGE_UPGRADE_*, and level_generator puts them on the wards.
#pragma once

#include "tools/PackAssets.h"

namespace UpgradeArt {

using PackAssets::ImageAsset;
using PackAssets::Mark;
using PackAssets::Shape;

inline constexpr ImageAsset kUpgradeImages[] = {
    {"images/upgrades/button.png", 396, 50, Shape::Box, PackAssets::kTeal, PackAssets::kTealDark, 22, Mark::None},
    {"images/upgrades/button_over.png", 396, 50, Shape::Box, PackAssets::kTealLight, PackAssets::kTealDark, 22,
     Mark::None},
    {"images/upgrades/button_push.png", 396, 50, Shape::Box, PackAssets::kTealDark, PackAssets::kInk, 22, Mark::None},
    // Shown while the points do not pay for the next level.
    {"images/upgrades/button_disabled.png", 396, 50, Shape::Box, PackAssets::kGrey, PackAssets::kGreyDark, 22,
     Mark::None},
    {"images/upgrades/badge.png", 60, 60, Shape::Circle, PackAssets::kCream, PackAssets::kTealDark, 0, Mark::None},
    {"images/upgrades/pip.png", 8, 8, Shape::Circle, PackAssets::kAccent, PackAssets::kAccentDark, 0, Mark::None},
    // The signs, drawn in data/art/images/upgrades: quicker shoes for the
    // nurse, the paramedics' wheelchair, the doctor, calming posters for the
    // rooms, comfortable chairs at the desk, the surgeon's scalpel, the lift.
    PackAssets::Vector("images/upgrades/shoes.png", 24, 44),
    PackAssets::Vector("images/upgrades/paramedic.png", 36, 40),
    PackAssets::Vector("images/upgrades/doctor.png", 24, 44),
    PackAssets::Vector("images/upgrades/posters.png", 34, 30),
    PackAssets::Vector("images/upgrades/chairs.png", 38, 34),
    PackAssets::Vector("images/upgrades/surgery.png", 28, 40),
    PackAssets::Vector("images/upgrades/lift.png", 28, 38),
};

} // namespace UpgradeArt
