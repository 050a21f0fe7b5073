// One emitter of sprite particles, with the parameters of a particle file.
//
// Life cycle: a new system is finished (age -2) and emits nothing until Fire
// or FireAt; Fire makes it running (age from 0 up to the file's lifetime, then
// finished again) or continuous (lifetime -1: age stays -1 and it emits for
// ever). An infinite system emits from the start, whatever its age; when its
// lifetime runs out it is expired instead of finished and stops emitting until
// it is fired again. Paused, a system neither emits nor ages nor runs a
// delayed fire, while its live particles keep moving.
//
// Time: Update cuts the time it is given into fixed steps of 1/30 s (the rest
// waits for the next update), so the effect does not depend on the frame rate.
//
// Particles live in one array of at most 500 slots that grows by at least 64
// and never shrinks; the live ones occupy the first slots, and a dying one is
// replaced by the last live one. Random numbers come from the process-wide fast
// generator (the ellipse and rectangle emitters use the global one).
#pragma once

#include "Renderer/Matrix3.h"
#include "Scene/Particles/TKpeParticleSystemInfo.h"
#include "Scene/Particles/kpeParticle.h"
#include "Scene/Particles/kpeSound.h"

#include <memory>
#include <string>
#include <vector>

namespace Vela {
class Graphics;
class Image;
} // namespace Vela

namespace KPE {

class kpeParticleSystem {
public:
    // The float nearest 1/30.
    static constexpr float kStep = 0.033333335f;
    static constexpr int kMaxParticles = 500;
    static constexpr int kGrowth = 64;
    // Most time one Update catches up on; more is dropped (a stalled caller
    // must not make the next update run for ever).
    static constexpr float kMaxCatchUp = 60.0f;
    static constexpr float kMinScale = 0.01f;
    static constexpr float kMaxScale = 100.0f;
    // Age of a system that is finished, and of one that runs continuously.
    static constexpr float kFinished = -2.0f;
    static constexpr float kContinuous = -1.0f;

    kpeParticleSystem();
    // Copies everything (parameters, texture, colours, transform, sounds,
    // particles, clocks) except a pending delayed fire.
    kpeParticleSystem(const kpeParticleSystem& source);
    kpeParticleSystem& operator=(const kpeParticleSystem&) = delete;

    // Reads a particle file of the file layer into the parameters; false (and
    // logged) when it cannot be opened or read, the parameters then unchanged.
    bool Load(const std::string& path, bool loadTexture);
    // Takes parameters that were read or made elsewhere (the particle tool, tests).
    void SetInfo(const TKpeParticleSystemInfo& info);
    const TKpeParticleSystemInfo& GetInfo() const { return mInfo; }
    // The folder of the particle file and the texture name, normalised.
    std::string GetTexturePath() const;
    const std::string& GetFolder() const { return mFolder; }
    // Finds the sprite through the particle host; false when there is none.
    bool LoadTexture();

    void Update(float seconds);
    void Fire();
    // Fires at (x, y) now, or after `delay` seconds of unpaused steps.
    void FireAt(float x, float y, float delay);
    // Moves the emitter; unless systemOnly, the live particles move with it.
    void SetTransform(const Vela::Matrix3& transform, bool systemOnly = false);
    const Vela::Matrix3& GetTransform() const { return mTransform; }
    void SetPaused(bool paused);
    bool IsPaused() const { return mPaused; }
    void SetInfinite(bool infinite) { mInfinite = infinite; }
    bool IsInfinite() const { return mInfinite; }
    void SetOptional(bool optional) { mOptional = optional; }
    bool IsOptional() const { return mOptional; }
    // Sprite size factor, kept within [0.01, 100].
    void SetScale(float scale);
    float GetScale() const { return mScale; }
    // Channels 0..255. The tint is the system's own colour, the colour the one
    // handed down from its clip: SetColor sets both, so its colour counts twice.
    void SetTint(int red, int green, int blue, int alpha);
    void SetColor(int red, int green, int blue, int alpha);
    const kpeColor& GetDrawColor() const { return mDrawColor; }

    void SetTexture(std::shared_ptr<Vela::Image> texture) { mTexture = std::move(texture); }
    bool IsTextured() const { return mTexture != nullptr; }
    const std::shared_ptr<Vela::Image>& GetTexture() const { return mTexture; }

    // Draws every live particle as one batch; nothing without a texture or particles.
    void Render(Vela::Graphics& graphics);

    void SetName(const std::string& name) { mName = name; }
    const std::string& GetName() const { return mName; }
    float GetAge() const { return mAge; }
    bool IsFinished() const { return mAge == kFinished; }
    bool IsExpired() const { return mExpired; }
    int GetLiveCount() const { return mLiveCount; }
    const kpeParticle& GetParticle(int index) const { return mParticles[static_cast<size_t>(index)]; }
    int GetCapacity() const { return static_cast<int>(mParticles.size()); }
    int GetStartSoundId() const { return mStartSoundId; }
    int GetEndSoundId() const { return mEndSoundId; }

private:
    void Step(float dt);
    void UpdateParticles(float dt);
    void Emit(float dt);
    void Spawn(kpeParticle& particle);
    void SetupSounds();
    int SoundIdOf(const std::string& path, const char* field) const;
    void PlayStartSound();
    void PlayEndSound();
    void UpdateDrawColor();

    std::string mName;
    bool mPaused = false;
    bool mExpired = false;
    kpeColor mTint{1.0f, 1.0f, 1.0f, 1.0f};
    kpeColor mBaseColor{1.0f, 1.0f, 1.0f, 1.0f};
    kpeColor mDrawColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vela::Matrix3 mTransform;
    std::shared_ptr<kpeSound> mStartSound;
    std::shared_ptr<kpeSound> mEndSound;
    int mStartSoundId = -1;
    int mEndSoundId = -1;
    float mSoundClock = 0.0f;
    bool mInfinite = false;
    bool mOptional = false;
    TKpeParticleSystemInfo mInfo;
    // Not owned by the system alone: the resource manager keeps its images too.
    std::shared_ptr<Vela::Image> mTexture;
    std::string mFolder;
    float mUpdateClock = 0.0f;
    float mScale = 1.0f;
    float mAge = kFinished;
    float mEmissionResidue = 0.0f;
    float mPendingFireDelay = 0.0f;
    float mPendingFireX = 0.0f;
    float mPendingFireY = 0.0f;
    kpeVector mPreviousLocation;
    int mLiveCount = 0;
    std::vector<kpeParticle> mParticles;
};

} // namespace KPE
