/*
 * Implements one renderer for Direct3D 8 and 9, branching on mVersion wherever the two interfaces
 * differ. The constructor builds mTable, which turns the engine's own codes for stage ops, blends,
 * wraps, filters, compares and fill modes into Direct3D values. Each state setter keeps a cached
 * copy (per active stage for stage state) and sends only changes. RestoreStates sends the whole
 * cache again: from ResetStates during Init, and at the next BeginFrame after a device reset or a
 * change of render target marks it dirty. BeginFrame leaves the renderer lock held and EndFrame
 * releases it, so frames must come in pairs. Drawing builds quads in scratch buffers, clips them,
 * then scales and half-pixel-shifts them.
 */
#include "Renderer/DirectX/D3DRenderer.h"

#include "Base/Log.h"
#include "Renderer/DirectX/D3DCombiner.h"
#include "Renderer/DirectX/D3DImage.h"
#include "Renderer/DirectX/D3DTexture.h"
#include "Renderer/DirectX/RendererModule.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererAccess.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Vela {

using namespace Platform;

namespace {

D3DMATERIAL DefaultMaterial()
{
    // All four diffuse components are 1.0, and they are copied into Ambient.
    D3DMATERIAL material;
    for (int i = 0; i < 4; ++i)
        material.Diffuse[i] = 1.0f;
    std::copy(std::begin(material.Diffuse), std::end(material.Diffuse), material.Ambient);
    return material;
}

// RestoreStates and ResetMaterial send this material; mDefaultMaterial records whether it is the
// one installed.
const D3DMATERIAL kDefaultMaterial = DefaultMaterial();

D3DMATRIX ToD3D(const Matrix4x4& m)
{
    D3DMATRIX out;
    // The 16 floats are copied in the same order, with no transpose.
    std::memcpy(out.m, m.m, sizeof(out.m));
    return out;
}

// Both bounds are inclusive.
bool InRange(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

std::shared_ptr<D3DRenderer> CurrentD3DRenderer()
{
    // Empty when the shared renderer is absent or is not a D3DRenderer.
    return std::dynamic_pointer_cast<D3DRenderer>(RendererAccess::GetShared());
}

D3DRenderer::D3DRenderer(int version) : mVersion(version)
{
    // Operations 3 and 4 mean the texture alone and the incoming colour alone
    // on every renderer: the stage arguments are (current, texture), so the
    // texture is the second argument.
    const std::uint32_t ops[5] = {D3DTOP_MODULATE, D3DTOP_ADD, D3DTOP_SUBTRACT, D3DTOP_SELECTARG2, D3DTOP_SELECTARG1};
    // The last two codes are the constant blend colour. Version 8 lacks it, so they get 0xFFFFFFFF
    // there.
    const std::uint32_t blends[12] = {
        D3DBLEND_ZERO,         D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,  D3DBLEND_INVSRCCOLOR,
        D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA,  D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA,
        D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR,
        version == 9 ? D3DBLEND_BLENDFACTOR : 0xFFFFFFFFu, version == 9 ? D3DBLEND_INVBLENDFACTOR : 0xFFFFFFFFu};
    const std::uint32_t wraps[2] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP};
    // Filter codes 0 and 1 both map to point sampling; only code 2 is linear.
    const std::uint32_t filters[3] = {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_LINEAR};
    std::copy(std::begin(ops), std::end(ops), mTable + kOpBase);
    std::copy(std::begin(blends), std::end(blends), mTable + kBlendBase);
    std::copy(std::begin(wraps), std::end(wraps), mTable + kWrapBase);
    std::copy(std::begin(filters), std::end(filters), mTable + kFilterBase);
    // Compare code i maps to D3DCMP_NEVER + i, so the engine's compare codes must follow the
    // Direct3D order. The fill modes below work the same way from D3DFILL_POINT.
    for (int i = 0; i < 8; ++i)
        mTable[kCompareBase + i] = D3DCMP_NEVER + static_cast<std::uint32_t>(i);
    for (int i = 0; i < 3; ++i)
        mTable[kFillBase + i] = D3DFILL_POINT + static_cast<std::uint32_t>(i);
}

D3DRenderer::~D3DRenderer() = default;

// ---------------------------------------------------------------- start and stop

bool D3DRenderer::Init(OsData* window, int width, int height)
{
    // Only an OsWinData carrying a window handle can host the device.
    auto* record = dynamic_cast<OsWinData*>(window);
    auto* hwnd = record ? static_cast<HWND>(record->mWindow) : nullptr;
    if (!hwnd) {
        LOG_ERROR("Direct3D %d needs a platform window", mVersion);
        return false;
    }
    // While mSystem exists a second Init is refused; Shutdown clears it.
    if (mSystem) {
        LOG_ERROR("Direct3D %d is already started", mVersion);
        return false;
    }
    const Direct3DCreateProc create =
        GetDeviceLibraryEntry(GetRendererModule(), mVersion == 9 ? "Direct3DCreate9" : "Direct3DCreate8");
    // The entry point and SDK version are chosen by mVersion. From here on, every failure frees
    // the renderer module again.
    mSystem = create ? create(mVersion == 9 ? kD3D9SdkVersion : kD3D8SdkVersion) : nullptr;
    if (!mSystem) {
        LOG_ERROR("Direct3D %d is not available", mVersion);
        FreeRendererModule();
        return false;
    }
    // The parameters are reset to their defaults before the fields below are filled.
    // SetDisplayMode and SetVSync later edit this same struct before each reset.
    mPresent = D3DPRESENT_PARAMETERS();
    mPresent.BackBufferWidth = static_cast<std::uint32_t>(width);
    mPresent.BackBufferHeight = static_cast<std::uint32_t>(height);
    mPresent.BackBufferFormat = D3DFMT_X8R8G8B8;
    mPresent.SwapEffect = D3DSWAPEFFECT_FLIP;
    mPresent.hDeviceWindow = hwnd;
    mPresent.Windowed = true;
    mPresent.EnableAutoDepthStencil = true;
    mPresent.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Version 9 starts with no wait for vertical sync. Version 8 sets only its full-screen
    // interval field, to the default value.
    if (mVersion == 9)
        mPresent.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        mPresent.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    mVSync = false;
    const HRESULT created = mSystem->CreateDevice(0, D3DDEVTYPE_HAL, hwnd,
                                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                                  &mPresent, &mDevice);
    if (D3DFailed(created) || !mDevice) {
        LOG_ERROR("Direct3D %d device could not be created (0x%08X)", mVersion, static_cast<unsigned>(created));
        mDevice.reset();
        mSystem.reset();
        FreeRendererModule();
        return false;
    }
    StoreViewport(0, 0, width, height);
    SendRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Make2DProjection(width, height);
    Make3DProjection(45.0f, width, height);
    mProjectionKind = kProjectionCaller;
    Ensure2DProjection();
    // The world stack starts at slot 0, holding the identity.
    mWorldIndex = 0;
    const Matrix4x4 identity;
    SetWorldMatrix(&identity);
    SetViewMatrix(&identity);
    SendRenderState(D3DRS_LIGHTING, 0);
    // mCaps is read here, and GetStageCount and GetMaxTextureSize read it. ResetStates loops over
    // the stage count, so it must run after this call.
    mSystem->GetDeviceCaps(0, D3DDEVTYPE_HAL, &mCaps);
    D3DADAPTER_IDENTIFIER identifier;
    mSystem->GetAdapterIdentifier(0, 0, &identifier);
    ResetStates();
    LOG_INFO("Direct3D %d: %s; %d texture stages, maximum texture %d", mVersion, identifier.Description.c_str(),
             GetStageCount(), GetMaxTextureSize());
    return true;
}

bool D3DRenderer::Shutdown()
{
    // Returns false when Init never succeeded. The device is released before the system object
    // that made it.
    if (!mSystem)
        return false;
    mDevice.reset();
    mSystem.reset();
    FreeRendererModule();
    return true;
}

// ---------------------------------------------------------------- states

void D3DRenderer::SendRenderState(D3DRENDERSTATETYPE state, std::uint32_t value)
{
    if (mDevice)
        mDevice->SetRenderState(state, value);
}

void D3DRenderer::SendSampler(int stage, SamplerSlot slot, int code)
{
    const auto s = static_cast<std::uint32_t>(stage);
    const bool filter = slot == kMinFilter || slot == kMagFilter;
    // Min and mag codes index the filter part of mTable; wrap codes index the wrap part. The slot
    // also indexes kTypes, so SamplerSlot must run min, mag, U, V.
    const std::uint32_t value = mTable[(filter ? kFilterBase : kWrapBase) + code];
    // Version 9 keeps filters and addressing in sampler states. Version 8 keeps them in texture
    // stage states.
    if (mVersion == 9) {
        static const D3DSAMPLERSTATETYPE kTypes[4] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_ADDRESSU,
                                                      D3DSAMP_ADDRESSV};
        mDevice->SetSamplerState(s, kTypes[slot], value);
        return;
    }
    static const D3DTEXTURESTAGESTATETYPE kTypes[4] = {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_ADDRESSU,
                                                       D3DTSS_ADDRESSV};
    mDevice->SetTextureStageState(s, kTypes[slot], value);
}

void D3DRenderer::SendStageOp(int stage, bool alpha, int op)
{
    // The op is used as a table index with no check; callers pass at most kStageDiffuse.
    mDevice->SetTextureStageState(static_cast<std::uint32_t>(stage), alpha ? D3DTSS_ALPHAOP : D3DTSS_COLOROP,
                                  mTable[kOpBase + op]);
}

void D3DRenderer::SetVertexFormat(std::uint32_t format)
{
    // When the device is not Ready the cache stays unchanged, so the format is still sent on a
    // later call.
    if (format == mVertexFormat || !Ready())
        return;
    mVertexFormat = format;
    if (mVersion == 9)
        mDevice->SetFVF(format);
    else
        mDevice->SetVertexShader(format);
}

void D3DRenderer::ResetStates()
{
    // Every stage goes back to Stage's defaults. The fields below go back to the renderer's
    // defaults, and RestoreStates then sends all of it, so cache and device agree.
    for (int s = 0; s < GetStageCount(); ++s)
        mStages[s] = Stage();
    mBlendColor = 0;
    mAlphaTest = false;
    mDeviceLost = false;
    mAlphaRef = 0;
    mDefaultMaterial = true;
    mSourceBlend = kBlendSrcAlpha;
    mDestinationBlend = kBlendInvSrcAlpha;
    mFillMode = kFillSolid;
    mBlending = true;
    mLighting = false;
    mActiveStage = 0;
    mAlphaFunc = kCompareAlways;
    mVertexFormat = kTriangleFormat;
    RestoreStates();
}

void D3DRenderer::RestoreStates()
{
    if (!Ready())
        return;
    // Every stage, with its arguments, index and texture: a device reset puts
    // all of them back to the device's defaults.
    for (int s = 0; s < GetStageCount(); ++s) {
        const Stage& stage = mStages[s];
        const auto index = static_cast<std::uint32_t>(s);
        SendSampler(s, kMinFilter, stage.minFilter);
        SendSampler(s, kMagFilter, stage.magFilter);
        SendSampler(s, kWrapU, stage.wrapU);
        SendSampler(s, kWrapV, stage.wrapV);
        mDevice->SetTextureStageState(index, D3DTSS_TEXCOORDINDEX, static_cast<std::uint32_t>(stage.texCoordIndex));
        mDevice->SetTextureStageState(index, D3DTSS_COLORARG1, D3DTA_CURRENT);
        mDevice->SetTextureStageState(index, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        mDevice->SetTextureStageState(index, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        mDevice->SetTextureStageState(index, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        // An op above kStageDiffuse stays in the cache but is sent as kStageDiffuse, whereas
        // SetColorOp and SetAlphaOp send nothing for such an op.
        SendStageOp(s, false, std::min(stage.colorOp, static_cast<int>(kStageDiffuse)));
        SendStageOp(s, true, std::min(stage.alphaOp, static_cast<int>(kStageDiffuse)));
        mDevice->SetTexture(index, stage.texture);
    }
    mDevice->SetMaterial(&kDefaultMaterial);
    mDefaultMaterial = true;
    SendRenderState(D3DRS_SRCBLEND, mTable[kBlendBase + mSourceBlend]);
    SendRenderState(D3DRS_DESTBLEND, mTable[kBlendBase + mDestinationBlend]);
    SendRenderState(D3DRS_FILLMODE, mTable[kFillBase + mFillMode]);
    if (mVersion == 9)
        SendRenderState(D3DRS_BLENDFACTOR, mBlendColor);
    SendRenderState(D3DRS_ALPHABLENDENABLE, mBlending ? 1 : 0);
    SendRenderState(D3DRS_LIGHTING, mLighting ? 1 : 0);
    SendRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SendRenderState(D3DRS_ALPHATESTENABLE, mAlphaTest ? 1 : 0);
    SendRenderState(D3DRS_ALPHAREF, mAlphaRef);
    SendRenderState(D3DRS_ALPHAFUNC, mTable[kCompareBase + mAlphaFunc]);
    if (mVersion == 9)
        mDevice->SetFVF(mVertexFormat);
    else
        mDevice->SetVertexShader(mVertexFormat);
    // The world matrix sent is the one at the current stack slot, not slot 0.
    SendTransform(D3DTS_WORLD, mWorldStack[mWorldIndex]);
    SendTransform(D3DTS_VIEW, mView);
}

void D3DRenderer::EnableLighting(bool on)
{
    if (!Ready() || on == mLighting)
        return;
    mLighting = on;
    SendRenderState(D3DRS_LIGHTING, on ? 1 : 0);
}

void D3DRenderer::EnableBlending(bool on)
{
    if (!Ready() || on == mBlending)
        return;
    mBlending = on;
    SendRenderState(D3DRS_ALPHABLENDENABLE, on ? 1 : 0);
}

void D3DRenderer::EnableAlphaTest(bool on)
{
    if (!Ready() || on == mAlphaTest)
        return;
    mAlphaTest = on;
    SendRenderState(D3DRS_ALPHATESTENABLE, on ? 1 : 0);
}

void D3DRenderer::SetAlphaRef(std::uint8_t reference)
{
    if (!Ready() || reference == mAlphaRef)
        return;
    mAlphaRef = reference;
    SendRenderState(D3DRS_ALPHAREF, reference);
}

void D3DRenderer::SetAlphaFunc(int compare)
{
    // A code outside never..always is ignored, and so is a repeat of the current function.
    if (!Ready() || !InRange(compare, kCompareNever, kCompareAlways) || compare == mAlphaFunc)
        return;
    mAlphaFunc = compare;
    SendRenderState(D3DRS_ALPHAFUNC, mTable[kCompareBase + compare]);
}

void D3DRenderer::SetBlendColor(std::uint32_t argb)
{
    // Version 8 has no constant blend colour.
    if (mVersion != 9 || !Ready() || argb == mBlendColor)
        return;
    mBlendColor = argb;
    SendRenderState(D3DRS_BLENDFACTOR, argb);
}

void D3DRenderer::SetFillMode(int mode)
{
    if (!Ready() || !InRange(mode, kFillPoints, kFillSolid) || mode == mFillMode)
        return;
    mFillMode = mode;
    SendRenderState(D3DRS_FILLMODE, mTable[kFillBase + mode]);
}

void D3DRenderer::SetBlendFunc(int source, int destination)
{
    // Both codes must fall within zero..inverse-constant or nothing changes. Each half is sent
    // only when it differs, but both are stored.
    if (!Ready() || !InRange(source, kBlendZero, kBlendInvConstant) ||
        !InRange(destination, kBlendZero, kBlendInvConstant))
        return;
    if (source != mSourceBlend)
        SendRenderState(D3DRS_SRCBLEND, mTable[kBlendBase + source]);
    if (destination != mDestinationBlend)
        SendRenderState(D3DRS_DESTBLEND, mTable[kBlendBase + destination]);
    mSourceBlend = source;
    mDestinationBlend = destination;
}

void D3DRenderer::GetBlendFunc(int* source, int* destination)
{
    // A null out-pointer is skipped.
    if (source)
        *source = mSourceBlend;
    if (destination)
        *destination = mDestinationBlend;
}

int D3DRenderer::GetStageCount() const
{
    // The smaller of the device's simultaneous texture count and kMaxStages.
    return std::min(static_cast<int>(mCaps.MaxSimultaneousTextures), kMaxStages);
}

bool D3DRenderer::SetTextureStage(int stage)
{
    // A stage out of range leaves the active stage unchanged and returns false; Apply relies on
    // this to skip a missing next stage.
    if (stage < 0 || stage >= GetStageCount())
        return false;
    mActiveStage = stage;
    return true;
}

// The member pointer picks which cached field of the active stage to compare and update. Filter
// codes may run 0..kFilterLinear and wrap codes 0..kWrapClamp.
void D3DRenderer::SetSamplerCached(SamplerSlot slot, int code, int Stage::*field)
{
    const bool filter = slot == kMinFilter || slot == kMagFilter;
    if (!Ready() || !InRange(code, 0, filter ? static_cast<int>(kFilterLinear) : static_cast<int>(kWrapClamp)))
        return;
    Stage& stage = mStages[mActiveStage];
    if (stage.*field == code)
        return;
    stage.*field = code;
    SendSampler(mActiveStage, slot, code);
}

void D3DRenderer::SetMinFilter(int filter) { SetSamplerCached(kMinFilter, filter, &Stage::minFilter); }
void D3DRenderer::SetMagFilter(int filter) { SetSamplerCached(kMagFilter, filter, &Stage::magFilter); }
void D3DRenderer::SetWrapU(int mode) { SetSamplerCached(kWrapU, mode, &Stage::wrapU); }
void D3DRenderer::SetWrapV(int mode) { SetSamplerCached(kWrapV, mode, &Stage::wrapV); }

void D3DRenderer::SetColorOp(int op)
{
    // A negative op is ignored. An op above kStageDiffuse is cached but not sent to the device.
    if (!Ready() || op < 0 || op == mStages[mActiveStage].colorOp)
        return;
    mStages[mActiveStage].colorOp = op;
    if (op <= kStageDiffuse)
        SendStageOp(mActiveStage, false, op);
}

void D3DRenderer::SetAlphaOp(int op)
{
    if (!Ready() || op < 0 || op == mStages[mActiveStage].alphaOp)
        return;
    mStages[mActiveStage].alphaOp = op;
    if (op <= kStageDiffuse)
        SendStageOp(mActiveStage, true, op);
}

void D3DRenderer::SetTexCoordIndex(int index)
{
    // The index is passed on unchecked.
    if (!Ready() || index == mStages[mActiveStage].texCoordIndex)
        return;
    mStages[mActiveStage].texCoordIndex = index;
    mDevice->SetTextureStageState(static_cast<std::uint32_t>(mActiveStage), D3DTSS_TEXCOORDINDEX,
                                  static_cast<std::uint32_t>(index));
}

void D3DRenderer::SetStageTexture(const std::shared_ptr<TD3DTexture>& texture)
{
    // Textures are compared by pointer, so rebinding the same device texture sends nothing.
    if (!Ready() || texture == mStages[mActiveStage].texture)
        return;
    mStages[mActiveStage].texture = texture;
    mDevice->SetTexture(static_cast<std::uint32_t>(mActiveStage), texture);
}

void D3DRenderer::SetTexture(Material* material)
{
    std::shared_ptr<TD3DTexture> deviceTexture;
    // Only a D3DImage with a realized texture yields a device texture. Any other material, or
    // none, leaves it empty, which unbinds the stage.
    if (auto* image = dynamic_cast<D3DImage*>(material)) {
        const std::shared_ptr<D3DTexture> texture = image->GetD3DTexture();
        if (texture && texture->IsRealized()) {
            // MarkCounted lets each texture add its bytes once per frame number, however often it
            // is bound.
            if (texture->MarkCounted(mFrameNumber)) {
                mFrameTextureBytes += texture->GetByteSize();
                // Owners besides this function's copy: the image, and an atlas's other images.
                if (texture.use_count() > 2)
                    ++mFrameSharedTextureCount;
            }
            deviceTexture = texture->GetDeviceTexture();
        }
    }
    // When the texture is already bound, the wrap modes are not touched either.
    if (!Ready() || deviceTexture == mStages[mActiveStage].texture)
        return;
    if (material) {
        // The wrap depends on HasPow2Size. A material with a power-of-two size repeats; any other
        // size clamps.
        const int wrap = material->HasPow2Size() ? kWrapRepeat : kWrapClamp;
        SetWrapU(wrap);
        SetWrapV(wrap);
    }
    SetStageTexture(deviceTexture);
}

void D3DRenderer::DisableStagesFrom(int stage)
{
    // Every stage from the given one to the last is emptied. Only stages whose cached texture is
    // set are sent a null texture.
    if (!Ready() || stage < 0 || stage >= GetStageCount())
        return;
    for (int s = stage; s < GetStageCount(); ++s) {
        if (!mStages[s].texture)
            continue;
        mStages[s].texture.reset();
        mDevice->SetTexture(static_cast<std::uint32_t>(s), nullptr);
    }
}

void D3DRenderer::ResetMaterial()
{
    // Sent only when another material replaced the default.
    if (!mDevice || mDefaultMaterial)
        return;
    mDevice->SetMaterial(&kDefaultMaterial);
    mDefaultMaterial = true;
}

int D3DRenderer::GetMaxTextureSize()
{
    // The limit on both sides: the smaller of the maximum width and height.
    return static_cast<int>(std::min(mCaps.MaxTextureWidth, mCaps.MaxTextureHeight));
}

bool D3DRenderer::SupportsNonPow2Textures()
{
    // Non-power-of-two textures count as supported only when neither the POW2 nor the
    // NONPOW2CONDITIONAL cap is set.
    return (mCaps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) == 0;
}

// ---------------------------------------------------------------- matrices and viewport

void D3DRenderer::SendTransform(D3DTRANSFORMSTATETYPE type, const Matrix4x4& m)
{
    if (!mDevice)
        return;
    const D3DMATRIX matrix = ToD3D(m);
    mDevice->SetTransform(type, &matrix);
}

void D3DRenderer::PushWorldMatrix()
{
    // Pushing past kWorldStackSize slots is ignored. The new top copies the old one, so the device
    // matrix is unchanged and nothing is sent.
    if (mWorldIndex >= kWorldStackSize - 1)
        return;
    ++mWorldIndex;
    mWorldStack[mWorldIndex] = mWorldStack[mWorldIndex - 1];
}

void D3DRenderer::PopWorldMatrix()
{
    // Popping at slot 0 is ignored. Otherwise the uncovered matrix is sent, since the device still
    // holds the popped one.
    if (mWorldIndex == 0)
        return;
    --mWorldIndex;
    SendTransform(D3DTS_WORLD, mWorldStack[mWorldIndex]);
}

void D3DRenderer::SetWorldMatrix(const Matrix4x4* m)
{
    if (!mDevice || !m)
        return;
    mWorldStack[mWorldIndex] = *m;
    SendTransform(D3DTS_WORLD, *m);
}

void D3DRenderer::SetViewMatrix(const Matrix4x4* m)
{
    if (!mDevice || !m)
        return;
    mView = *m;
    SendTransform(D3DTS_VIEW, *m);
}

void D3DRenderer::SetProjectionMatrix(const Matrix4x4* m)
{
    if (!mDevice || !m)
        return;
    // RendererCommon records the matrix first, then it is sent to the device.
    RendererCommon::SetProjectionMatrix(m);
    SendTransform(D3DTS_PROJECTION, *m);
}

void D3DRenderer::ApplyViewport(int x, int y, int w, int h)
{
    D3DVIEWPORT viewport;
    // Negative values are clamped to 0 for the device viewport. The projections below still get
    // the unclamped w and h.
    viewport.X = static_cast<std::uint32_t>(std::max(x, 0));
    viewport.Y = static_cast<std::uint32_t>(std::max(y, 0));
    viewport.Width = static_cast<std::uint32_t>(std::max(w, 0));
    viewport.Height = static_cast<std::uint32_t>(std::max(h, 0));
    mDevice->SetViewport(&viewport);
    Make2DProjection(w, h);
    Make3DProjection(45.0f, w, h);
    // The installed kind of projection, remade for the new size.
    const int kind = mProjectionKind;
    if (kind == kProjectionCaller) {
        ReapplyProjection();
        return;
    }
    SetProjectionMatrix(kind == kProjection2D ? &m2DProjection : &m3DProjection);
    // The kind is written back after SetProjectionMatrix, so the 2D or 3D kind stays the one
    // recorded.
    mProjectionKind = kind;
}

void D3DRenderer::SetViewport(int x, int y, int w, int h)
{
    // Stored even with no device. BeginFrame applies the stored viewport again each frame.
    StoreViewport(x, y, w, h);
    if (mDevice)
        ApplyViewport(x, y, w, h);
}

void D3DRenderer::SetDisplayScale(float sx, float sy)
{
    // DrawTriangleList and scaled line lists multiply x and y by these factors.
    mDisplayScale[0] = sx;
    mDisplayScale[1] = sy;
}

// ---------------------------------------------------------------- display mode and reset

void D3DRenderer::SetDisplayMode(bool fullscreen, int w, int h)
{
    // Only the present parameters change here; ResetDevice applies them and does nothing without a
    // device.
    mPresent.BackBufferWidth = static_cast<std::uint32_t>(w);
    mPresent.BackBufferHeight = static_cast<std::uint32_t>(h);
    mPresent.Windowed = !fullscreen;
    ResetDevice();
}

bool D3DRenderer::SetVSync(bool on)
{
    mVSync = on;
    // Version 8 uses only its full-screen interval and keeps the default while windowed. The
    // return is the requested setting, not whether the reset worked.
    const std::uint32_t interval = on ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    if (mVersion == 9)
        mPresent.PresentationInterval = interval;
    else
        mPresent.FullScreen_PresentationInterval = mPresent.Windowed ? D3DPRESENT_INTERVAL_DEFAULT : interval;
    ResetDevice();
    return on;
}

void D3DRenderer::ResetDevice()
{
    if (!mDevice)
        return;
    // The renderer lock is held for the whole reset, the same lock a frame holds from BeginFrame
    // to EndFrame.
    Lock();
    // Expired entries are erased while the live render targets are told the device is lost, so i
    // advances only past live entries.
    for (size_t i = 0; i < mRenderTargets.size();) {
        const std::shared_ptr<D3DTexture> texture = mRenderTargets[i].lock();
        if (!texture) {
            mRenderTargets.erase(mRenderTargets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        texture->OnDeviceLost();
        ++i;
    }
    // A texture still bound to a stage is a live default-pool resource when it
    // is a render target (the back render target is drawn to the screen every
    // frame): the device refuses to reset while it is bound.
    for (int s = 0; s < GetStageCount(); ++s) {
        mStages[s].texture.reset();
        mDevice->SetTexture(static_cast<std::uint32_t>(s), nullptr);
    }
    const HRESULT result = mDevice->Reset(&mPresent);
    if (D3DFailed(result) && !mPresent.Windowed) {
        LOG_WARNING("Direct3D %d full-screen reset failed (0x%08X); trying windowed", mVersion,
                    static_cast<unsigned>(result));
        // After a failed full-screen reset, the device is reset windowed. The full-screen
        // parameters are put back afterwards, so the next reset tries full screen again.
        const D3DPRESENT_PARAMETERS kept = mPresent;
        mPresent.Windowed = true;
        if (mVersion == 8)
            mPresent.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        mDevice->Reset(&mPresent);
        mPresent = kept;
    } else if (D3DFailed(result)) {
        LOG_ERROR("Direct3D %d device reset failed (0x%08X)", mVersion, static_cast<unsigned>(result));
    }
    // Every surviving render target is told the reset happened, after the Reset call and whatever
    // its result.
    for (const std::weak_ptr<D3DTexture>& entry : mRenderTargets)
        if (const std::shared_ptr<D3DTexture> texture = entry.lock())
            texture->OnDeviceReset();
    // The device forgot every state; the next frame sends them again.
    mStatesDirty = true;
    Unlock();
}

void D3DRenderer::RegisterRenderTarget(const std::weak_ptr<D3DTexture>& texture)
{
    // An expired pointer is not added. A live texture is removed first, so registering it again
    // moves it to the end without a duplicate.
    if (texture.expired())
        return;
    UnregisterRenderTarget(texture);
    mRenderTargets.push_back(texture);
}

void D3DRenderer::UnregisterRenderTarget(const std::weak_ptr<D3DTexture>& texture)
{
    const std::shared_ptr<D3DTexture> live = texture.lock();
    if (!live)
        return;
    const auto found = std::find_if(mRenderTargets.begin(), mRenderTargets.end(),
                                    [&live](const std::weak_ptr<D3DTexture>& entry) {
                                        const std::shared_ptr<D3DTexture> other = entry.lock();
                                        return !other || other == live;
                                    });
    if (found != mRenderTargets.end())
        mRenderTargets.erase(found);
}

// ---------------------------------------------------------------- frames

D3DTexture* D3DRenderer::TargetTexture() const
{
    // Null when no target is set, when the target has expired, or when it is not a D3DTexture.
    const std::shared_ptr<ImageTexture> texture = mRenderTargetTexture.lock();
    return dynamic_cast<D3DTexture*>(texture.get());
}

bool D3DRenderer::SetRenderTarget(Image* target)
{
    // A null target returns drawing to the back buffer.
    if (!target) {
        mRenderTargetTexture.reset();
        mStatesDirty = true;
        return true;
    }
    auto* image = dynamic_cast<D3DImage*>(target);
    if (!image || !image->GetD3DTexture()) {
        LOG_ERROR("an image without texture cannot be a render target");
        return false;
    }
    // The size is kept for BeginFrame, which sets the viewport to the whole target. Marking states
    // dirty makes the next frame send them all again.
    mTargetWidth = target->GetWidthInt();
    mTargetHeight = target->GetHeightInt();
    mRenderTargetTexture = image->GetD3DTexture();
    mStatesDirty = true;
    return true;
}

bool D3DRenderer::BeginFrame()
{
    if (!mDevice || mInFrame)
        return false;
    // The lock stays held until EndFrame only when the frame begins; a frame
    // that cannot begin leaves it free, so a loading thread never waits on it.
    std::unique_lock<std::recursive_mutex> hold(GetLockMutex());
    D3DTexture* target = TargetTexture();
    // With a target, its frame buffer binds the texture's surface and begins the scene; otherwise
    // the scene begins on the back buffer.
    const bool begun = target ? target->GetFrameBuffer().Begin() : !D3DFailed(mDevice->BeginScene());
    if (!begun) {
        if (!mBeginFailureReported)
            LOG_WARNING("a Direct3D frame could not begin (later failures are not logged until a frame begins)");
        mBeginFailureReported = true;
        return false;
    }
    mBeginFailureReported = false;
    // release gives up ownership without unlocking, so the mutex stays held until EndFrame adopts
    // it.
    hold.release();
    mInFrame = true;
    if (target)
        ApplyViewport(0, 0, mTargetWidth, mTargetHeight);
    else
        ApplyViewport(mViewportX, mViewportY, mViewportWidth, mViewportHeight);
    // The colour target is cleared to mClearColor at the start of every frame.
    ClearColorBuffer();
    if (mStatesDirty && Ready()) {
        RestoreStates();
        mStatesDirty = false;
    }
    return true;
}

bool D3DRenderer::EndFrame()
{
    if (!mDevice || !mInFrame)
        return false;
    // Taken over from BeginFrame; released on every way out of the frame.
    std::unique_lock<std::recursive_mutex> hold(GetLockMutex(), std::adopt_lock);
    // The cooperative level is tested before the scene ends. A lost device sets mDeviceLost, which
    // makes the quad and fill primitives skip their draws next frame.
    const HRESULT status = mDevice->TestCooperativeLevel();
    mDeviceLost = status != D3D_OK;
    // Cleared before the early returns, so a failed end still closes the frame; the unique_lock
    // unlocks on those returns.
    mInFrame = false;
    if (D3DTexture* target = TargetTexture()) {
        if (!target->GetFrameBuffer().End())
            return false;
    } else {
        const HRESULT ended = mDevice->EndScene();
        // A failed EndScene is an error only while the device is fine. With a lost device the
        // frame still counts, and Present is skipped.
        if (D3DFailed(ended) && status == D3D_OK)
            return false;
        if (!D3DFailed(ended) && status == D3D_OK)
            mDevice->Present();
    }
    hold.unlock();
    // The reset runs after the unlock; ResetDevice takes the lock itself.
    if (status == D3DERR_DEVICENOTRESET)
        ResetDevice();
    // The frame number advances only on a completed EndFrame; SetTexture's per-frame byte count
    // keys on it.
    ++mFrameNumber;
    return true;
}

void D3DRenderer::ClearColorBuffer()
{
    // Clears the whole colour target; the depth and stencil values are ignored.
    if (mDevice)
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, mClearColor, 1.0f, 0);
}

void D3DRenderer::ClearDepthBuffer()
{
    if (mDevice)
        mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

bool D3DRenderer::ReadFramePixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // Only the back buffer can be read, and only inside a frame. A texture target or a bad
    // rectangle returns false.
    if (!mDevice || !mInFrame || TargetTexture() || !out || x < 0 || y < 0 || w <= 0 || h <= 0)
        return false;
    std::shared_ptr<TD3DSurface> back;
    D3DSURFACE_DESC desc;
    // The rectangle must fit the back buffer's size.
    if (D3DFailed(mDevice->GetRenderTarget(0, &back)) || D3DFailed(back->GetDesc(&desc)) ||
        x + w > static_cast<int>(desc.Width) || y + h > static_cast<int>(desc.Height))
        return false;
    std::shared_ptr<TD3DSurface> copy;
    // The copy is a system-memory A8R8G8B8 surface of the full back-buffer size. Version 9 makes
    // one with CreateOffscreenPlainSurface, version 8 with CreateImageSurface.
    const HRESULT made = mVersion == 9
                             ? mDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8,
                                                                   D3DPOOL_SYSTEMMEM, &copy)
                             : mDevice->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &copy);
    if (D3DFailed(made))
        return false;
    const HRESULT read =
        mVersion == 9 ? mDevice->GetRenderTargetData(back, copy) : mDevice->CopyRects(back, copy);
    D3DLOCKED_RECT locked;
    if (D3DFailed(read) || D3DFailed(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return false;
    // Each row packs w words into out, at a stride of w. For example, with x = 10 and y = 5, row 0
    // reads 4·w bytes from byte 5·Pitch + 40 of the locked copy.
    for (int row = 0; row < h; ++row)
        std::memcpy(out + static_cast<size_t>(row) * w,
                    static_cast<const std::uint8_t*>(locked.pBits) + static_cast<size_t>(y + row) * locked.Pitch +
                        static_cast<size_t>(x) * 4,
                    static_cast<size_t>(w) * 4);
    copy->UnlockRect();
    return true;
}

// ---------------------------------------------------------------- primitives

void D3DRenderer::DrawTriangleList(QuadVertex* vertices, int count)
{
    // The shift works in place on the array it is given. Positions are scaled, then moved by half
    // a pixel, the Direct3D 8/9 rule for matching texel centres to pixel centres.
    for (int i = 0; i < count; ++i) {
        vertices[i].x = vertices[i].x * mDisplayScale[0] - 0.5f;
        vertices[i].y = vertices[i].y * mDisplayScale[1] - 0.5f;
    }
    // The format is set even when not Ready. Only whole triangles are drawn: count 7 draws 2.
    SetVertexFormat(kTriangleFormat);
    if (!Ready() || count < 3)
        return;
    mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(count / 3), vertices,
                             sizeof(QuadVertex));
}

void D3DRenderer::DrawTriangles(const QuadVertex* vertices, int count)
{
    // The third argument of the clipper's callback is ignored.
    ClipTriangleList(vertices, count, [this](const QuadVertex* out, int n, bool) {
        // The shift works on a copy: the clipper's output and the caller's vertices stay as they were.
        mSendBuffer.assign(out, out + n);
        DrawTriangleList(mSendBuffer.data(), n);
    });
}

void D3DRenderer::FillRectPrim(float x, float y, float w, float h, std::uint32_t argb)
{
    // While the device is lost, quads and fills are dropped. mUnitQuad supplies the UVs, since a
    // fill has no image.
    if (mDeviceLost)
        return;
    BuildQuad(mQuadScratch, x, y, w, h, argb, mUnitQuad);
    DrawTriangles(mQuadScratch, 6);
}

void D3DRenderer::FillRectMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    if (mDeviceLost || !m)
        return;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, mUnitQuad);
    DrawTriangles(mQuadScratch, 6);
}

void D3DRenderer::DrawQuadPrim(Image*, float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs)
{
    if (mDeviceLost)
        return;
    BuildQuad(mQuadScratch, x, y, w, h, argb, uvs ? *uvs : mUnitQuad);
    DrawTriangles(mQuadScratch, 6);
}

void D3DRenderer::DrawQuadMatrixPrim(Image*, const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                     const Quad* uvs)
{
    if (mDeviceLost || !m)
        return;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, uvs ? *uvs : mUnitQuad);
    DrawTriangles(mQuadScratch, 6);
}

void D3DRenderer::DrawQuadBatchPrim(const Quad* uvs, const ImageBatchEntry* entries, int count)
{
    if (mDeviceLost || !entries)
        return;
    FillBatch(uvs ? *uvs : mUnitQuad, entries, count,
              [this](const QuadVertex* vertices, int n) { DrawTriangles(vertices, n); });
}

void D3DRenderer::DrawQuadBatchMatrixPrim(const Quad* uvs, const ImageBatchMatrixEntry* entries, int count)
{
    if (mDeviceLost || !entries)
        return;
    FillBatch(uvs ? *uvs : mUnitQuad, entries, count,
              [this](const QuadVertex* vertices, int n) { DrawTriangles(vertices, n); });
}

void D3DRenderer::DrawCombinerQuadPrim(float x, float y, float w, float h, std::uint32_t argb, const Quad* uvs, int)
{
    // Combiner quads skip the lost-device check and clipping. They are built fresh in the scratch
    // buffer, so the in-place shift does no harm.
    BuildQuad(mQuadScratch, x, y, w, h, argb, uvs ? *uvs : mUnitQuad);
    DrawTriangleList(mQuadScratch, 6);
}

void D3DRenderer::DrawCombinerQuadMatrixPrim(const Matrix3x3* m, float w, float h, std::uint32_t argb,
                                             const Quad* uvs, int)
{
    if (!m)
        return;
    BuildQuadMatrix(mQuadScratch, *m, w, h, argb, uvs ? *uvs : mUnitQuad);
    DrawTriangleList(mQuadScratch, 6);
}

void D3DRenderer::SendLines(const LineVertex* vertices, int count, bool scale)
{
    if (!Ready() || !vertices || count < 2)
        return;
    // Lines go through a copy, so scaling leaves the caller's vertices as they are. Unlike
    // triangles, they get no half-pixel shift.
    mLineBuffer.assign(vertices, vertices + count);
    if (scale)
        for (LineVertex& v : mLineBuffer) {
            v.x *= mDisplayScale[0];
            v.y *= mDisplayScale[1];
        }
    SetVertexFormat(kLineFormat);
    // Lines draw untextured, so every stage's texture is unbound; count 5 draws 2 lines.
    DisableStagesFrom(0);
    mDevice->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<std::uint32_t>(count / 2), mLineBuffer.data(),
                             sizeof(LineVertex));
}

void D3DRenderer::DrawLineList(const LineVertex* vertices, int count)
{
    // Screen-space lines use the 2D projection and the display scale.
    Ensure2DProjection();
    SendLines(vertices, count, true);
}

void D3DRenderer::DrawLineList3D(const LineVertex* vertices, int count)
{
    // 3D lines use the 3D projection, unscaled.
    Ensure3DProjection();
    SendLines(vertices, count, false);
}

// ---------------------------------------------------------------- factories

std::shared_ptr<Image> D3DRenderer::CreateImage()
{
    auto image = std::make_shared<D3DImage>();
    // The image is given a weak pointer to itself, which works only because a shared_ptr owns it;
    // CreateTexture does the same for textures.
    image->SetSelf(image);
    return image;
}

std::shared_ptr<Combiner> D3DRenderer::CreateCombiner() { return std::make_shared<D3DCombiner>(); }

std::shared_ptr<ImageTexture> D3DRenderer::CreateTexture()
{
    auto texture = std::make_shared<D3DTexture>();
    texture->SetSelf(texture);
    return texture;
}

} // namespace Vela
