/*
 * Records renderer activity in several forms: prims holds one entry per primitive call with its
 * arguments, draws holds the device-level triangle lists after clipping with the render state they
 * were drawn under, lines holds line lists, and log holds state changes as text. The base
 * RendererCommon supplies quad building, clipping and projections, and this class feeds each
 * primitive's vertices through them into Record. Frame begin and end are tracked to refuse
 * nesting. Clear resets only the records, not the render state.
 */
#include "RecordingRenderer.h"

#include "TestImage.h"

#include "Renderer/NullCombiner.h"

namespace TestSupport {

using namespace Vela;

// The clip rectangle starts reset, before any draw is recorded.
RecordingRenderer::RecordingRenderer() { ResetClipRect(); }

// Only the records and counters are emptied; blend, texture, filter, matrix and frame state stay
// as they are.
void RecordingRenderer::Clear()
{
    prims.clear();
    draws.clear();
    lines.clear();
    log.clear();
    projectionSends = 0;
    materialResets = 0;
}

void RecordingRenderer::SetDisplayOffset(float x, float y) { mDisplayOffset = {x, y}; }
void RecordingRenderer::SetDisplayScale(float sx, float sy) { mDisplayScale = {sx, sy}; }

void RecordingRenderer::SetViewport(int x, int y, int w, int h)
{
    StoreViewport(x, y, w, h);
    Make2DProjection(w, h);
    // The viewport call marks the projection as the caller's kind before Ensure2DProjection runs,
    // so that call sees the new kind.
    mProjectionKind = kProjectionCaller;
    Ensure2DProjection();
}

void RecordingRenderer::SetPixelSnapping(bool on)
{
    pixelSnapping = on;
    // std::to_string takes the bool as an integer, so the line reads "SetPixelSnapping 1" or
    // "SetPixelSnapping 0".
    log.push_back("SetPixelSnapping " + std::to_string(on));
}

void RecordingRenderer::SetClipRect(float x, float y, float w, float h)
{
    RendererCommon::SetClipRect(x, y, w, h);
    // The logged values are truncated toward zero, so a clip at x 10.7 appears as 10.
    log.push_back("SetClipRect " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) +
                  " " + std::to_string(static_cast<int>(w)) + " " + std::to_string(static_cast<int>(h)));
}

bool RecordingRenderer::BeginFrame()
{
    // A second BeginFrame without an EndFrame fails and leaves the frame number unchanged.
    if (inFrame)
        return false;
    // The public inFrame that tests read and the base's mInFrame are kept equal.
    inFrame = mInFrame = true;
    ++mFrameNumber;
    return true;
}

bool RecordingRenderer::EndFrame()
{
    // EndFrame outside a frame reports false and changes nothing.
    if (!inFrame)
        return false;
    inFrame = mInFrame = false;
    return true;
}

bool RecordingRenderer::Init(OsData*, int width, int height)
{
    // The viewport is set first, so the 3D projection built next uses the same width and height.
    SetViewport(0, 0, width, height);
    Make3DProjection(45.0f, width, height);
    return true;
}

void RecordingRenderer::DrawLineList(const LineVertex* vertices, int count)
{
    // The vertices are copied, so the caller's buffer may be reused; the flag marks 2D (false) or
    // 3D (true) lists.
    lines.push_back({std::vector<LineVertex>(vertices, vertices + count), false});
}

void RecordingRenderer::DrawLineList3D(const LineVertex* vertices, int count)
{
    lines.push_back({std::vector<LineVertex>(vertices, vertices + count), true});
}

void RecordingRenderer::EnableBlending(bool on) { blending = on; }

void RecordingRenderer::SetBlendFunc(int source, int destination)
{
    // Values outside 0..kBlendInvConstant are ignored entirely: the state is kept and nothing is
    // logged.
    if (source < 0 || destination < 0 || source > kBlendInvConstant || destination > kBlendInvConstant)
        return;
    blendSource = source;
    blendDestination = destination;
    log.push_back("SetBlendFunc " + std::to_string(source) + " " + std::to_string(destination));
}

void RecordingRenderer::GetBlendFunc(int* source, int* destination)
{
    // Either out-pointer may be null and is then skipped.
    if (source)
        *source = blendSource;
    if (destination)
        *destination = blendDestination;
}

bool RecordingRenderer::SetTextureStage(int stage)
{
    // Stages outside [0, kStages) are refused, and the active stage stays as it was.
    if (stage < 0 || stage >= kStages)
        return false;
    activeStage = stage;
    return true;
}

void RecordingRenderer::SetMinFilter(int filter)
{
    minFilter = filter;
    log.push_back("SetMinFilter " + std::to_string(filter));
}

void RecordingRenderer::SetMagFilter(int filter)
{
    magFilter = filter;
    log.push_back("SetMagFilter " + std::to_string(filter));
}

void RecordingRenderer::SetWrapU(int mode)
{
    wrapU = mode;
    log.push_back("SetWrapU " + std::to_string(mode));
}

void RecordingRenderer::SetWrapV(int mode)
{
    wrapV = mode;
    log.push_back("SetWrapV " + std::to_string(mode));
}

void RecordingRenderer::DisableStagesFrom(int stage)
{
    // A negative start is clamped to 0, so -2 clears every stage; a start of kStages or more
    // clears none.
    for (int i = stage < 0 ? 0 : stage; i < kStages; ++i)
        textures[i] = nullptr;
}

void RecordingRenderer::PushWorldMatrix() { mWorldStack.push_back(mWorld); }

void RecordingRenderer::PopWorldMatrix()
{
    // Popping an empty stack is ignored, and the world matrix is left unchanged.
    if (mWorldStack.empty())
        return;
    mWorld = mWorldStack.back();
    mWorldStack.pop_back();
}

void RecordingRenderer::SetViewMatrix(const Matrix4x4* m)
{
    // A null matrix leaves the view unchanged; SetWorldMatrix treats null the same way.
    if (m)
        mView = *m;
}

void RecordingRenderer::SetProjectionMatrix(const Matrix4x4* m)
{
    RendererCommon::SetProjectionMatrix(m);
    // Counts each call after the base has taken the matrix, including calls the base itself makes.
    ++projectionSends;
}

void RecordingRenderer::SetWorldMatrix(const Matrix4x4* m)
{
    if (m)
        mWorld = *m;
}

std::shared_ptr<Image> RecordingRenderer::CreateImage() { return std::make_shared<TestImage>(); }
std::shared_ptr<Combiner> RecordingRenderer::CreateCombiner() { return std::make_shared<NullCombiner>(); }

// The returned reference points into prims and stays valid only until the next push_back, which is
// why each caller fills it right away. A null uvs leaves the default quad.
RecordingRenderer::PrimCall& RecordingRenderer::AddPrim(Prim prim, std::uint32_t argb, const Quad* uvs)
{
    prims.push_back({});
    PrimCall& call = prims.back();
    call.prim = prim;
    call.argb = argb;
    if (uvs)
        call.uvs = *uvs;
    return call;
}

void RecordingRenderer::Record(const QuadVertex* vertices, int count, bool cut)
{
    DeviceDraw draw;
    draw.vertices.assign(vertices, vertices + count);
    draw.cut = cut;
    // The draw captures the state at submission: the stage-0 texture, the blend settings, the ops,
    // and the clip rectangle, or an empty Rect when no clip is active.
    draw.texture = textures[0];
    draw.blending = blending;
    draw.blendSource = blendSource;
    draw.blendDestination = blendDestination;
    draw.colorOp = colorOp;
    draw.alphaOp = alphaOp;
    draw.clip = mClipActive ? mClipRect : Rect();
    draws.push_back(std::move(draw));
}

void RecordingRenderer::Submit(const QuadVertex* vertices, int count)
{
    // Clipping may split the list into pieces; each piece becomes its own DeviceDraw, with cut
    // telling which pieces were clipped.
    ClipTriangleList(vertices, count, [this](const QuadVertex* v, int n, bool cut) { Record(v, n, cut); });
}

void RecordingRenderer::FillRectPrim(float x, float y, float w, float h, std::uint32_t argb)
{
    // Untextured fills use the unit quad for uvs; six vertices form the quad's two triangles.
    PrimCall& call = AddPrim(Prim::FillRect, argb, &mUnitQuad);
    call.x = x;
    call.y = y;
    call.w = w;
    call.h = h;
    BuildQuad(mQuadScratch, x, y, w, h, argb, mUnitQuad);
    Submit(mQuadScratch, 6);
}

void RecordingRenderer::FillRectMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    PrimCall& call = AddPrim(Prim::FillRectMatrix, argb, &mUnitQuad);
    call.matrix = *m;
    call.w = w;
    call.h = h;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, mUnitQuad);
    Submit(mQuadScratch, 6);
}

void RecordingRenderer::DrawQuadPrim(Image* image, float x, float y, float w, float h, std::uint32_t argb,
                                     const Quad* uvs)
{
    PrimCall& call = AddPrim(Prim::Quad, argb, uvs);
    call.image = image;
    call.x = x;
    call.y = y;
    call.w = w;
    call.h = h;
    // uvs is dereferenced here, so quad primitives need a non-null uvs.
    BuildQuad(mQuadScratch, x, y, w, h, argb, *uvs);
    Submit(mQuadScratch, 6);
}

void RecordingRenderer::DrawQuadMatrixPrim(Image* image, const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                           const Quad* uvs)
{
    PrimCall& call = AddPrim(Prim::QuadMatrix, argb, uvs);
    call.image = image;
    call.matrix = *m;
    call.w = w;
    call.h = h;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, *uvs);
    Submit(mQuadScratch, 6);
}

void RecordingRenderer::DrawQuadBatchMatrixPrim(const Quad* uvs, const ImageBatchMatrixEntry* entries, int count)
{
    // Batch primitives record only the entry count with a colour of 0, and each filled chunk goes
    // through clipping like a single quad.
    AddPrim(Prim::QuadBatchMatrix, 0, uvs).count = count;
    FillBatch(*uvs, entries, count, [this](const QuadVertex* v, int n) { Submit(v, n); });
}

void RecordingRenderer::DrawQuadBatchPrim(const Quad* uvs, const ImageBatchEntry* entries, int count)
{
    AddPrim(Prim::QuadBatch, 0, uvs).count = count;
    FillBatch(*uvs, entries, count, [this](const QuadVertex* v, int n) { Submit(v, n); });
}

void RecordingRenderer::DrawCombinerQuadPrim(float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs,
                                             int stageCount)
{
    PrimCall& call = AddPrim(Prim::CombinerQuad, argb, uvs);
    call.x = x;
    call.y = y;
    call.w = w;
    call.h = h;
    call.count = stageCount;
    BuildQuad(mQuadScratch, x, y, w, h, argb, *uvs);
    // Combiner quads go straight to Record without clipping, always with cut false.
    Record(mQuadScratch, 6, false);
}

void RecordingRenderer::DrawCombinerQuadMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                                   const Quad* uvs, int stageCount)
{
    PrimCall& call = AddPrim(Prim::CombinerQuadMatrix, argb, uvs);
    call.matrix = *m;
    call.w = w;
    call.h = h;
    call.count = stageCount;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, *uvs);
    Record(mQuadScratch, 6, false);
}

} // namespace TestSupport
