// GlRenderer's textures: binding on the stages, the samplers (each GL object
// keeps its own, cached on its GlTexture), the GL names the renderer made and
// what they hold, and the uploads and deletions put off to the frame end.
#include "Renderer/OpenGl/GlRenderer.h"

#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Renderer/RendererLock.h"

#include <algorithm>
#include <typeinfo>

namespace Vela {

namespace {

const GLint kFilterTable[3] = {GL_NEAREST, GL_NEAREST, GL_LINEAR};

bool ValidFilter(int filter) { return filter >= kFilterNone && filter <= kFilterLinear; }
bool ValidWrap(int wrap) { return wrap == kWrapRepeat || wrap == kWrapClamp; }

} // namespace

void GlRenderer::RequestSampler(int Stage::*slot, int value, bool valid)
{
    if (!valid)
        return;
    mStages[mActiveStage].*slot = value;
    if (mStages[mActiveStage].boundName != 0)
        ApplySamplerState();
}

void GlRenderer::SetMinFilter(int filter) { RequestSampler(&Stage::requestedMin, filter, ValidFilter(filter)); }

void GlRenderer::SetMagFilter(int filter) { RequestSampler(&Stage::requestedMag, filter, ValidFilter(filter)); }

void GlRenderer::SetWrapU(int mode) { RequestSampler(&Stage::requestedWrapS, mode, ValidWrap(mode)); }

void GlRenderer::SetWrapV(int mode) { RequestSampler(&Stage::requestedWrapT, mode, ValidWrap(mode)); }

void GlRenderer::RecordBoundName(GLuint name)
{
    Stage& stage = mStages[mActiveStage];
    stage.boundName = name;
    stage.textureWidth = 0;
    stage.textureHeight = 0;
    const unsigned bit = 1u << mActiveStage;
    mBoundStages = name != 0 ? (mBoundStages | bit) : (mBoundStages & ~bit);
}

bool GlRenderer::BindTextureName(GLuint name)
{
    FlushBatch();
    // An error an earlier call left pending is not the bind's: read as the
    // bind's, a bind GL took would be taken for refused, and the stage's
    // record and GL's binding would part.
    glGetError();
    glBindTexture(GL_TEXTURE_2D, name);
    if (!CHECK_GL_ERROR())
        return false;
    RecordBoundName(name);
    if (name != 0)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    return true;
}

bool GlRenderer::BindStageTexture(GLuint name)
{
    glBindTexture(GL_TEXTURE_2D, name);
    if (!CHECK_GL_ERROR())
        return false;
    const bool wasEnabled = mStages[mActiveStage].boundName != 0;
    RecordBoundName(name);
    if ((name != 0) == wasEnabled)
        return true;
    if (name != 0)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    return true;
}

// A stage's texture reference and its bound name change together, and only
// when GL took the bind: queued quads take the texture's sampler and alpha
// from the reference and draw with the name.
bool GlRenderer::BindTexture(const std::weak_ptr<GlTexture>& texture)
{
    const std::shared_ptr<GlTexture> live = texture.lock();
    if (!BindTextureName(live ? live->GetName() : 0))
        return false;
    mStages[mActiveStage].texture = texture;
    return true;
}

void GlRenderer::SendSampler(int minFilter, int magFilter, int wrapS, int wrapT)
{
    FlushBatch();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[minFilter]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[magFilter]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[wrapS]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[wrapT]));
}

bool GlRenderer::SetTextureFilter(GlTexture* texture, int minFilter, int magFilter)
{
    Stage& stage = mStages[mActiveStage];
    if (!texture || stage.texture.lock().get() != texture)
        return false;
    FlushBatch();
    if (mActiveStage == 0)
        mStage0SamplerPending = false;
    stage.currentMin = minFilter;
    stage.currentMag = magFilter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[minFilter]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[magFilter]);
    texture->SetSamplerCache(minFilter, magFilter, stage.currentWrapS, stage.currentWrapT);
    return true;
}

bool GlRenderer::SetTextureWrap(GlTexture* texture, int wrapS, int wrapT)
{
    Stage& stage = mStages[mActiveStage];
    if (!texture || stage.texture.lock().get() != texture)
        return false;
    FlushBatch();
    if (mActiveStage == 0)
        mStage0SamplerPending = false;
    stage.currentWrapS = wrapS;
    stage.currentWrapT = wrapT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[wrapS]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[wrapT]));
    texture->SetSamplerCache(stage.currentMin, stage.currentMag, wrapS, wrapT);
    return true;
}

void GlRenderer::ApplySamplerState()
{
    Stage& stage = mStages[mActiveStage];
    if (stage.boundName == 0)
        return;
    if (mForceLinear) {
        const std::shared_ptr<GlTexture> texture = stage.texture.lock();
        if (texture && texture->GetWidth() > 4 && texture->GetHeight() > 4) {
            stage.requestedMin = kFilterLinear;
            stage.requestedMag = kFilterLinear;
        }
    }
    if (stage.currentMin == stage.requestedMin && stage.currentMag == stage.requestedMag &&
        stage.currentWrapS == stage.requestedWrapS && stage.currentWrapT == stage.requestedWrapT)
        return;
    stage.currentMin = stage.requestedMin;
    stage.currentMag = stage.requestedMag;
    stage.currentWrapS = stage.requestedWrapS;
    stage.currentWrapT = stage.requestedWrapT;
    // Stage 0's sampler goes to GL with the queue's runs (FlushBatch), which
    // carry their own: a sampler asked for and changed again before anything
    // is drawn costs no GL call.
    if (mActiveStage == 0) {
        mStage0SamplerPending = true;
        return;
    }
    FlushBatch();
    if (const std::shared_ptr<GlTexture> texture = stage.texture.lock())
        SendRunSampler(*texture, stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
}

void GlRenderer::SendStage0Sampler()
{
    mStage0SamplerPending = false;
    const Stage& stage = mStages[0];
    if (stage.boundName == 0)
        return;
    const std::shared_ptr<GlTexture> texture = stage.texture.lock();
    if (texture && texture->GetName() == stage.boundName)
        SendRunSampler(*texture, stage.currentMin, stage.currentMag, stage.currentWrapS, stage.currentWrapT);
}

void GlRenderer::SendRunSampler(GlTexture& texture, int minFilter, int magFilter, int wrapS, int wrapT)
{
    const int* has = texture.GetSamplerCache();
    if (has[0] == minFilter && has[1] == magFilter && has[2] == wrapS && has[3] == wrapT)
        return;
    if (has[0] != minFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[minFilter]);
    if (has[1] != magFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[magFilter]);
    if (has[2] != wrapS)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[wrapS]));
    if (has[3] != wrapT)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[wrapT]));
    texture.SetSamplerCache(minFilter, magFilter, wrapS, wrapT);
}

void GlRenderer::SendReleasedRunSampler(const GlQuadRun& run)
{
    // A texture being released draws its queue first, its GL name still valid
    // but its record of the sampler gone: send what the run needs.
    if (!run.anyFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[run.minFilter]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[run.magFilter]);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mWrapTable[run.wrapS]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mWrapTable[run.wrapT]));
}

GlTexture* GlRenderer::GetDeviceTexture(Material* material)
{
    if (!material)
        return nullptr;
    // Nearly every material drawn is one of this renderer's images: the exact
    // type is checked first, which costs less than the cast through the hierarchy.
    auto* image = typeid(*material) == typeid(GlImage) ? static_cast<GlImage*>(material)
                                                       : dynamic_cast<GlImage*>(material);
    GlTexture* texture = image ? image->GetGlTexture() : nullptr;
    if (!texture || !texture->Upload())
        return mCheckerboard.get();
    if (texture->MarkCounted(mFrameNumber)) {
        mFrameTextureBytes += texture->GetByteSize();
        const std::shared_ptr<GlTexture> shared = texture->GetSelf().lock();
        // Owners: the image, and whoever else holds it (another image, an atlas).
        if (shared && shared.use_count() > 2)
            ++mFrameSharedTextureCount;
    }
    return texture;
}

void GlRenderer::SetTexture(Material* material)
{
    GlTexture* texture = GetDeviceTexture(material);
    const GLuint name = texture ? texture->GetName() : 0;
    Stage& stage = mStages[mActiveStage];
    if (name == stage.boundName)
        return;
    // The queue's runs carry their own texture: only other stages draw the queue first.
    if (mActiveStage != 0)
        FlushBatch();
    // An error an earlier call left pending is not the bind's.
    glGetError();
    // A failed bind leaves the stage with the texture it had, reference and name alike.
    if (!BindStageTexture(name))
        return;
    stage.texture = texture ? texture->GetSelf() : std::weak_ptr<GlTexture>();
    if (name == 0)
        return;
    stage.textureWidth = texture->GetWidth();
    stage.textureHeight = texture->GetHeight();
    const int* sampler = texture->GetSamplerCache();
    stage.currentMin = sampler[0];
    stage.currentMag = sampler[1];
    stage.currentWrapS = sampler[2];
    stage.currentWrapT = sampler[3];
    if (mActiveStage == 0)
        mStage0SamplerPending = false;
    ApplySamplerState();
}

void GlRenderer::DisableStagesFrom(int stage)
{
    // Every draw of an image asks for the stages above the first: mostly none is bound.
    if (stage < 0 || stage >= mStageCount || (mBoundStages >> stage) == 0)
        return;
    const int remembered = mActiveStage;
    for (int s = stage; s < mStageCount; ++s) {
        if (mStages[s].boundName == 0)
            continue;
        SetTextureStage(s);
        BindTexture({});
    }
    SetTextureStage(remembered);
}

void GlRenderer::RegisterTexture(const std::weak_ptr<ImageTexture>& texture)
{
    RendererLock lock;
    if (!texture.expired())
        mPendingUploads.push_back(texture);
}

void GlRenderer::UnregisterTexture(ImageTexture* texture)
{
    if (!texture)
        return;
    RendererLock lock;
    const auto found = std::find_if(mPendingUploads.begin(), mPendingUploads.end(),
                                    [texture](const std::weak_ptr<ImageTexture>& entry) {
                                        return entry.lock().get() == texture;
                                    });
    if (found != mPendingUploads.end())
        mPendingUploads.erase(found);
}

GLuint GlRenderer::GenTexture()
{
    RendererLock lock;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name != 0)
        mLiveTextures[name] = 0;
    return name;
}

void GlRenderer::SetTextureBytes(GLuint name, std::size_t bytes)
{
    RendererLock lock;
    const auto found = mLiveTextures.find(name);
    if (found != mLiveTextures.end())
        found->second = bytes;
}

std::size_t GlRenderer::GetLiveTextureBytes() const
{
    std::size_t total = 0;
    for (const auto& [name, bytes] : mLiveTextures)
        total += bytes;
    return total;
}

void GlRenderer::DeleteTexture(GLuint& name)
{
    RendererLock lock;
    if (name == 0)
        return;
    FlushBatch();
    if (HasCurrentContext()) {
        glDeleteTextures(1, &name);
        mLiveTextures.erase(name);
    } else {
        mDeferredDeletes.push_back(name);
    }
    name = 0;
}

void GlRenderer::ProcessPendingTextures()
{
    RendererLock lock;
    FlushBatch();
    // Realizing may unregister entries; work on the taken list.
    std::vector<std::weak_ptr<ImageTexture>> pending;
    pending.swap(mPendingUploads);
    for (const std::weak_ptr<ImageTexture>& entry : pending)
        if (const std::shared_ptr<ImageTexture> texture = entry.lock())
            texture->Realize();
    for (GLuint name : mDeferredDeletes) {
        glDeleteTextures(1, &name);
        glGetError();
        mLiveTextures.erase(name);
    }
    mDeferredDeletes.clear();
}

} // namespace Vela
