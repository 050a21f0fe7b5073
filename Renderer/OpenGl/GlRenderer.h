// The OpenGL device on the fixed-function pipeline (OpenGL 1.x with the
// multitexture, framebuffer-object and non-power-of-two extensions), with
// optional vertex and fragment programs for point sprites (GlPointProgram).
//
// Three layers: GlRenderer holds everything plain OpenGL offers (state cache,
// frames, matrices, texture binding, the drawing primitives, the pending
// uploads); GlRendererDesktop adds the desktop tables and calls; GlWinRenderer
// makes the context on the platform window and supplies the extension entry
// points, declared here as pure operations.
//
// GlRenderer's definitions are in files by concern: GlRenderer.cpp (start-up,
// viewport, matrices, frames and targets), GlRendererStates.cpp (device
// state), GlRendererTextures.cpp (binding, samplers, names and uploads),
// GlRendererPrimitives.cpp (the primitives and lines), GlRendererPointSprites.cpp
// (the point-sprite path) and GlRendererBatch.cpp (drawing the quad queue,
// whose runs GlQuadQueue holds).
//
// State cache: every setter compares with what it sent last and sends nothing
// when the value is unchanged; RestoreStates, run at every frame start,
// re-sends everything. GL objects keep their own sampler parameters, so each
// texture carries a cache of them (what its GL object has) that is loaded into
// the stage on binding. Stage 0's texture binding goes to GL at once but draws
// nothing; its sampler is sent with the queued runs (FlushBatch), so filter
// and wrap changes between draws cost no GL call of their own.
//
// Threads: only the thread that made the context makes GL calls. Textures may
// be filled on the loading thread; they are queued (RegisterTexture) and
// uploaded at the next frame end, and GL names deleted without a current
// context are deleted there too. The renderer lock is held from BeginFrame to
// EndFrame.
#pragma once

#include "Renderer/OpenGl/GlQuadQueue.h"
#include "Renderer/RendererCommon.h"

#include <GL/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vela {

class GlFramebuffer;
class GlImage;
class GlPointProgram;
class GlTexture;

class GlRenderer : public RendererCommon, public std::enable_shared_from_this<GlRenderer> {
public:
    static constexpr int kMaxStages = 8;

    GlRenderer();
    ~GlRenderer() override;

    // Renderer
    void RestoreStates() override;
    void SetDisplayOffset(float x, float y) override;
    void SetDisplayScale(float sx, float sy) override;
    VelaVector2 GetDisplayOffset() override { return {mDisplayOffset[0], mDisplayOffset[1]}; }
    VelaVector2 GetDisplayScale() override { return {mDisplayScale[0], mDisplayScale[1]}; }
    void SetOrientation(int quarterTurns) override;
    void SetViewport(int x, int y, int w, int h) override;
    void SetDisplayMode(bool fullscreen, int w, int h) override;
    bool IsFullscreen() override { return mFullscreen; }
    bool GetVSync() override { return mVSync; }
    bool SetVSync(bool on) override;
    bool GetPixelSnapping() override { return mPixelSnapping; }
    void SetPixelSnapping(bool on) override { mPixelSnapping = on; }
    void DrawLineList(const LineVertex* vertices, int count) override;
    void DrawLineList3D(const LineVertex* vertices, int count) override;
    bool SetRenderTarget(Image* target) override;
    std::uint32_t GetClearColor() override;
    void SetClearColor(std::uint32_t argb) override;
    void ClearColorBuffer() override;
    void ClearDepthBuffer() override;
    void SetBlendColor(std::uint32_t argb) override;
    std::uint32_t GetBlendColor() override;
    void SetAlphaFunc(int compare) override;
    void SetAlphaRef(std::uint8_t reference) override;
    std::uint8_t GetAlphaRef() override { return mAlphaRef; }
    void EnableLighting(bool) override {}
    void EnableBlending(bool on) override;
    void EnableAlphaTest(bool on) override;
    void SetBlendFunc(int source, int destination) override;
    void GetBlendFunc(int* source, int* destination) override;
    bool SetTextureStage(int stage) override;
    void SetMinFilter(int filter) override;
    void SetMagFilter(int filter) override;
    void SetWrapU(int mode) override;
    void SetWrapV(int mode) override;
    void SetColorOp(int op) override;
    void SetAlphaOp(int op) override;
    void SetForceLinearFilter(bool on) override { mForceLinear = on; }
    void SetTexture(Material* material) override;
    void DisableStagesFrom(int stage) override;
    void PopWorldMatrix() override {}
    void PushWorldMatrix() override {}
    const Matrix4x4* GetViewMatrix() override { return &mView; }
    const Matrix4x4* GetProjectionMatrix() override { return &mProjection; }
    const Matrix4x4* GetWorldMatrix() override { return &mWorld; }
    void SetViewMatrix(const Matrix4x4* m) override;
    void SetProjectionMatrix(const Matrix4x4* m) override;
    void SetWorldMatrix(const Matrix4x4* m) override;
    std::shared_ptr<Image> CreateImage() override;
    std::shared_ptr<Combiner> CreateCombiner() override;
    std::shared_ptr<ImageTexture> CreateTexture() override;
    int GetApiKind() override { return kApiOpenGL; }
    int GetMaxTextureSize() override { return mMaxTextureSize; }
    bool SupportsNonPow2Textures() override { return mNonPow2; }
    bool SupportsRenderTargets() override { return mFramebufferObjects; }

    // Device operations of the textures, images and framebuffers.
    void RegisterTexture(const std::weak_ptr<ImageTexture>& texture);
    void UnregisterTexture(ImageTexture* texture);
    // A new GL texture name. The renderer counts the names it made that are
    // not deleted yet, and the bytes each one's picture takes on the device
    // (SetTextureBytes): what the driver holds for the game, for the tests
    // and the memory figures.
    GLuint GenTexture();
    void SetTextureBytes(GLuint name, std::size_t bytes);
    int GetLiveTextureCount() const { return static_cast<int>(mLiveTextures.size()); }
    std::size_t GetLiveTextureBytes() const;
    // Deletes the GL name now with a current context, else at the next frame end; the name becomes 0.
    void DeleteTexture(GLuint& name);
    bool BindTextureName(GLuint name);
    bool BindTexture(const std::weak_ptr<GlTexture>& texture);
    bool SetTextureFilter(GlTexture* texture, int minFilter, int magFilter);
    bool SetTextureWrap(GlTexture* texture, int wrapS, int wrapT);
    int QueryUnpackAlignment();
    bool HasExtension(const char* name) const;
    bool IsInFrame() const { return mInFrame; }
    int GetStageCount() const { return mStageCount; }
    int GetActiveStage() const { return mActiveStage; }
    bool HasPvrtc() const { return mPvrtc; }
    GLenum FramebufferEnum(int index) const { return mFramebufferTable[index]; }
    GLenum CombineSource(int index) const { return mCombineSourceTable[index]; }
    // The active stage's texture environment was written directly (combiners):
    // the next SetColorOp and SetAlphaOp send whatever they are given.
    void ForgetStageOps();
    GlFramebuffer* GetReadbackFramebuffer() const { return mFramebuffer.get(); }
    // The GL name drawn for a material (the checkerboard when its texture cannot be used).
    GlTexture* GetDeviceTexture(Material* material);
    int GetPendingUploadCount() const { return static_cast<int>(mPendingUploads.size()); }
    int GetDeferredDeleteCount() const { return static_cast<int>(mDeferredDeletes.size()); }
    // Draws the queued triangles. Textured and coloured quads are queued in
    // runs, one run per stage-0 texture and sampler (GlQuadQueue), while
    // nothing else they depend on changes (stage operations, other stages,
    // blending, alpha test, matrices, target, viewport); every such change, a
    // clear, a read-back and the frame end draw the queue first. A quad
    // drawn pixel for pixel (unscaled, on whole pixels) samples texel centres
    // only, which nearest and linear filtering give alike, so it joins a run
    // of either filter. A square quad on whole pixels (pixel for pixel or
    // scaled) that shows its whole texture inside the window is queued as a
    // point sprite, one vertex instead of two triangles
    // (the driver's cost per sprite); point sprites of one side make runs of
    // their own, drawn by the point program where the driver has it.
    void FlushBatch();
    // Draw calls sent by FlushBatch since the renderer started (the tests read it).
    int GetBatchDrawCount() const { return mBatchDrawCount; }
    // Quads queued as point sprites since the renderer started (the tests read it).
    int GetPointSpriteCount() const { return mPointSpriteCount; }
    // Point sprites are drawn by the point program (GlPointProgram), not the fixed-function pipeline.
    bool HasPointProgram() const { return mPointProgram != nullptr; }

    // Extension entry points and window-system calls, supplied by the window layer.
    virtual bool HasCurrentContext() = 0;
    virtual int GetMaxTextureCoords() = 0;
    virtual void BlendColor(float r, float g, float b, float a) = 0;
    virtual void CompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei w, GLsizei h, GLint border,
                                      GLsizei size, const void* data) = 0;
    virtual void ActiveTexture(unsigned stage) = 0;
    virtual void ClientActiveTexture(unsigned stage) = 0;
    virtual void GenFramebuffers(GLsizei count, GLuint* names) = 0;
    virtual void GenRenderbuffers(GLsizei count, GLuint* names) = 0;
    virtual void DeleteFramebuffers(GLsizei count, const GLuint* names) = 0;
    virtual void DeleteRenderbuffers(GLsizei count, const GLuint* names) = 0;
    virtual void GetCompressedTexImage(GLenum target, GLint level, void* data) = 0;
    virtual bool SetSwapInterval(int interval) = 0;
    virtual int GetSwapInterval() = 0;
    virtual void BindRenderbuffer(GLenum target, GLuint name) = 0;
    virtual void RenderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) = 0;
    virtual GLenum CheckFramebufferStatus(GLenum target) = 0;
    virtual void BindFramebuffer(GLenum target, GLuint name) = 0;
    virtual void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint name,
                                      GLint level) = 0;
    virtual void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                         GLuint name) = 0;
    virtual void Ortho(float left, float right, float bottom, float top, float zNear, float zFar) = 0;

protected:
    struct Stage {
        int currentMin = kFilterPoint;
        int currentMag = kFilterPoint;
        int currentWrapS = kWrapClamp;
        int currentWrapT = kWrapClamp;
        int requestedMin = kFilterPoint;
        int requestedMag = kFilterPoint;
        int requestedWrapS = kWrapClamp;
        int requestedWrapT = kWrapClamp;
        GLuint boundName = 0;
        std::weak_ptr<GlTexture> texture;
        int colorOp = kStageSubtract;
        int alphaOp = kStageSubtract;
        const void* texCoordPointer = nullptr;
        int texCoordStride = 0;
        bool texCoordArray = false;
        // Size of the bound texture while `texture` is the one bound (0: unknown).
        int textureWidth = 0;
        int textureHeight = 0;
    };

    // Device state after the context is current and the viewport size stored;
    // `extensions` is the driver's extension string, `maxTextureLimit` (when
    // positive) lowers the maximum texture side.
    bool InitDevice(const char* extensions, int maxTextureLimit);
    void ReadExtensions(const char* extensions);
    void ShutdownDevice();
    void ApplyModelView();
    bool TryBeginFrame();
    bool StartFrame();
    bool FinishFrame();
    void ProcessPendingTextures();
    GlImage* GetRenderTargetImage() const;

    // Primitives of RendererCommon.
    void ResetMaterial() override {}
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

    // Tables from the interface's indices to GL values; the desktop layer fills its entries.
    GLenum mBlendTable[12];
    GLenum mWrapTable[2];
    GLenum mFramebufferTable[8];
    GLenum mCombineSourceTable[4];

    bool mVSync = false;
    // Draws the point sprites when the driver has it (the window layer makes it).
    std::unique_ptr<GlPointProgram> mPointProgram;
    int mStageCount = 1;
    Stage mStages[kMaxStages];
    // One bit per stage with a texture name bound (bit 0: stage 0).
    unsigned mBoundStages = 0;
    // The active stage's bound name (its size unknown until a texture gives it), and its bit.
    void RecordBoundName(GLuint name);
    int mActiveStage = 0;
    // Polygons are filled (the desktop layer's fill mode): point sprites,
    // which no polygon mode reaches, may stand for quads only then.
    bool mSolidFill = true;

private:
    void RequestSampler(int Stage::*slot, int value, bool valid);
    void ApplySamplerState();
    void ApplyColorOp(int op);
    void ApplyAlphaOp(int op);
    void ApplyStageOp(int op, bool alpha);
    void SendSampler(int minFilter, int magFilter, int wrapS, int wrapT);
    void SnapQuad(Image* image, float x, float y, float w, float h);
    void SnapQuadMatrix(Image* image, const Matrix3x3* m, float w, float h);
    void SnapCelSize(Image* image, float& w, float& h) const;
    void FlushTriangles(const QuadVertex* vertices, int count);
    // A list of quads (six vertices each) from a batch.
    void FlushQuads(const QuadVertex* vertices, int count);
    // Binds on the active stage without drawing the queue (the queue's runs
    // keep their own textures); false, with nothing recorded, when GL reports an error.
    bool BindStageTexture(GLuint name);
    // A quad by its corners: positions and texture coordinates of the top-left
    // corner (0) and of the opposite sides (1), whether its sides and texture
    // coordinates run along the axes, and whether its corners share one colour.
    struct QuadCorners {
        float x0 = 0.0f;
        float y0 = 0.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
        float u0 = 0.0f;
        float v0 = 0.0f;
        float u1 = 0.0f;
        float v1 = 0.0f;
        std::uint32_t glColor = 0;
        bool aligned = false;
        bool oneColour = false;
    };
    // The corners in quad order (top-left, top-right, bottom-right, bottom-left).
    static QuadCorners CornersOfQuad(const QuadVertex q[4]);
    // The quad runs along the axes with its corners on whole pixels.
    bool OnWholePixels(const QuadCorners& c) const;
    bool IsPixelExact(const QuadCorners& c) const;
    // The side of the point sprite that draws the quad exactly (0: none does).
    float PointSpriteSide(const QuadCorners& c, bool exact) const;
    // A quad drawn as given (no scale, snap or clip) queued straight as a
    // point sprite when it can be one, without building its triangles.
    bool QueuePointSprite(float x, float y, float w, float h, std::uint32_t argb, const Quad& uvs);
    void SendRunSampler(GlTexture& texture, int minFilter, int magFilter, int wrapS, int wrapT);
    // The sampler of a run whose texture was released before the run was drawn.
    void SendReleasedRunSampler(const GlQuadRun& run);
    // What a quad queued now is drawn with: stage 0's texture and sampler.
    GlRunKey Stage0RunKey() const;
    // Stage 0's sampler as asked for, onto its bound texture (unit 0 active).
    void SendStage0Sampler();
    void DrawTriangles(const QuadVertex* vertices, int count);
    // A quad by its four device corners in quad order: queued as a point
    // sprite when one draws it exactly, else as two indexed triangles.
    void QueueQuad(const QuadVertex corners[4]);
    // A quad reaches the queue as built: no pixel snapping, display scale or clipping changes it.
    bool QueuesAsBuilt() const { return !mSnap && !mScaled && !mClipActive; }
    void DrawCombinerTriangles(const QuadVertex* vertices, int stageCount);
    const QuadVertex* DevicePositions(const QuadVertex* vertices, int count, bool allowSnap);
    // Vertex positions, and the colours unless `colour` is false (the colour array is then off).
    void SendQuadArrays(const QuadVertex* vertices, bool colour);
    // A run of white textured quads under stage 0's modulate takes the
    // texture alone, without the colour array: the driver then neither
    // fetches nor interpolates a colour. Sent only from FlushBatch.
    void SendWhiteRunStage(bool textureAlone, const QuadVertex* vertices);
    void SetTexCoordPointer(const void* pointer, int stride, int stage);
    void EnableClientArray(GLenum array, bool& flag, bool on);
    void SendLines(const LineVertex* vertices, int count, int components, bool scale);
    void BuildOrientation();
    void SetRenderTargetProjections(int w, int h, bool toTarget);

    // Largest point sprite side (0: no point sprites).
    float mMaxPointSide = 0.0f;
    float mSentPointSize = 0.0f;
    bool mNonPow2 = false;
    bool mPvrtc = false;
    bool mFramebufferObjects = false;
    int mMaxTextureSize = 1024;

    float mDisplayScale[2] = {1.0f, 1.0f};
    float mDisplayOffset[2] = {1.0f, 1.0f};
    bool mScaled = false;
    bool mPixelSnapping = false;
    bool mSnap = false;
    float mSnapX = 0.0f;
    float mSnapY = 0.0f;
    float mSnapW = 0.0f;
    float mSnapH = 0.0f;

    int mOrientation = 0;
    float mClearColor[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // a, r, g, b
    float mBlendColor[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // a, r, g, b
    std::uint32_t mLastBlendArgb = 0;


    bool mBlend = false;
    bool mAlphaTest = false;
    int mAlphaCompare = kCompareAlways;
    std::uint8_t mAlphaRef = 0;
    int mBlendSource = kBlendSrcAlpha;
    int mBlendDestination = kBlendInvSrcAlpha;
    bool mVertexArray = false;
    bool mColorArray = false;
    const void* mVertexPointer = nullptr;
    int mVertexStride = 0;
    int mVertexComponents = 0;
    const void* mColorPointer = nullptr;
    int mColorStride = 0;

    bool mFullscreen = false;
    bool mForceLinear = false;

    Matrix4x4 mProjection;
    Matrix4x4 mWorld;
    Matrix4x4 mView;
    Matrix4x4 mModelView;
    Matrix4x4 mOrientationMatrix;
    bool mEndWithOrientation = true;
    // Size of what is drawn into, in pixels: the window's viewport, or the
    // bound render target (whose 2-D projection maps its own size).
    int mDrawAreaWidth = 0;
    int mDrawAreaHeight = 0;

    std::vector<std::string> mExtensions;
    std::vector<std::weak_ptr<ImageTexture>> mPendingUploads;
    std::vector<GLuint> mDeferredDeletes;
    std::unordered_map<GLuint, std::size_t> mLiveTextures;
    std::shared_ptr<GlFramebuffer> mFramebuffer;
    std::weak_ptr<Image> mRenderTarget;
    std::shared_ptr<GlTexture> mCheckerboard;
    int mUnpackAlignment = 4;
    std::vector<QuadVertex> mSendBuffer;
    GlQuadQueue mQueue;
    // The box (device units) covers no pixel of what is drawn into (the
    // window's viewport, or the bound render target); false where that cannot be told.
    bool OutsideDrawArea(float left, float top, float right, float bottom) const;
    // The blend function gives an opaque source unchanged.
    bool BlendKeepsOpaqueSource() const;
    void QueuePoint(GlQuadRun& run, const QuadCorners& c, float side);
    int mBatchDrawCount = 0;
    int mPointSpriteCount = 0;
    bool mModelViewIdentity = true;
    // Stage 0's sampler was asked for and not yet sent (FlushBatch sends it).
    bool mStage0SamplerPending = false;
    // Stage 0's texture environment takes the texture alone for a white run (FlushBatch restores it).
    bool mStage0TextureAlone = false;
    std::vector<LineVertex> mLineSendBuffer;
};

// The current renderer when it is an OpenGL one.
std::shared_ptr<GlRenderer> CurrentGlRenderer();

// glGetError once; false (logged with the call site) on an error.
bool CheckGlError(const char* file, int line);
#define CHECK_GL_ERROR() ::Vela::CheckGlError(__FILE__, __LINE__)

} // namespace Vela
