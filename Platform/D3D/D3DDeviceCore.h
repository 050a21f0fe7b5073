// The inside of the Direct3D stand-in (see D3DDevice.h): the pixels of one
// surface or texture, and the device state drawn through OpenGL. Only the
// stand-in's own sources include this header.
#pragma once

#include "Platform/D3D/D3DDevice.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

class TGlContext;

// The storage behind a texture or surface. CPU pixels for the managed and
// system-memory pools, an OpenGL texture (and framebuffer) for render targets,
// nothing for the back buffer (the window) and depth surfaces.
class TD3DImageData {
public:
    enum class Kind { Texture, RenderTarget, BackBuffer, Depth, Plain };

    TD3DImageData(std::weak_ptr<TD3DDeviceCore> core, Kind kind, std::uint32_t width, std::uint32_t height,
                  D3DFORMAT format, D3DPOOL pool, std::uint32_t usage);
    ~TD3DImageData();
    TD3DImageData(const TD3DImageData&) = delete;
    TD3DImageData& operator=(const TD3DImageData&) = delete;

    HRESULT Lock(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags);
    HRESULT Unlock();
    // Bytes between rows of the CPU copy (a row of 4 x 4 blocks for DXT5).
    int Pitch() const;
    bool IsCompressed() const { return format == D3DFMT_DXT5; }

    std::weak_ptr<TD3DDeviceCore> core;
    Kind kind;
    std::uint32_t width;
    std::uint32_t height;
    D3DFORMAT format;
    D3DPOOL pool;
    std::uint32_t usage;
    std::vector<std::uint8_t> bytes;
    unsigned glTexture = 0;
    unsigned glFramebuffer = 0;
    // Render targets: the rows from the top that drawing has reached, 0 before
    // the first draw. They lie upright in OpenGL's rows 0 to rowsInUse - 1, so
    // that a viewport of the rows in use starts at OpenGL's row 0 as the OpenGL
    // renderer's own does, and the rasteriser meets the same numbers.
    int rowsInUse = 0;
    // The CPU copy changed since the last upload.
    bool dirty = true;
    bool locked = false;
    bool lockedReadOnly = false;
};

class TD3DDeviceCore : public std::enable_shared_from_this<TD3DDeviceCore> {
public:
    static constexpr int kStages = 4;
    static constexpr int kMaxTextureSide = 2048;

    TD3DDeviceCore();
    ~TD3DDeviceCore();

    HRESULT Start(int version, HWND window, D3DPRESENT_PARAMETERS* parameters);
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters);
    HRESULT Present();
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(std::uint32_t flags, D3DCOLOR color, float z);
    HRESULT SetViewport(const D3DVIEWPORT& viewport);
    HRESULT SetRenderState(std::uint32_t state, std::uint32_t value);
    HRESULT SetStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    HRESULT SetSampler(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    HRESULT SetVertexFormat(std::uint32_t fvf);
    HRESULT Draw(D3DPRIMITIVETYPE type, std::uint32_t count, const void* vertices, std::uint32_t stride);
    HRESULT CreateImage(TD3DImageData::Kind kind, std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                        D3DPOOL pool, std::uint32_t usage, std::shared_ptr<TD3DImageData>* out);
    HRESULT ReadTarget(const std::shared_ptr<TD3DImageData>& source, const std::shared_ptr<TD3DImageData>& target);
    HRESULT BindTarget(const std::shared_ptr<TD3DImageData>& target);
    // OpenGL names of data released on another thread, deleted by this one.
    void QueueDelete(unsigned texture, unsigned framebuffer);
    int DefaultPoolCount() const;

    int version = 9;
    D3DPRESENT_PARAMETERS parameters;
    TD3DDevice::Counters counters;
    HRESULT status = D3D_OK;
    std::array<std::uint32_t, kD3DRenderStateCount> renderStates{};
    std::array<std::array<std::uint32_t, kD3DStageStateCount>, kStages> stageStates{};
    std::array<std::array<std::uint32_t, 8>, kStages> samplerStates{};
    std::array<std::shared_ptr<TD3DTexture>, kStages> textures;
    std::uint32_t vertexFormat = 0;
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DVIEWPORT viewport;
    std::shared_ptr<TD3DImageData> backBuffer;
    std::shared_ptr<TD3DImageData> renderTarget;
    std::shared_ptr<TD3DImageData> depthStencil;

private:
    struct Entry;

    void DefaultStates();
    bool MakeCurrent();
    void DeleteQueued();
    // Makes room in a render target for the rows of the viewport.
    void ReserveTargetRows();
    void ApplyTarget();
    void ApplyRenderStates();
    void ApplyStages(bool textured);
    // Loads the matrices. True when the half pixel between Direct3D's and
    // OpenGL's pixel centres is left to a move of the vertices by (moveX, moveY).
    bool ApplyTransforms(float& moveX, float& moveY);
    // A copy of the vertices with their x and y moved, valid until the next call.
    const std::uint8_t* MovedVertices(const void* vertices, std::uint32_t vertexCount, std::uint32_t stride,
                                      float moveX, float moveY);
    bool Upload(TD3DImageData& data);
    bool MakeFramebuffer(TD3DImageData& data);
    // The OpenGL row above the top row of a render target (its rows in use),
    // else the height of the window's framebuffer.
    int FramebufferHeight(const TD3DImageData* target) const;
    int TargetHeight() const;

    std::unique_ptr<TGlContext> mContext;
    std::unique_ptr<Entry> mEntry;
    bool mInScene = false;
    mutable std::mutex mDeleteLock;
    std::vector<unsigned> mDeleteTextures;
    std::vector<unsigned> mDeleteFramebuffers;
    std::vector<std::weak_ptr<TD3DImageData>> mDefaultPool;
    std::vector<std::uint8_t> mMoved;
};

} // namespace Platform
