/*
 * Builds the shared drawing operations of the device renderers on their primitive virtuals. A
 * public draw drops null or draw-disabled input, brings stage 0 into a known state through
 * PrepareImage or PrepareFill (a combiner applies its own stages), then passes the geometry to a
 * primitive. Every quad comes from four corners, either an axis-aligned rectangle or a w x h
 * rectangle centred on a matrix origin, and is expanded to six vertices for two triangles. The
 * projection kind records whether the 2-D, 3-D or a caller's matrix was installed last, so the
 * Ensure calls skip a repeated install. The free functions at the end build orthographic,
 * perspective and look-at matrices.
 */
#include "Renderer/RendererCommon.h"

#include "Renderer/Combiner.h"
#include "Renderer/Image.h"
#include "Renderer/RendererAccess.h"

#include <cmath>

namespace Vela {

namespace {

// Stores the colour in both forms, `argb` as given and converted by ArgbToGlColor, so a device can
// read whichever it uses.
LineVertex MakeLineVertex(float x, float y, float z, std::uint32_t argb)
{
    LineVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.argb = argb;
    v.glColor = ArgbToGlColor(argb);
    return v;
}

// Corners in quad order (top-left, top-right, bottom-right, bottom-left).
void FourFromCorners(QuadVertex out[4], const VelaVector2 corners[4], std::uint32_t argb, const Quad& uvs)
{
    // The colour is converted once.
    QuadVertex v;
    v.argb = argb;
    v.glColor = ArgbToGlColor(argb);
    // Texture corner i goes with geometric corner i, so the uv quad must be in the same top-left,
    // top-right, bottom-right, bottom-left order.
    for (int corner = 0; corner < 4; ++corner) {
        v.x = corners[corner].x;
        v.y = corners[corner].y;
        v.u = uvs.c[corner].x;
        v.v = uvs.c[corner].y;
        out[corner] = v;
    }
}

// The six vertices are corners 0, 1, 3 and 1, 2, 3, which is two triangles that share the diagonal
// from top-right to bottom-left.
void BuildFromCorners(QuadVertex out[6], const VelaVector2 corners[4], std::uint32_t argb, const Quad& uvs)
{
    QuadVertex four[4];
    FourFromCorners(four, corners, argb, uvs);
    // Corners 1 and 3 are shared by both triangles.
    out[0] = four[0];
    out[1] = four[1];
    out[2] = four[3];
    out[3] = four[1];
    out[4] = four[2];
    out[5] = four[3];
}

// The corners sit at plus or minus half the size around the origin before the transform; w = 10
// and h = 4 give (-5,-2), (5,-2), (5,2) and (-5,2).
void CenteredCorners(const Matrix3x3& m, float w, float h, VelaVector2 corners[4])
{
    const float hw = w * 0.5f;
    const float hh = h * 0.5f;
    corners[0] = m.TransformPoint({-hw, -hh});
    corners[1] = m.TransformPoint({hw, -hh});
    corners[2] = m.TransformPoint({hw, hh});
    corners[3] = m.TransformPoint({-hw, hh});
}

} // namespace

// The line scratch holds exactly the 512 grid vertices that DrawDebugGrid writes (2 x 128 lines x
// 2 ends).
RendererCommon::RendererCommon() : mLineScratch(kDebugGridVertices), mVertexBuffer(kVertexCapacity) {}

// Each out-pointer is optional; a null one is skipped.
void RendererCommon::GetViewport(int* x, int* y, int* w, int* h)
{
    if (x)
        *x = mViewportX;
    if (y)
        *y = mViewportY;
    if (w)
        *w = mViewportWidth;
    if (h)
        *h = mViewportHeight;
}

void RendererCommon::StoreViewport(int x, int y, int w, int h)
{
    mViewportX = x;
    mViewportY = y;
    mViewportWidth = w;
    mViewportHeight = h;
}

// The rectangle is always stored. The test uses the game size at the moment of this call, so 0.5,
// 0, 1024.9, 768 truncates to the default 1024 x 768 area and turns clipping off.
void RendererCommon::SetClipRect(float x, float y, float w, float h)
{
    mClipRect.Set(x, y, w, h);
    const bool wholeArea = static_cast<int>(x) == 0 && static_cast<int>(y) == 0 &&
                           static_cast<int>(w) == RendererAccess::GetGameWidth() &&
                           static_cast<int>(h) == RendererAccess::GetGameHeight();
    mClipActive = !wholeArea;
}

// Resets to the current game area, with clipping off.
void RendererCommon::ResetClipRect()
{
    mClipRect.Set(0.0f, 0.0f, static_cast<float>(RendererAccess::GetGameWidth()),
                  static_cast<float>(RendererAccess::GetGameHeight()));
    mClipActive = false;
}

// A null matrix still marks the caller's projection as installed, but it leaves the stored matrix
// as it was.
void RendererCommon::SetProjectionMatrix(const Matrix4x4* m)
{
    mProjectionKind = kProjectionCaller;
    if (m)
        mInstalledProjection = *m;
}

void RendererCommon::ResetFrameStats()
{
    mFrameTextureBytes = 0;
    mFrameSharedTextureCount = 0;
}

// The kind is set after the call, because SetProjectionMatrix resets it to kProjectionCaller.
void RendererCommon::Ensure2DProjection()
{
    if (mProjectionKind == kProjection2D)
        return;
    SetProjectionMatrix(&m2DProjection);
    mProjectionKind = kProjection2D;
}

void RendererCommon::Ensure3DProjection()
{
    if (mProjectionKind == kProjection3D)
        return;
    SetProjectionMatrix(&m3DProjection);
    mProjectionKind = kProjection3D;
}

// The call gets a local copy rather than the member it assigns, and the kind it overwrites is then
// restored.
void RendererCommon::ReapplyProjection()
{
    const int kind = mProjectionKind;
    const Matrix4x4 installed = mInstalledProjection;
    SetProjectionMatrix(&installed);
    mProjectionKind = kind;
}

// The result is ignored, so a non-positive size leaves the previous 2-D projection in place.
void RendererCommon::Make2DProjection(int w, int h)
{
    MakeOrthoProjection(m2DProjection, static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f);
}

// A zero height would divide the aspect ratio by zero, so the previous 3-D projection stays.
void RendererCommon::Make3DProjection(float angle, int w, int h)
{
    if (h == 0)
        return;
    MakePerspectiveProjection(m3DProjection, angle, static_cast<float>(w) / static_cast<float>(h), 0.0f, 1.0f);
}

void RendererCommon::BuildQuad(QuadVertex out[6], float x, float y, float w, float h, std::uint32_t argb,
                               const Quad& uvs)
{
    const VelaVector2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    BuildFromCorners(out, corners, argb, uvs);
}

void RendererCommon::BuildQuadMatrix(QuadVertex out[6], const Matrix3x3& m, float w, float h, std::uint32_t argb,
                                     const Quad& uvs)
{
    VelaVector2 corners[4];
    CenteredCorners(m, w, h, corners);
    BuildFromCorners(out, corners, argb, uvs);
}

void RendererCommon::BuildQuadCorners(QuadVertex out[4], float x, float y, float w, float h, std::uint32_t argb,
                                      const Quad& uvs)
{
    const VelaVector2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    FourFromCorners(out, corners, argb, uvs);
}

void RendererCommon::BuildQuadMatrixCorners(QuadVertex out[4], const Matrix3x3& m, float w, float h,
                                            std::uint32_t argb, const Quad& uvs)
{
    VelaVector2 corners[4];
    CenteredCorners(m, w, h, corners);
    FourFromCorners(out, corners, argb, uvs);
}

// The entry's source fields go to SubQuadOfRect as they stand. By contrast, Resolve first divides
// a DrawParams source rectangle by the display size.
void RendererCommon::BuildBatchQuad(QuadVertex out[6], const Quad& imageUVs, const ImageBatchEntry& entry)
{
    Quad uvs;
    SubQuadOfRect(imageUVs, entry.srcX, entry.srcY, entry.srcW, entry.srcH, uvs);
    BuildQuad(out, entry.x, entry.y, entry.w, entry.h, entry.argb, uvs);
}

void RendererCommon::BuildBatchQuad(QuadVertex out[6], const Quad& imageUVs, const ImageBatchMatrixEntry& entry)
{
    Quad uvs;
    SubQuadOfRect(imageUVs, entry.srcX, entry.srcY, entry.srcW, entry.srcH, uvs);
    BuildQuadMatrix(out, entry.matrix, entry.w, entry.h, entry.argb, uvs);
}

// The steps run in this order: material reset, 2-D projection, then stages from 1 disabled so that
// only stage 0 samples the image, which is modulated by the vertex colour.
void RendererCommon::PrepareImage(Image* image, bool blending)
{
    ResetMaterial();
    Ensure2DProjection();
    DisableStagesFrom(1);
    SetTextureStage(0);
    SetTexture(image);
    SetColorOp(kStageModulate);
    SetAlphaOp(kStageModulate);
    EnableBlending(blending);
}

// With no texture bound and blending forced on, the vertex colour and its alpha alone decide the
// fill.
void RendererCommon::PrepareFill()
{
    ResetMaterial();
    Ensure2DProjection();
    SetTextureStage(0);
    SetColorOp(kStageModulate);
    SetAlphaOp(kStageModulate);
    SetTexture(nullptr);
    EnableBlending(true);
}

void RendererCommon::DrawLine(float x1, float y1, float x2, float y2, std::uint32_t argb)
{
    DrawLineV({x1, y1}, {x2, y2}, argb);
}

void RendererCommon::DrawLineV(const VelaVector2& from, const VelaVector2& to, std::uint32_t argb)
{
    const LineVertex vertices[2] = {MakeLineVertex(from.x, from.y, 0.0f, argb), MakeLineVertex(to.x, to.y, 0.0f, argb)};
    DrawLineList(vertices, 2);
}

void RendererCommon::DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t argb)
{
    DrawLine3DV({x1, y1, z1}, {x2, y2, z2}, argb);
}

void RendererCommon::DrawLine3DV(const Vec3& from, const Vec3& to, std::uint32_t argb)
{
    const LineVertex vertices[2] = {MakeLineVertex(from.x, from.y, from.z, argb), MakeLineVertex(to.x, to.y, to.z, argb)};
    DrawLineList3D(vertices, 2);
}

void RendererCommon::DrawRect(float x, float y, float w, float h, std::uint32_t argb)
{
    const VelaVector2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    DrawOutline(corners, argb);
}

void RendererCommon::DrawRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    if (!m)
        return;
    VelaVector2 corners[4];
    CenteredCorners(*m, w, h, corners);
    DrawOutline(corners, argb);
}

// Each side is written as its own pair of vertices, 8 in all, and the last side wraps from corner
// 3 back to corner 0.
void RendererCommon::DrawOutline(const VelaVector2 corners[4], std::uint32_t argb)
{
    LineVertex vertices[8];
    for (int side = 0; side < 4; ++side) {
        const VelaVector2& from = corners[side];
        const VelaVector2& to = corners[(side + 1) % 4];
        vertices[side * 2] = MakeLineVertex(from.x, from.y, 0.0f, argb);
        vertices[side * 2 + 1] = MakeLineVertex(to.x, to.y, 0.0f, argb);
    }
    DrawLineList(vertices, 8);
}

void RendererCommon::FillRect(float x, float y, float w, float h, std::uint32_t argb)
{
    PrepareFill();
    FillRectPrim(x, y, w, h, argb);
}

void RendererCommon::FillRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    if (!m)
        return;
    PrepareFill();
    FillRectMatrixPrim(m, w, h, argb);
}

// Draws at the image's own width, height and uv quad, with blending on.
void RendererCommon::DrawImage(Image* image, float x, float y, std::uint32_t argb)
{
    if (!image || image->IsDrawDisabled())
        return;
    PrepareImage(image, true);
    DrawQuadPrim(image, x, y, image->GetWidth(), image->GetHeight(), argb, image->GetUVs());
}

void RendererCommon::DrawImageMatrix(Image* image, const Matrix3x3* m, std::uint32_t argb)
{
    if (!image || !m || image->IsDrawDisabled())
        return;
    PrepareImage(image, true);
    DrawQuadMatrixPrim(image, m, image->GetWidth(), image->GetHeight(), argb, image->GetUVs());
}

namespace {

// What a DrawParams asks for, with the defaults for every flag not set.
struct ResolvedParams {
    float width;
    float height;
    std::uint32_t argb;
    Quad uvs;
    bool blending;
};

// Starts from the defaults: the image size, opaque white, the image's uv quad and blending on.
// When both source flags are set, kSourceRect wins. For example, with a display width of 200, srcX
// 50 and srcW 100 become 0.25 and 0.5 of the image's quad.
ResolvedParams Resolve(Image& image, const DrawParams* params)
{
    const float displayWidth = image.GetWidth();
    const float displayHeight = image.GetHeight();
    ResolvedParams r{displayWidth, displayHeight, 0xFFFFFFFFu, *image.GetUVs(), true};
    if (!params)
        return r;
    const int flags = params->flags;
    if (flags & DrawParams::kSourceRect) {
        // Display pixels to fractions of the image; an image without area keeps its whole quad.
        if (displayWidth > 0.0f && displayHeight > 0.0f)
            SubQuadOfRect(*image.GetUVs(), params->srcX / displayWidth, params->srcY / displayHeight,
                          params->srcW / displayWidth, params->srcH / displayHeight, r.uvs);
    } else if (flags & DrawParams::kSourceUVs) {
        // These values replace the image's own uv quad; they are not taken as a part of it.
        r.uvs = Quad(params->srcX, params->srcY, params->srcW, params->srcH);
    }
    if (flags & DrawParams::kWidth)
        r.width = params->width;
    if (flags & DrawParams::kHeight)
        r.height = params->height;
    if (flags & DrawParams::kColor)
        r.argb = params->argb;
    // Any nonzero value turns blending on.
    if (flags & DrawParams::kBlending)
        r.blending = params->blending != 0;
    return r;
}

} // namespace

void RendererCommon::DrawImageEx(Image* image, float x, float y, const DrawParams* params)
{
    if (!image || image->IsDrawDisabled())
        return;
    const ResolvedParams r = Resolve(*image, params);
    PrepareImage(image, r.blending);
    DrawQuadPrim(image, x, y, r.width, r.height, r.argb, &r.uvs);
}

void RendererCommon::DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params)
{
    if (!image || !m || image->IsDrawDisabled())
        return;
    const ResolvedParams r = Resolve(*image, params);
    PrepareImage(image, r.blending);
    DrawQuadMatrixPrim(image, m, r.width, r.height, r.argb, &r.uvs);
}

// A count of zero or less, or a null list, draws nothing and leaves the device state untouched.
void RendererCommon::DrawImageBatch(Image* image, const ImageBatchEntry* entries, int count)
{
    if (!image || !entries || count <= 0 || image->IsDrawDisabled())
        return;
    PrepareImage(image, true);
    DrawQuadBatchPrim(image->GetUVs(), entries, count);
}

void RendererCommon::DrawImageBatchMatrix(Image* image, const ImageBatchMatrixEntry* entries, int count)
{
    if (!image || !entries || count <= 0 || image->IsDrawDisabled())
        return;
    PrepareImage(image, true);
    DrawQuadBatchMatrixPrim(image->GetUVs(), entries, count);
}

// The combiner sets up its own stages in place of PrepareImage, so blending is left as it was.
void RendererCommon::DrawCombiner(Combiner* combiner, float x, float y, std::uint32_t argb)
{
    if (!combiner)
        return;
    ResetMaterial();
    Ensure2DProjection();
    combiner->Apply(0);
    DrawCombinerQuadPrim(x, y, combiner->GetWidth(), combiner->GetHeight(), argb, combiner->GetUVs(),
                         combiner->GetStageCount());
}

void RendererCommon::DrawCombinerMatrix(Combiner* combiner, const Matrix3x3* m, std::uint32_t argb)
{
    if (!combiner || !m)
        return;
    ResetMaterial();
    Ensure2DProjection();
    combiner->Apply(0);
    DrawCombinerQuadMatrixPrim(m, combiner->GetWidth(), combiner->GetHeight(), argb, combiner->GetUVs(),
                               combiner->GetStageCount());
}

// Pushes the world matrix and pops it again, so the caller's world matrix survives the grid. The
// cube spans -512 to 512 on every axis.
void RendererCommon::DrawDebugGrid()
{
    const Matrix4x4 identity;
    PushWorldMatrix();
    SetWorldMatrix(&identity);
    const float e = 512.0f;
    const std::uint32_t white = 0xFFFFFFFF;
    // The twelve edges of the cube: four along each axis.
    for (int a = 0; a < 4; ++a) {
        // The two low bits of `a` choose the signs, giving (-e,-e), (e,-e), (-e,e) and (e,e). Each
        // pass draws one edge along x, one along y and one along z.
        const float s = (a & 1) ? e : -e;
        const float t = (a & 2) ? e : -e;
        DrawLine3D(-e, s, t, e, s, t, white);
        DrawLine3D(s, -e, t, s, e, t, white);
        DrawLine3D(s, t, -e, s, t, e, white);
    }
    const std::uint32_t gridColor = 0xFF0000A0;
    int n = 0;
    // There are 128 lines per direction, spaced 8 apart on the y = 0 plane; the last one sits at
    // -512 + 8 x 127 = 504.
    for (int i = 0; i < 128; ++i) {
        const float along = -e + 8.0f * static_cast<float>(i);
        mLineScratch[n++] = MakeLineVertex(along, 0.0f, -e, gridColor);
        mLineScratch[n++] = MakeLineVertex(along, 0.0f, e, gridColor);
    }
    for (int i = 0; i < 128; ++i) {
        const float along = -e + 8.0f * static_cast<float>(i);
        mLineScratch[n++] = MakeLineVertex(-e, 0.0f, along, gridColor);
        mLineScratch[n++] = MakeLineVertex(e, 0.0f, along, gridColor);
    }
    DrawLineList3D(mLineScratch.data(), n);
    PopWorldMatrix();
}

// Maps x 0..w to -1..1 and y 0..h to 1..-1, so y grows downward on screen; with w = 1024, x = 512
// lands on 0. Writing !(w > 0) also rejects a NaN size.
bool MakeOrthoProjection(Matrix4x4& out, float w, float h, float zNear, float zFar)
{
    if (!(w > 0.0f) || !(h > 0.0f) || zNear == zFar)
        return false;
    Matrix4x4 m;
    m.At(0, 0) = 2.0f / w;
    m.At(1, 1) = -2.0f / h;
    m.At(2, 2) = 1.0f / (zNear - zFar);
    m.At(3, 0) = -1.0f;
    m.At(3, 1) = 1.0f;
    m.At(3, 2) = zNear / (zNear - zFar);
    m.At(3, 3) = 1.0f;
    out = m;
    return true;
}

// k is the cotangent of half the angle; a quarter turn gives sin and cos both near 0.707, so k =
// 1. A near-zero sine rejects angles close to zero, and w takes the input z through entry (2,3).
bool MakePerspectiveProjection(Matrix4x4& out, float angle, float aspect, float zNear, float zFar)
{
    const float s = std::sin(angle * 0.5f);
    if (std::fabs(s) < 0.001f || zFar == zNear || aspect == 0.0f)
        return false;
    const float k = std::cos(angle * 0.5f) / s;
    Matrix4x4 m;
    m.At(0, 0) = k / aspect;
    m.At(1, 1) = k;
    m.At(2, 2) = zFar / (zFar - zNear);
    m.At(2, 3) = 1.0f;
    m.At(3, 2) = -zNear * zFar / (zFar - zNear);
    m.At(3, 3) = 0.0f;
    out = m;
    return true;
}

// Forward runs from the eye to the target, right is up crossed with forward, and the true up is
// forward crossed with right. The three axes fill the columns, and the last row carries the eye's
// position negated onto each axis.
void MakeLookAtView(Matrix4x4& out, const Vec3& eye, const Vec3& target, const Vec3& up)
{
    Vec3 z = target - eye;
    z.Normalize();
    Vec3 x = up.Cross(z);
    x.Normalize();
    const Vec3 y = z.Cross(x);
    const float rows[4][4] = {
        {x.x, y.x, z.x, 0.0f},
        {x.y, y.y, z.y, 0.0f},
        {x.z, y.z, z.z, 0.0f},
        {-x.Dot(eye), -y.Dot(eye), -z.Dot(eye), 1.0f},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.At(r, c) = rows[r][c];
}

// A null matrix answers false. Only entries (2,0) and (2,1) are left unchecked, so any values
// there still count as translation only.
bool IsTranslationOnly(const Matrix3x3* m)
{
    return m && m->Get(0, 0) == 1.0f && m->Get(1, 1) == 1.0f && m->Get(2, 2) == 1.0f && m->Get(1, 0) == 0.0f &&
           m->Get(0, 1) == 0.0f && m->Get(0, 2) == 0.0f && m->Get(1, 2) == 0.0f;
}

} // namespace Vela
