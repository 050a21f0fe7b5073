// Two materials mixed on consecutive texture stages with the GL_COMBINE
// texture environment: the first part on the given stage, the second on the
// stage after the first part's stages, mixed there by the colour and alpha modes.
#pragma once

#include "Renderer/Combiner.h"

namespace Vela {

class GlCombiner : public Combiner {
public:
    bool Apply(int stage) override;
};

} // namespace Vela
