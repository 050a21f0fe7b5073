// GlRenderer's device state: what RestoreStates sends again at every frame
// start, and the setters of blending, the alpha test, the clear colour and
// the stages' operations. Each setter sends nothing when the value is the one
// sent last, and draws the quad queue first when the value changes what its
// quads would look like.
#include "Renderer/OpenGl/GlRenderer.h"

#include "Renderer/OpenGl/GlPointProgram.h"
#include "Renderer/OpenGl/GlTexture.h"

#include <GL/glext.h>

namespace Vela {

namespace {

// Indexed directly by the compare value; SetAlphaFunc rejects values outside kCompareNever to
// kCompareAlways before indexing, so only eight entries are needed.
const GLenum kAlphaCompareTable[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                      GL_ALWAYS};
// Entries 3 and 4 are both GL_REPLACE, which keeps only the first combine source: ApplyStageOp
// makes that source the texture for kStageTexture and the previous result for every other
// operation.
const GLint kStageOpTable[5] = {GL_MODULATE, GL_ADD, GL_SUBTRACT, GL_REPLACE, GL_REPLACE};

std::uint32_t FloatsToArgb(const float channels[4])
{
    std::uint32_t argb = 0;
    for (int i = 0; i < 4; ++i)
        argb = (argb << 8) | (static_cast<std::uint32_t>(channels[i] * 255.0f) & 0xFFu);
    return argb;
}

} // namespace

// Sends the whole recorded state to GL again rather than trusting what GL holds. The queue is
// drawn first so that its quads still use the old state.
void GlRenderer::RestoreStates()
{
    FlushBatch();
    // Each stage is selected in turn, because the binding and the stage operations below act on
    // the active stage; the stage active on entry is selected again after the loop.
    const int remembered = mActiveStage;
    for (int s = 0; s < mStageCount; ++s) {
        Stage& stage = mStages[s];
        ActiveTexture(s);
        BindTextureName(stage.boundName);
        // Sent unconditionally, so the texture's sampler cache is rewritten just below to match
        // what GL now holds.
        SendSampler(stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
        // Binding forgets the texture's size; the stage keeps its texture, so the size comes back with it.
        if (stage.boundName != 0)
            if (const std::shared_ptr<GlTexture> texture = stage.texture.lock(); texture && texture->GetName() == stage.boundName) {
                texture->SetSamplerCache(stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
                stage.textureWidth = texture->GetWidth();
                stage.textureHeight = texture->GetHeight();
            }
        // Stage 0's sampler has just been sent, so the next FlushBatch has nothing left to send
        // for it.
        if (s == 0)
            mStage0SamplerPending = false;
        // Cleared, so that the next draw sets its texture coordinate pointer again.
        stage.texCoordPointer = nullptr;
        stage.texCoordStride = 0;
        // An operation of -1, left by ForgetStageOps, has no known value and is restored as
        // modulate.
        ApplyColorOp(stage.colorOp < 0 ? kStageModulate : stage.colorOp);
        ApplyAlphaOp(stage.alphaOp < 0 ? kStageModulate : stage.alphaOp);
    }
    ActiveTexture(remembered);
    // The blend function always returns to source alpha over inverse source alpha, whatever was
    // set before. The enable flags are kept as recorded and only sent again.
    mBlendSource = kBlendSrcAlpha;
    mBlendDestination = kBlendInvSrcAlpha;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (mBlend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    if (mAlphaTest)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    // Every client array is switched off and marked off, so the next draw enables only the arrays
    // it needs.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    for (int s = 0; s < mStageCount; ++s) {
        ClientActiveTexture(s);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        mStages[s].texCoordArray = false;
    }
    ClientActiveTexture(0);
    mColorArray = false;
    mVertexArray = false;
    // The colour is stored as A, R, G, B but passed as R, G, B, A. mLastBlendArgb is left
    // untouched.
    BlendColor(mBlendColor[1], mBlendColor[2], mBlendColor[3], mBlendColor[0]);
    mVertexPointer = nullptr;
    mColorPointer = nullptr;
    // Zero, so the recorded point size no longer matches any nonzero size a draw asks for.
    mSentPointSize = 0.0f;
}

std::uint32_t GlRenderer::GetClearColor() { return FloatsToArgb(mClearColor); }

void GlRenderer::SetClearColor(std::uint32_t argb)
{
    ArgbToFloats(argb, mClearColor);
    // No flush is needed here: the clear colour affects only glClear, and ClearColorBuffer draws
    // the queue before clearing.
    glClearColor(mClearColor[1], mClearColor[2], mClearColor[3], mClearColor[0]);
}

void GlRenderer::ClearColorBuffer()
{
    // Queued quads belong before the clear; drawn after it, they would land on the cleared buffer.
    FlushBatch();
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderer::ClearDepthBuffer()
{
    FlushBatch();
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::SetBlendColor(std::uint32_t argb)
{
    // Compared with the last value passed in, not with mBlendColor, so the round trip through
    // floats plays no part in the test.
    if (argb == mLastBlendArgb)
        return;
    FlushBatch();
    mLastBlendArgb = argb;
    ArgbToFloats(argb, mBlendColor);
    BlendColor(mBlendColor[1], mBlendColor[2], mBlendColor[3], mBlendColor[0]);
}

std::uint32_t GlRenderer::GetBlendColor() { return FloatsToArgb(mBlendColor); }

void GlRenderer::SetAlphaFunc(int compare)
{
    // An out-of-range compare is ignored without a call. The reference is kept as a byte and sent
    // divided by 255, so 128 goes to GL as about 0.502.
    if (compare < kCompareNever || compare > kCompareAlways || compare == mAlphaCompare)
        return;
    FlushBatch();
    mAlphaCompare = compare;
    glAlphaFunc(kAlphaCompareTable[compare], static_cast<float>(mAlphaRef) / 255.0f);
}

void GlRenderer::SetAlphaRef(std::uint8_t reference)
{
    if (reference == mAlphaRef)
        return;
    FlushBatch();
    mAlphaRef = reference;
    // glAlphaFunc takes the compare and the reference together, so the current compare is sent
    // again with the new reference.
    glAlphaFunc(kAlphaCompareTable[mAlphaCompare], static_cast<float>(mAlphaRef) / 255.0f);
}

void GlRenderer::EnableBlending(bool on)
{
    if (on == mBlend)
        return;
    FlushBatch();
    mBlend = on;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void GlRenderer::EnableAlphaTest(bool on)
{
    if (on == mAlphaTest)
        return;
    FlushBatch();
    mAlphaTest = on;
    if (on)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
}

void GlRenderer::SetBlendFunc(int source, int destination)
{
    // Factors run from 0 to kBlendInvConstant and index mBlendTable; anything outside that range
    // is ignored.
    if (source < 0 || destination < 0 || source > kBlendInvConstant || destination > kBlendInvConstant)
        return;
    if (source == mBlendSource && destination == mBlendDestination)
        return;
    FlushBatch();
    mBlendSource = source;
    mBlendDestination = destination;
    glBlendFunc(mBlendTable[source], mBlendTable[destination]);
}

void GlRenderer::GetBlendFunc(int* source, int* destination)
{
    if (source)
        *source = mBlendSource;
    if (destination)
        *destination = mBlendDestination;
}

bool GlRenderer::BlendKeepsOpaqueSource() const
{
    // With source alpha 1, these factors give the source colour and alpha and nothing of the destination.
    return (mBlendSource == kBlendOne || mBlendSource == kBlendSrcAlpha) &&
           (mBlendDestination == kBlendZero || mBlendDestination == kBlendInvSrcAlpha);
}

// Returns false and changes nothing for a stage the renderer does not have. Selecting the stage
// that is already active sends nothing.
bool GlRenderer::SetTextureStage(int stage)
{
    if (stage < 0 || stage >= mStageCount)
        return false;
    if (stage != mActiveStage) {
        FlushBatch();
        ActiveTexture(stage);
    }
    return true;
}

void GlRenderer::SetColorOp(int op)
{
    // An operation of -1, set by ForgetStageOps, never equals a valid operation, so the next valid
    // request is always sent.
    if (op >= kStageModulate && op <= kStageDiffuse && op != mStages[mActiveStage].colorOp)
        ApplyColorOp(op);
}

void GlRenderer::SetAlphaOp(int op)
{
    if (op >= kStageModulate && op <= kStageDiffuse && op != mStages[mActiveStage].alphaOp)
        ApplyAlphaOp(op);
}

// Marks the active stage's operations as unknown, so that the next SetColorOp or SetAlphaOp sends
// even the operation GL may already hold.
void GlRenderer::ForgetStageOps()
{
    FlushBatch();
    mStages[mActiveStage].colorOp = -1;
    mStages[mActiveStage].alphaOp = -1;
}

// The operation is recorded before it is sent; ApplyStageOp draws the queue before changing GL.
void GlRenderer::ApplyColorOp(int op)
{
    mStages[mActiveStage].colorOp = op;
    ApplyStageOp(op, false);
}

void GlRenderer::ApplyAlphaOp(int op)
{
    mStages[mActiveStage].alphaOp = op;
    ApplyStageOp(op, true);
}

void GlRenderer::ApplyStageOp(int op, bool alpha)
{
    // Operations 0 to 2 combine the previous stage's result (at stage 0 the
    // vertex colour) with the texture; 3 takes the texture alone and 4 the
    // previous result alone, on every renderer.
    const bool previousFirst = op != kStageTexture;
    // Only kStageTexture swaps the sources, so that GL_REPLACE keeps the texture; operation 4
    // keeps GL_PREVIOUS first and replaces with it.
    const GLint first = previousFirst ? GL_PREVIOUS : GL_TEXTURE;
    const GLint second = previousFirst ? GL_TEXTURE : GL_PREVIOUS;
    const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    FlushBatch();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // mCombineSourceTable holds the colour's two source names in slots 0 and 1 and the alpha's in
    // slots 2 and 3.
    glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[alpha ? 2 : 0], first);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, operand);
    glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[alpha ? 3 : 1], second);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, operand);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, kStageOpTable[op]);
}

} // namespace Vela
