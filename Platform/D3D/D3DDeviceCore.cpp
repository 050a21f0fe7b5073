/*
 * Runs a Direct3D-style device on fixed-function OpenGL. The device core keeps render, stage and
 * sampler states, transforms, viewport and render target as plain values, and turns them into
 * OpenGL calls only when Clear or Draw runs. Textures and plain surfaces hold CPU bytes; Lock and
 * Unlock mark them dirty so that Upload sends them again on the next draw that samples them.
 * Render targets live as an OpenGL texture attached to a framebuffer, fill rows upward from OpenGL
 * row 0, and track how many rows are in use, which viewport placement, texture orientation and
 * read-back all account for. Start must come first: it makes the context, loads entry points and
 * calls Reset, which builds the back buffer and restores default states; OpenGL names of dead
 * images wait in a locked queue until Present or device destruction deletes them with the context
 * current.
 */
#include "Platform/D3D/D3DDeviceCore.h"

#include "Platform/GlContext.h"
#include "Platform/PlatformLog.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

// The device whose OpenGL context is current on this thread.
thread_local TD3DDeviceCore* tCurrent = nullptr;

// Maps a Direct3D blend factor to OpenGL; GL_INVALID_ENUM marks a value with no match, which
// ApplyRenderStates replaces with one or zero.
GLenum BlendFactor(std::uint32_t value)
{
    switch (value) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_INVALID_ENUM;
    }
}

// Any value passes for the two blend states because ApplyRenderStates falls back on unknown
// factors; alpha function, fill mode and cull mode are range-checked because ApplyRenderStates
// indexes its tables by them. Every other state only needs an index inside renderStates.
bool ValidRenderState(std::uint32_t state, std::uint32_t value)
{
    switch (state) {
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        return true;
    case D3DRS_ALPHAFUNC:
        return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
    case D3DRS_FILLMODE:
        return value >= D3DFILL_POINT && value <= D3DFILL_SOLID;
    case D3DRS_CULLMODE:
        return value >= D3DCULL_NONE && value <= D3DCULL_CCW;
    default:
        return state < kD3DRenderStateCount;
    }
}

// Every argument other than texture and diffuse, D3DTA_CURRENT among them, reads the result of the
// previous texture unit, which for unit 0 is the primary colour.
GLint StageSource(std::uint32_t argument)
{
    switch (argument) {
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_DIFFUSE: return GL_PRIMARY_COLOR;
    default: return GL_PREVIOUS;
    }
}

// One texture-environment half (colour or alpha) from a stage operation and its two arguments.
void SendStageOp(bool alpha, std::uint32_t op, std::uint32_t argument1, std::uint32_t argument2)
{
    // Operations not listed below, modulate among them, multiply the two sources.
    GLint combine = GL_MODULATE;
    GLint source0 = StageSource(argument1);
    GLint source1 = StageSource(argument2);
    switch (op) {
    case D3DTOP_ADD: combine = GL_ADD; break;
    case D3DTOP_SUBTRACT: combine = GL_SUBTRACT; break;
    case D3DTOP_SELECTARG1: combine = GL_REPLACE; break;
    // GL_REPLACE reads only source 0, so selecting argument 2 moves it into source 0.
    case D3DTOP_SELECTARG2:
        combine = GL_REPLACE;
        source0 = source1;
        break;
    default: break;
    }
    // The alpha half reads each source's alpha, the colour half its RGB.
    const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, combine);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB, source0);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, operand);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SOURCE1_ALPHA : GL_SOURCE1_RGB, source1);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, operand);
}

// Row-major 4x4 product, out[r][c] being row r of a dotted with column c of b. out is written
// while a and b are still read, so it must be a separate array.
void Multiply(const float a[16], const float b[16], float out[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// The move of a vertex (x and y, in its own units) that moves it by (clipX,
// clipY) in clip space through modelView * projection, or false when the
// transform has perspective or collapses the plane. It is rounded to 1/65536
// of a unit, so that half a pixel of vertices given in pixels comes out as
// exactly 0.5 even where 1 / height has no exact float.
bool VertexMoveFor(const float modelView[16], const float projection[16], double clipX, double clipY, float& moveX,
                   float& moveY)
{
    // The combined matrix is built in double so that the inversion below loses nothing to float
    // rounding before the final rounding.
    double m[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            m[r * 4 + c] = 0.0;
            for (int k = 0; k < 4; ++k)
                m[r * 4 + c] += static_cast<double>(modelView[r * 4 + k]) * projection[k * 4 + c];
        }
    // With row vectors, column 3 equal to (0, 0, 0, 1) keeps w at 1, so a fixed clip offset
    // corresponds to the same vertex offset for every vertex.
    if (m[3] != 0.0 || m[7] != 0.0 || m[11] != 0.0 || m[15] != 1.0)
        return false;
    // A move (dx, dy) shifts clip space by (dx*m0 + dy*m4, dx*m1 + dy*m5); Cramer's rule below
    // solves that for dx and dy. For a 640 x 480 pixel projection (m0 = 2/640, m5 = -2/480, m1 =
    // m4 = 0) and clip (1/640, -1/480), both moves come out as 0.5.
    const double determinant = m[0] * m[5] - m[1] * m[4];
    if (std::fabs(determinant) < 1e-12)
        return false;
    // Snaps to multiples of 1/65536, so a result such as 0.49999997 becomes exactly 0.5.
    const auto rounded = [](double value) { return static_cast<float>(std::round(value * 65536.0) / 65536.0); };
    moveX = rounded((clipX * m[5] - clipY * m[4]) / determinant);
    moveY = rounded((clipY * m[0] - clipX * m[1]) / determinant);
    return true;
}

// A texture as the stages sample it. A render target holds its rows upright
// in OpenGL's order, bottom first, the last row in use in OpenGL's row 0 (see
// TD3DImageData::rowsInUse): v turns round so that v = 0 stays its top row.
void LoadTextureOrientation(const TD3DImageData& data)
{
    // Sets the texture matrix of whichever unit ApplyStages has made active.
    glMatrixMode(GL_TEXTURE);
    if (data.kind != TD3DImageData::Kind::RenderTarget) {
        glLoadIdentity();
        return;
    }
    // A target with no rows in use is still untouched, so its full height counts.
    const int rows = data.rowsInUse > 0 ? data.rowsInUse : static_cast<int>(data.height);
    const float top = static_cast<float>(rows) / static_cast<float>(data.height);
    // Read as columns by glLoadMatrixf, this maps t to top - t. On a 256-row target with 100 rows
    // in use, top is 100/256, so v = 0 samples the upper edge of row 99, the highest row in use.
    const float turn[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, top,   0.0f, 1.0f};
    glLoadMatrixf(turn);
}

} // namespace

// OpenGL functions beyond the base library, looked up at run time; Start fills them through Load
// once the new context exists.
struct TD3DDeviceCore::Entry {
    PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
    PFNGLBLENDCOLORPROC blendColor = nullptr;
    PFNGLCOMPRESSEDTEXIMAGE2DPROC compressedTexImage2D = nullptr;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;

    template <class F>
    bool Find(F& slot, const char* name)
    {
        // A missing function is logged by name and leaves its slot null.
        slot = reinterpret_cast<F>(GlGetProcAddress(name));
        if (!slot)
            PLATFORM_LOG_ERROR("the OpenGL driver lacks %s, which the Direct3D stand-in needs", name);
        return slot != nullptr;
    }

    bool Load()
    {
        // The && chain stops at the first missing function, leaving later slots null; Start then
        // fails with D3DERR_NOTAVAILABLE.
        return Find(activeTexture, "glActiveTexture") && Find(clientActiveTexture, "glClientActiveTexture") &&
               Find(blendColor, "glBlendColor") && Find(compressedTexImage2D, "glCompressedTexImage2D") &&
               Find(genFramebuffers, "glGenFramebuffers") && Find(bindFramebuffer, "glBindFramebuffer") &&
               Find(framebufferTexture2D, "glFramebufferTexture2D") &&
               Find(checkFramebufferStatus, "glCheckFramebufferStatus") &&
               Find(deleteFramebuffers, "glDeleteFramebuffers");
    }
};

// ---------------------------------------------------------------- image data

TD3DImageData::TD3DImageData(std::weak_ptr<TD3DDeviceCore> owner, Kind kindOf, std::uint32_t w, std::uint32_t h,
                             D3DFORMAT formatOf, D3DPOOL poolOf, std::uint32_t usageOf)
    : core(std::move(owner)), kind(kindOf), width(w), height(h), format(formatOf), pool(poolOf), usage(usageOf)
{
    // Only textures and plain surfaces get CPU bytes, so Lock on any other kind fails on the empty
    // buffer. Compressed images keep one pitch-sized row per four pixel rows: 10 x 10 gives a
    // pitch of 48 and 3 rows, 144 bytes.
    if (kind == Kind::Texture || kind == Kind::Plain)
        bytes.assign(static_cast<size_t>(Pitch()) * ((IsCompressed() ? (height + 3) / 4 : height)), 0);
}

// An image that never received an OpenGL name has nothing to free.
TD3DImageData::~TD3DImageData()
{
    if (glTexture == 0 && glFramebuffer == 0)
        return;
    // Deletion waits in the device's queue for DeleteQueued, which runs with the context current;
    // if the device is already gone, nothing is queued.
    if (const std::shared_ptr<TD3DDeviceCore> owner = core.lock())
        owner->QueueDelete(glTexture, glFramebuffer);
}

// Bytes per row: 16 per 4 x 4 block when compressed, 4 per pixel otherwise; width 10 gives 48 or
// 40.
int TD3DImageData::Pitch() const
{
    if (IsCompressed())
        return static_cast<int>((width + 3) / 4) * 16;
    return static_cast<int>(width) * 4;
}

HRESULT TD3DImageData::Lock(D3DLOCKED_RECT* out, const D3DRECT* rect, std::uint32_t flags)
{
    // Only one lock may be open at a time.
    if (!out || locked || bytes.empty())
        return D3DERR_INVALIDCALL;
    // A null rect locks the whole surface; any rect must be non-empty and inside the image, with
    // right and bottom exclusive.
    D3DRECT area{0, 0, static_cast<int>(width), static_cast<int>(height)};
    if (rect)
        area = *rect;
    if (area.left < 0 || area.top < 0 || area.right > static_cast<int>(width) ||
        area.bottom > static_cast<int>(height) || area.left >= area.right || area.top >= area.bottom)
        return D3DERR_INVALIDCALL;
    // Compressed surfaces lock whole blocks only.
    if (IsCompressed() && ((area.left | area.top) % 4 != 0 ||
                           (area.right % 4 != 0 && area.right != static_cast<int>(width)) ||
                           (area.bottom % 4 != 0 && area.bottom != static_cast<int>(height))))
        return D3DERR_INVALIDCALL;
    // Byte offset of the first locked pixel: on a 10-wide uncompressed surface, top 2 and left 3
    // give 2*40 + 3*4 = 92; compressed, top 4 and left 8 give one pitch plus 2 blocks of 16.
    const size_t offset = IsCompressed()
                              ? static_cast<size_t>(area.top / 4) * Pitch() + static_cast<size_t>(area.left / 4) * 16
                              : static_cast<size_t>(area.top) * Pitch() + static_cast<size_t>(area.left) * 4;
    // The pitch is that of the whole surface, so the caller steps from row to row through the full
    // image.
    out->Pitch = Pitch();
    out->pBits = bytes.data() + offset;
    locked = true;
    // A read-only lock does not mark the image dirty at Unlock, so nothing is uploaded again.
    lockedReadOnly = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT TD3DImageData::Unlock()
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    // After a writing lock, the next Upload sends the whole image again.
    if (!lockedReadOnly)
        dirty = true;
    return D3D_OK;
}

// ---------------------------------------------------------------- device core

TD3DDeviceCore::TD3DDeviceCore() : mEntry(std::make_unique<Entry>()) {}

TD3DDeviceCore::~TD3DDeviceCore()
{
    // With its window gone the context went too, and the OpenGL names with it.
    int width = 0;
    int height = 0;
    // Names are freed only when the drawable still has a size and the context can be made current:
    // first the queued ones, then those of live default-pool images. Zeroing them makes those
    // images' own destructors queue nothing.
    if (mContext && mContext->GetDrawableSize(width, height) && MakeCurrent()) {
        DeleteQueued();
        for (const std::weak_ptr<TD3DImageData>& entry : mDefaultPool)
            if (const std::shared_ptr<TD3DImageData> data = entry.lock()) {
                glDeleteTextures(1, &data->glTexture);
                mEntry->deleteFramebuffers(1, &data->glFramebuffer);
                data->glTexture = 0;
                data->glFramebuffer = 0;
            }
    }
    // Clears the thread's pointer so that a later MakeCurrent never mistakes a destroyed device
    // for the current one.
    if (tCurrent == this)
        tCurrent = nullptr;
}

// Skips the context switch when this device is already current on the thread; tCurrent changes
// only after a switch succeeds.
bool TD3DDeviceCore::MakeCurrent()
{
    if (!mContext)
        return false;
    if (tCurrent == this)
        return true;
    if (!mContext->MakeCurrent())
        return false;
    tCurrent = this;
    return true;
}

// Stage 0 modulates texture with current colour and takes texture alpha, while later stages start
// disabled, so ApplyStages switches off every unit from 1 on. Each stage's texture coordinate
// index starts as its own number, and the viewport and render target go back to the whole back
// buffer.
void TD3DDeviceCore::DefaultStates()
{
    renderStates.fill(0);
    renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_LIGHTING] = 1;
    renderStates[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    for (int s = 0; s < kStages; ++s) {
        stageStates[s].fill(0);
        stageStates[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stageStates[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stageStates[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stageStates[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stageStates[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stageStates[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        stageStates[s][D3DTSS_TEXCOORDINDEX] = static_cast<std::uint32_t>(s);
        samplerStates[s].fill(0);
        samplerStates[s][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        samplerStates[s][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        samplerStates[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        samplerStates[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        textures[s].reset();
    }
    world = D3DMATRIX();
    view = D3DMATRIX();
    projection = D3DMATRIX();
    vertexFormat = 0;
    renderTarget = backBuffer;
    viewport = D3DVIEWPORT();
    viewport.Width = parameters.BackBufferWidth;
    viewport.Height = parameters.BackBufferHeight;
}

// version picks the version 8 or 9 rules used later for present intervals, sampler calls and the
// blend factor.
HRESULT TD3DDeviceCore::Start(int versionOf, HWND window, D3DPRESENT_PARAMETERS* given)
{
    if (!given || !window)
        return D3DERR_INVALIDCALL;
    version = versionOf;
    mContext = TGlContext::Create(window);
    if (!mContext) {
        PLATFORM_LOG_ERROR("the Direct3D stand-in found no OpenGL context on the window");
        return D3DERR_NOTAVAILABLE;
    }
    // tCurrent is set directly, without a call to MakeCurrent, so later MakeCurrent calls take the
    // new context as already current.
    tCurrent = this;
    // Entry points must be loaded before Reset and every later OpenGL call that uses them.
    if (!mEntry->Load())
        return D3DERR_NOTAVAILABLE;
    return Reset(given);
}

HRESULT TD3DDeviceCore::Reset(D3DPRESENT_PARAMETERS* given)
{
    if (!given || !MakeCurrent())
        return D3DERR_INVALIDCALL;
    // Reset is refused while any render target made by CreateImage is still alive.
    if (DefaultPoolCount() > 0) {
        PLATFORM_LOG_WARNING("device reset refused: %d default-pool resources are still alive", DefaultPoolCount());
        return D3DERR_INVALIDCALL;
    }
    // A windowed device takes no full-screen presentation interval.
    if (version == 8 && given->Windowed && given->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
        return D3DERR_INVALIDCALL;
    if (given->BackBufferWidth == 0 || given->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    if (!given->Windowed && DeviceFullscreenResetFails())
        return D3DERR_NOTAVAILABLE;
    parameters = *given;
    // Version 8 reads the interval only from the full-screen field, and a windowed device always
    // gets the default; version 9 reads PresentationInterval. Only IMMEDIATE turns the swap
    // interval off; every other value gives 1.
    const std::uint32_t interval =
        version == 8 ? (given->Windowed ? D3DPRESENT_INTERVAL_DEFAULT : given->FullScreen_PresentationInterval)
                     : given->PresentationInterval;
    GlSetSwapInterval(interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // The new back buffer and depth image replace the old ones and are never added to
    // mDefaultPool, so they do not block a later Reset.
    backBuffer = std::make_shared<TD3DImageData>(weak_from_this(), TD3DImageData::Kind::BackBuffer,
                                                 parameters.BackBufferWidth, parameters.BackBufferHeight,
                                                 parameters.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    depthStencil.reset();
    if (parameters.EnableAutoDepthStencil)
        depthStencil = std::make_shared<TD3DImageData>(weak_from_this(), TD3DImageData::Kind::Depth,
                                                       parameters.BackBufferWidth, parameters.BackBufferHeight,
                                                       parameters.AutoDepthStencilFormat, D3DPOOL_DEFAULT,
                                                       D3DUSAGE_DEPTHSTENCIL);
    // Default states come after the new back buffer exists, so renderTarget and the viewport pick
    // it up.
    DefaultStates();
    mInScene = false;
    // Present answers D3DERR_DEVICELOST while status is not D3D_OK; Reset clears it.
    status = D3D_OK;
    ++counters.resets;
    return D3D_OK;
}

int TD3DDeviceCore::DefaultPoolCount() const
{
    // Only entries whose images are alive count; expired ones stay in the list until DeleteQueued
    // prunes them.
    return static_cast<int>(std::count_if(mDefaultPool.begin(), mDefaultPool.end(),
                                          [](const std::weak_ptr<TD3DImageData>& entry) { return !entry.expired(); }));
}

void TD3DDeviceCore::QueueDelete(unsigned texture, unsigned framebuffer)
{
    // Zero names are skipped; the lock guards both lists, which DeleteQueued also takes.
    std::lock_guard<std::mutex> guard(mDeleteLock);
    if (texture != 0)
        mDeleteTextures.push_back(texture);
    if (framebuffer != 0)
        mDeleteFramebuffers.push_back(framebuffer);
}

// Must run with this device's context current, as Present and the destructor ensure; it also drops
// expired default-pool entries so the list does not grow.
void TD3DDeviceCore::DeleteQueued()
{
    std::lock_guard<std::mutex> guard(mDeleteLock);
    if (!mDeleteTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(mDeleteTextures.size()), mDeleteTextures.data());
    if (!mDeleteFramebuffers.empty())
        mEntry->deleteFramebuffers(static_cast<GLsizei>(mDeleteFramebuffers.size()), mDeleteFramebuffers.data());
    mDeleteTextures.clear();
    mDeleteFramebuffers.clear();
    mDefaultPool.erase(std::remove_if(mDefaultPool.begin(), mDefaultPool.end(),
                                      [](const std::weak_ptr<TD3DImageData>& entry) { return entry.expired(); }),
                       mDefaultPool.end());
}

HRESULT TD3DDeviceCore::Present()
{
    // Presenting inside a scene is refused, and a lost device is reported before anything is
    // deleted or swapped.
    if (mInScene || !MakeCurrent())
        return D3DERR_INVALIDCALL;
    if (status != D3D_OK)
        return D3DERR_DEVICELOST;
    DeleteQueued();
    mContext->SwapBuffers();
    ++counters.presents;
    return D3D_OK;
}

HRESULT TD3DDeviceCore::BeginScene()
{
    // BeginScene and EndScene must alternate, and Draw works only between them.
    if (mInScene || !MakeCurrent())
        return D3DERR_INVALIDCALL;
    mInScene = true;
    return D3D_OK;
}

HRESULT TD3DDeviceCore::EndScene()
{
    if (!mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = false;
    // Flushes queued OpenGL commands at the end of each scene.
    glFlush();
    return D3D_OK;
}

// For a render target, the height OpenGL sees is its rows in use, or its full height while
// untouched. For the back buffer or a null target it is the window's drawable height, which may
// differ from BackBufferHeight; that value is used only when the drawable size can't be read.
int TD3DDeviceCore::FramebufferHeight(const TD3DImageData* target) const
{
    if (target && target->kind == TD3DImageData::Kind::RenderTarget)
        return target->rowsInUse > 0 ? target->rowsInUse : static_cast<int>(target->height);
    int w = 0;
    int h = 0;
    if (!mContext || !mContext->GetDrawableSize(w, h))
        return static_cast<int>(parameters.BackBufferHeight);
    return h;
}

int TD3DDeviceCore::TargetHeight() const
{
    return FramebufferHeight(renderTarget.get());
}

// Grows a render target's rows in use to reach the viewport's lower edge (Y + Height), capped at
// the target's height. On a 256-row target with 100 in use and a viewport of height 150 at Y 0,
// added is 50: rows 0 to 99 are rewritten at 50 to 149 and rows 0 to 49 are cleared, so every
// drawn row keeps its distance from the top row.
void TD3DDeviceCore::ReserveTargetRows()
{
    if (!renderTarget || renderTarget->kind != TD3DImageData::Kind::RenderTarget)
        return;
    TD3DImageData& target = *renderTarget;
    const int needed = std::min(static_cast<int>(viewport.Y + viewport.Height), static_cast<int>(target.height));
    if (target.rowsInUse == 0) {
        // Untouched since it was made: every row is still transparent black.
        target.rowsInUse = std::max(needed, 1);
        return;
    }
    // Rows in use never shrink.
    if (needed <= target.rowsInUse)
        return;
    // A viewport reaching further down: the rows kept so far move up to make room.
    const int added = needed - target.rowsInUse;
    const auto w = static_cast<GLsizei>(target.width);
    // BGRA reads 4 bytes per pixel, so with 4-byte alignment each row is exactly w * 4 bytes.
    std::vector<std::uint8_t> kept(static_cast<size_t>(w) * static_cast<size_t>(target.rowsInUse) * 4);
    mEntry->bindFramebuffer(GL_FRAMEBUFFER, target.glFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, target.rowsInUse, GL_BGRA, GL_UNSIGNED_BYTE, kept.data());
    glBindTexture(GL_TEXTURE_2D, target.glTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The kept rows go back into the target's own texture, raised by added rows; the scissored
    // clear below then blanks the rows opened at the bottom through the still-bound framebuffer.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, added, w, target.rowsInUse, GL_BGRA, GL_UNSIGNED_BYTE, kept.data());
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, added);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The target's framebuffer stays bound; Clear and Draw call ApplyTarget straight after.
    target.rowsInUse = needed;
}

void TD3DDeviceCore::ApplyTarget()
{
    const bool offscreen = renderTarget && renderTarget->kind == TD3DImageData::Kind::RenderTarget;
    // Framebuffer 0 is the window, used for the back buffer.
    mEntry->bindFramebuffer(GL_FRAMEBUFFER, offscreen ? renderTarget->glFramebuffer : 0);
    const int x = static_cast<int>(viewport.X);
    const int y = static_cast<int>(viewport.Y);
    const int w = static_cast<int>(viewport.Width);
    const int h = static_cast<int>(viewport.Height);
    // OpenGL counts framebuffer rows from the bottom, render targets' as well as the window's.
    glViewport(x, TargetHeight() - y - h, w, h);
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

HRESULT TD3DDeviceCore::Clear(std::uint32_t flags, D3DCOLOR color, float z)
{
    if (!MakeCurrent())
        return D3DERR_INVALIDCALL;
    // Rows are reserved before ApplyTarget, so TargetHeight already counts them when placing the
    // viewport.
    ReserveTargetRows();
    ApplyTarget();
    const int h = static_cast<int>(viewport.Height);
    // The scissor keeps the clear inside the viewport, since glClear by itself ignores the
    // viewport.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<int>(viewport.X), TargetHeight() - static_cast<int>(viewport.Y) - h,
              static_cast<int>(viewport.Width), h);
    GLbitfield mask = 0;
    // D3DCOLOR is ARGB: 0x80FF0000 clears to red 1, green 0, blue 0 and alpha 128/255. Colour and
    // depth writes are turned on so that a mask left off by earlier state can't stop the clear.
    if (flags & D3DCLEAR_TARGET) {
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // Only the target and z-buffer flags are acted on; with neither, glClear gets an empty mask.
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

HRESULT TD3DDeviceCore::SetViewport(const D3DVIEWPORT& given)
{
    // Only zero sizes are refused; ReserveTargetRows later caps the rows a viewport may reserve at
    // the target's height.
    if (given.Width == 0 || given.Height == 0)
        return D3DERR_INVALIDCALL;
    viewport = given;
    return D3D_OK;
}

HRESULT TD3DDeviceCore::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    // Every call counts, failed ones included.
    ++counters.stateCalls;
    if (!ValidRenderState(state, value))
        return D3DERR_INVALIDCALL;
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT TD3DDeviceCore::SetStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value)
{
    ++counters.stateCalls;
    // Stage and type are bounds-checked; the value is stored unchecked.
    if (stage >= kStages || type >= kD3DStageStateCount)
        return D3DERR_INVALIDCALL;
    stageStates[stage][type] = value;
    // Version 8 keeps filters and address modes among the stage states; one store serves both versions.
    switch (type) {
    // Copies into samplerStates, the only store ApplyStages reads for filters and addressing.
    case D3DTSS_ADDRESSU: samplerStates[stage][D3DSAMP_ADDRESSU] = value; break;
    case D3DTSS_ADDRESSV: samplerStates[stage][D3DSAMP_ADDRESSV] = value; break;
    case D3DTSS_MAGFILTER: samplerStates[stage][D3DSAMP_MAGFILTER] = value; break;
    case D3DTSS_MINFILTER: samplerStates[stage][D3DSAMP_MINFILTER] = value; break;
    default: break;
    }
    return D3D_OK;
}

HRESULT TD3DDeviceCore::SetSampler(std::uint32_t stage, std::uint32_t type, std::uint32_t value)
{
    ++counters.stateCalls;
    // Sampler calls exist only for version 9; type is bounded by the size of the sampler array.
    if (version != 9 || stage >= kStages || type >= samplerStates[0].size())
        return D3DERR_INVALIDCALL;
    samplerStates[stage][type] = value;
    return D3D_OK;
}

HRESULT TD3DDeviceCore::SetVertexFormat(std::uint32_t fvf)
{
    ++counters.stateCalls;
    // A position is required because Draw always reads three floats at the start of each vertex.
    if ((fvf & D3DFVF_XYZ) == 0)
        return D3DERR_INVALIDCALL;
    vertexFormat = fvf;
    return D3D_OK;
}

HRESULT TD3DDeviceCore::CreateImage(TD3DImageData::Kind kind, std::uint32_t width, std::uint32_t height,
                                    D3DFORMAT format, D3DPOOL pool, std::uint32_t usage,
                                    std::shared_ptr<TD3DImageData>* out)
{
    // Sizes must be between 1 and kMaxTextureSide on both sides; render targets must be
    // default-pool A8R8G8B8, and DXT5 is allowed only for textures.
    if (!out || width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        return D3DERR_INVALIDCALL;
    const bool isRenderTarget = kind == TD3DImageData::Kind::RenderTarget;
    if (isRenderTarget && (pool != D3DPOOL_DEFAULT || format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    if (format == D3DFMT_DXT5 && kind != TD3DImageData::Kind::Texture)
        return D3DERR_INVALIDCALL;
    auto data = std::make_shared<TD3DImageData>(weak_from_this(), kind, width, height, format, pool, usage);
    // Render targets get their OpenGL names at once and are tracked in mDefaultPool for Reset;
    // other kinds get a texture name on their first Upload.
    if (isRenderTarget) {
        if (!MakeCurrent() || !MakeFramebuffer(*data))
            return D3DERR_OUTOFVIDEOMEMORY;
        mDefaultPool.push_back(data);
    }
    *out = std::move(data);
    return D3D_OK;
}

bool TD3DDeviceCore::MakeFramebuffer(TD3DImageData& data)
{
    // Storage is allocated without data, with nearest filtering and no mipmap levels, then
    // attached as the framebuffer's only colour attachment.
    glGenTextures(1, &data.glTexture);
    glBindTexture(GL_TEXTURE_2D, data.glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(data.width), static_cast<GLsizei>(data.height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    mEntry->genFramebuffers(1, &data.glFramebuffer);
    mEntry->bindFramebuffer(GL_FRAMEBUFFER, data.glFramebuffer);
    mEntry->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, data.glTexture, 0);
    const bool complete = mEntry->checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Transparent black, as a new default-pool texture reads before anything is drawn.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Unbinding leaves the window bound; ApplyTarget binds the right framebuffer before each clear
    // or draw.
    mEntry->bindFramebuffer(GL_FRAMEBUFFER, 0);
    data.dirty = false;
    // On failure the names stay on data, so its destructor queues them for deletion once
    // CreateImage drops it.
    if (!complete)
        PLATFORM_LOG_ERROR("render target of %u x %u could not be made", data.width, data.height);
    return complete;
}

bool TD3DDeviceCore::Upload(TD3DImageData& data)
{
    // A render target's pixels are already in its texture, so it is only bound; without a name it
    // can't be sampled.
    if (data.kind == TD3DImageData::Kind::RenderTarget) {
        glBindTexture(GL_TEXTURE_2D, data.glTexture);
        return data.glTexture != 0;
    }
    if (data.glTexture == 0)
        glGenTextures(1, &data.glTexture);
    glBindTexture(GL_TEXTURE_2D, data.glTexture);
    // A clean image only needs binding to the active unit.
    if (!data.dirty)
        return true;
    data.dirty = false;
    const auto w = static_cast<GLsizei>(data.width);
    const auto h = static_cast<GLsizei>(data.height);
    if (data.IsCompressed()) {
        // The whole byte buffer is sent as one DXT5 level.
        mEntry->compressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, w, h, 0,
                                     static_cast<GLsizei>(data.bytes.size()), data.bytes.data());
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, data.bytes.data());
    }
    // Any OpenGL error pending at this point fails the upload, and ApplyStages then switches this
    // stage off.
    return glGetError() == GL_NO_ERROR;
}

void TD3DDeviceCore::ApplyRenderStates()
{
    // Every state is sent again on each draw, so OpenGL state changed elsewhere is overwritten
    // before drawing.
    const auto& rs = renderStates;
    if (rs[D3DRS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // A value the device does not know blends as (one, zero): the source as it stands.
    const GLenum source = BlendFactor(rs[D3DRS_SRCBLEND]);
    const GLenum destination = BlendFactor(rs[D3DRS_DESTBLEND]);
    glBlendFunc(source == GL_INVALID_ENUM ? GL_ONE : source, destination == GL_INVALID_ENUM ? GL_ZERO : destination);
    // Version 8 uses a white blend colour; version 9 unpacks the ARGB blend factor into OpenGL's
    // red, green, blue and alpha order.
    const std::uint32_t factor = version == 9 ? rs[D3DRS_BLENDFACTOR] : 0xFFFFFFFFu;
    mEntry->blendColor(static_cast<float>((factor >> 16) & 0xFF) / 255.0f,
                       static_cast<float>((factor >> 8) & 0xFF) / 255.0f, static_cast<float>(factor & 0xFF) / 255.0f,
                       static_cast<float>(factor >> 24) / 255.0f);
    // In the order of the comparison values from D3DCMP_NEVER; ValidRenderState keeps the index
    // within 0 to 7.
    static const GLenum kCompare[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                       GL_ALWAYS};
    if (rs[D3DRS_ALPHATESTENABLE])
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    // Only the low byte of the reference counts: 0x80 gives 128/255.
    glAlphaFunc(kCompare[rs[D3DRS_ALPHAFUNC] - D3DCMP_NEVER], static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    static const GLenum kFill[3] = {GL_POINT, GL_LINE, GL_FILL};
    glPolygonMode(GL_FRONT_AND_BACK, kFill[rs[D3DRS_FILLMODE] - D3DFILL_POINT]);
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // Screen space runs downward and OpenGL's upward, which turns the winding round.
        const bool cullClockwise = rs[D3DRS_CULLMODE] == D3DCULL_CW;
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(cullClockwise ? GL_CW : GL_CCW);
    }
    // Lighting and depth testing are always off here, whatever the render states hold.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
}

void TD3DDeviceCore::ApplyStages(bool textured)
{
    // Once a stage's colour operation is DISABLE, that stage and every later one are switched off;
    // a failed upload switches off only its own stage.
    bool disabled = false;
    for (int s = 0; s < kStages; ++s) {
        mEntry->activeTexture(GL_TEXTURE0 + s);
        const auto& stage = stageStates[s];
        disabled = disabled || stage[D3DTSS_COLOROP] == D3DTOP_DISABLE;
        TD3DImageData* data = textures[s] ? textures[s]->Data().get() : nullptr;
        // A stage without texture passes the colour of the stages before it on.
        if (disabled || !textured || !data || !Upload(*data)) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        LoadTextureOrientation(*data);
        const auto& sampler = samplerStates[s];
        // Only LINEAR filters linearly and only CLAMP clamps; every other filter is nearest and
        // every other address mode repeats.
        const auto filter = [](std::uint32_t value) { return value == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; };
        const auto wrap = [](std::uint32_t value) { return value == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter(sampler[D3DSAMP_MINFILTER]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter(sampler[D3DSAMP_MAGFILTER]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(sampler[D3DSAMP_ADDRESSU]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(sampler[D3DSAMP_ADDRESSV]));
        // Combine mode has to be set for the source and operand settings of SendStageOp to take
        // effect.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendStageOp(false, stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2]);
        SendStageOp(true, stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2]);
    }
    // Leaves unit 0 active for later texture calls.
    mEntry->activeTexture(GL_TEXTURE0);
}

// Loads world times view as the model-view and the projection, folding in Direct3D's half-pixel
// offset. Returns true when Draw must move the vertices by moveX and moveY, false when the offset
// is already in the loaded projection.
bool TD3DDeviceCore::ApplyTransforms(float& moveX, float& moveY)
{
    D3DMATRIX modelView;
    Multiply(world.m, view.m, modelView.m);
    glMatrixMode(GL_MODELVIEW);
    // A row-vector matrix in rows is OpenGL's column-vector matrix in columns.
    glLoadMatrixf(modelView.m);
    glMatrixMode(GL_PROJECTION);
    // Direct3D puts pixel centres on whole viewport coordinates, OpenGL half a
    // pixel further on: everything moves half a pixel right and down, which is
    // (1 / width, -1 / height) in clip space. Without perspective the vertices
    // themselves move, by a half pixel that is exact in their own units: a
    // renderer's own lowering by 0.5 is then undone without a rounding error
    // and OpenGL sees the positions the OpenGL renderer gives it. That matters
    // for quads on half pixels, whose edges lie on pixel centres and whose
    // samples lie on texel edges, where the least error changes the pixels.
    const double clipX = 1.0 / static_cast<double>(viewport.Width);
    const double clipY = -1.0 / static_cast<double>(viewport.Height);
    if (VertexMoveFor(modelView.m, projection.m, clipX, clipY, moveX, moveY)) {
        glLoadMatrixf(projection.m);
        return true;
    }
    // The clip shift is a row-vector translation in elements 12 and 13, applied after the
    // projection. It is scaled by each vertex's w, so after the division every vertex still moves
    // by clipX and clipY in normalised coordinates, half a pixel each way.
    D3DMATRIX adjust;
    adjust.m[12] = static_cast<float>(clipX);
    adjust.m[13] = static_cast<float>(clipY);
    D3DMATRIX projected;
    Multiply(projection.m, adjust.m, projected.m);
    glLoadMatrixf(projected.m);
    return false;
}

// Copies vertexCount * stride bytes into mMoved, a member buffer reused by each call, so the
// returned pointer holds only until the next draw. x and y are the first two floats of each
// vertex; memcpy reads and writes them without relying on alignment.
const std::uint8_t* TD3DDeviceCore::MovedVertices(const void* vertices, std::uint32_t vertexCount,
                                                  std::uint32_t stride, float moveX, float moveY)
{
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    mMoved.assign(bytes, bytes + static_cast<size_t>(vertexCount) * stride);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        std::uint8_t* position = mMoved.data() + static_cast<size_t>(i) * stride;
        float xy[2];
        std::memcpy(xy, position, sizeof xy);
        xy[0] += moveX;
        xy[1] += moveY;
        std::memcpy(position, xy, sizeof xy);
    }
    return mMoved.data();
}

HRESULT TD3DDeviceCore::Draw(D3DPRIMITIVETYPE type, std::uint32_t count, const void* vertices, std::uint32_t stride)
{
    if (!vertices || count == 0 || !mInScene || !MakeCurrent())
        return D3DERR_INVALIDCALL;
    const bool textured = (vertexFormat & D3DFVF_TEX1) != 0;
    const bool coloured = (vertexFormat & D3DFVF_DIFFUSE) != 0;
    const bool lines = type == D3DPT_LINELIST;
    // count counts primitives: line lists take 2 vertices each, every other type is drawn as a
    // triangle list of 3, so 2 triangles give 6 vertices.
    const std::uint32_t vertexCount = count * (lines ? 2 : 3);
    ++counters.drawCalls;
    counters.primitives += static_cast<int>(count);
    // The order matters: rows are reserved before the target and viewport are placed, and the
    // stages bind textures before the transforms load the matrices.
    ReserveTargetRows();
    ApplyTarget();
    ApplyRenderStates();
    ApplyStages(textured);
    float moveX = 0.0f;
    float moveY = 0.0f;
    const std::uint8_t* bytes = ApplyTransforms(moveX, moveY)
                                    ? MovedVertices(vertices, vertexCount, stride, moveX, moveY)
                                    : static_cast<const std::uint8_t*>(vertices);
    const auto glStride = static_cast<GLsizei>(stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The vertex layout is fixed: three position floats at offset 0, the diffuse colour at 12 and
    // texture coordinates at 16.
    glVertexPointer(3, GL_FLOAT, glStride, bytes);
    if (coloured) {
        glEnableClientState(GL_COLOR_ARRAY);
        // A size of GL_BGRA reads each D3DCOLOR in its memory byte order: blue, green, red, alpha.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, glStride, bytes + 12);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // White vertex colour makes a modulating stage leave its texture unchanged.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Every unit reads the same coordinates at offset 16.
    for (int s = 0; s < kStages; ++s) {
        mEntry->clientActiveTexture(GL_TEXTURE0 + s);
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, glStride, bytes + 16);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    mEntry->clientActiveTexture(GL_TEXTURE0);
    glDrawArrays(lines ? GL_LINES : GL_TRIANGLES, 0, static_cast<GLsizei>(vertexCount));
    // Any OpenGL error pending after the draw fails it.
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT TD3DDeviceCore::BindTarget(const std::shared_ptr<TD3DImageData>& target)
{
    // Only render targets or the current back buffer can be bound.
    if (!target || (target->kind != TD3DImageData::Kind::RenderTarget && target != backBuffer))
        return D3DERR_INVALIDCALL;
    renderTarget = target;
    // Binding a target makes the viewport cover all of it.
    viewport = D3DVIEWPORT();
    viewport.Width = target->width;
    viewport.Height = target->height;
    return D3D_OK;
}

HRESULT TD3DDeviceCore::ReadTarget(const std::shared_ptr<TD3DImageData>& source,
                                   const std::shared_ptr<TD3DImageData>& target)
{
    // Copies a render target or the back buffer into a plain A8R8G8B8 surface of the same size.
    if (!source || !target || target->kind != TD3DImageData::Kind::Plain || target->format != D3DFMT_A8R8G8B8 ||
        source->width != target->width || source->height != target->height || !MakeCurrent())
        return D3DERR_INVALIDCALL;
    const bool offscreen = source->kind == TD3DImageData::Kind::RenderTarget;
    if (!offscreen && source != backBuffer)
        return D3DERR_INVALIDCALL;
    mEntry->bindFramebuffer(GL_FRAMEBUFFER, offscreen ? source->glFramebuffer : 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const auto w = static_cast<GLsizei>(source->width);
    // Rows of a render target below those in use were never drawn: transparent black.
    const auto h = static_cast<GLsizei>(std::min(FramebufferHeight(source.get()), static_cast<int>(source->height)));
    // Zeroing first leaves every row outside the h read rows transparent black.
    std::fill(target->bytes.begin(), target->bytes.end(), std::uint8_t{0});
    // Starting at FramebufferHeight - h reads the top h rows when the window's drawable is taller
    // than the surface.
    glReadPixels(0, FramebufferHeight(source.get()) - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, target->bytes.data());
    const bool read = glGetError() == GL_NO_ERROR;
    // OpenGL's rows come bottom first.
    const size_t pitch = static_cast<size_t>(w) * 4;
    std::vector<std::uint8_t> row(pitch);
    // Swaps row r with row h - 1 - r; with an odd h the middle row stays where it is.
    for (GLsizei r = 0; r < h / 2; ++r) {
        std::uint8_t* a = target->bytes.data() + static_cast<size_t>(r) * pitch;
        std::uint8_t* b = target->bytes.data() + static_cast<size_t>(h - 1 - r) * pitch;
        std::memcpy(row.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, row.data(), pitch);
    }
    // The source's framebuffer was bound for reading, so the current target and its viewport are
    // bound again.
    ApplyTarget();
    return read ? D3D_OK : D3DERR_INVALIDCALL;
}

} // namespace Platform
