// The base of the device renderers (OpenGL, Direct3D 9, Direct3D 8). It builds
// every drawing operation of the interface on eight device primitives and a
// material reset, and keeps what all devices share: the 2-D and 3-D
// projections and which one is installed, the software clip rectangle, the
// viewport, the 1152-vertex buffer, the clipper's scratch and the frame
// statistics.
//
// Every textured or coloured draw first brings stage 0 into a known form
// (material reset, 2-D projection, texture, modulate, blending), so that a draw
// never depends on what the previous one left behind. Blend factors are left as
// the drawing context set them.
#pragma once

#include "Renderer/Quad.h"
#include "Renderer/Renderer.h"
#include "Renderer/TriangleClipper.h"

#include <mutex>
#include <vector>

namespace Vela {

class RendererCommon : public Renderer {
public:
    enum ProjectionKind { kProjectionCaller = 0, kProjection2D = 1, kProjection3D = 2 };
    static constexpr int kVertexCapacity = 1152;
    static constexpr int kDebugGridVertices = 512;

    RendererCommon();

    void GetViewport(int* x, int* y, int* w, int* h) override;
    // Clipping is off when the rectangle, truncated to integers, is the whole game area.
    void SetClipRect(float x, float y, float w, float h) override;
    Rect GetClipRect() override { return mClipRect; }
    void ResetClipRect() override;
    // Records that a caller's projection is in force; the device then sends it.
    void SetProjectionMatrix(const Matrix4x4* m) override;
    int GetFrameTextureBytes() override { return mFrameTextureBytes; }
    int GetFrameSharedTextureCount() override { return mFrameSharedTextureCount; }
    void ResetFrameStats() override;
    void ReapplyDisplayMode() override {}
    void Lock() override { mLock.lock(); }
    void Unlock() override { mLock.unlock(); }
    // For scope objects that hold the lock across a frame.
    std::recursive_mutex& GetLockMutex() { return mLock; }

    void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t argb) override;
    void DrawLineV(const VelaVector2& from, const VelaVector2& to, std::uint32_t argb) override;
    void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t argb) override;
    void DrawLine3DV(const Vec3& from, const Vec3& to, std::uint32_t argb) override;
    void DrawRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb) override;
    void DrawRect(float x, float y, float w, float h, std::uint32_t argb) override;
    void FillRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb) override;
    void FillRect(float x, float y, float w, float h, std::uint32_t argb) override;
    void DrawImageBatchMatrix(Image* image, const ImageBatchMatrixEntry* entries, int count) override;
    void DrawImageBatch(Image* image, const ImageBatchEntry* entries, int count) override;
    void DrawImageMatrix(Image* image, const Matrix3x3* m, std::uint32_t argb) override;
    void DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params) override;
    void DrawImage(Image* image, float x, float y, std::uint32_t argb) override;
    void DrawImageEx(Image* image, float x, float y, const DrawParams* params) override;
    void DrawCombinerMatrix(Combiner* combiner, const Matrix3x3* m, std::uint32_t argb) override;
    void DrawCombiner(Combiner* combiner, float x, float y, std::uint32_t argb) override;
    void DrawDebugGrid() override;

    bool IsClipActive() const { return mClipActive; }
    int GetProjectionKind() const { return mProjectionKind; }
    const Matrix4x4& Get2DProjection() const { return m2DProjection; }
    const Matrix4x4& Get3DProjection() const { return m3DProjection; }

    // The six vertices of a quad, two triangles (top-left, top-right,
    // bottom-left) and (top-right, bottom-right, bottom-left) with texture
    // corners 0, 1, 3 and 1, 2, 3. The matrix form centres a w x h quad on the
    // matrix origin.
    static void BuildQuad(QuadVertex out[6], float x, float y, float w, float h, std::uint32_t argb, const Quad& uvs);
    static void BuildQuadMatrix(QuadVertex out[6], const Matrix3x3& m, float w, float h, std::uint32_t argb,
                                const Quad& uvs);
    // The same quad's four corners, in quad order (top-left, top-right,
    // bottom-right, bottom-left), for a device that shares the repeated two.
    static void BuildQuadCorners(QuadVertex out[4], float x, float y, float w, float h, std::uint32_t argb,
                                 const Quad& uvs);
    static void BuildQuadMatrixCorners(QuadVertex out[4], const Matrix3x3& m, float w, float h, std::uint32_t argb,
                                       const Quad& uvs);

protected:
    // The device primitives.
    virtual void ResetMaterial() = 0;
    virtual void FillRectPrim(float x, float y, float w, float h, std::uint32_t argb) = 0;
    virtual void FillRectMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb) = 0;
    virtual void DrawQuadPrim(Image* image, float x, float y, float w, float h, std::uint32_t argb,
                              const Quad* uvs) = 0;
    virtual void DrawQuadMatrixPrim(Image* image, const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                    const Quad* uvs) = 0;
    virtual void DrawQuadBatchMatrixPrim(const Quad* uvs, const ImageBatchMatrixEntry* entries, int count) = 0;
    virtual void DrawQuadBatchPrim(const Quad* uvs, const ImageBatchEntry* entries, int count) = 0;
    virtual void DrawCombinerQuadPrim(float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs,
                                      int stageCount) = 0;
    virtual void DrawCombinerQuadMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                            const Quad* uvs, int stageCount) = 0;

    void Ensure2DProjection();
    void Ensure3DProjection();
    void ReapplyProjection();
    void Make2DProjection(int w, int h);
    void Make3DProjection(float angle, int w, int h);
    void StoreViewport(int x, int y, int w, int h);

    // Fills the vertex buffer quad by quad and calls `draw` (vertices, count)
    // whenever six more vertices would reach the capacity, so one draw carries
    // at most 191 quads.
    template <class Entry, class Draw>
    void FillBatch(const Quad& imageUVs, const Entry* entries, int count, Draw&& draw);

    // Hands a triangle list to `draw` (vertices, count, cut) as the clip
    // rectangle allows: unchanged while clipping is off; otherwise clipped in
    // software (nothing when the count is not a multiple of 3 or nothing is
    // left), `cut` telling whether clipping changed anything.
    template <class Draw>
    void ClipTriangleList(const QuadVertex* vertices, int count, Draw&& draw);

    Matrix4x4 m2DProjection;
    Matrix4x4 m3DProjection;
    Matrix4x4 mInstalledProjection;
    int mProjectionKind = kProjectionCaller;
    bool mClipActive = false;
    bool mInFrame = false;
    Rect mClipRect;
    int mViewportWidth = 0;
    int mViewportHeight = 0;
    int mViewportX = 0;
    int mViewportY = 0;
    int mFrameTextureBytes = 0;
    int mFrameSharedTextureCount = 0;
    int mFrameNumber = 0;
    Quad mUnitQuad{0.0f, 0.0f, 1.0f, 1.0f};
    QuadVertex mQuadScratch[6];
    std::vector<LineVertex> mLineScratch;
    std::vector<QuadVertex> mVertexBuffer;
    TriangleClipper mClipper;
    std::vector<QuadVertex> mClipOutput;

private:
    // Stage 0 ready for an image draw (steps shared by every image operation).
    void PrepareImage(Image* image, bool blending);
    void PrepareFill();
    // Four segments around the corners, in quad order.
    void DrawOutline(const VelaVector2 corners[4], std::uint32_t argb);
    static void BuildBatchQuad(QuadVertex out[6], const Quad& imageUVs, const ImageBatchEntry& entry);
    static void BuildBatchQuad(QuadVertex out[6], const Quad& imageUVs, const ImageBatchMatrixEntry& entry);

    std::recursive_mutex mLock;
};

template <class Entry, class Draw>
void RendererCommon::FillBatch(const Quad& imageUVs, const Entry* entries, int count, Draw&& draw)
{
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (used + 6 >= kVertexCapacity) {
            draw(mVertexBuffer.data(), used);
            used = 0;
        }
        BuildBatchQuad(mVertexBuffer.data() + used, imageUVs, entries[i]);
        used += 6;
    }
    if (used > 0)
        draw(mVertexBuffer.data(), used);
}

template <class Draw>
void RendererCommon::ClipTriangleList(const QuadVertex* vertices, int count, Draw&& draw)
{
    if (!mClipActive) {
        draw(vertices, count, false);
        return;
    }
    if (count % 3 != 0)
        return;
    const int cut = mClipper.Clip(mClipRect, vertices, count / 3, mClipOutput);
    if (!mClipOutput.empty())
        draw(mClipOutput.data(), static_cast<int>(mClipOutput.size()), cut != 0);
}

// Matrix builders for the devices. Each answers false and leaves `out` as it
// was for a degenerate size, angle or depth range.
bool MakeOrthoProjection(Matrix4x4& out, float w, float h, float zNear, float zFar);
// The angle is in radians.
bool MakePerspectiveProjection(Matrix4x4& out, float angle, float aspect, float zNear, float zFar);
void MakeLookAtView(Matrix4x4& out, const Vec3& eye, const Vec3& target, const Vec3& up);
// True when the matrix only moves (no scale, rotation or projection part).
bool IsTranslationOnly(const Matrix3x3* m);

} // namespace Vela
