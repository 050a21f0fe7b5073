// GlRenderer's drawing of the quad queue (GlQuadQueue): each run bound on
// stage 0 with its sampler, sent from its own vertex array, as triangles or
// as points, with the stage's texture, sampler and environment restored after.
#include "Renderer/OpenGl/GlRenderer.h"

#include "Renderer/OpenGl/GlPointProgram.h"
#include "Renderer/OpenGl/GlTexture.h"

#include <GL/glext.h>

namespace Vela {

void GlRenderer::EnableClientArray(GLenum array, bool& flag, bool on)
{
    if (flag == on)
        return;
    flag = on;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

void GlRenderer::SendQuadArrays(const QuadVertex* vertices, bool colour)
{
    EnableClientArray(GL_COLOR_ARRAY, mColorArray, colour);
    EnableClientArray(GL_VERTEX_ARRAY, mVertexArray, true);
    const int stride = static_cast<int>(sizeof(QuadVertex));
    if (colour && (mColorPointer != &vertices->glColor || mColorStride != stride)) {
        mColorPointer = &vertices->glColor;
        mColorStride = stride;
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, mColorPointer);
    }
    if (mVertexPointer != vertices || mVertexStride != stride || mVertexComponents != 2) {
        mVertexPointer = vertices;
        mVertexStride = stride;
        mVertexComponents = 2;
        glVertexPointer(2, GL_FLOAT, stride, vertices);
    }
}

void GlRenderer::SetTexCoordPointer(const void* pointer, int stride, int stage)
{
    if (stage < 0 || stage >= mStageCount)
        return;
    Stage& target = mStages[stage];
    if (target.texCoordArray && target.texCoordPointer == pointer && target.texCoordStride == stride)
        return;
    // Texture-coordinate arrays belong to the client-active unit.
    ClientActiveTexture(stage);
    EnableClientArray(GL_TEXTURE_COORD_ARRAY, target.texCoordArray, true);
    target.texCoordPointer = pointer;
    target.texCoordStride = stride;
    glTexCoordPointer(2, GL_FLOAT, stride, pointer);
    ClientActiveTexture(0);
}

void GlRenderer::SendWhiteRunStage(bool textureAlone, const QuadVertex* vertices)
{
    if (textureAlone != mStage0TextureAlone) {
        mStage0TextureAlone = textureAlone;
        // Stage 0's modulate is (previous, texture); the texture alone is (texture) replaced.
        const GLint first = textureAlone ? GL_TEXTURE : GL_PREVIOUS;
        const GLint op = textureAlone ? GL_REPLACE : GL_MODULATE;
        glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[0], first);
        glTexEnvi(GL_TEXTURE_ENV, mCombineSourceTable[2], first);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, op);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, op);
    }
    if (vertices)
        SendQuadArrays(vertices, !textureAlone);
}

void GlRenderer::FlushBatch()
{
    if (mQueue.IsEmpty()) {
        if (mStage0SamplerPending) {
            const int active = mActiveStage;
            if (active != 0)
                ActiveTexture(0);
            SendStage0Sampler();
            if (active != 0)
                ActiveTexture(static_cast<unsigned>(active));
        }
        return;
    }
    // Coordinates left on by a combiner draw would be read past the end of its six vertices.
    for (int s = 1; s < mStageCount; ++s) {
        if (!mStages[s].texCoordArray)
            continue;
        ClientActiveTexture(s);
        EnableClientArray(GL_TEXTURE_COORD_ARRAY, mStages[s].texCoordArray, false);
        mStages[s].texCoordPointer = nullptr;
        ClientActiveTexture(0);
    }
    mQueue.MergeRunsForward();
    // The runs bind on stage 0; the stage's own texture and sampler come back after.
    const int active = mActiveStage;
    if (active != 0)
        ActiveTexture(0);
    Stage& stage = mStages[0];
    GLuint bound = stage.boundName;
    const auto bind = [&bound](GLuint name) {
        if (name == bound)
            return;
        glBindTexture(GL_TEXTURE_2D, name);
        if ((name != 0) != (bound != 0)) {
            if (name != 0)
                glEnable(GL_TEXTURE_2D);
            else
                glDisable(GL_TEXTURE_2D);
        }
        bound = name;
    };
    const bool modulated = stage.colorOp == kStageModulate && stage.alphaOp == kStageModulate;
    bool pointSprites = false;
    bool programOn = false;
    for (int r = 0; r < mQueue.GetRunCount(); ++r) {
        const GlQuadRun& run = mQueue.GetRun(r);
        if (run.vertices.empty())
            continue;
        bind(run.name);
        bool opaqueTexture = false;
        if (run.name != 0) {
            if (const std::shared_ptr<GlTexture> texture = run.texture.lock()) {
                // Quads drawn pixel for pixel sample texel centres, where the
                // nearest texel is the linear filter's answer, at a quarter of
                // the fetches.
                SendRunSampler(*texture, run.anyFilter ? kFilterPoint : run.minFilter,
                               run.anyFilter ? kFilterPoint : run.magFilter, run.wrapS, run.wrapT);
                opaqueTexture = !texture->HasAlpha();
            } else {
                SendReleasedRunSampler(run);
            }
        }
        const bool textureAlone = run.name != 0 && run.white && modulated;
        SendWhiteRunStage(textureAlone, run.vertices.data());
        // Opaque texels alone (queued quads have stage 0 alone: binding a
        // later stage draws the queue first): blending gives each pixel its
        // texel whatever lies below, so the run is drawn without reading the
        // pixels back.
        const bool unblended = textureAlone && opaqueTexture && mBlend && BlendKeepsOpaqueSource();
        if (unblended)
            glDisable(GL_BLEND);
        const bool points = run.pointSize > 0.0f;
        // The program stands for stage 0's modulate (or the texture alone) only.
        const bool programmed = points && mPointProgram && modulated;
        // A point's texture coordinates come from the driver or the program: none are fetched.
        if (points)
            EnableClientArray(GL_TEXTURE_COORD_ARRAY, stage.texCoordArray, false);
        else
            SetTexCoordPointer(&run.vertices.data()->u, static_cast<int>(sizeof(QuadVertex)), 0);
        // The driver replaces texture coordinates of triangles too while point sprites are on.
        const bool sprites = points && !programmed;
        if (sprites != pointSprites) {
            pointSprites = sprites;
            if (sprites) {
                glEnable(GL_POINT_SPRITE_ARB);
                glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
            } else {
                glDisable(GL_POINT_SPRITE_ARB);
            }
        }
        if (points && run.pointSize != mSentPointSize) {
            mSentPointSize = run.pointSize;
            glPointSize(run.pointSize);
        }
        if (programmed)
            mPointProgram->Use(run.pointSize, !textureAlone);
        else if (programOn)
            mPointProgram->Stop();
        programOn = programmed;
        // A point run's vertices are its points in order: drawn without indices.
        if (points)
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(run.vertices.size()));
        else
            // The run's indices cover its own vertices, all of them: told so,
            // the driver need not scan the indices for their range.
            glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(run.vertices.size() - 1),
                                static_cast<GLsizei>(run.indices.size()), GL_UNSIGNED_SHORT, run.indices.data());
        if (unblended)
            glEnable(GL_BLEND);
        ++mBatchDrawCount;
    }
    if (mStage0TextureAlone)
        SendWhiteRunStage(false, nullptr);
    if (pointSprites)
        glDisable(GL_POINT_SPRITE_ARB);
    if (programOn)
        mPointProgram->Stop();
    bind(stage.boundName);
    SendStage0Sampler();
    if (active != 0)
        ActiveTexture(static_cast<unsigned>(active));
    mQueue.Clear();
}

} // namespace Vela
