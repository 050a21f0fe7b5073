// The abstract rendering device. Exactly one renderer exists per process; the
// services registry owns it and drawing code reaches it anew on every call
// (RendererAccess), doing nothing when there is none.
//
// Positions are game pixels (origin top-left, y down); colours are 0xAARRGGBB.
// Every state the interface sets is held by the implementation, which sends
// nothing to the graphics API when a setter repeats the current value.
//
// Threads: the main thread creates, configures and draws. Texture creation,
// upload, read-back and deletion also happen on the background loading thread
// and take the renderer's re-entrant lock (RendererLock); device renderers hold
// it from BeginFrame to EndFrame.
#pragma once

#include "Base/Math/Matrix3x3.h"
#include "Base/Math/Matrix4x4.h"
#include "Base/Math/Rect.h"
#include "Base/Math/Vec3.h"
#include "Base/Math/VelaVector2.h"
#include "Renderer/RendererTypes.h"

#include <cstdint>
#include <memory>

namespace Vela {

class Combiner;
class Image;
class ImageTexture;
class Material;
struct OsData;

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void RestoreStates() {}
    virtual void OnIdle() {}
    virtual void SetDisplayOffset(float x, float y) = 0;
    virtual void SetDisplayScale(float sx, float sy) = 0;
    virtual VelaVector2 GetDisplayOffset() = 0;
    virtual VelaVector2 GetDisplayScale() = 0;
    virtual void SetOrientation(int quarterTurns) = 0;
    virtual void SetViewport(int x, int y, int w, int h) = 0;
    virtual void GetViewport(int* x, int* y, int* w, int* h) = 0;
    virtual void SetDisplayMode(bool fullscreen, int w, int h) = 0;
    virtual bool IsFullscreen() = 0;
    virtual bool GetVSync() = 0;
    virtual bool SetVSync(bool on) = 0;
    virtual bool GetPixelSnapping() { return false; }
    virtual void SetPixelSnapping(bool) {}
    virtual void SetClipRect(float x, float y, float w, float h) = 0;
    virtual Rect GetClipRect() = 0;
    virtual void ResetClipRect() = 0;
    virtual bool BeginFrame() = 0;
    virtual bool EndFrame() = 0;
    virtual bool Init(OsData* window, int width, int height) = 0;
    virtual bool Shutdown() = 0;
    virtual void DrawLineList(const LineVertex* vertices, int count) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t argb) = 0;
    virtual void DrawLineV(const VelaVector2& from, const VelaVector2& to, std::uint32_t argb) = 0;
    virtual void DrawLineList3D(const LineVertex* vertices, int count) = 0;
    virtual void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t argb) = 0;
    virtual void DrawLine3DV(const Vec3& from, const Vec3& to, std::uint32_t argb) = 0;
    virtual void DrawRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb) = 0;
    virtual void DrawRect(float x, float y, float w, float h, std::uint32_t argb) = 0;
    virtual void FillRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb) = 0;
    virtual void FillRect(float x, float y, float w, float h, std::uint32_t argb) = 0;
    virtual void DrawImageBatchMatrix(Image* image, const ImageBatchMatrixEntry* entries, int count) = 0;
    virtual void DrawImageBatch(Image* image, const ImageBatchEntry* entries, int count) = 0;
    virtual void DrawImageMatrix(Image* image, const Matrix3x3* m, std::uint32_t argb) = 0;
    virtual void DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params) = 0;
    virtual void DrawImage(Image* image, float x, float y, std::uint32_t argb) = 0;
    virtual void DrawImageEx(Image* image, float x, float y, const DrawParams* params) = 0;
    virtual void DrawCombinerMatrix(Combiner* combiner, const Matrix3x3* m, std::uint32_t argb) = 0;
    virtual void DrawCombiner(Combiner* combiner, float x, float y, std::uint32_t argb) = 0;
    virtual bool SetRenderTarget(Image* target) = 0;
    virtual void DrawDebugGrid() = 0;
    virtual std::uint32_t GetClearColor() = 0;
    virtual void SetClearColor(std::uint32_t argb) = 0;
    virtual void ClearColorBuffer() = 0;
    virtual void ClearDepthBuffer() = 0;
    virtual void SetBlendColor(std::uint32_t argb) = 0;
    virtual std::uint32_t GetBlendColor() = 0;
    virtual void SetAlphaFunc(int compare) = 0;
    virtual void SetAlphaRef(std::uint8_t reference) = 0;
    virtual std::uint8_t GetAlphaRef() = 0;
    virtual void EnableLighting(bool on) = 0;
    virtual void EnableBlending(bool on) = 0;
    virtual void EnableAlphaTest(bool on) = 0;
    // An index above 11 makes the call do nothing.
    virtual void SetBlendFunc(int source, int destination) = 0;
    virtual void GetBlendFunc(int* source, int* destination) = 0;
    virtual void SetFillMode(int mode) = 0;
    // False, and nothing changes, when the device has fewer stages.
    virtual bool SetTextureStage(int stage) = 0;
    virtual void SetMinFilter(int filter) = 0;
    virtual void SetMagFilter(int filter) = 0;
    virtual void SetWrapU(int mode) = 0;
    virtual void SetWrapV(int mode) = 0;
    virtual void SetColorOp(int op) = 0;
    virtual void SetAlphaOp(int op) = 0;
    virtual void SetForceLinearFilter(bool on) = 0;
    virtual void SetTexture(Material* material) = 0;
    virtual void DisableStagesFrom(int stage) = 0;
    virtual void PopWorldMatrix() = 0;
    virtual void PushWorldMatrix() = 0;
    virtual const Matrix4x4* GetViewMatrix() = 0;
    virtual const Matrix4x4* GetProjectionMatrix() = 0;
    virtual const Matrix4x4* GetWorldMatrix() = 0;
    virtual void SetViewMatrix(const Matrix4x4* m) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4* m) = 0;
    virtual void SetWorldMatrix(const Matrix4x4* m) = 0;
    virtual std::shared_ptr<Image> CreateImage() = 0;
    virtual std::shared_ptr<Combiner> CreateCombiner() = 0;
    virtual std::shared_ptr<ImageTexture> CreateTexture() = 0;
    // An image that every common image draw skips (texture valid and draw disabled set).
    virtual std::shared_ptr<Image> CreateImageFlagged();
    virtual int GetApiKind() = 0;
    virtual int GetFillMode() = 0;
    virtual int GetMaxTextureSize() = 0;
    virtual int GetFrameTextureBytes() = 0;
    virtual int GetFrameSharedTextureCount() = 0;
    virtual void ResetFrameStats() = 0;
    virtual bool SupportsNonPow2Textures() = 0;
    virtual bool SupportsRenderTargets() = 0;
    virtual void ReapplyDisplayMode() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

} // namespace Vela
