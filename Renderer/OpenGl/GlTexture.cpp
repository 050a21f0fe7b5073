/*
 * GlTexture keeps a texture's content in memory until Upload creates a GL name for it through the
 * owning GlRenderer, sends the pixels and frees the memory copy. Content comes from a zeroed
 * buffer, adopted decoded pixels or a PVR file, and a loaded file registers with the renderer so
 * that its pending list realizes it. A render target instead gets a framebuffer with the texture
 * attached and never holds a memory copy. ReadPixels reads the memory copy while it exists and
 * reads from GL afterwards. ReleaseAll returns the texture to an empty 1 x 1 state, and the
 * destructor calls it.
 */
#include "Renderer/OpenGl/GlTexture.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/DxtDecoder.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageFiles/PvrFile.h"
#include "Renderer/OpenGl/GlRenderer.h"
#include "Renderer/RendererLock.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace Vela {

namespace {

// The uncompressed upload of a texture type: format, component type, bytes per pixel.
struct PlainFormat {
    int type;
    GLenum format;
    GLenum componentType;
    int bytesPerPixel;
    // The format has no alpha: every texel is opaque.
    bool opaque;
};
// Upload searches this table by type, and every entry uploads with GL_RGBA as the internal format.
// A type found neither here nor in CompressedFormat is not uploaded.
const PlainFormat kPlainFormats[] = {
    {TextureRgba8888, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
    {TextureRgba4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, false},
    {TextureRgba5551, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, false},
    {TextureRgb565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true},
    {TextureRgb888, GL_RGB, GL_UNSIGNED_BYTE, 3, true},
    {TextureL8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, true},
    {TextureLa88, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, false},
};

// The compressed internal format of a texture type; 0 when the type is not compressed.
GLenum CompressedFormat(int type)
{
    // DXT2 shares DXT3's GL format, and DXT4 shares DXT5's.
    switch (type) {
    case TextureDxt1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case TextureDxt2:
    case TextureDxt3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case TextureDxt4:
    case TextureDxt5:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    case TexturePvrtc4:
        return 0x8C02; // GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
    case TexturePvrtc2:
        return 0x8C03; // GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
    default:
        return 0;
    }
}

// Reorders R, G, B, A bytes into ARGB; for example bytes {0x10, 0x20, 0x30, 0xFF} give 0xFF102030.
std::uint32_t RgbaBytesToArgb(const std::uint8_t* p)
{
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

} // namespace

GlTexture::~GlTexture() { ReleaseAll(); }

// Falls back to CurrentGlRenderer when mRenderer is empty or its renderer is gone.
std::shared_ptr<GlRenderer> GlTexture::Owner() const
{
    std::shared_ptr<GlRenderer> owner = mRenderer.lock();
    return owner ? owner : CurrentGlRenderer();
}

// Without a renderer, the limit is kMaxTextureSide and both sides must be powers of two. For
// example, 256 x 100 is refused unless the renderer takes non-power-of-two sides.
bool GlTexture::SizeAllowed(int w, int h) const
{
    const std::shared_ptr<GlRenderer> renderer = Owner();
    const int maxSide = renderer ? renderer->GetMaxTextureSize() : kMaxTextureSide;
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        LOG_ERROR("a texture of %d x %d is refused: the largest side is %d", w, h, maxSide);
        return false;
    }
    const bool nonPow2 = renderer && renderer->SupportsNonPow2Textures();
    if (!nonPow2 && (!IsPowerOfTwo(w) || !IsPowerOfTwo(h))) {
        LOG_ERROR("a texture of %d x %d is refused: the driver needs power-of-two sides", w, h);
        return false;
    }
    return true;
}

void GlTexture::SetSamplerCache(int minFilter, int magFilter, int wrapS, int wrapT)
{
    mSampler[0] = minFilter;
    mSampler[1] = magFilter;
    mSampler[2] = wrapS;
    mSampler[3] = wrapT;
}

// Returns true only on the first call for a given frame number, so GetDeviceTexture adds the
// texture's bytes once per frame, however often it is drawn.
bool GlTexture::MarkCounted(int frameNumber)
{
    if (mCountedFrame == frameNumber)
        return false;
    mCountedFrame = frameNumber;
    return true;
}

// A named texture that still holds its memory copy does not count as realized. A render target,
// which has no memory copy, does.
bool GlTexture::IsRealized() { return mName != 0 && !HasPixels(); }

void GlTexture::FreePixels()
{
    mPixels.reset();
    mPixelBytes = 0;
}

// Always assumes four bytes a texel and leaves mType unchanged. Any GL name is released, so the
// next Upload sends the new content.
void GlTexture::ReplacePixels(PixelArray pixels, int w, int h)
{
    RendererLock lock;
    FreePixels();
    if (mName != 0)
        ReleaseAll();
    mPixels = std::move(pixels);
    // For example, 64 x 32 gives 8192 bytes.
    mPixelBytes = static_cast<std::size_t>(w) * h * 4;
    mWidth = w;
    mHeight = h;
    mByteSize = w * h * 4;
}

bool GlTexture::MakeBlank(int w, int h)
{
    if (!SizeAllowed(w, h))
        return false;
    // The trailing () zero-fills the buffer.
    ReplacePixels(PixelArray(new std::uint32_t[static_cast<std::size_t>(w) * h]()), w, h);
    return true;
}

// On success the caller's pointer is left moved-from; on refusal the caller keeps the buffer.
bool GlTexture::AdoptPixels(PixelArray& pixels, int w, int h)
{
    if (!pixels || !SizeAllowed(w, h))
        return false;
    // The decoded buffer becomes the texture's: installing costs no copy.
    ReplacePixels(std::move(pixels), w, h);
    return true;
}

// Writes only into the memory copy, with a row pitch of mWidth * 4 bytes. The call returns false
// once Upload has freed that copy.
bool GlTexture::WritePixels(const std::uint32_t* pixels, int w, int h, int x, int y, bool rotated)
{
    RendererLock lock;
    if (!pixels || !HasPixels())
        return false;
    return CopyPixelBlock(reinterpret_cast<std::uint32_t*>(GetPixels()), mWidth, mHeight, mWidth * 4, pixels, w, h, x, y,
                          rotated);
}

// Registered, so that the renderer's ProcessPendingTextures calls Realize on it at the frame end.
bool GlTexture::OnFileLoaded()
{
    if (const std::shared_ptr<GlRenderer> renderer = Owner())
        renderer->RegisterTexture(mSelf);
    return true;
}

// The two size arguments are ignored, and ".pvr" is appended to the path.
bool GlTexture::LoadPvr(const std::string& path, int, int)
{
    if (!LoadPvrFile(path + ".pvr"))
        return false;
    if (const std::shared_ptr<GlRenderer> renderer = Owner())
        renderer->RegisterTexture(mSelf);
    return true;
}

bool GlTexture::LoadPvrFile(const std::string& path)
{
    // Read (and PVRTC decoded when the driver cannot take it) before the
    // renderer's lock, which only covers replacing the content.
    const std::shared_ptr<GlRenderer> renderer = Owner();
    PvrFile file;
    const bool read = LoadPvrFromArchive(path, !(renderer && renderer->HasPvrtc()), file);
    RendererLock lock;
    FreePixels();
    // The old content is dropped before the read is checked, so a failed load leaves the texture
    // empty.
    if (mName != 0)
        ReleaseAll();
    if (!read || !SizeAllowed(file.mWidth, file.mHeight))
        return false;
    // The copy waiting for upload is counted beside the file's own bytes.
    PixelShare share;
    std::string message;
    // The budget can refuse; otherwise the share travels with the array's deleter and is handed
    // back when the array is freed.
    if (!PixelBudget::Take(file.mData.size(), share, message)) {
        LOG_ERROR("%s not loaded: %s", path.c_str(), message.c_str());
        return false;
    }
    mWidth = file.mWidth;
    mHeight = file.mHeight;
    mHasAlpha = file.mHasAlpha;
    mType = PvrFormatToTextureType(file.mFormat);
    FreePixels();
    // Rounded up to whole words and zero-filled; for example 10 file bytes take 3 words, 12 bytes.
    mPixels = PixelArray(new std::uint32_t[(file.mData.size() + 3) / 4](), PixelRelease{std::move(share)});
    std::copy(file.mData.begin(), file.mData.end(), reinterpret_cast<std::uint8_t*>(mPixels.get()));
    mPixelBytes = file.mData.size();
    mByteSize = static_cast<int>(mPixelBytes);
    return true;
}

bool GlTexture::EveryTexelOpaque() const
{
    // R, G, B, A bytes: the scan stops at the first texel that is not opaque,
    // which for most sprites lies in their first row.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(mPixels.get());
    const std::size_t count = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
    // A buffer shorter than four bytes a texel, for example one in another format, is reported as
    // not opaque.
    if (mPixelBytes < count * 4)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i * 4 + 3] != 0xFF)
            return false;
    }
    return true;
}

// Returns true at once for a texture that already has a name. Otherwise it needs a memory copy and
// a current context. It binds a new name, sets a nearest and clamp sampler, sends the pixels,
// unbinds, records the size with the renderer and frees the memory copy.
bool GlTexture::Upload()
{
    if (mName != 0)
        return true;
    if (!HasPixels() || !IsCurrent())
        return false;
    RendererLock lock;
    const std::shared_ptr<GlRenderer> renderer = Owner();
    if (!renderer || !renderer->HasCurrentContext())
        return false;
    mName = renderer->GenTexture();
    // A refused bind deletes the name just made, so the texture stays unrealized.
    if (!renderer->BindTexture(mSelf)) {
        ReleaseDeviceTexture();
        return false;
    }
    // SetTextureFilter and SetTextureWrap act only because BindTexture has just made this texture
    // the active stage's; they also fill this texture's sampler cache.
    renderer->SetTextureFilter(this, kFilterNone, kFilterNone);
    renderer->SetTextureWrap(this, kWrapClamp, kWrapClamp);
    CHECK_GL_ERROR();
    bool uploaded = false;
    for (const PlainFormat& plain : kPlainFormats) {
        if (plain.type != mType)
            continue;
        // An RGBA8888 texture whose alpha bytes are all 0xFF is marked as having no alpha.
        mHasAlpha = !plain.opaque && !(mType == TextureRgba8888 && EveryTexelOpaque());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mWidth, mHeight, 0, plain.format, plain.componentType, GetPixels());
        // For example, 128 x 64 RGB565 gives 16384 bytes.
        mByteSize = mWidth * mHeight * plain.bytesPerPixel;
        uploaded = true;
    }
    if (const GLenum compressed = CompressedFormat(mType)) {
        renderer->CompressedTexImage2D(GL_TEXTURE_2D, 0, compressed, mWidth, mHeight, 0,
                                       static_cast<GLsizei>(mPixelBytes), GetPixels());
        mByteSize = static_cast<int>(mPixelBytes);
        uploaded = true;
    }
    // uploaded stays false for a type found in neither table, which fails as a GL error would.
    const bool ok = uploaded && CHECK_GL_ERROR();
    // Unbound before the error path, so no stage still holds a name that ReleaseDeviceTexture is
    // about to delete.
    renderer->BindTexture({});
    if (!ok) {
        LOG_ERROR("texture of type %d (%d x %d) could not be uploaded", mType, mWidth, mHeight);
        ReleaseDeviceTexture();
        return false;
    }
    // The size goes into the renderer's live table for GetLiveTextureBytes. Freeing the memory
    // copy then makes IsRealized true.
    renderer->SetTextureBytes(mName, static_cast<std::size_t>(mByteSize));
    FreePixels();
    return true;
}

// Requires power-of-two sides even where the renderer takes others. mHasAlpha is set before any
// check, so it holds even on refusal.
bool GlTexture::CreateRenderTargetTexture(int w, int h, bool depth)
{
    RendererLock lock;
    ReleaseAll();
    mHasAlpha = true;
    const std::shared_ptr<GlRenderer> renderer = Owner();
    if (!renderer || !IsPowerOfTwo(w) || !IsPowerOfTwo(h) || w > renderer->GetMaxTextureSize() ||
        h > renderer->GetMaxTextureSize()) {
        LOG_ERROR("render target texture of %d x %d refused", w, h);
        return false;
    }
    // The framebuffer stays bound while the texture is created and attached, and is unbound
    // afterwards. Any failure releases everything made so far.
    const bool made = depth ? mFramebuffer.CreateWithDepth(w, h, renderer) : mFramebuffer.Create(renderer);
    if (!made || !mFramebuffer.Bind()) {
        LOG_ERROR("no framebuffer object for a render target");
        ReleaseAll();
        return false;
    }
    mName = renderer->GenTexture();
    renderer->BindTexture(mSelf);
    renderer->SetTextureFilter(this, kFilterLinear, kFilterLinear);
    renderer->SetTextureWrap(this, kWrapClamp, kWrapClamp);
    // A null data pointer gives storage with undefined contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    mWidth = w;
    mHeight = h;
    const bool attached = mFramebuffer.AttachTexture(this);
    if (!mFramebuffer.Unbind() || !attached) {
        LOG_ERROR("render target texture of %d x %d is not a complete framebuffer", w, h);
        ReleaseAll();
        return false;
    }
    mByteSize = w * h * 4;
    renderer->SetTextureBytes(mName, static_cast<std::size_t>(mByteSize));
    mRenderTarget = true;
    return true;
}

bool GlTexture::ReadPixels(int x, int y, int w, int h, std::uint32_t* out)
{
    // Refuses any rectangle not wholly inside the texture; for example x 10 with w 20 on a 16-wide
    // texture fails.
    if (!out || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > mWidth || y + h > mHeight)
        return false;
    RendererLock lock;
    if (IsRealized()) {
        if (IsDxtType(mType)) {
            const std::shared_ptr<GlRenderer> renderer = Owner();
            if (!renderer)
                return false;
            // DXT stores 4 x 4 blocks, so sides round up; for example 10 x 6 takes 3 x 2 blocks.
            std::vector<std::uint8_t> data(static_cast<size_t>((mWidth + 3) / 4) * ((mHeight + 3) / 4) *
                                           DxtBlockBytes(mType));
            renderer->BindTexture(mSelf);
            renderer->GetCompressedTexImage(GL_TEXTURE_2D, 0, data.data());
            const bool read = CHECK_GL_ERROR();
            renderer->BindTexture({});
            // The texture is unbound before decoding, which needs only the fetched bytes.
            return read && ReadCompressed(x, y, w, h, data.data(), out);
        }
        if (mType == TextureRgba8888)
            return ReadRealized(x, y, w, h, out);
        LOG_WARNING("texture of type %d cannot be read back", mType);
        return false;
    }
    if (!HasPixels())
        return false;
    if (IsDxtType(mType))
        return ReadCompressed(x, y, w, h, GetPixels(), out);
    if (mType != TextureRgba8888)
        return false;
    // The memory copy is rows of mWidth texels of R, G, B, A bytes.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out[static_cast<size_t>(j) * w + i] =
                RgbaBytesToArgb(GetPixels() + (static_cast<size_t>(y + j) * mWidth + x + i) * 4);
    return true;
}

bool GlTexture::ReadRealized(int x, int y, int w, int h, std::uint32_t* out)
{
    const std::shared_ptr<GlRenderer> renderer = Owner();
    GlFramebuffer* framebuffer = renderer ? renderer->GetReadbackFramebuffer() : nullptr;
    if (!framebuffer)
        return false;
    // A render target is drawn bottom-up: its picture's top row is the texture's last.
    const int glY = mRenderTarget ? mHeight - y - h : y;
    std::vector<std::uint8_t> rows(static_cast<size_t>(w) * h * 4);
    const bool bound = framebuffer->Bind();
    // The texture is attached and read only when the bind succeeded, and an unbind is tried only
    // then.
    const bool read = bound && framebuffer->AttachTexture(this) && framebuffer->ReadPixels(x, glY, w, h, rows.data());
    const bool unbound = bound && framebuffer->Unbind();
    if (!read || !unbound)
        return false;
    for (int j = 0; j < h; ++j) {
        const int row = mRenderTarget ? h - 1 - j : j;
        for (int i = 0; i < w; ++i)
            out[static_cast<size_t>(j) * w + i] = RgbaBytesToArgb(rows.data() + (static_cast<size_t>(row) * w + i) * 4);
    }
    return true;
}

bool GlTexture::ReadCompressed(int x, int y, int w, int h, const std::uint8_t* data, std::uint32_t* out) const
{
    // Decoding starts at the block holding the covering rectangle's top-left corner. For example,
    // cover x 8 and y 4 start one block row (pitch bytes) and two blocks in.
    const PixelRect cover = AlignRectToBlocks(x, y, w, h);
    const size_t blockBytes = DxtBlockBytes(mType);
    const size_t pitch = static_cast<size_t>((mWidth + 3) / 4) * blockBytes;
    const size_t total = pitch * static_cast<size_t>((mHeight + 3) / 4);
    const size_t start = static_cast<size_t>(cover.mY / 4) * pitch + static_cast<size_t>(cover.mX / 4) * blockBytes;
    if (start >= total)
        return false;
    std::vector<std::uint32_t> pixels;
    if (!ReadCompressedRect(data + start, total - start, mType, static_cast<int>(pitch), PixelRect{x, y, w, h}, cover,
                            pixels) ||
        pixels.size() < static_cast<size_t>(w) * h)
        return false;
    // Copies only the w * h texels asked for, though the decoded rectangle may be larger.
    std::memcpy(out, pixels.data(), static_cast<size_t>(w) * h * 4);
    return true;
}

bool GlTexture::DumpToBmp(const std::string& path)
{
    if (mWidth <= 0 || mHeight <= 0)
        return false;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(mWidth) * mHeight);
    if (!ReadPixels(0, 0, mWidth, mHeight, pixels.data()))
        return false;
    // ReadPixels gives the top row first; the BMP is written upright.
    return WriteBmp24(pixels.data(), mWidth, mHeight, mWidth * 4, path.c_str(), true);
}

// Removes the texture from the pending uploads and deletes its name, which the renderer defers
// when no context is current. The framebuffer goes too.
void GlTexture::ReleaseDeviceTexture()
{
    RendererLock lock;
    const std::shared_ptr<GlRenderer> renderer = Owner();
    if (renderer) {
        renderer->UnregisterTexture(this);
        renderer->DeleteTexture(mName);
    }
    // Without a renderer the context is gone and its names with it.
    mName = 0;
    mFramebuffer.Release();
}

void GlTexture::ReleaseAll()
{
    RendererLock lock;
    ReleaseDeviceTexture();
    FreePixels();
    GiveBackShare();
    mByteSize = 0;
    // An emptied texture reports 1 x 1, not 0 x 0.
    mWidth = 1;
    mHeight = 1;
    mRenderTargetBound = false;
    mRenderTarget = false;
}

} // namespace Vela
