// A flow layout read from a scene variable whose name ends with "Layout":
// groups of button names that take consecutive positions along one axis.
// Width, height, alignment and placement are read and kept for layouts that
// may want them; placement along the flow uses only the start and the offset.
#pragma once

#include <string>
#include <vector>

namespace Vela {

struct ButtonLayoutGroup {
    std::vector<std::string> names;
    int placement = 1;
    int alignment = 0;
};

struct ButtonLayout {
    enum Type { kVerticalFlow = 1, kHorizontalFlow = 2 };
    enum Alignment { kAlignLeft = 1, kAlignRight = 2, kAlignTop = 4, kAlignBottom = 8 };
    enum Placement { kPosition = 0, kPositionAndSize = 1 };

    int type = kVerticalFlow;
    std::vector<ButtonLayoutGroup> groups;
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float offset = 0.0f;
    int alignment = 0;
    int placement = kPositionAndSize;
};

} // namespace Vela
