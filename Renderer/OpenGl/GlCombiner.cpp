/*
 * Applies a combiner in four steps. It binds the first material on the given stage and the second
 * on the stage after the first's stages. It then sets the GL_COMBINE environment of the stage that
 * is current at that point from the colour operation and the alpha mode, and switches on
 * source-alpha blending.
 */
#include "Renderer/OpenGl/GlCombiner.h"

#include "Renderer/OpenGl/GlRenderer.h"

#include <algorithm>

#include <GL/glext.h>

namespace Vela {

bool GlCombiner::Apply(int stage)
{
    const std::shared_ptr<GlRenderer> renderer = CurrentGlRenderer();
    // Fails without a current OpenGL renderer or with either part missing, and then leaves every
    // stage as it was.
    if (!renderer || !mFirst || !mSecond)
        return false;
    // A part that reports no stages still takes one. With a first part of 0 or 1 stages applied on
    // stage 2, the second goes on stage 3 and mStageCount becomes 2 plus any extra stages of the
    // second.
    const int firstStages = std::max<int>(mFirst->GetStageCount(), 1);
    mFirst->Apply(stage);
    mSecond->Apply(stage + firstStages);
    mStageCount = static_cast<std::int16_t>(firstStages + std::max<int>(mSecond->GetStageCount(), 1));

    // The mixing happens on the second part's stage: source 0 is its texture,
    // source 1 the result of the stages before.
    GLint colorSource0 = GL_TEXTURE;
    GLint colorSource1 = GL_PREVIOUS;
    // Zero means no operation was chosen: for an unknown value, GL_COMBINE_RGB of the stage keeps
    // its old setting.
    GLint colorOp = 0;
    switch (mOperation) {
    case kStageModulate:
        colorOp = GL_MODULATE;
        break;
    case kStageAdd:
        colorOp = GL_ADD;
        break;
    case kStageSubtract:
        // previous - texture
        colorSource0 = GL_PREVIOUS;
        colorSource1 = GL_TEXTURE;
        colorOp = GL_SUBTRACT;
        break;
    case kStageTexture:
        colorOp = GL_REPLACE;
        break;
    case kStageDiffuse:
        colorSource0 = GL_PREVIOUS;
        colorSource1 = GL_TEXTURE;
        colorOp = GL_REPLACE;
        break;
    default:
        break;
    }
    GLint alphaSource0 = GL_TEXTURE;
    GLint alphaSource1 = GL_PREVIOUS;
    GLint alphaOp = 0;
    switch (mAlphaMode) {
    // Mode 0 keeps the alpha of the stages before, mode 1 takes the texture's alpha, and mode 2
    // multiplies the two; other modes leave GL_COMBINE_ALPHA as it was.
    case 0:
        alphaSource0 = GL_PREVIOUS;
        alphaSource1 = GL_TEXTURE;
        alphaOp = GL_REPLACE;
        break;
    case 1:
        alphaOp = GL_REPLACE;
        break;
    case 2:
        alphaOp = GL_MODULATE;
        break;
    default:
        break;
    }
    // Geometry already queued is drawn with the old texture environment before that environment
    // changes.
    renderer->FlushBatch();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, renderer->CombineSource(0), colorSource0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, renderer->CombineSource(1), colorSource1);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, renderer->CombineSource(2), alphaSource0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, renderer->CombineSource(3), alphaSource1);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    if (colorOp != 0)
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, colorOp);
    if (alphaOp != 0)
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alphaOp);
    // The stage operations were set directly through OpenGL, so the renderer drops its record of
    // them.
    renderer->ForgetStageOps();
    renderer->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    renderer->EnableBlending(true);
    return true;
}

} // namespace Vela
