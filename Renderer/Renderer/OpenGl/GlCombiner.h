// Two materials mixed on consecutive texture stages with the GL_COMBINE
// texture environment: the first part on the given stage, the second on the
// stage after the first part's stages, mixed there by the colour and alpha modes.
#pragma once

#include "Renderer/Renderer/Combiner.h"

namespace Vela {

class GlCombiner : public Combiner {
public:
    void Reset() override {}
    bool Apply(int stage) override;
    void SetAlphaMode(int mode) { mAlphaMode = mode; }
    int GetAlphaMode() const { return mAlphaMode; }

private:
    // Alpha mode 0 keeps the incoming alpha, 1 takes the texture's, 2 multiplies them.
    int mAlphaMode = 2;
};

} // namespace Vela
