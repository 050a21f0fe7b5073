// The image of the null renderer: stays 1 x 1 without a texture and reports
// success for every load, so a program runs its frames without a device.
#pragma once

#include "Renderer/Renderer/Image.h"

namespace Vela {

class NullImage : public Image {
public:
    void Reset() override {}
    bool Apply(int) override { return true; }
    bool LoadFromFile(const char*, const char*) override { return true; }
    bool CreateRenderTarget(int, int) override { return true; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return true; }
};

} // namespace Vela
