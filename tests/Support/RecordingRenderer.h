// A renderer for tests, built on the common renderer machinery, that draws
// nothing and records what reaches the device: the eight primitives with their
// arguments, every triangle list the device would draw (after batching and
// software clipping) with the stage and blend states in force, line lists, and
// a log of state changes in call order.
#pragma once

#include "Renderer/RendererCommon.h"

#include <string>
#include <vector>

namespace TestSupport {

class RecordingRenderer : public Vela::RendererCommon {
public:
    // Number of texture stages tracked; textures has one slot per stage, and activeStage picks the
    // slot SetTexture writes.
    static constexpr int kStages = 4;

    // Which of the eight protected primitive overrides made a PrimCall; the enumerators follow the
    // declaration order of those overrides.
    enum class Prim {
        FillRect,
        FillRectMatrix,
        Quad,
        QuadMatrix,
        QuadBatchMatrix,
        QuadBatch,
        CombinerQuad,
        CombinerQuadMatrix,
    };

    // Arguments of one primitive call; image, rectangle, argb and count default to null and zero,
    // and matrix and uvs to their types' defaults.
    struct PrimCall {
        Prim prim;
        Vela::Image* image = nullptr;
        float x = 0, y = 0, w = 0, h = 0;
        Vela::Matrix3x3 matrix;
        std::uint32_t argb = 0;
        Vela::Quad uvs;
        int count = 0; // batch entries or combiner stages
    };

    // One triangle list as the device receives it, with the states in force.
    struct DeviceDraw {
        std::vector<Vela::QuadVertex> vertices;
        bool cut = false; // software clipping changed the list
        Vela::Material* texture = nullptr;
        // Starts true, like the blending device state below.
        bool blending = true;
        int blendSource = 0;
        int blendDestination = 0;
        int colorOp = 0;
        int alphaOp = 0;
        Vela::Rect clip;
    };

    // One recorded line list; threeD separates lists from DrawLineList3D from those of
    // DrawLineList.
    struct LineDraw {
        std::vector<Vela::LineVertex> vertices;
        bool threeD = false;
    };

    RecordingRenderer();

    void Clear();

    std::vector<PrimCall> prims;
    std::vector<DeviceDraw> draws;
    std::vector<LineDraw> lines;
    std::vector<std::string> log;
    int projectionSends = 0;
    // Counts ResetMaterial calls; counting is all that override does here.
    int materialResets = 0;

    // Current device states.
    int blendSource = Vela::kBlendSrcAlpha;
    int blendDestination = Vela::kBlendInvSrcAlpha;
    // Blending starts on, with source alpha and inverse source alpha as the blend pair.
    bool blending = true;
    int activeStage = 0;
    // One material per stage, all null at start; SetTexture stores into whatever slot activeStage
    // names at that moment, so the stage must be chosen before the texture is set.
    Vela::Material* textures[kStages] = {};
    // SetColorOp and SetAlphaOp overwrite these two directly.
    int colorOp = 0;
    int alphaOp = 0;
    int minFilter = Vela::kFilterLinear;
    int magFilter = Vela::kFilterLinear;
    int wrapU = Vela::kWrapClamp;
    int wrapV = Vela::kWrapClamp;
    bool pixelSnapping = false;
    // SetRenderTarget answers true only while this is false.
    bool inFrame = false;
    // Opaque black in the 0xAARRGGBB layout; SetClearColor overwrites it and GetClearColor reads
    // it back.
    std::uint32_t clearColor = 0xFF000000;
    // Opaque white; SetBlendColor and GetBlendColor work on this field only.
    std::uint32_t blendColor = 0xFFFFFFFF;

    // Renderer.
    void SetDisplayOffset(float x, float y) override;
    void SetDisplayScale(float sx, float sy) override;
    // Both getters return the stored members; the scale starts at 1 x 1 and the offset at the
    // vector default.
    Vela::VelaVector2 GetDisplayOffset() override { return mDisplayOffset; }
    Vela::VelaVector2 GetDisplayScale() override { return mDisplayScale; }
    // The orientation is accepted and dropped.
    void SetOrientation(int) override {}
    void SetViewport(int x, int y, int w, int h) override;
    void SetDisplayMode(bool fullscreen, int, int) override { mFullscreen = fullscreen; }
    bool IsFullscreen() override { return mFullscreen; }
    bool GetVSync() override { return mVSync; }
    // Returns the value just stored, so it answers true when switching on and false when switching
    // off.
    bool SetVSync(bool on) override { return mVSync = on; }
    // Reads the public pixelSnapping field, which tests may also set directly.
    bool GetPixelSnapping() override { return pixelSnapping; }
    void SetPixelSnapping(bool on) override;
    void SetClipRect(float x, float y, float w, float h) override;
    bool BeginFrame() override;
    bool EndFrame() override;
    bool Init(Vela::OsData* window, int width, int height) override;
    bool Shutdown() override { return true; }
    void DrawLineList(const Vela::LineVertex* vertices, int count) override;
    void DrawLineList3D(const Vela::LineVertex* vertices, int count) override;
    // Keeps no target and ignores the image; the answer depends only on inFrame.
    bool SetRenderTarget(Vela::Image*) override { return !inFrame; }
    std::uint32_t GetClearColor() override { return clearColor; }
    void SetClearColor(std::uint32_t argb) override { clearColor = argb; }
    // Both buffer clears only append their name to log.
    void ClearColorBuffer() override { log.push_back("ClearColorBuffer"); }
    void ClearDepthBuffer() override { log.push_back("ClearDepthBuffer"); }
    void SetBlendColor(std::uint32_t argb) override { blendColor = argb; }
    std::uint32_t GetBlendColor() override { return blendColor; }
    // The alpha function, lighting, alpha test and forced linear filter are dropped; only the
    // alpha reference is kept, for GetAlphaRef.
    void SetAlphaFunc(int) override {}
    void SetAlphaRef(std::uint8_t reference) override { mAlphaRef = reference; }
    std::uint8_t GetAlphaRef() override { return mAlphaRef; }
    void EnableLighting(bool) override {}
    void EnableBlending(bool on) override;
    void EnableAlphaTest(bool) override {}
    void SetBlendFunc(int source, int destination) override;
    void GetBlendFunc(int* source, int* destination) override;
    void SetFillMode(int mode) override { mFillMode = mode; }
    bool SetTextureStage(int stage) override;
    void SetMinFilter(int filter) override;
    void SetMagFilter(int filter) override;
    void SetWrapU(int mode) override;
    void SetWrapV(int mode) override;
    void SetColorOp(int op) override { colorOp = op; }
    void SetAlphaOp(int op) override { alphaOp = op; }
    void SetForceLinearFilter(bool) override {}
    // Writes the slot of the current stage; the other stages keep their materials.
    void SetTexture(Vela::Material* material) override { textures[activeStage] = material; }
    void DisableStagesFrom(int stage) override;
    void PopWorldMatrix() override;
    void PushWorldMatrix() override;
    const Vela::Matrix4x4* GetViewMatrix() override { return &mView; }
    const Vela::Matrix4x4* GetProjectionMatrix() override { return &mInstalledProjection; }
    const Vela::Matrix4x4* GetWorldMatrix() override { return &mWorld; }
    void SetViewMatrix(const Vela::Matrix4x4* m) override;
    void SetProjectionMatrix(const Vela::Matrix4x4* m) override;
    void SetWorldMatrix(const Vela::Matrix4x4* m) override;
    // Returns null here; TextureRecordingRenderer overrides it to make real test textures.
    std::shared_ptr<Vela::Image> CreateImage() override;
    std::shared_ptr<Vela::Combiner> CreateCombiner() override;
    std::shared_ptr<Vela::ImageTexture> CreateTexture() override { return nullptr; }
    // Fixed answers: no graphics API, a 2048 texture size limit and support for non-power-of-two
    // sizes.
    int GetApiKind() override { return Vela::kApiNone; }
    int GetFillMode() override { return mFillMode; }
    int GetMaxTextureSize() override { return 2048; }
    bool SupportsNonPow2Textures() override { return true; }
    bool SupportsRenderTargets() override { return false; }

protected:
    // The primitive overrides below each record one PrimCall.
    void ResetMaterial() override { ++materialResets; }
    void FillRectPrim(float x, float y, float w, float h, std::uint32_t argb) override;
    void FillRectMatrixPrim(const Vela::Matrix3x3* m, float w, float h, std::uint32_t argb) override;
    void DrawQuadPrim(Vela::Image* image, float x, float y, float w, float h, std::uint32_t argb,
                      const Vela::Quad* uvs) override;
    void DrawQuadMatrixPrim(Vela::Image* image, const Vela::Matrix3x3* m, float w, float h, std::uint32_t argb,
                            const Vela::Quad* uvs) override;
    void DrawQuadBatchMatrixPrim(const Vela::Quad* uvs, const Vela::ImageBatchMatrixEntry* entries,
                                 int count) override;
    void DrawQuadBatchPrim(const Vela::Quad* uvs, const Vela::ImageBatchEntry* entries, int count) override;
    void DrawCombinerQuadPrim(float x, float y, float w, float h, std::uint32_t argb, const Vela::Quad* uvs,
                              int stageCount) override;
    void DrawCombinerQuadMatrixPrim(const Vela::Matrix3x3* m, float w, float h, std::uint32_t argb,
                                    const Vela::Quad* uvs, int stageCount) override;

private:
    // Through the software clipper, as a device does for images, fills and batches.
    void Submit(const Vela::QuadVertex* vertices, int count);
    // Straight to the device (combiner quads are never clipped).
    void Record(const Vela::QuadVertex* vertices, int count, bool cut);
    // Appends a PrimCall of that kind with argb and uvs and hands back a reference for the caller
    // to fill; a later push into prims may invalidate it, so it must be filled before the next
    // AddPrim.
    PrimCall& AddPrim(Prim prim, std::uint32_t argb, const Vela::Quad* uvs);

    Vela::VelaVector2 mDisplayOffset;
    // Starts unscaled at 1 x 1.
    Vela::VelaVector2 mDisplayScale{1.0f, 1.0f};
    bool mFullscreen = false;
    bool mVSync = false;
    std::uint8_t mAlphaRef = 0;
    // Starts solid; SetFillMode stores any value and GetFillMode returns it.
    int mFillMode = Vela::kFillSolid;
    Vela::Matrix4x4 mView;
    Vela::Matrix4x4 mWorld;
    std::vector<Vela::Matrix4x4> mWorldStack;
};

} // namespace TestSupport
