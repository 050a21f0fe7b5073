/*
 * Applies both parts to Direct3D stages, then sets filtering, alpha blending and the colour and
 * alpha operations on the second part's stage.
 */
#include "Renderer/DirectX/D3DCombiner.h"

#include "Renderer/DirectX/D3DRenderer.h"

#include <algorithm>

namespace Vela {

bool D3DCombiner::Apply(int stage)
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || !mFirst || !mSecond)
        return false;
    mFirst->Apply(stage);
    // A first part of zero stages counts as one; applied at stage 0 with one stage, the second
    // part goes to stage 2.
    const int second = stage + std::max<int>(mFirst->GetStageCount(), 1) + 1;
    mSecond->Apply(second);
    if (!renderer->SetTextureStage(second))
        return false;
    renderer->SetMinFilter(kFilterLinear);
    renderer->SetMagFilter(kFilterLinear);
    renderer->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    // An out-of-range operation or alpha mode leaves that stage setting as it was.
    if (mOperation >= kStageModulate && mOperation <= kStageDiffuse)
        renderer->SetColorOp(mOperation);
    static const int kAlphaOps[3] = {kStageDiffuse, kStageTexture, kStageModulate};
    if (mAlphaMode >= 0 && mAlphaMode <= 2)
        renderer->SetAlphaOp(kAlphaOps[mAlphaMode]);
    renderer->EnableBlending(true);
    return true;
}

} // namespace Vela
