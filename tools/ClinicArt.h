// The clinic's pictures: its room, the furniture in up to three grades (each
// grade a finer piece of the same kind, drawn in data/art/images/clinic), the
// upgrade buttons, the tooltip, the heart and the buy dialog's frames. The
// "Clinic" group of the resource manifest names them.
#pragma once

#include "tools/PackAssets.h"

namespace ClinicArt {

using PackAssets::ImageAsset;
using PackAssets::Mark;
using PackAssets::Shape;

inline constexpr ImageAsset kClinicImages[] = {
    {"images/clinic/background.png", 1024, 768, Shape::Gradient, 0xFFFBF3E4, 0xFFE9D8BF, 0, Mark::None},
    {"images/clinic/floor.png", 1024, 300, Shape::Box, 0xFFE7D3B5, 0xFFE7D3B5, 0, Mark::None},
    PackAssets::Vector("images/clinic/sofa_1.png", 220, 100),
    PackAssets::Vector("images/clinic/sofa_2.png", 220, 100),
    PackAssets::Vector("images/clinic/sofa_3.png", 220, 100),
    PackAssets::Vector("images/clinic/plant_1.png", 90, 90),
    PackAssets::Vector("images/clinic/plant_2.png", 90, 90),
    PackAssets::Vector("images/clinic/aquarium_1.png", 160, 110),
    PackAssets::Vector("images/clinic/aquarium_2.png", 160, 110),
    PackAssets::Vector("images/clinic/aquarium_3.png", 160, 110),
    PackAssets::Vector("images/clinic/painting_1.png", 150, 100),
    PackAssets::Vector("images/clinic/clock_1.png", 80, 80),
    PackAssets::Vector("images/clinic/clock_2.png", 80, 80),
    {"images/clinic/button.png", 186, 48, Shape::Box, PackAssets::kTeal, PackAssets::kTealDark, 22, Mark::None},
    {"images/clinic/button_over.png", 186, 48, Shape::Box, PackAssets::kTealLight, PackAssets::kTealDark, 22,
     Mark::None},
    // What cannot be paid yet, and what is bought out (a plain pale face: its
    // caption, in ink, is drawn across the whole of it).
    {"images/clinic/button_dear.png", 186, 48, Shape::Box, PackAssets::kGrey, PackAssets::kGreyDark, 22, Mark::None},
    {"images/clinic/button_done.png", 186, 48, Shape::Box, 0xFFDDE3E2, PackAssets::kGrey, 22, Mark::None},
    {"images/clinic/tooltip.png", 300, 110, Shape::Box, PackAssets::kCream, PackAssets::kTealDark, 16, Mark::None},
    {"images/clinic/heart.png", 36, 36, Shape::Heart, 0xFFE63946, 0xFF9D1C27, 0, Mark::None},
    {"images/clinic/sold.png", 40, 40, Shape::Circle, 0xFFFFFFFF, PackAssets::kTealDark, 0, Mark::Check},
    {"images/clinic/slot.png", 150, 110, Shape::Box, 0xFFFFFFFF, PackAssets::kTealLight, 14, Mark::None},
    {"images/clinic/tutorial_panel.png", 460, 150, Shape::Box, PackAssets::kCream, PackAssets::kAccentDark, 20,
     Mark::None},
};

} // namespace ClinicArt
