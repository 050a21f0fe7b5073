// A renderer without a device: it accepts every call, draws nothing and
// answers its queries with fixed values. A program running with it goes
// through every frame and creates 1 x 1 images that never load. It is the last
// resort of renderer selection and always starts.
#pragma once

#include "Renderer/Renderer.h"

namespace Vela {

// Each override does nothing or returns a constant, and no member keeps state, so calls may come
// in any order, draws before Init included.
class NullRenderer : public Renderer {
public:
    void SetDisplayOffset(float, float) override {}
    void SetDisplayScale(float, float) override {}
    // The offset answers (1, 1), whatever SetDisplayOffset was given.
    VelaVector2 GetDisplayOffset() override { return {1.0f, 1.0f}; }
    VelaVector2 GetDisplayScale() override { return {1.0f, 1.0f}; }
    void SetOrientation(int) override {}
    void SetViewport(int, int, int, int) override {}
    // The out pointers are never written, so callers read back whatever their variables held
    // before the call.
    void GetViewport(int*, int*, int*, int*) override {}
    void SetDisplayMode(bool, int, int) override {}
    bool IsFullscreen() override { return false; }
    bool GetVSync() override { return false; }
    // Nothing is stored: vertical sync stays off.
    bool SetVSync(bool) override { return false; }
    void SetClipRect(float, float, float, float) override {}
    // A default-constructed Rect is returned whatever SetClipRect set.
    Rect GetClipRect() override { return Rect(); }
    void ResetClipRect() override {}
    // Both frame calls succeed, so a frame loop runs each frame through to its end.
    bool BeginFrame() override { return true; }
    bool EndFrame() override { return true; }
    // Init ignores the OS data and the size, and succeeds even when the pointer is null.
    bool Init(OsData*, int, int) override { return true; }
    bool Shutdown() override { return true; }
    void DrawLineList(const LineVertex*, int) override {}
    void DrawLine(float, float, float, float, std::uint32_t) override {}
    void DrawLineV(const VelaVector2&, const VelaVector2&, std::uint32_t) override {}
    void DrawLineList3D(const LineVertex*, int) override {}
    void DrawLine3D(float, float, float, float, float, float, std::uint32_t) override {}
    void DrawLine3DV(const Vec3&, const Vec3&, std::uint32_t) override {}
    void DrawRectMatrix(const Matrix3x3*, float, float, std::uint32_t) override {}
    void DrawRect(float, float, float, float, std::uint32_t) override {}
    void FillRectMatrix(const Matrix3x3*, float, float, std::uint32_t) override {}
    void FillRect(float, float, float, float, std::uint32_t) override {}
    // Draws never touch their images, matrices or entry arrays, so none of these pointers is
    // dereferenced.
    void DrawImageBatchMatrix(Image*, const ImageBatchMatrixEntry*, int) override {}
    void DrawImageBatch(Image*, const ImageBatchEntry*, int) override {}
    void DrawImageMatrix(Image*, const Matrix3x3*, std::uint32_t) override {}
    void DrawImageMatrixEx(Image*, const Matrix3x3*, const DrawParams*) override {}
    void DrawImage(Image*, float, float, std::uint32_t) override {}
    void DrawImageEx(Image*, float, float, const DrawParams*) override {}
    void DrawCombinerMatrix(Combiner*, const Matrix3x3*, std::uint32_t) override {}
    void DrawCombiner(Combiner*, float, float, std::uint32_t) override {}
    // Reports success even though SupportsRenderTargets answers false.
    bool SetRenderTarget(Image*) override { return true; }
    void DrawDebugGrid() override {}
    // The clear and blend colours read back as 0xFFFFFFFF and the alpha reference as 255, whatever
    // the setters were given.
    std::uint32_t GetClearColor() override { return 0xFFFFFFFF; }
    void SetClearColor(std::uint32_t) override {}
    void ClearColorBuffer() override {}
    void ClearDepthBuffer() override {}
    void SetBlendColor(std::uint32_t) override {}
    std::uint32_t GetBlendColor() override { return 0xFFFFFFFF; }
    void SetAlphaFunc(int) override {}
    void SetAlphaRef(std::uint8_t) override {}
    std::uint8_t GetAlphaRef() override { return 255; }
    void EnableLighting(bool) override {}
    void EnableBlending(bool) override {}
    void EnableAlphaTest(bool) override {}
    void SetBlendFunc(int, int) override {}
    // Like GetViewport, it leaves the out values as they were.
    void GetBlendFunc(int*, int*) override {}
    void SetFillMode(int) override {}
    bool SetTextureStage(int) override { return true; }
    void SetMinFilter(int) override {}
    void SetMagFilter(int) override {}
    void SetWrapU(int) override {}
    void SetWrapV(int) override {}
    void SetColorOp(int) override {}
    void SetAlphaOp(int) override {}
    void SetForceLinearFilter(bool) override {}
    void SetTexture(Material*) override {}
    void DisableStagesFrom(int) override {}
    void PopWorldMatrix() override {}
    void PushWorldMatrix() override {}
    // All three matrix queries return the address of the same const object from Identity.
    const Matrix4x4* GetViewMatrix() override { return &Identity(); }
    const Matrix4x4* GetProjectionMatrix() override { return &Identity(); }
    const Matrix4x4* GetWorldMatrix() override { return &Identity(); }
    void SetViewMatrix(const Matrix4x4*) override {}
    void SetProjectionMatrix(const Matrix4x4*) override {}
    void SetWorldMatrix(const Matrix4x4*) override {}
    std::shared_ptr<Image> CreateImage() override;
    std::shared_ptr<Combiner> CreateCombiner() override;
    // No texture objects exist here: every caller gets a null pointer and has to cope with it.
    std::shared_ptr<ImageTexture> CreateTexture() override { return nullptr; }
    // kApiNone lets other code tell this renderer from one with a device.
    int GetApiKind() override { return kApiNone; }
    int GetFillMode() override { return kFillSolid; }
    // The capabilities are fixed: a 2048-pixel side limit, non-power-of-two sizes allowed, and no
    // render targets.
    int GetMaxTextureSize() override { return 2048; }
    // Frame statistics are always zero, so ResetFrameStats has nothing to clear.
    int GetFrameTextureBytes() override { return 0; }
    int GetFrameSharedTextureCount() override { return 0; }
    void ResetFrameStats() override {}
    bool SupportsNonPow2Textures() override { return true; }
    bool SupportsRenderTargets() override { return false; }
    void ReapplyDisplayMode() override {}
    // No device exists, so texture work on the loading thread needs no exclusion.
    void Lock() override {}
    void Unlock() override {}

private:
    // One function-local static, shared by every NullRenderer.
    static const Matrix4x4& Identity();
};

} // namespace Vela
