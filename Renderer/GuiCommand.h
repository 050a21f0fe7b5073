// One draw recorded by GuiGraphics, with the full drawing state in force when
// it was recorded.
#pragma once

#include "Renderer/GraphicsState.h"
#include "Renderer/Matrix3.h"
#include "Renderer/RendererTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Vela {

class Image;

struct GuiCommand {
    enum Kind {
        kImage = 0,
        kImageMatrix = 1,
        kFillRectMatrix = 2,
        kRect = 3,
        kLine = 4,
        kBatch = 5,
        kString = 6,
    };

    GraphicsState state;
    int kind = kImage;
    Image* image = nullptr; // not owned: the image must outlive the replay
    DrawParams params;
    Matrix3x3 matrix;
    std::uint32_t argb = 0;
    std::vector<ImageBatchMatrixEntry> entries;
    int countOrJustification = 0;
    float x = 0.0f; // for a line: x1, y1, x2, y2
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    std::shared_ptr<Matrix3> transform; // empty when the string had none
    std::wstring text;
};

} // namespace Vela
