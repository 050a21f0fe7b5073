/*
 * Moves the Direct3D texture between its states and reads and writes its pixels. CreateBlank and
 * AdoptPixels leave CPU pixels pending, Realize uploads them into a managed A8R8G8B8 texture and
 * frees them, and LoadPvr skips the pending state by copying a DXT5 level straight into a device
 * texture. MakeRenderTarget makes a default-pool texture with a frame buffer and registers it with
 * the current renderer. OnDeviceLost and OnDeviceReset release and remake device objects only for
 * a registered texture, and Unload and ReleaseAndUnregister take it off the renderer's list again.
 */
#include "Renderer/DirectX/D3DTexture.h"

#include "Base/Log.h"
#include "Renderer/DirectX/D3DRenderer.h"
#include "Renderer/ImageFiles/DdsFile.h"
#include "Renderer/ImageFiles/DxtDecoder.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/RendererLock.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vela {

using namespace Platform;

bool CheckTextureSize(int w, int h, bool nonPow2Allowed)
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    // Without a current Direct3D renderer, every size is refused, as is any negative side.
    if (!renderer || w < 0 || h < 0)
        return false;
    const int maxSide = renderer->GetMaxTextureSize();
    if (w > maxSide || h > maxSide)
        return false;
    // An empty side passes: the device refuses it itself.
    const auto sideOk = [](int side) { return side == 0 || IsPowerOfTwo(side); };
    // With nonPow2Allowed false, 256 x 100 fails because 100 is not a power of two, while 0 x 64
    // passes.
    return nonPow2Allowed || (sideOk(w) && sideOk(h));
}

// Unload releases the device objects and unregisters a render target before the object goes.
D3DTexture::~D3DTexture() { Unload(); }

bool D3DTexture::CheckSize(int w, int h) const
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    return renderer && CheckTextureSize(w, h, renderer->SupportsNonPow2Textures());
}

// A render target also counts as realized, since it has a device texture and no pending pixels.
bool D3DTexture::IsRealized() { return mDeviceTexture && !mPixels; }

// Answers true only the first time for a frame number; a repeat with the same number answers
// false.
bool D3DTexture::MarkCounted(int frameNumber)
{
    if (mCountedFrame == frameNumber)
        return false;
    mCountedFrame = frameNumber;
    return true;
}

void D3DTexture::FreePixels() { mPixels.reset(); }

void D3DTexture::Realize()
{
    // Nothing is uploaded while the generation is behind the required one, or when no pixels are
    // pending (already realized or empty).
    if (GetGeneration() < GetRequiredGeneration() || !mPixels)
        return;
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || !renderer->GetDevice())
        return;
    RendererLock lock;
    std::shared_ptr<TD3DTexture> made;
    D3DLOCKED_RECT locked;
    if (D3DFailed(renderer->GetDevice()->CreateTexture(static_cast<std::uint32_t>(mWidth),
                                                       static_cast<std::uint32_t>(mHeight), 1, 0, D3DFMT_A8R8G8B8,
                                                       D3DPOOL_MANAGED, &made)) ||
        D3DFailed(made->LockRect(0, &locked, nullptr, 0))) {
        LOG_ERROR("texture of %d x %d could not be uploaded; it is tried again at the next use", mWidth, mHeight);
        // The pending pixels survive this path, so the next Realize tries the upload again; a
        // texture made before a failed lock goes with `made`.
        ReleaseAndUnregister();
        return;
    }
    // Rows are copied one at a time because the locked pitch may exceed the row size: at width
    // 100, each row moves 400 bytes, and destination rows lie locked.Pitch bytes apart.
    for (int row = 0; row < mHeight; ++row)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                    mPixels.get() + static_cast<size_t>(row) * mWidth, static_cast<size_t>(mWidth) * 4);
    made->UnlockRect(0);
    // The device texture is set before the pixels are freed, which is the moment IsRealized turns
    // true.
    mDeviceTexture = std::move(made);
    FreePixels();
    mByteSize = mWidth * mHeight * 4;
    mType = TextureRgba8888;
}

bool D3DTexture::DumpToBmp(const std::string& path)
{
    if (mWidth <= 0 || mHeight <= 0)
        return false;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(mWidth) * mHeight);
    // Reading through ReadPixels lets pending, realized and render-target textures all be dumped
    // the same way.
    if (!ReadPixels(0, 0, mWidth, mHeight, pixels.data()))
        return false;
    return WriteBmp24(pixels.data(), mWidth, mHeight, mWidth * 4, path.c_str(), true);
}

void D3DTexture::CreateBlank(int w, int h)
{
    if (w <= 0 || h <= 0 || !CheckSize(w, h)) {
        LOG_ERROR("blank texture of %d x %d refused", w, h);
        return;
    }
    RendererLock lock;
    // Pixels go first, so that IsRealized then reflects only the device texture; Unload drops that
    // texture or a render target and its registration.
    FreePixels();
    if (IsRealized() || mRenderTargetFlag)
        Unload();
    mWidth = w;
    mHeight = h;
    // The trailing () zero-fills the buffer, so a blank texture starts as all-zero pixels.
    mPixels.reset(new std::uint32_t[static_cast<size_t>(w) * h]());
    mByteSize = w * h * 4;
    mType = TextureRgba8888;
}

bool D3DTexture::AdoptPixels(PixelArray& pixels, int w, int h)
{
    // On refusal nothing is moved, so the caller keeps its buffer.
    if (!pixels || w <= 0 || h <= 0 || !CheckSize(w, h))
        return false;
    RendererLock lock;
    FreePixels();
    if (IsRealized() || mRenderTargetFlag)
        Unload();
    mPixels = std::move(pixels);
    mWidth = w;
    mHeight = h;
    mByteSize = w * h * 4;
    mType = TextureRgba8888;
    return true;
}

bool D3DTexture::LoadPvr(const std::string& path, int w, int h)
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || !renderer->GetDevice())
        return false;
    DdsFile dds;
    // The path gets ".dds" appended, so "ui/button" reads "ui/button.dds"; a file with no levels
    // is refused.
    if (!LoadDdsFromArchive(path + ".dds", dds) || dds.mLevels.empty())
        return false;
    // The type changes only with a texture that holds the file's blocks.
    if (dds.mType != TextureDxt5 || (w > 0 && dds.mWidth != w) || (h > 0 && dds.mHeight != h) ||
        !CheckSize(dds.mWidth, dds.mHeight)) {
        // A w or h of 0 or less accepts whatever side the file has.
        LOG_ERROR("%s.dds is not a DXT5 texture of %d x %d", path.c_str(), w, h);
        return false;
    }
    RendererLock lock;
    std::shared_ptr<TD3DTexture> made;
    D3DLOCKED_RECT locked;
    // The current content is untouched until a device texture has been made and locked, so a
    // failure here keeps the texture as it was.
    if (D3DFailed(renderer->GetDevice()->CreateTexture(static_cast<std::uint32_t>(dds.mWidth),
                                                       static_cast<std::uint32_t>(dds.mHeight), 1, 0, D3DFMT_DXT5,
                                                       D3DPOOL_MANAGED, &made)) ||
        D3DFailed(made->LockRect(0, &locked, nullptr, 0))) {
        LOG_ERROR("%s.dds could not be made into a device texture", path.c_str());
        return false;
    }
    // Level 0 only: the copy never runs past the locked level.
    const std::vector<std::uint8_t>& level = dds.mLevels.front();
    const size_t expected = DdsLevelBytes(TextureDxt5, dds.mWidth, dds.mHeight);
    // The copy is bounded both by the file's level and by the size of a DXT5 level of these sides.
    std::memcpy(locked.pBits, level.data(), std::min(level.size(), expected));
    made->UnlockRect(0);
    FreePixels();
    mDeviceTexture = std::move(made);
    mWidth = dds.mWidth;
    mHeight = dds.mHeight;
    // DXT5 stores one byte per pixel (16 bytes per 4 x 4 block), hence w * h.
    mByteSize = mWidth * mHeight;
    mType = TextureDxt5;
    return true;
}

bool D3DTexture::OnFileLoaded()
{
    Realize();
    // False when the upload failed or was held back by the generation; the pixels then stay
    // pending.
    return IsRealized();
}

void D3DTexture::Unload()
{
    RendererLock lock;
    // Release and unregister first, since ReleaseAndUnregister reads mRegistered before it is
    // cleared below; 1 x 1 is the empty state.
    ReleaseAndUnregister();
    FreePixels();
    GiveBackShare();
    mByteSize = 0;
    mWidth = 1;
    mHeight = 1;
    mRenderTargetFlag = false;
    mRegistered = false;
}

bool D3DTexture::WritePixels(const std::uint32_t* pixels, int w, int h, int x, int y, bool rotated)
{
    if (!pixels || mRenderTargetFlag)
        return false;
    RendererLock lock;
    if (mPixels)
        return CopyPixelBlock(mPixels.get(), mWidth, mHeight, mWidth * 4, pixels, w, h, x, y, rotated);
    // Only an RGBA device texture takes writes; DXT5 textures from LoadPvr are refused.
    if (!mDeviceTexture || mType != TextureRgba8888)
        return false;
    D3DLOCKED_RECT locked;
    if (D3DFailed(mDeviceTexture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)))
        return false;
    // The locked pitch, not mWidth * 4, is the row stride of the destination.
    const bool copied = CopyPixelBlock(static_cast<std::uint32_t*>(locked.pBits), mWidth, mHeight, locked.Pitch,
                                       pixels, w, h, x, y, rotated);
    mDeviceTexture->UnlockRect(0);
    return copied;
}

bool D3DTexture::ReadPixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // The block must lie inside the texture: on a 64-wide texture, x = 60 with w = 8 is refused
    // because 68 > 64.
    if (!out || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > mWidth || y + h > mHeight)
        return false;
    RendererLock lock;
    if (IsRealized()) {
        const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
        TD3DDevice* device = renderer ? renderer->GetDevice() : nullptr;
        std::shared_ptr<TD3DSurface> surface;
        // The render target's colour surface is first copied into a lockable surface: on version 9
        // via GetRenderTargetData into a system-memory surface, on version 8 via CopyRects into an
        // image surface.
        if (mRenderTargetFlag) {
            const std::shared_ptr<TD3DSurface>& color = mFrameBuffer.GetColorSurface();
            const auto uw = static_cast<std::uint32_t>(mWidth);
            const auto uh = static_cast<std::uint32_t>(mHeight);
            const bool version9 = renderer && renderer->GetVersion() == 9;
            if (!device || !color)
                return false;
            const HRESULT made = version9
                                     ? device->CreateOffscreenPlainSurface(uw, uh, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                                           &surface)
                                     : device->CreateImageSurface(uw, uh, D3DFMT_A8R8G8B8, &surface);
            if (D3DFailed(made) ||
                D3DFailed(version9 ? device->GetRenderTargetData(color, surface) : device->CopyRects(color, surface)))
                return false;
        } else if (D3DFailed(mDeviceTexture->GetSurfaceLevel(0, &surface))) {
            return false;
        }
        return ReadSurface(*surface, x, y, w, h, out);
    }
    if (!mPixels)
        return false;
    // Pending pixels are copied directly: row r of out starts at r * w and is taken from (y + r) *
    // mWidth + x.
    for (int row = 0; row < h; ++row)
        std::memcpy(out + static_cast<size_t>(row) * w, mPixels.get() + static_cast<size_t>(y + row) * mWidth + x,
                    static_cast<size_t>(w) * 4);
    return true;
}

bool D3DTexture::ReadSurface(TD3DSurface& surface, int x, int y, int w, int h, std::uint32_t* out)
{
    if (mType != TextureRgba8888 && !IsDxtType(mType))
        return false;
    const PixelRect wanted{x, y, w, h};
    PixelRect cover = wanted;
    D3DLOCKED_RECT locked;
    D3DRECT rect{x, y, x + w, y + h};
    // RGBA first tries to lock exactly the wanted rectangle; DXT goes straight to the rectangle
    // from AlignRectToBlocks, since compressed surfaces lock in whole blocks.
    bool isLocked = !IsDxtType(mType) && !D3DFailed(surface.LockRect(&locked, &rect, D3DLOCK_READONLY));
    if (!isLocked) {
        cover = AlignRectToBlocks(x, y, w, h);
        // The aligned rectangle is clipped to the texture: with mHeight 6 and a cover at y 4 of
        // height 4, the height becomes 2.
        cover.mWidth = std::min(cover.mWidth, mWidth - cover.mX);
        cover.mHeight = std::min(cover.mHeight, mHeight - cover.mY);
        rect = {cover.mX, cover.mY, cover.mX + cover.mWidth, cover.mY + cover.mHeight};
        isLocked = !D3DFailed(surface.LockRect(&locked, &rect, D3DLOCK_READONLY));
    }
    // The last attempt locks the whole surface; version 8 asks for it with a null rectangle.
    if (!isLocked) {
        cover = PixelRect{0, 0, mWidth, mHeight};
        const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
        rect = {0, 0, mWidth, mHeight};
        const bool wholeByNull = renderer && renderer->GetVersion() == 8;
        isLocked = !D3DFailed(surface.LockRect(&locked, wholeByNull ? nullptr : &rect, D3DLOCK_READONLY));
    }
    if (!isLocked)
        return false;
    // DXT data is counted in block rows: a cover 10 pixels high spans 3 rows of blocks, so size is
    // Pitch * 3.
    const int rows = IsDxtType(mType) ? (cover.mHeight + 3) / 4 : cover.mHeight;
    const size_t size = static_cast<size_t>(locked.Pitch) * static_cast<size_t>(rows);
    std::vector<std::uint32_t> pixels;
    const bool copied = ReadCompressedRect(static_cast<const std::uint8_t*>(locked.pBits), size, mType, locked.Pitch,
                                           wanted, cover, pixels);
    // The unlock runs whatever the copy did, so the surface is not left locked.
    const bool unlocked = !D3DFailed(surface.UnlockRect());
    if (!copied || !unlocked || pixels.size() < static_cast<size_t>(w) * h)
        return false;
    // The first w * h entries are the wanted block, taken from the decoded cover.
    std::copy(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(w) * h, out);
    return true;
}

void D3DTexture::ReleaseDeviceObjects()
{
    RendererLock lock;
    mFrameBuffer.Release();
    // Pending pixels and the registration are kept; only the frame buffer and the device texture
    // go.
    mDeviceTexture.reset();
}

void D3DTexture::ReleaseAndUnregister()
{
    ReleaseDeviceObjects();
    // An unregistered texture stops here; with no current renderer, the flag is still cleared.
    if (!mRegistered)
        return;
    if (const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer())
        renderer->UnregisterRenderTarget(mSelf);
    mRegistered = false;
}

void D3DTexture::OnDeviceLost()
{
    // Only registered render targets react; managed-pool textures are kept by the runtime across a
    // reset.
    if (mRegistered)
        ReleaseDeviceObjects();
}

void D3DTexture::OnDeviceReset()
{
    // The target is remade at its kept size; what was drawn into it is gone.
    if (mRegistered)
        CreateRenderTargetTexture(mWidth, mHeight);
}

bool D3DTexture::CreateRenderTargetTexture(int w, int h)
{
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    if (!renderer || !renderer->GetDevice())
        return false;
    RendererLock lock;
    // Old objects go first, and on failure both are released again, so no half-made target
    // remains.
    ReleaseDeviceObjects();
    if (D3DFailed(renderer->GetDevice()->CreateTexture(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                                       1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                       &mDeviceTexture)) ||
        !mFrameBuffer.Create(renderer, *mDeviceTexture)) {
        LOG_ERROR("render target of %d x %d could not be made", w, h);
        ReleaseDeviceObjects();
        return false;
    }
    return true;
}

bool D3DTexture::MakeRenderTarget(int w, int h)
{
    RendererLock lock;
    const std::shared_ptr<D3DRenderer> renderer = CurrentD3DRenderer();
    // A render target needs mSelf to register with the renderer; without it, or without a
    // renderer, the texture is left as it was.
    if (mSelf.expired() || !renderer)
        return false;
    Unload();
    // Render targets here always need power-of-two sides (nonPow2Allowed is false); a failure
    // leaves the texture empty.
    if (!CheckTextureSize(w, h, false) || !CreateRenderTargetTexture(w, h)) {
        Unload();
        return false;
    }
    // Registration follows a successful creation, so the renderer lists only targets that were
    // made.
    renderer->RegisterRenderTarget(mSelf);
    mRegistered = true;
    mWidth = w;
    mHeight = h;
    mRenderTargetFlag = true;
    mByteSize = w * h * 4;
    mType = TextureRgba8888;
    return true;
}

} // namespace Vela
