// GlRenderer's drawing primitives: the quads and rectangles of
// RendererCommon, snapped to whole pixels where the display is scaled, placed
// in device units and queued (or drawn at once for combiners and lines).
#include "Renderer/OpenGl/GlRenderer.h"

#include "Renderer/ImageDisplayInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vela {

namespace {

// The box of the vertices' positions.
struct VertexBox {
    float left;
    float top;
    float right;
    float bottom;
};

// Needs a count of at least one: the first vertex seeds all four edges, so a single vertex gives a
// box of zero size.
VertexBox BoxOf(const QuadVertex* vertices, int count)
{
    VertexBox box{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, vertices[i].x);
        box.right = std::max(box.right, vertices[i].x);
        box.top = std::min(box.top, vertices[i].y);
        box.bottom = std::max(box.bottom, vertices[i].y);
    }
    return box;
}

} // namespace

// Untextured fills never snap; the six scratch vertices go through clipping and DrawTriangles,
// which may still queue them as one four-corner quad.
void GlRenderer::FillRectPrim(float x, float y, float w, float h, std::uint32_t argb)
{
    mSnap = false;
    BuildQuad(mQuadScratch, x, y, w, h, argb, mUnitQuad);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::FillRectMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    mSnap = false;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, mUnitQuad);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::DrawQuadPrim(Image* image, float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs)
{
    // Snapping is decided before the point-sprite test, which turns away any quad that is snapped,
    // scaled or clipped.
    SnapQuad(image, x, y, w, h);
    const Quad& quadUVs = uvs ? *uvs : mUnitQuad;
    if (QueuePointSprite(x, y, w, h, argb, quadUVs))
        return;
    // Corners are built and queued directly, skipping the six-vertex scratch and the clipping
    // pass.
    if (QueuesAsBuilt()) {
        QuadVertex corners[4];
        BuildQuadCorners(corners, x, y, w, h, argb, quadUVs);
        QueueQuad(corners);
        return;
    }
    BuildQuad(mQuadScratch, x, y, w, h, argb, quadUVs);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::DrawQuadMatrixPrim(Image* image, const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                    const Quad* uvs)
{
    // No point-sprite test here: a matrix quad goes straight to the queue or to the clipped
    // triangle path.
    SnapQuadMatrix(image, m, w, h);
    const Quad& quadUVs = uvs ? *uvs : mUnitQuad;
    if (QueuesAsBuilt()) {
        QuadVertex corners[4];
        BuildQuadMatrixCorners(corners, *m, w, h, argb, quadUVs);
        QueueQuad(corners);
        return;
    }
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, quadUVs);
    FlushTriangles(mQuadScratch, 6);
}

void GlRenderer::DrawQuadBatchPrim(const Quad* uvs, const ImageBatchEntry* entries, int count)
{
    mSnap = false;
    // FillBatch hands over six vertices per quad; FlushQuads splits them back into single quads.
    FillBatch(uvs ? *uvs : mUnitQuad, entries, count,
              [this](const QuadVertex* vertices, int n) { FlushQuads(vertices, n); });
}

void GlRenderer::DrawQuadBatchMatrixPrim(const Quad* uvs, const ImageBatchMatrixEntry* entries, int count)
{
    mSnap = false;
    FillBatch(uvs ? *uvs : mUnitQuad, entries, count,
              [this](const QuadVertex* vertices, int n) { FlushQuads(vertices, n); });
}

void GlRenderer::FlushQuads(const QuadVertex* vertices, int count)
{
    // Quad by quad, as single draws are queued: each is placed by its own box
    // and may be a point sprite.
    for (int i = 0; i + 6 <= count; i += 6)
        FlushTriangles(vertices + i, 6);
}

void GlRenderer::DrawCombinerQuadPrim(float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs,
                                      int stageCount)
{
    mSnap = false;
    BuildQuad(mQuadScratch, x, y, w, h, argb, uvs ? *uvs : mUnitQuad);
    // Drawn at once rather than queued: DrawCombinerTriangles flushes the queue first.
    DrawCombinerTriangles(mQuadScratch, stageCount);
}

void GlRenderer::DrawCombinerQuadMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                            const Quad* uvs, int stageCount)
{
    mSnap = false;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, uvs ? *uvs : mUnitQuad);
    DrawCombinerTriangles(mQuadScratch, stageCount);
}

// The cel is the image's pixel size divided by its resource's columns and rows (at least one
// each), and a size within 0.9 of it snaps to it: a 256x64 image of four columns and one row has
// 64x64 cels, so a width of 63.5 becomes 64. Without an image the cel is 0 by 0.
void GlRenderer::SnapCelSize(Image* image, float& w, float& h) const
{
    int celWidth = image ? image->GetPixelWidth() : 0;
    int celHeight = image ? image->GetPixelHeight() : 0;
    if (image && image->GetResource()) {
        celWidth /= std::max(image->GetResource()->mCols, 1);
        celHeight /= std::max(image->GetResource()->mRows, 1);
    }
    if (std::fabs(w - static_cast<float>(celWidth)) < 0.9f)
        w = static_cast<float>(celWidth);
    if (std::fabs(h - static_cast<float>(celHeight)) < 0.9f)
        h = static_cast<float>(celHeight);
}

void GlRenderer::SnapQuad(Image* image, float x, float y, float w, float h)
{
    // mSnap stays set for DevicePositions, which replaces the quad's positions with mSnapX,
    // mSnapY, mSnapW and mSnapH.
    mSnap = mScaled && mPixelSnapping;
    if (!mSnap)
        return;
    // The corner is rounded to the nearest device pixel while the size is only scaled and snapped
    // to the cel: x 10.3 at scale 2 gives 20.6 + 0.5, truncated to 21.
    mSnapX = std::trunc(x * mDisplayScale[0] + 0.5f);
    mSnapY = std::trunc(y * mDisplayScale[1] + 0.5f);
    mSnapW = w * mDisplayScale[0];
    mSnapH = h * mDisplayScale[1];
    SnapCelSize(image, mSnapW, mSnapH);
}

void GlRenderer::SnapQuadMatrix(Image* image, const Matrix3x3* m, float w, float h)
{
    mSnap = mScaled && mPixelSnapping && IsTranslationOnly(m);
    if (!mSnap)
        return;
    // The matrix's (2,0) and (2,1) entries, scaled, are taken as the quad's centre, and the corner
    // is the centre minus half the snapped size, rounded: centre 50 and width 31 at scale 1 give
    // 35.
    const float centreX = m->Get(2, 0) * mDisplayScale[0];
    const float centreY = m->Get(2, 1) * mDisplayScale[1];
    mSnapW = w * mDisplayScale[0];
    mSnapH = h * mDisplayScale[1];
    SnapCelSize(image, mSnapW, mSnapH);
    mSnapX = std::trunc(centreX - mSnapW * 0.5f + 0.5f);
    mSnapY = std::trunc(centreY - mSnapH * 0.5f + 0.5f);
}

void GlRenderer::FlushTriangles(const QuadVertex* vertices, int count)
{
    ClipTriangleList(vertices, count, [this](const QuadVertex* out, int n, bool cut) {
        // A cut triangle no longer fills the snapped rectangle, so snapping is dropped; otherwise
        // DevicePositions would overwrite the clipped vertices with the whole rectangle.
        if (cut)
            mSnap = false;
        DrawTriangles(out, n);
    });
}

const QuadVertex* GlRenderer::DevicePositions(const QuadVertex* vertices, int count, bool allowSnap)
{
    // Snapping replaces positions only for a whole six-vertex quad.
    const bool snap = allowSnap && mSnap && count == 6;
    if (!snap && !mScaled)
        return vertices;
    // The copy lives in mSendBuffer and is overwritten by the next call; the caller's vertices are
    // left unchanged.
    mSendBuffer.assign(vertices, vertices + count);
    if (snap) {
        // Snapped positions are already in device units, so they are not scaled again; the order
        // is top left, top right, bottom left, then top right, bottom right, bottom left, the two
        // triangles of a quad.
        const float xs[6] = {mSnapX, mSnapX + mSnapW, mSnapX, mSnapX + mSnapW, mSnapX + mSnapW, mSnapX};
        const float ys[6] = {mSnapY, mSnapY, mSnapY + mSnapH, mSnapY, mSnapY + mSnapH, mSnapY + mSnapH};
        for (int i = 0; i < 6; ++i) {
            mSendBuffer[i].x = xs[i];
            mSendBuffer[i].y = ys[i];
        }
        return mSendBuffer.data();
    }
    for (QuadVertex& v : mSendBuffer) {
        v.x *= mDisplayScale[0];
        v.y *= mDisplayScale[1];
    }
    return mSendBuffer.data();
}

bool GlRenderer::OutsideDrawArea(float left, float top, float right, float bottom) const
{
    // Only where a vertex unit is a pixel of what is drawn into, unturned
    // (a render target is drawn without the window's orientation).
    if (mProjectionKind != kProjection2D || !mModelViewIdentity || (mEndWithOrientation && mOrientation != 0))
        return false;
    // A box that only touches an edge, such as right equal to 0, covers no pixel and counts as
    // outside.
    return right <= 0.0f || bottom <= 0.0f || left >= static_cast<float>(mDrawAreaWidth) ||
           top >= static_cast<float>(mDrawAreaHeight);
}

void GlRenderer::DrawTriangles(const QuadVertex* vertices, int count)
{
    if (count <= 0)
        return;
    const QuadVertex* sent = DevicePositions(vertices, count, true);
    // A quad's six vertices repeat two corners; they are queued once and
    // indexed twice, so the driver transforms four vertices per quad. The
    // triangles are the same, in the same order.
    if (count == 6 && std::memcmp(&sent[1], &sent[3], sizeof(QuadVertex)) == 0 &&
        std::memcmp(&sent[2], &sent[5], sizeof(QuadVertex)) == 0) {
        // Vertices 0, 1, 4 and 2 are top left, top right, bottom right and bottom left, the corner
        // order CornersOfQuad reads.
        const QuadVertex corners[4] = {sent[0], sent[1], sent[4], sent[2]};
        QueueQuad(corners);
        return;
    }
    // The room check comes before the cull, so a full queue is flushed even when this list is then
    // dropped.
    if (!mQueue.Fits(static_cast<std::size_t>(count)))
        FlushBatch();
    const VertexBox box = BoxOf(sent, count);
    if (OutsideDrawArea(box.left, box.top, box.right, box.bottom))
        return;
    // Triangle lists carry no point size and are never marked pixel exact.
    mQueue.AddTriangles(mQueue.RunFor(Stage0RunKey(), box.left, box.top, box.right, box.bottom, 0.0f, false), sent,
                        count);
}

void GlRenderer::QueueQuad(const QuadVertex corners[4])
{
    // Room for the six vertices the quad's triangles have, as for any list of triangles.
    if (!mQueue.Fits(6))
        FlushBatch();
    const VertexBox box = BoxOf(corners, 4);
    if (OutsideDrawArea(box.left, box.top, box.right, box.bottom))
        return;
    // Only a textured quad can become a point sprite; untextured quads keep the triangle path.
    const bool textured = mStages[0].boundName != 0;
    const QuadCorners c = CornersOfQuad(corners);
    const bool exact = textured && IsPixelExact(c);
    const float pointSize = textured ? PointSpriteSide(c, exact) : 0.0f;
    // The point size takes part in choosing the run, since FlushBatch draws a run with a positive
    // point size as points only.
    GlQuadRun& run = mQueue.RunFor(Stage0RunKey(), box.left, box.top, box.right, box.bottom, pointSize, exact);
    if (pointSize > 0.0f) {
        QueuePoint(run, c, pointSize);
        return;
    }
    mQueue.AddQuad(run, corners);
}

// Quads with equal texture name, texture, filters and wraps can share a run; FlushBatch binds and
// samples each run by these.
GlRunKey GlRenderer::Stage0RunKey() const
{
    const Stage& stage = mStages[0];
    return {stage.boundName, &stage.texture, stage.currentMin, stage.currentMag, stage.currentWrapS,
            stage.currentWrapT};
}

void GlRenderer::DrawCombinerTriangles(const QuadVertex* vertices, int stageCount)
{
    // The queue is drawn first so earlier queued quads stay beneath; the combiner quad is sent
    // without snapping.
    FlushBatch();
    const QuadVertex* sent = DevicePositions(vertices, 6, false);
    SendQuadArrays(sent, true);
    // Every used stage reads the same texture coordinates; FlushBatch turns stages past 0 off
    // again before the next queue is drawn.
    for (int s = 0; s < stageCount && s < mStageCount; ++s)
        SetTexCoordPointer(&sent->u, static_cast<int>(sizeof(QuadVertex)), s);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void GlRenderer::SendLines(const LineVertex* vertices, int count, int components, bool scale)
{
    if (!vertices || count <= 0)
        return;
    // Lines are drawn at once and untextured: the queue is flushed, every stage is disabled and
    // stage 0's coordinate array is turned off.
    FlushBatch();
    mSnap = false;
    DisableStagesFrom(0);
    ClientActiveTexture(0);
    EnableClientArray(GL_TEXTURE_COORD_ARRAY, mStages[0].texCoordArray, false);
    mStages[0].texCoordPointer = nullptr;
    EnableClientArray(GL_COLOR_ARRAY, mColorArray, true);
    EnableClientArray(GL_VERTEX_ARRAY, mVertexArray, true);
    const LineVertex* sent = vertices;
    // Only 2-D lines are scaled to the display; 3-D lines go through the projection unchanged.
    if (scale && mScaled) {
        mLineSendBuffer.assign(vertices, vertices + count);
        for (LineVertex& v : mLineSendBuffer) {
            v.x *= mDisplayScale[0];
            v.y *= mDisplayScale[1];
        }
        sent = mLineSendBuffer.data();
    }
    const int stride = static_cast<int>(sizeof(LineVertex));
    if (mColorPointer != &sent->glColor || mColorStride != stride) {
        mColorPointer = &sent->glColor;
        mColorStride = stride;
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, mColorPointer);
    }
    // The component count is cached as well, so a later SendQuadArrays sets a 3-component pointer
    // back to 2.
    if (mVertexPointer != sent || mVertexStride != stride || mVertexComponents != components) {
        mVertexPointer = sent;
        mVertexStride = stride;
        mVertexComponents = components;
        glVertexPointer(components, GL_FLOAT, stride, sent);
    }
    glDrawArrays(GL_LINES, 0, count);
}

void GlRenderer::DrawLineList(const LineVertex* vertices, int count)
{
    Ensure2DProjection();
    SendLines(vertices, count, 2, true);
}

void GlRenderer::DrawLineList3D(const LineVertex* vertices, int count)
{
    Ensure3DProjection();
    SendLines(vertices, count, 3, false);
}

} // namespace Vela
