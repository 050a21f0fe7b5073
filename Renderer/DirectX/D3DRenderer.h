// The Direct3D renderers on the platform's Direct3D stand-in. Version 9 and
// version 8 share this class: the same caches, mapping table, frame protocol,
// lost-device handling, primitives, batching, world-matrix stack and
// render-target list. Where the two interfaces differ (filters and address
// modes as sampler or stage states, the vertex-format call, the blend factor,
// the present intervals, which states RestoreStates sends) the version decides.
//
// State cache: a setter sends nothing when the value repeats, nothing without
// a device and nothing while the device is lost (the cache keeps the old
// value, so the same call after recovery reaches the device).
//
// Frames: BeginFrame takes the renderer lock and EndFrame releases it; a frame
// that cannot begin (no device, a frame already open, a scene or target that
// will not start) keeps no lock, and EndFrame without an open frame answers
// false and unlocks nothing (callers pair them through FrameScope). With a
// render target set (SetRenderTarget before BeginFrame) the frame draws into
// the target's texture. A device that reports "not reset" at EndFrame is reset
// there: render targets are released before the reset and made again after it
// (their content is lost until the next frame draws into them).
//
// Triangle vertices are lowered by half a pixel after the display scale, which
// with Direct3D's pixel centres covers the same pixels as OpenGL; lines are not
// shifted.
#pragma once

#include "Platform/D3D/D3DDevice.h"
#include "Renderer/RendererCommon.h"

#include <memory>
#include <vector>

namespace Vela {

class D3DTexture;

class D3DRenderer : public RendererCommon, public std::enable_shared_from_this<D3DRenderer> {
public:
    static constexpr int kWorldStackSize = 64;
    static constexpr int kMaxStages = 8;
    static constexpr std::uint32_t kTriangleFormat = 0x142;
    static constexpr std::uint32_t kLineFormat = 0x42;

    // version: 9 or 8.
    explicit D3DRenderer(int version);
    ~D3DRenderer() override;

    int GetVersion() const { return mVersion; }

    // Renderer
    void RestoreStates() override;
    void SetDisplayOffset(float, float) override {}
    void SetDisplayScale(float sx, float sy) override;
    VelaVector2 GetDisplayOffset() override { return {0.0f, 0.0f}; }
    VelaVector2 GetDisplayScale() override { return {mDisplayScale[0], mDisplayScale[1]}; }
    void SetOrientation(int) override {}
    void SetViewport(int x, int y, int w, int h) override;
    void SetDisplayMode(bool fullscreen, int w, int h) override;
    bool IsFullscreen() override { return !mPresent.Windowed; }
    bool GetVSync() override { return mVSync; }
    bool SetVSync(bool on) override;
    bool BeginFrame() override;
    bool EndFrame() override;
    bool Init(OsData* window, int width, int height) override;
    bool Shutdown() override;
    void DrawLineList(const LineVertex* vertices, int count) override;
    void DrawLineList3D(const LineVertex* vertices, int count) override;
    bool SetRenderTarget(Image* target) override;
    std::uint32_t GetClearColor() override { return mClearColor; }
    void SetClearColor(std::uint32_t argb) override { mClearColor = argb; }
    void ClearColorBuffer() override;
    void ClearDepthBuffer() override;
    void SetBlendColor(std::uint32_t argb) override;
    std::uint32_t GetBlendColor() override { return mBlendColor; }
    void SetAlphaFunc(int compare) override;
    void SetAlphaRef(std::uint8_t reference) override;
    std::uint8_t GetAlphaRef() override { return static_cast<std::uint8_t>(mAlphaRef & 0xFF); }
    void EnableLighting(bool on) override;
    void EnableBlending(bool on) override;
    void EnableAlphaTest(bool on) override;
    void SetBlendFunc(int source, int destination) override;
    void GetBlendFunc(int* source, int* destination) override;
    void SetFillMode(int mode) override;
    bool SetTextureStage(int stage) override;
    void SetMinFilter(int filter) override;
    void SetMagFilter(int filter) override;
    void SetWrapU(int mode) override;
    void SetWrapV(int mode) override;
    void SetColorOp(int op) override;
    void SetAlphaOp(int op) override;
    void SetForceLinearFilter(bool) override {}
    void SetTexture(Material* material) override;
    void DisableStagesFrom(int stage) override;
    void PopWorldMatrix() override;
    void PushWorldMatrix() override;
    const Matrix4x4* GetViewMatrix() override { return &mView; }
    const Matrix4x4* GetProjectionMatrix() override { return &mInstalledProjection; }
    const Matrix4x4* GetWorldMatrix() override { return &mWorldStack[mWorldIndex]; }
    void SetViewMatrix(const Matrix4x4* m) override;
    void SetProjectionMatrix(const Matrix4x4* m) override;
    void SetWorldMatrix(const Matrix4x4* m) override;
    std::shared_ptr<Image> CreateImage() override;
    std::shared_ptr<Combiner> CreateCombiner() override;
    std::shared_ptr<ImageTexture> CreateTexture() override;
    int GetApiKind() override { return kApiDirect3D; }
    int GetFillMode() override { return mFillMode; }
    int GetMaxTextureSize() override;
    bool SupportsNonPow2Textures() override;
    bool SupportsRenderTargets() override { return true; }
    void ReapplyDisplayMode() override { ResetDevice(); }

    // Used by the textures, images and combiners.
    Platform::TD3DDevice* GetDevice() const { return mDevice.get(); }
    bool IsDeviceLost() const { return mDeviceLost; }
    int GetStageCount() const;
    int GetActiveStage() const { return mActiveStage; }
    void SetStageTexture(const std::shared_ptr<Platform::TD3DTexture>& texture);
    void SetTexCoordIndex(int index);
    // The default material, when another is set (a material reset from outside the drawing operations).
    void ResetMaterialState() { ResetMaterial(); }
    void RegisterRenderTarget(const std::weak_ptr<D3DTexture>& texture);
    void UnregisterRenderTarget(const std::weak_ptr<D3DTexture>& texture);
    int GetRenderTargetCount() const { return static_cast<int>(mRenderTargets.size()); }
    // The window's current frame, w x h pixels from (x, y), top row first,
    // 0xAARRGGBB; false outside a frame or while drawing into a render target.
    bool ReadFramePixels(int x, int y, int w, int h, std::uint32_t* out);
    // The device's presentation parameters as last sent.
    const Platform::D3DPRESENT_PARAMETERS& GetPresentParameters() const { return mPresent; }

    // Releases the render targets, resets the device with the kept parameters
    // and makes the render targets again.
    void ResetDevice();

protected:
    void ResetMaterial() override;
    void FillRectPrim(float x, float y, float w, float h, std::uint32_t argb) override;
    void FillRectMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb) override;
    void DrawQuadPrim(Image* image, float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs) override;
    void DrawQuadMatrixPrim(Image* image, const Matrix3x3* m, float w, float h, std::uint32_t argb,
                            const Quad* uvs) override;
    void DrawQuadBatchMatrixPrim(const Quad* uvs, const ImageBatchMatrixEntry* entries, int count) override;
    void DrawQuadBatchPrim(const Quad* uvs, const ImageBatchEntry* entries, int count) override;
    void DrawCombinerQuadPrim(float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs,
                              int stageCount) override;
    void DrawCombinerQuadMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb, const Quad* uvs,
                                    int stageCount) override;

private:
    // Indices into the mapping table.
    enum Table { kOpBase = 0, kBlendBase = 5, kWrapBase = 17, kFilterBase = 19, kCompareBase = 22, kFillBase = 30,
                 kTableSize = 35 };
    enum SamplerSlot { kMinFilter, kMagFilter, kWrapU, kWrapV };

    struct Stage {
        int minFilter = kFilterPoint;
        int magFilter = kFilterPoint;
        int texCoordIndex = 0;
        int colorOp = kStageModulate;
        int alphaOp = kStageModulate;
        std::shared_ptr<Platform::TD3DTexture> texture;
        int wrapU = kWrapClamp;
        int wrapV = kWrapClamp;
    };

    bool Ready() const { return mDevice && !mDeviceLost; }
    void ResetStates();
    void SendRenderState(Platform::D3DRENDERSTATETYPE state, std::uint32_t value);
    void SendSampler(int stage, SamplerSlot slot, int code);
    void SendStageOp(int stage, bool alpha, int op);
    void SetSamplerCached(SamplerSlot slot, int code, int Stage::*field);
    void SetVertexFormat(std::uint32_t format);
    void SendTransform(Platform::D3DTRANSFORMSTATETYPE type, const Matrix4x4& m);
    void DrawTriangleList(QuadVertex* vertices, int count);
    void DrawTriangles(const QuadVertex* vertices, int count);
    void SendLines(const LineVertex* vertices, int count, bool scale);
    void ApplyViewport(int x, int y, int w, int h);
    D3DTexture* TargetTexture() const;

    int mVersion;
    float mDisplayScale[2] = {1.0f, 1.0f};
    std::shared_ptr<Platform::TD3DSystem> mSystem;
    std::shared_ptr<Platform::TD3DDevice> mDevice;
    int mTargetWidth = 0;
    int mTargetHeight = 0;
    std::weak_ptr<ImageTexture> mRenderTargetTexture;
    bool mVSync = false;
    bool mStatesDirty = false;
    // A frame failed to begin and no frame has begun since: the warning is
    // logged once for such a run of frames, not for each of them.
    bool mBeginFailureReported = false;
    int mWorldIndex = 0;
    std::uint32_t mClearColor = 0xFF000000u;
    Matrix4x4 mView;
    Matrix4x4 mWorldStack[kWorldStackSize];
    Stage mStages[kMaxStages];
    bool mDefaultMaterial = false;
    int mSourceBlend = kBlendSrcAlpha;
    int mDestinationBlend = kBlendInvSrcAlpha;
    int mFillMode = kFillSolid;
    bool mBlending = true;
    bool mLighting = false;
    bool mAlphaTest = false;
    bool mDeviceLost = false;
    int mActiveStage = 0;
    std::uint32_t mBlendColor = 0;
    std::uint32_t mVertexFormat = kTriangleFormat;
    std::uint32_t mAlphaRef = 0;
    int mAlphaFunc = kCompareAlways;
    std::uint32_t mTable[kTableSize];
    Platform::D3DPRESENT_PARAMETERS mPresent;
    Platform::D3DCAPS mCaps;
    std::vector<std::weak_ptr<D3DTexture>> mRenderTargets;
    std::vector<QuadVertex> mSendBuffer;
    std::vector<LineVertex> mLineBuffer;
};

// The current renderer when it is a Direct3D one.
std::shared_ptr<D3DRenderer> CurrentD3DRenderer();

} // namespace Vela
