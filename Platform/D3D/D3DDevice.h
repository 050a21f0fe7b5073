// Our stand-in for the Direct3D 9 and 8 devices, drawn with OpenGL's fixed
// function pipeline on a platform window. It offers the calls the Direct3D
// renderers make, with the same rules they rely on:
//
// - Screen space follows Direct3D: pixel centres sit on whole coordinates, so
//   a renderer that lowers its triangle vertices by half a pixel covers the
//   same pixels as the OpenGL renderer does without a shift. The device adds
//   the half pixel when it hands positions to OpenGL, exactly: without
//   perspective it moves the vertices by half a pixel in their own units, so
//   that OpenGL meets the very positions the OpenGL renderer gives it.
// - Matrices are row-vector 4 x 4 (position * world * view * projection).
// - Texture coordinate v = 0 is the top row of every texture, render targets
//   included, and read-backs deliver rows top first. Inside, render targets
//   are drawn upright like the window, their rows in use from OpenGL's row 0,
//   as the OpenGL renderer draws its own.
// - Textures of the managed and system-memory pools keep a copy of their
//   pixels on the CPU; locks work on that copy and the device uploads it when
//   the texture is next drawn. Default-pool textures (render targets) exist
//   only on the device: Reset fails while any of them is alive, so the caller
//   must release them before and create them again after every Reset.
// - A device is used from the thread that created it, except for texture
//   creation, locks and releases, which may happen on any thread: OpenGL work
//   of those is deferred to the device's thread.
//
// Objects are shared pointers; letting go of the last one is the release.
// Version 9 and version 8 devices differ only where the calls differ (filter
// and address states, the vertex-format call, read-back and render-target
// binding, the present intervals a windowed device accepts).
#pragma once

#include "Platform/Messages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

using HRESULT = std::int32_t;
using D3DCOLOR = std::uint32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);

inline bool D3DFailed(HRESULT result) { return result < 0; }

constexpr unsigned kD3D9SdkVersion = 32;
constexpr unsigned kD3D8SdkVersion = 220;

enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_D24S8 = 75,
    D3DFMT_D16 = 80,
    D3DFMT_DXT5 = 0x35545844u, // "DXT5"
};

enum D3DPOOL : std::uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };

constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;

constexpr std::uint32_t D3DLOCK_READONLY = 0x10;
constexpr std::uint32_t D3DLOCK_DISCARD = 0x2000;

constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;

constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x4;

constexpr std::uint32_t D3DFVF_XYZ = 0x2;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x40;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;

constexpr std::uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr std::uint32_t D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;

constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 1;
constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

enum D3DDEVTYPE : std::uint32_t { D3DDEVTYPE_HAL = 1 };
enum D3DSWAPEFFECT : std::uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2 };
enum D3DPRIMITIVETYPE : std::uint32_t { D3DPT_LINELIST = 2, D3DPT_TRIANGLELIST = 4 };
enum D3DTRANSFORMSTATETYPE : std::uint32_t { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };

enum D3DRENDERSTATETYPE : std::uint32_t {
    D3DRS_FILLMODE = 8,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LIGHTING = 137,
    D3DRS_BLENDFACTOR = 193,
};
constexpr int kD3DRenderStateCount = 256;

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    // Version 8 keeps the sampler states among the stage states.
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
};
constexpr int kD3DStageStateCount = 32;

enum D3DSAMPLERSTATETYPE : std::uint32_t {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
};

enum D3DTEXTUREOP : std::uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_ADD = 7,
    D3DTOP_SUBTRACT = 10,
};

constexpr std::uint32_t D3DTA_DIFFUSE = 0;
constexpr std::uint32_t D3DTA_CURRENT = 1;
constexpr std::uint32_t D3DTA_TEXTURE = 2;

enum D3DBLEND : std::uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};

enum D3DTEXTUREADDRESS : std::uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_CLAMP = 3 };
enum D3DTEXTUREFILTERTYPE : std::uint32_t { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2 };
enum D3DCMPFUNC : std::uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum D3DFILLMODE : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DCULL : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

struct D3DPRESENT_PARAMETERS {
    std::uint32_t BackBufferWidth = 0;
    std::uint32_t BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    std::uint32_t BackBufferCount = 0;
    std::uint32_t MultiSampleType = 0;
    std::uint32_t MultiSampleQuality = 0;
    D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
    HWND hDeviceWindow = nullptr;
    bool Windowed = false;
    bool EnableAutoDepthStencil = false;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    std::uint32_t Flags = 0;
    std::uint32_t FullScreen_RefreshRateInHz = 0;
    // Version 9 reads PresentationInterval, version 8 FullScreen_PresentationInterval.
    std::uint32_t PresentationInterval = 0;
    std::uint32_t FullScreen_PresentationInterval = 0;
};

struct D3DCAPS {
    std::uint32_t MaxTextureWidth = 0;
    std::uint32_t MaxTextureHeight = 0;
    std::uint32_t TextureCaps = 0;
    std::uint32_t MaxSimultaneousTextures = 0;
};

struct D3DADAPTER_IDENTIFIER {
    std::string Driver;
    std::string Description;
};

struct D3DVIEWPORT {
    std::uint32_t X = 0;
    std::uint32_t Y = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    float MinZ = 0.0f;
    float MaxZ = 1.0f;
};

struct D3DMATERIAL {
    float Diffuse[4] = {0, 0, 0, 0}; // r, g, b, a
    float Ambient[4] = {0, 0, 0, 0};
    float Specular[4] = {0, 0, 0, 0};
    float Emissive[4] = {0, 0, 0, 0};
    float Power = 0.0f;
};

struct D3DMATRIX {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct D3DRECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct D3DLOCKED_RECT {
    int Pitch = 0;
    void* pBits = nullptr;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    std::uint32_t Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};

class TD3DDeviceCore;
class TD3DImageData;

// A surface: level 0 of a texture, the back buffer, a depth-stencil surface or
// a plain system-memory surface.
class TD3DSurface {
public:
    explicit TD3DSurface(std::shared_ptr<TD3DImageData> data) : mData(std::move(data)) {}
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    // A null rectangle locks the whole surface. Locks of the back buffer and
    // of render targets are refused: their pixels are read with
    // GetRenderTargetData or CopyRects.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags);
    HRESULT UnlockRect();
    const std::shared_ptr<TD3DImageData>& Data() const { return mData; }

private:
    std::shared_ptr<TD3DImageData> mData;
};

class TD3DTexture {
public:
    explicit TD3DTexture(std::shared_ptr<TD3DImageData> data) : mData(std::move(data)) {}
    HRESULT GetSurfaceLevel(std::uint32_t level, std::shared_ptr<TD3DSurface>* surface);
    HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags);
    HRESULT UnlockRect(std::uint32_t level);
    const std::shared_ptr<TD3DImageData>& Data() const { return mData; }

private:
    std::shared_ptr<TD3DImageData> mData;
};

class TD3DDevice {
public:
    // What a test may ask the device afterwards.
    struct Counters {
        int drawCalls = 0;
        int primitives = 0;
        int stateCalls = 0;
        int resets = 0;
        int presents = 0;
    };

    explicit TD3DDevice(std::shared_ptr<TD3DDeviceCore> core);
    ~TD3DDevice();
    TD3DDevice(const TD3DDevice&) = delete;
    TD3DDevice& operator=(const TD3DDevice&) = delete;

    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters);
    HRESULT Present();
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(std::uint32_t rectCount, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                  std::uint32_t stencil);
    HRESULT SetViewport(const D3DVIEWPORT* viewport);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
    HRESULT SetMaterial(const D3DMATERIAL* material);
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value);
    HRESULT SetSamplerState(std::uint32_t stage, D3DSAMPLERSTATETYPE type, std::uint32_t value);
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value);
    HRESULT SetTexture(std::uint32_t stage, const std::shared_ptr<TD3DTexture>& texture);
    // Version 9 names the vertex format with SetFVF, version 8 with SetVertexShader.
    HRESULT SetFVF(std::uint32_t fvf);
    HRESULT SetVertexShader(std::uint32_t fvf);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride);

    HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool, std::shared_ptr<TD3DTexture>* texture);
    HRESULT CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                      std::shared_ptr<TD3DSurface>* surface);
    HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        std::shared_ptr<TD3DSurface>* surface);
    // Version 8: a system-memory surface.
    HRESULT CreateImageSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                               std::shared_ptr<TD3DSurface>* surface);
    // Copies a render target (or the back buffer) of the same size into a system-memory surface.
    HRESULT GetRenderTargetData(const std::shared_ptr<TD3DSurface>& source,
                                const std::shared_ptr<TD3DSurface>& destination);
    // Version 8: the whole source into the destination.
    HRESULT CopyRects(const std::shared_ptr<TD3DSurface>& source, const std::shared_ptr<TD3DSurface>& destination);
    HRESULT GetRenderTarget(std::uint32_t index, std::shared_ptr<TD3DSurface>* surface);
    HRESULT SetRenderTarget(std::uint32_t index, const std::shared_ptr<TD3DSurface>& surface);
    // Version 8 binds colour and depth in one call.
    HRESULT SetRenderTarget8(const std::shared_ptr<TD3DSurface>& surface, const std::shared_ptr<TD3DSurface>& depth);
    HRESULT GetDepthStencilSurface(std::shared_ptr<TD3DSurface>* surface);
    HRESULT SetDepthStencilSurface(const std::shared_ptr<TD3DSurface>& surface);

    // Inspection for tests (Direct3D has Get* forms of these too).
    std::uint32_t GetRenderState(D3DRENDERSTATETYPE state) const;
    std::uint32_t GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const;
    std::uint32_t GetSamplerState(std::uint32_t stage, D3DSAMPLERSTATETYPE type) const;
    std::shared_ptr<TD3DTexture> GetTexture(std::uint32_t stage) const;
    std::uint32_t GetVertexFormat() const;
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const;
    const Counters& GetCounters() const;
    // The status TestCooperativeLevel answers from now on (D3D_OK, D3DERR_DEVICELOST,
    // D3DERR_DEVICENOTRESET); a successful Reset makes it D3D_OK again.
    void SimulateStatus(HRESULT status);
    // Live default-pool textures, which a Reset refuses.
    int GetDefaultPoolCount() const;

    // Used by the system object only.
    HRESULT Start(int version, HWND window, std::uint32_t behaviour, D3DPRESENT_PARAMETERS* parameters);

private:
    std::shared_ptr<TD3DDeviceCore> mCore;
};

// The Direct3D object of one version: adapter queries and device creation.
class TD3DSystem {
public:
    explicit TD3DSystem(int version) : mVersion(version) {}
    int GetVersion() const { return mVersion; }
    HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, HWND window, std::uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* parameters, std::shared_ptr<TD3DDevice>* device);
    HRESULT GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS* caps) const;
    HRESULT GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, D3DADAPTER_IDENTIFIER* identifier) const;

private:
    int mVersion;
};

// The entry point a device library exports: the system object of the
// library's version, or null for a wrong SDK version.
using Direct3DCreateProc = std::shared_ptr<TD3DSystem> (*)(unsigned sdkVersion);

// Loading the device libraries ("d3d9.dll", "d3d8.dll"). A handle is null
// when the library is absent. The entry points are "Direct3DCreate9" and
// "Direct3DCreate8" of the matching library.
void* LoadDeviceLibrary(const std::string& name);
void FreeDeviceLibrary(void* handle);
Direct3DCreateProc GetDeviceLibraryEntry(void* handle, const std::string& name);
// Libraries loaded and not yet freed.
int LoadedDeviceLibraryCount();

// Test hooks: a library made unavailable does not load; a failing adapter
// makes every CreateDevice fail; a texture limit lowers the maximum side the
// capabilities report (0: the driver's); without non-power-of-two support the
// capabilities say power-of-two only.
void SetDeviceLibraryAvailable(const std::string& name, bool available);
void SetDeviceCreationFails(bool fails);
void SetDeviceTextureLimit(int maxSide);
void SetDeviceNonPow2Support(bool supported);
// Every Reset that asks for full screen fails (a display that cannot take the mode).
void SetDeviceFullscreenResetFails(bool fails);
bool DeviceFullscreenResetFails();

} // namespace Platform
