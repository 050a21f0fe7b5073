// Two materials mixed on Direct3D texture stages: the first on the given
// stage, the second two stages after the first's stages (the stage between
// is left without texture), where the combiner's operation mixes it with
// what came before.
#pragma once

#include "Renderer/Combiner.h"

namespace Vela {

class D3DCombiner : public Combiner {
public:
    bool Apply(int stage) override;
};

} // namespace Vela
