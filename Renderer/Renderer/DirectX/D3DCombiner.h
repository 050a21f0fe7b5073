// Two materials mixed on Direct3D texture stages: the first on the given
// stage, the second two stages after the first's stages (the stage between
// is left without texture), where the combiner's operation mixes it with
// what came before.
#pragma once

#include "Renderer/Renderer/Combiner.h"

namespace Vela {

class D3DCombiner : public Combiner {
public:
    void Reset() override {}
    bool Apply(int stage) override;

    // Alpha of the result: 0 the stages before, 1 the second part's texture, 2 their product.
    void SetAlphaMode(int mode) { mAlphaMode = mode; }
    int GetAlphaMode() const { return mAlphaMode; }

private:
    int mAlphaMode = 2;
};

} // namespace Vela
