// Two materials mixed on consecutive texture stages with one stage operation.
// The parts are borrowed: whoever builds the combiner keeps them alive.
#pragma once

#include "Renderer/Material.h"
#include "Renderer/RendererTypes.h"

namespace Vela {

class Combiner : public Material {
public:
    Combiner() : Material(kCombiner) { mUVs = Quad(0.0f, 0.0f, 1.0f, 1.0f); }
    // A combiner holds no texture of its own.
    void Reset() override {}

    // A combiner also uses whatever either of its parts uses.
    bool Uses(const Material* other) const override;

    void SetParts(Material* first, Material* second)
    {
        mFirst = first;
        mSecond = second;
    }
    void SetOperation(int op) { mOperation = op; }
    int GetOperation() const { return mOperation; }
    Material* GetFirst() const { return mFirst; }
    Material* GetSecond() const { return mSecond; }
    // Alpha of the result: 0 the stages before, 1 the second part's texture, 2 their product.
    void SetAlphaMode(int mode) { mAlphaMode = mode; }
    int GetAlphaMode() const { return mAlphaMode; }

protected:
    int mOperation = kStageModulate;
    Material* mFirst = nullptr;
    Material* mSecond = nullptr;
    int mAlphaMode = 2;
};

} // namespace Vela
