// The ward upgrades' pictures: the upgrade shop's row buttons (the menus'
// teal buttons, wide enough for a title and its count) and, on the ward, the
// badge of a bought upgrade (a cream disc with the upgrade's sign and a pip
// per level bought). Written by art_generator beside the pack's other
// pictures; the "CommonGame" group of the resource manifest names them
// IMAGE_UPGRADE_*, and level_generator puts them on the wards.
#pragma once

#include "tools/PackAssets.h"

namespace UpgradeArt {

using PackAssets::ImageAsset;
using PackAssets::Mark;
using PackAssets::Mood;
using PackAssets::Pose;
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
    // The signs: the nurse striding out, a paramedic's wheelchair, the doctor,
    // a calm heart for the rooms, a waiting bubble for the desk, the operating
    // table, the lift's car.
    {"images/upgrades/shoes.png", 24, 44, Shape::Figure, PackAssets::kTeal, PackAssets::kInk, 0, Mark::Cross, 1,
     Pose::WalkSide},
    {"images/upgrades/paramedic.png", 36, 40, Shape::Wheelchair, PackAssets::kAccent, PackAssets::kInk, 0,
     Mark::None},
    {"images/upgrades/doctor.png", 24, 44, Shape::Figure, 0xFFF1F5F4, PackAssets::kInk, 0, Mark::Cross, 1,
     Pose::WalkSide},
    {"images/upgrades/posters.png", 34, 30, Shape::Heart, 0xFFE63946, 0xFF9D1C27, 0, Mark::None},
    {"images/upgrades/chairs.png", 38, 34, Shape::Bubble, 0xFFFFFFFF, PackAssets::kInk, 10, Mark::None},
    {"images/upgrades/surgery.png", 28, 40, Shape::Bed, 0xFFB8E0F0, PackAssets::kInk, 0, Mark::None},
    {"images/upgrades/lift.png", 28, 38, Shape::Box, PackAssets::kTealLight, PackAssets::kTealDark, 5, Mark::None},
};

} // namespace UpgradeArt
