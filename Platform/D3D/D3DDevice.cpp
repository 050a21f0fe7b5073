/*
 * Backs the Direct3D-style objects. There is a fixed table of two device libraries with a load
 * count and test switches, and a system object per version that creates devices. Surfaces and
 * textures are thin wrappers over shared image data. The device checks arguments and version, then
 * forwards to its TD3DDeviceCore. Library state sits behind one mutex, while the device core is
 * reached through a shared pointer and is not locked here. A caller loads a library, fetches its
 * entry, creates the system object with the matching SDK version, then creates a device, which is
 * started before it is handed out.
 */
#include "Platform/D3D/D3DDevice.h"

#include "Platform/D3D/D3DDeviceCore.h"
#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

using Kind = TD3DImageData::Kind;

// Process-wide settings that the test hooks change and the system object reads; every access takes
// the lock. The map marks refused library names, and loaded counts handles not yet freed.
struct LibraryState {
    std::mutex lock;
    std::map<std::string, bool> unavailable;
    int loaded = 0;
    bool creationFails = false;
    // A limit of 0 or less leaves the reported maximum side unlowered.
    int textureLimit = 0;
    bool nonPow2 = true;
    bool fullscreenResetFails = false;
};

LibraryState& Libraries()
{
    static LibraryState state;
    return state;
}

// One record per library; a handle is the address of its record.
struct DeviceLibrary {
    const char* name;
    const char* entryName;
    Direct3DCreateProc entry;
};

// Answers a version 9 system only for SDK version 32; any other number, such as 220, gives null.
std::shared_ptr<TD3DSystem> Create9(unsigned sdkVersion)
{
    return sdkVersion == kD3D9SdkVersion ? std::make_shared<TD3DSystem>(9) : nullptr;
}

std::shared_ptr<TD3DSystem> Create8(unsigned sdkVersion)
{
    return sdkVersion == kD3D8SdkVersion ? std::make_shared<TD3DSystem>(8) : nullptr;
}

// Not const, because handles are the addresses of these records; names are compared exactly.
DeviceLibrary kLibraries[] = {
    {"d3d9.dll", "Direct3DCreate9", &Create9},
    {"d3d8.dll", "Direct3DCreate8", &Create8},
};

// Each call makes a new TD3DSurface over the same image data, so two surfaces from one texture
// share pixels but are distinct objects. Null data, such as an unset render target, answers
// D3DERR_INVALIDCALL.
HRESULT SurfaceOf(const std::shared_ptr<TD3DImageData>& data, std::shared_ptr<TD3DSurface>* surface)
{
    if (!surface || !data)
        return D3DERR_INVALIDCALL;
    *surface = std::make_shared<TD3DSurface>(data);
    return D3D_OK;
}

void Describe(const TD3DImageData& data, D3DSURFACE_DESC* desc)
{
    desc->Format = data.format;
    desc->Usage = data.usage;
    desc->Pool = data.pool;
    desc->Width = data.width;
    desc->Height = data.height;
}

} // namespace

// ---------------------------------------------------------------- libraries

void* LoadDeviceLibrary(const std::string& name)
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    for (DeviceLibrary& library : kLibraries) {
        // Only a name that matches a table entry reaches the map, whose operator[] adds a false
        // (available) entry when the name has none.
        if (name != library.name || state.unavailable[name])
            continue;
        ++state.loaded;
        // Each successful load counts once, so loading the same library twice needs two frees to
        // bring the count back.
        return &library;
    }
    return nullptr;
}

void FreeDeviceLibrary(void* handle)
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    // The handle is not matched against the table: any non-null handle lowers the count, which
    // never drops below 0.
    if (handle && state.loaded > 0)
        --state.loaded;
}

Direct3DCreateProc GetDeviceLibraryEntry(void* handle, const std::string& name)
{
    // Takes no lock, since it reads only the table, which nothing here changes. An entry asked of
    // the other library's handle, such as "Direct3DCreate9" on the d3d8 handle, gives null.
    for (DeviceLibrary& library : kLibraries)
        if (handle == &library && name == library.entryName)
            return library.entry;
    return nullptr;
}

int LoadedDeviceLibraryCount()
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.loaded;
}

void SetDeviceLibraryAvailable(const std::string& name, bool available)
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    // Stored as a refusal flag, so names never set count as available.
    state.unavailable[name] = !available;
}

void SetDeviceCreationFails(bool fails)
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    state.creationFails = fails;
}

void SetDeviceTextureLimit(int maxSide)
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    state.textureLimit = maxSide;
}

void SetDeviceNonPow2Support(bool supported)
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    state.nonPow2 = supported;
}

void SetDeviceFullscreenResetFails(bool fails)
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    state.fullscreenResetFails = fails;
}

bool DeviceFullscreenResetFails()
{
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.fullscreenResetFails;
}

// ---------------------------------------------------------------- system object

HRESULT TD3DSystem::CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, HWND window, std::uint32_t behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, std::shared_ptr<TD3DDevice>* device)
{
    // Only adapter 0 and the HAL device type exist, and the window must be live.
    if (!device || adapter != 0 || type != D3DDEVTYPE_HAL || !IsWindow(window))
        return D3DERR_INVALIDCALL;
    {
        LibraryState& state = Libraries();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.creationFails)
            return D3DERR_NOTAVAILABLE;
    }
    // Each device gets a fresh core of its own. *device is written only after Start succeeds, so a
    // failure leaves it untouched.
    auto made = std::make_shared<TD3DDevice>(std::make_shared<TD3DDeviceCore>());
    const HRESULT result = made->Start(mVersion, window, behaviour, parameters);
    if (D3DFailed(result))
        return result;
    *device = std::move(made);
    return D3D_OK;
}

HRESULT TD3DSystem::GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS* caps) const
{
    if (!caps || adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    LibraryState& state = Libraries();
    std::lock_guard<std::mutex> guard(state.lock);
    // Example: a limit of 512 reports min(512, kMaxTextureSide), and a limit of 0 reports
    // kMaxTextureSide itself.
    const int side = state.textureLimit > 0 ? std::min(state.textureLimit, TD3DDeviceCore::kMaxTextureSide)
                                            : TD3DDeviceCore::kMaxTextureSide;
    caps->MaxTextureWidth = static_cast<std::uint32_t>(side);
    caps->MaxTextureHeight = static_cast<std::uint32_t>(side);
    // Without non-power-of-two support only D3DPTEXTURECAPS_POW2 is set; with it, no texture cap
    // bits are set.
    caps->TextureCaps = state.nonPow2 ? 0 : D3DPTEXTURECAPS_POW2;
    caps->MaxSimultaneousTextures = TD3DDeviceCore::kStages;
    return D3D_OK;
}

HRESULT TD3DSystem::GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t, D3DADAPTER_IDENTIFIER* identifier) const
{
    // The flags argument is ignored; only adapter 0 answers, and it gives fixed driver and
    // description strings.
    if (!identifier || adapter != 0)
        return D3DERR_INVALIDCALL;
    identifier->Driver = "corvelle-d3d";
    identifier->Description = "Direct3D stand-in on OpenGL";
    return D3D_OK;
}

// ---------------------------------------------------------------- surfaces and textures

HRESULT TD3DSurface::GetDesc(D3DSURFACE_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    Describe(*mData, desc);
    return D3D_OK;
}

HRESULT TD3DSurface::LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags)
{
    return mData->Lock(locked, rect, flags);
}

HRESULT TD3DSurface::UnlockRect() { return mData->Unlock(); }

HRESULT TD3DTexture::GetSurfaceLevel(std::uint32_t level, std::shared_ptr<TD3DSurface>* surface)
{
    // Only level 0 exists, matching the single-level textures that CreateTexture accepts.
    return level == 0 ? SurfaceOf(mData, surface) : D3DERR_INVALIDCALL;
}

HRESULT TD3DTexture::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const
{
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    Describe(*mData, desc);
    return D3D_OK;
}

HRESULT TD3DTexture::LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags)
{
    return level == 0 ? mData->Lock(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT TD3DTexture::UnlockRect(std::uint32_t level) { return level == 0 ? mData->Unlock() : D3DERR_INVALIDCALL; }

// ---------------------------------------------------------------- device

TD3DDevice::TD3DDevice(std::shared_ptr<TD3DDeviceCore> core) : mCore(std::move(core)) {}
TD3DDevice::~TD3DDevice() = default;

HRESULT TD3DDevice::Start(int version, HWND window, std::uint32_t, D3DPRESENT_PARAMETERS* parameters)
{
    return mCore->Start(version, window, parameters);
}

// Answers whatever status the core holds; SimulateStatus sets it directly.
HRESULT TD3DDevice::TestCooperativeLevel() { return mCore->status; }
HRESULT TD3DDevice::Reset(D3DPRESENT_PARAMETERS* parameters) { return mCore->Reset(parameters); }
HRESULT TD3DDevice::Present() { return mCore->Present(); }
HRESULT TD3DDevice::BeginScene() { return mCore->BeginScene(); }
HRESULT TD3DDevice::EndScene() { return mCore->EndScene(); }

HRESULT TD3DDevice::Clear(std::uint32_t rectCount, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                          std::uint32_t)
{
    // Clearing parts of the target is not needed by our renderers.
    if (rectCount != 0 || rects)
        return D3DERR_INVALIDCALL;
    return mCore->Clear(flags, color, z);
}

HRESULT TD3DDevice::SetViewport(const D3DVIEWPORT* viewport)
{
    return viewport ? mCore->SetViewport(*viewport) : D3DERR_INVALIDCALL;
}

HRESULT TD3DDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (type) {
    // Matrices are copied by value into the core; any type other than world, view and projection
    // is refused.
    case D3DTS_WORLD: mCore->world = *matrix; return D3D_OK;
    case D3DTS_VIEW: mCore->view = *matrix; return D3D_OK;
    case D3DTS_PROJECTION: mCore->projection = *matrix; return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

// Lighting is never switched on by our renderers, so the material only needs accepting.
HRESULT TD3DDevice::SetMaterial(const D3DMATERIAL* material) { return material ? D3D_OK : D3DERR_INVALIDCALL; }

HRESULT TD3DDevice::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value)
{
    // The blend factor is a version 9 render state, so a version 8 device refuses it before it
    // reaches the core.
    if (mCore->version == 8 && state == D3DRS_BLENDFACTOR)
        return D3DERR_INVALIDCALL;
    return mCore->SetRenderState(state, value);
}

HRESULT TD3DDevice::SetSamplerState(std::uint32_t stage, D3DSAMPLERSTATETYPE type, std::uint32_t value)
{
    return mCore->SetSampler(stage, type, value);
}

HRESULT TD3DDevice::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value)
{
    // On version 9 these four types are sampler states and must go through SetSamplerState; only
    // version 8 takes them here.
    const bool samplerState =
        type == D3DTSS_ADDRESSU || type == D3DTSS_ADDRESSV || type == D3DTSS_MAGFILTER || type == D3DTSS_MINFILTER;
    if (samplerState && mCore->version != 8)
        return D3DERR_INVALIDCALL;
    return mCore->SetStageState(stage, type, value);
}

HRESULT TD3DDevice::SetTexture(std::uint32_t stage, const std::shared_ptr<TD3DTexture>& texture)
{
    if (stage >= TD3DDeviceCore::kStages)
        return D3DERR_INVALIDCALL;
    // Counts as a state call. The stage keeps a shared reference, so a bound texture stays alive
    // until another texture or null is set on that stage.
    ++mCore->counters.stateCalls;
    mCore->textures[stage] = texture;
    return D3D_OK;
}

HRESULT TD3DDevice::SetFVF(std::uint32_t fvf)
{
    // Each version refuses the other's vertex-format call: version 9 uses SetFVF and version 8
    // uses SetVertexShader.
    return mCore->version == 9 ? mCore->SetVertexFormat(fvf) : D3DERR_INVALIDCALL;
}

HRESULT TD3DDevice::SetVertexShader(std::uint32_t fvf)
{
    return mCore->version == 8 ? mCore->SetVertexFormat(fvf) : D3DERR_INVALIDCALL;
}

HRESULT TD3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                    std::uint32_t stride)
{
    return mCore->Draw(type, primitiveCount, vertices, stride);
}

HRESULT TD3DDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool, std::shared_ptr<TD3DTexture>* texture)
{
    // One level is all our renderers make.
    if (!texture || levels != 1 || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_DXT5))
        return D3DERR_INVALIDCALL;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    // Examples: usage RENDERTARGET in any pool makes a render target, usage 0 in the managed or
    // system-memory pool makes a texture, and usage 0 in the default pool is refused.
    if (!renderTarget && pool == D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<TD3DImageData> data;
    const HRESULT result =
        mCore->CreateImage(renderTarget ? Kind::RenderTarget : Kind::Texture, width, height, format, pool, usage, &data);
    if (D3DFailed(result))
        return result;
    *texture = std::make_shared<TD3DTexture>(std::move(data));
    return D3D_OK;
}

HRESULT TD3DDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                              std::shared_ptr<TD3DSurface>* surface)
{
    // Depth surfaces are always created in the default pool with depth-stencil usage.
    if (format != D3DFMT_D16 && format != D3DFMT_D24S8)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<TD3DImageData> data;
    const HRESULT result =
        mCore->CreateImage(Kind::Depth, width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, &data);
    // SurfaceOf checks the output pointer only after the image has been made.
    return D3DFailed(result) ? result : SurfaceOf(data, surface);
}

HRESULT TD3DDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                                D3DPOOL pool, std::shared_ptr<TD3DSurface>* surface)
{
    // Version 9 only, and only A8R8G8B8 in system memory; version 8 uses CreateImageSurface.
    if (mCore->version != 9 || format != D3DFMT_A8R8G8B8 || pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<TD3DImageData> data;
    const HRESULT result = mCore->CreateImage(Kind::Plain, width, height, format, pool, 0, &data);
    return D3DFailed(result) ? result : SurfaceOf(data, surface);
}

HRESULT TD3DDevice::CreateImageSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                       std::shared_ptr<TD3DSurface>* surface)
{
    if (mCore->version != 8 || format != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<TD3DImageData> data;
    const HRESULT result = mCore->CreateImage(Kind::Plain, width, height, format, D3DPOOL_SYSTEMMEM, 0, &data);
    return D3DFailed(result) ? result : SurfaceOf(data, surface);
}

HRESULT TD3DDevice::GetRenderTargetData(const std::shared_ptr<TD3DSurface>& source,
                                        const std::shared_ptr<TD3DSurface>& destination)
{
    if (mCore->version != 9 || !source || !destination)
        return D3DERR_INVALIDCALL;
    // Both read-back calls share ReadTarget and differ only in which version may call them.
    return mCore->ReadTarget(source->Data(), destination->Data());
}

HRESULT TD3DDevice::CopyRects(const std::shared_ptr<TD3DSurface>& source,
                              const std::shared_ptr<TD3DSurface>& destination)
{
    if (mCore->version != 8 || !source || !destination)
        return D3DERR_INVALIDCALL;
    return mCore->ReadTarget(source->Data(), destination->Data());
}

HRESULT TD3DDevice::GetRenderTarget(std::uint32_t index, std::shared_ptr<TD3DSurface>* surface)
{
    // Index 0 wraps the core's current render target in a new surface; any other index is refused.
    return index == 0 ? SurfaceOf(mCore->renderTarget, surface) : D3DERR_INVALIDCALL;
}

HRESULT TD3DDevice::SetRenderTarget(std::uint32_t index, const std::shared_ptr<TD3DSurface>& surface)
{
    if (mCore->version != 9 || index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    return mCore->BindTarget(surface->Data());
}

HRESULT TD3DDevice::SetRenderTarget8(const std::shared_ptr<TD3DSurface>& surface,
                                     const std::shared_ptr<TD3DSurface>& depth)
{
    if (mCore->version != 8 || !surface)
        return D3DERR_INVALIDCALL;
    const HRESULT result = mCore->BindTarget(surface->Data());
    // Depth changes only when the colour bind succeeded, and a null depth clears it.
    if (!D3DFailed(result))
        mCore->depthStencil = depth ? depth->Data() : nullptr;
    return result;
}

HRESULT TD3DDevice::GetDepthStencilSurface(std::shared_ptr<TD3DSurface>* surface)
{
    // With no depth-stencil bound the call answers D3DERR_NOTAVAILABLE and leaves *surface
    // untouched.
    if (!mCore->depthStencil)
        return D3DERR_NOTAVAILABLE;
    return SurfaceOf(mCore->depthStencil, surface);
}

HRESULT TD3DDevice::SetDepthStencilSurface(const std::shared_ptr<TD3DSurface>& surface)
{
    if (mCore->version != 9)
        return D3DERR_INVALIDCALL;
    // A null surface unbinds depth.
    mCore->depthStencil = surface ? surface->Data() : nullptr;
    return D3D_OK;
}

std::uint32_t TD3DDevice::GetRenderState(D3DRENDERSTATETYPE state) const
{
    // Out-of-range states read as 0: with kD3DRenderStateCount at 256, any state of 256 or above
    // gives 0.
    return state < kD3DRenderStateCount ? mCore->renderStates[state] : 0;
}

std::uint32_t TD3DDevice::GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const
{
    return stage < TD3DDeviceCore::kStages && type < kD3DStageStateCount ? mCore->stageStates[stage][type] : 0;
}

std::uint32_t TD3DDevice::GetSamplerState(std::uint32_t stage, D3DSAMPLERSTATETYPE type) const
{
    // Every stage's type is checked against the length of stage 0's sampler array.
    return stage < TD3DDeviceCore::kStages && type < mCore->samplerStates[0].size() ? mCore->samplerStates[stage][type]
                                                                                   : 0;
}

std::shared_ptr<TD3DTexture> TD3DDevice::GetTexture(std::uint32_t stage) const
{
    return stage < TD3DDeviceCore::kStages ? mCore->textures[stage] : nullptr;
}

std::uint32_t TD3DDevice::GetVertexFormat() const { return mCore->vertexFormat; }
const D3DPRESENT_PARAMETERS& TD3DDevice::GetPresentParameters() const { return mCore->parameters; }
const TD3DDevice::Counters& TD3DDevice::GetCounters() const { return mCore->counters; }
// Sets the status that TestCooperativeLevel answers until it is set again.
void TD3DDevice::SimulateStatus(HRESULT status) { mCore->status = status; }
int TD3DDevice::GetDefaultPoolCount() const { return mCore->DefaultPoolCount(); }

} // namespace Platform
