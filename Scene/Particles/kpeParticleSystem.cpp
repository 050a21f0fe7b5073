/*
 * Runs one particle emitter from its file parameters to drawn sprites. Load reads a file through
 * the file layer and kpeParticleFile and hands the result to SetInfo, which also resolves the
 * sound ids; LoadTexture then finds the sprite through the particle host. Update cuts time into
 * fixed steps, and each Step runs a delayed fire, starts sounds, ages the system, moves and
 * retires particles, and emits new ones. Spawn draws every particle value from the parameter
 * ranges, including per-segment colour keys and rates that UpdateParticles interpolates through
 * ColorTiming. Render packs the live particles into a batch buffer shared by all systems and draws
 * them in one call.
 */
#include "Scene/Particles/kpeParticleSystem.h"

#include "Base/Files/Pak.h"
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Base/Text/TextEncoding.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Renderer/RendererTypes.h"
#include "Scene/Particles/kpeParticleFile.h"
#include "Scene/Particles/kpeParticleHost.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace KPE {

namespace {

const float kPi = 3.14159265f;
const float kTwoPi = 6.2831855f;
// n active colours give n - 1 segments, so this is the most segment bounds ColorTiming ever
// stores.
const int kMaxSegments = TKpeParticleSystemInfo::kColorCount - 1;
// Sound paths written on the authoring machine keep only what follows this marker.
const char kSoundPathMarker[] = "\\data\\Game\\";
// Most characters kept after the marker; substr stops there even if the path runs on.
const std::size_t kMaxSoundPathLength = 1000;

// Draws between a and b from the process-wide fast generator; used for every ranged parameter.
float R(float a, float b) { return Vela::FastRandomRange(a, b); }

int ActiveColors(const TKpeParticleSystemInfo& info)
{
    // A file claiming 0 or 1 colours still gets 2, so there is always at least one segment and
    // colour k + 1 exists for every segment k.
    return std::clamp(info.m_colorsActive, 2, TKpeParticleSystemInfo::kColorCount);
}

// The colour segments of a particle's life T: segment i starts at bounds[i];
// the last one ends at T. Each boundary cuts the rest of the life by a period.
struct ColorTiming {
    int segments = 1;
    float bounds[kMaxSegments] = {};

    // Example: life 2 s, 4 colours (3 segments), periods 0.5 and 0.5 give bounds 0, 0 + 2 * 0.5 =
    // 1 and 1 + (2 - 1) * 0.5 = 1.5, so the segments are 0..1, 1..1.5 and 1.5..2.
    ColorTiming(const TKpeParticleSystemInfo& info, float life) : segments(ActiveColors(info) - 1)
    {
        for (int i = 0; i + 1 < segments; ++i)
            bounds[i + 1] = bounds[i] + (life - bounds[i]) * info.m_colTimePeriods[i];
    }

    // An age exactly on a bound belongs to the earlier segment, and any age past the last bound
    // falls into the last segment; with the bounds above, age 1.2 gives segment 1.
    int SegmentIndex(float age) const
    {
        for (int i = 0; i + 1 < segments; ++i) {
            if (age <= bounds[i + 1])
                return i;
        }
        return segments - 1;
    }
};

// A colour channel of a batch entry: the particle's channel times the system's,
// in 0..255 (channels outside 0..1 would otherwise wrap around to other shades).
std::uint32_t Channel(float particle, float system)
{
    const float value = particle * 255.0f * system;
    // Written as a negated comparison so that not-a-number falls to 0 as well as negatives; 0.5
    // times a full system channel gives 127.5, truncated to 127.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t PackColor(const kpeColor& particle, const kpeColor& system)
{
    // Alpha in the top byte, then red, green and blue.
    return Channel(particle.a, system.a) << 24 | Channel(particle.r, system.r) << 16 |
           Channel(particle.g, system.g) << 8 | Channel(particle.b, system.b);
}

float ToUnit(int channel) { return static_cast<float>(channel) / 255.0f; }

kpeColor UnitColor(int red, int green, int blue, int alpha, bool clamped)
{
    // Unclamped, 300 becomes about 1.18, letting a base colour brighten; clamped, every channel
    // stays within 0..1.
    kpeColor color(ToUnit(red), ToUnit(green), ToUnit(blue), ToUnit(alpha));
    if (!clamped)
        return color;
    return kpeColor(Vela::Clamp(color.r, 0.0f, 1.0f), Vela::Clamp(color.g, 0.0f, 1.0f),
                    Vela::Clamp(color.b, 0.0f, 1.0f), Vela::Clamp(color.a, 0.0f, 1.0f));
}

// Shared by every system: grows to the most particles ever drawn at once.
std::vector<Vela::ImageBatchMatrixEntry>& BatchBuffer()
{
    // Every system writes into the same vector during its Render and hands it to the draw call
    // before returning, so no system's entries outlive its own call.
    static std::vector<Vela::ImageBatchMatrixEntry> buffer;
    return buffer;
}

// Only the first system ever constructed seeds the fast generator, with 0, so the random sequence
// repeats from each process start.
bool gFastRandomSeeded = false;

} // namespace

kpeParticleSystem::kpeParticleSystem()
{
    if (gFastRandomSeeded)
        return;
    gFastRandomSeeded = true;
    Vela::SeedFastRandom(0);
}

// The shared pointers are copied, so the copy and the source point at the same texture and the
// same sound objects.
kpeParticleSystem::kpeParticleSystem(const kpeParticleSystem& source)
    : mName(source.mName), mPaused(source.mPaused), mExpired(source.mExpired), mTint(source.mTint),
      mBaseColor(source.mBaseColor), mDrawColor(source.mDrawColor), mTransform(source.mTransform),
      mStartSound(source.mStartSound), mEndSound(source.mEndSound), mStartSoundId(source.mStartSoundId),
      mEndSoundId(source.mEndSoundId), mSoundClock(source.mSoundClock), mInfinite(source.mInfinite),
      mOptional(source.mOptional), mInfo(source.mInfo), mTexture(source.mTexture), mFolder(source.mFolder),
      mUpdateClock(source.mUpdateClock), mScale(source.mScale), mAge(source.mAge),
      mEmissionResidue(source.mEmissionResidue), mPreviousLocation(source.mPreviousLocation),
      mLiveCount(source.mLiveCount), mParticles(source.mParticles)
{
}

bool kpeParticleSystem::Load(const std::string& path, bool loadTexture)
{
    // mFolder is set before the file is read, so it changes even when loading then fails.
    const std::string folder = Vela::GetFileDir(path);
    // A file at the top of the file layer has no folder to prefix.
    mFolder = folder.empty() ? std::string() : folder + "\\";
    std::vector<std::uint8_t> content;
    const Vela::PakLoadResult loaded = Vela::PakLoadFile(path, kpeParticleFile::kMaxFileSize, content);
    if (loaded != Vela::PakLoadResult::Loaded) {
        LOG_ERROR("Particle file '%s' cannot be read", path.c_str());
        return false;
    }
    const std::string bytes(content.begin(), content.end());
    TKpeParticleSystemInfo info;
    std::string reason;
    // Notes that Read returns alongside success; each is logged as a warning and the load still
    // succeeds.
    std::vector<std::string> adjustments;
    if (!kpeParticleFile::Read(bytes, info, reason, adjustments)) {
        LOG_ERROR("Particle file '%s' cannot be read: %s", path.c_str(), reason.c_str());
        return false;
    }
    for (const std::string& adjustment : adjustments)
        LOG_WARNING("Particle file '%s': %s", path.c_str(), adjustment.c_str());
    // Parameters come before the texture because GetTexturePath builds on mInfo.mTextureName.
    SetInfo(info);
    if (loadTexture)
        LoadTexture();
    return true;
}

void kpeParticleSystem::SetInfo(const TKpeParticleSystemInfo& info)
{
    mInfo = info;
    // Without this reset the first step would spread trail spawns, and the relative direction,
    // across the jump from the old location.
    mPreviousLocation = mInfo.vecLocation;
    SetupSounds();
}

std::string kpeParticleSystem::GetTexturePath() const
{
    // Example: folder "fx\\" and name "spark.png" give "fx\\spark.png" before normalisation.
    std::string path = mFolder + mInfo.mTextureName;
    Vela::NormalizePath(path);
    return path;
}

bool kpeParticleSystem::LoadTexture()
{
    const std::shared_ptr<kpeParticleHost> host = kpeParticleHost::Get();
    if (!host)
        return false;
    if (std::shared_ptr<Vela::Image> image = host->GetImage(GetTexturePath())) {
        mTexture = std::move(image);
        return true;
    }
    // The texture name may be a path of its own (absolute, or relative to the
    // working folder): it is made relative to the particle file's folder.
    std::wstring folder = Vela::MakeAbsolutePath(Vela::Utf8ToWide(mFolder.empty() ? std::string(".") : mFolder));
    // The folder gets a trailing separator before it is compared with the texture path and
    // combined with the relative one.
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    const std::wstring texture = Vela::MakeAbsolutePath(Vela::Utf8ToWide(mInfo.mTextureName));
    const std::wstring relative = Vela::GetRelativePath(folder, texture);
    if (relative.empty()) {
        LOG_WARNING("Particle system '%s' finds no texture '%s'", mName.c_str(), GetTexturePath().c_str());
        return false;
    }
    std::shared_ptr<Vela::Image> image = host->GetImage(Vela::WideToUtf8(Vela::CombinePathW(relative, folder)));
    if (!image) {
        LOG_WARNING("Particle system '%s' finds no texture '%s'", mName.c_str(), GetTexturePath().c_str());
        return false;
    }
    mTexture = std::move(image);
    // The stored name becomes the path relative to the particle file's folder that was found.
    mInfo.mTextureName = Vela::WideToUtf8(relative);
    return true;
}

int kpeParticleSystem::SoundIdOf(const std::string& path, const char* field) const
{
    // -1 means no sound; the play functions do nothing for it.
    if (path.empty())
        return -1;
    std::string converted = path;
    const std::size_t marker = path.find(kSoundPathMarker);
    if (marker != std::string::npos) {
        // Example: "C:\\x\\data\\Game\\sfx\\a.wav" keeps "sfx\\a.wav".
        converted = path.substr(marker + sizeof kSoundPathMarker - 1, kMaxSoundPathLength);
        LOG_DEBUG("Particle system '%s' sound (%s) '%s' taken as '%s'", mName.c_str(), field, path.c_str(),
                  converted.c_str());
    }
    const std::shared_ptr<kpeParticleHost> host = kpeParticleHost::Get();
    return host ? host->GetSoundId(converted) : -1;
}

void kpeParticleSystem::SetupSounds()
{
    // Old sound objects are released and dropped, because the play functions create one only while
    // the pointer is empty.
    for (std::shared_ptr<kpeSound>* sound : {&mStartSound, &mEndSound}) {
        if (*sound)
            (*sound)->Release();
        sound->reset();
    }
    mStartSoundId = SoundIdOf(mInfo.m_soundStartPath, "m_soundStartPath");
    mEndSoundId = SoundIdOf(mInfo.m_soundEndPath, "m_soundEndPath");
}

void kpeParticleSystem::PlayStartSound()
{
    // Called on every step once the sound clock has passed the delay; the pointer check makes it
    // create the sound once, and a host that returns none is asked again next step.
    if (mStartSoundId < 0 || mStartSound)
        return;
    if (const std::shared_ptr<kpeParticleHost> host = kpeParticleHost::Get())
        mStartSound = host->CreateSound(mStartSoundId);
    if (mStartSound)
        mStartSound->Play(mInfo.m_loopedSound);
}

void kpeParticleSystem::PlayEndSound()
{
    if (mEndSoundId < 0 || mEndSound)
        return;
    if (const std::shared_ptr<kpeParticleHost> host = kpeParticleHost::Get())
        mEndSound = host->CreateSound(mEndSoundId);
    if (mEndSound)
        mEndSound->Play(false);
}

void kpeParticleSystem::Update(float seconds)
{
    // Rejects negative and not-a-number steps in one comparison.
    if (!(seconds >= 0.0f)) {
        LOG_WARNING("Particle system '%s' ignores a time step of %g s", mName.c_str(), static_cast<double>(seconds));
        return;
    }
    mUpdateClock += seconds;
    if (mUpdateClock > kMaxCatchUp) {
        LOG_WARNING("Particle system '%s' is %g s behind; it catches up %g s", mName.c_str(),
                    static_cast<double>(mUpdateClock), static_cast<double>(kMaxCatchUp));
        mUpdateClock = kMaxCatchUp;
    }
    // Example: two updates of 0.025 s make no step, then one step with about 0.0167 s left over;
    // the catch-up limit allows at most about 1800 steps per call.
    while (mUpdateClock >= kStep) {
        Step(kStep);
        mUpdateClock -= kStep;
    }
}

void kpeParticleSystem::Step(float dt)
{
    // The countdown runs only while unpaused.
    if (!mPaused && mPendingFireDelay > 0.0f) {
        mPendingFireDelay -= dt;
        // A delay used up exactly fires as well: waiting for "below zero" would never fire.
        if (mPendingFireDelay <= 0.0f)
            FireAt(mPendingFireX, mPendingFireY, 0.0f);
    }
    mSoundClock += dt;
    // The sound clock runs even while paused or finished.
    if (mSoundClock >= mInfo.m_delaySoundStart)
        PlayStartSound();
    // Ages only running systems: finished (-2) and continuous (-1) are negative, and an expired
    // infinite system stays put.
    if (mAge >= 0.0f && !mPaused && !(mInfinite && mExpired)) {
        mAge += dt;
        if (mAge >= mInfo.fLifetime) {
            if (mInfinite)
                mExpired = true;
            else
                mAge = kFinished;
            // PlayEndSound creates its sound only once while the pointer is held.
            PlayEndSound();
        }
    }
    UpdateParticles(dt);
    // Example: a non-infinite continuous system has age -1, which is not kFinished, so it emits.
    const bool emitting = mInfinite ? !mExpired : mAge != kFinished;
    if (!mPaused && emitting)
        Emit(dt);
    // Updated last, because Spawn and the relative direction read the location of the previous
    // step.
    mPreviousLocation = mInfo.vecLocation;
}

void kpeParticleSystem::UpdateParticles(float dt)
{
    // A dying particle is overwritten by the last live one and i does not advance, so the moved
    // particle is updated in the same pass.
    for (int i = 0; i < mLiveCount;) {
        kpeParticle& particle = mParticles[static_cast<size_t>(i)];
        particle.age += dt;
        if (particle.age >= particle.terminalAge) {
            --mLiveCount;
            if (i != mLiveCount)
                particle = mParticles[static_cast<size_t>(mLiveCount)];
            continue;
        }
        kpeVector direction = particle.location - mInfo.vecLocation;
        direction.Normalize();
        const kpeVector radial = direction * particle.radialAccel;
        // The radial direction turned a quarter turn gives the tangential one.
        const kpeVector tangential = kpeVector(-direction.y, direction.x) * particle.tangentialAccel;
        particle.velocity += (radial + tangential) * dt;
        particle.velocity.y += particle.gravity * dt;
        // Velocity is added whole once per step, with no dt, while the accelerations above are
        // scaled by dt.
        particle.location += particle.velocity;
        particle.spin += particle.spinDelta * dt;
        particle.size += particle.sizeDelta * dt;
        const ColorTiming timing(mInfo, particle.terminalAge);
        const int segment = timing.SegmentIndex(particle.age);
        // Colour is the segment's key plus its rate times the time since the segment began.
        particle.color =
            particle.colorKeys[segment] + particle.colorDeltas[segment] * (particle.age - timing.bounds[segment]);
        ++i;
    }
}

void kpeParticleSystem::Emit(float dt)
{
    const float wanted = mInfo.nEmission * dt + mEmissionResidue;
    const float whole = std::trunc(wanted);
    // Example: 45 per second over 1/30 s wants 1.5, so 1 particle now and 0.5 carried into the
    // next step; a negative rate yields no particles.
    mEmissionResidue = wanted - whole;
    // Compared as floats: an absurd rate must not overflow the conversion.
    const int count = whole >= kMaxParticles ? kMaxParticles : (whole > 0.0f ? static_cast<int>(whole) : 0);
    const int slots = static_cast<int>(mParticles.size());
    // Grows to the larger of the count needed plus one and 64 more slots, never past 500; example:
    // 0 slots and 3 wanted give 64.
    if (slots <= mLiveCount + count && slots < kMaxParticles)
        mParticles.resize(static_cast<size_t>(std::min(kMaxParticles, std::max(mLiveCount + count + 1, slots + kGrowth))));
    // Particles beyond a full 500-slot array are dropped; their share of the residue is already
    // spent.
    for (int i = 0; i < count && mLiveCount < static_cast<int>(mParticles.size()); ++i) {
        Spawn(mParticles[static_cast<size_t>(mLiveCount)]);
        ++mLiveCount;
    }
}

void kpeParticleSystem::Spawn(kpeParticle& particle)
{
    const TKpeParticleSystemInfo& info = mInfo;
    particle.age = 0.0f;
    particle.terminalAge = R(info.fParticleLifeMin, info.fParticleLifeMax);
    const float life = particle.terminalAge;

    if (info.m_emiterShape == kEmitterEllipse) {
        const float angle = Vela::GlobalRandom().NextFloat(kTwoPi);
        const float radius = Vela::GlobalRandom().NextFloat(1.0f);
        particle.location = info.vecLocation + kpeVector(info.m_shapeSizeA * radius * std::cos(angle),
                                                         info.m_shapeSizeB * radius * std::sin(angle));
    } else if (info.m_emiterShape == kEmitterRectangle) {
        const float x = Vela::RandomFloatRange(-info.m_shapeSizeA, info.m_shapeSizeA);
        const float y = Vela::RandomFloatRange(-info.m_shapeSizeB, info.m_shapeSizeB);
        particle.location = info.vecLocation + kpeVector(x, y);
    } else {
        // The default emitter spawns on the line from the previous location to the current one,
        // plus up to 2 units of jitter, so a moving emitter leaves a trail.
        particle.location = mPreviousLocation + (info.vecLocation - mPreviousLocation) * R(0.0f, 1.0f);
        particle.location.x += R(-2.0f, 2.0f);
        particle.location.y += R(-2.0f, 2.0f);
    }

    // The random part centres the spread on fDirection, within half the spread either side;
    // direction 0 gives velocity along (0, -1).
    float direction = info.fDirection - kPi / 2.0f + R(0.0f, info.fSpread) - info.fSpread / 2.0f;
    if (info.bRelative) {
        const kpeVector moved = mPreviousLocation - info.vecLocation;
        // Adds the angle of the vector from the current location back to the previous one, plus a
        // quarter turn.
        direction += std::atan2(moved.y, moved.x) + kPi / 2.0f;
    }
    particle.velocity = kpeVector(std::cos(direction), std::sin(direction)) * R(info.fSpeedMin, info.fSpeedMax);
    particle.gravity = R(info.fGravityMin, info.fGravityMax);
    particle.radialAccel = R(info.fRadialAccelMin, info.fRadialAccelMax);
    particle.tangentialAccel = R(info.fTangentialAccelMin, info.fTangentialAccelMax);

    // A particle without life dies in its first step; its rates do not matter.
    const auto perSecond = [life](float change) { return life > 0.0f ? change / life : 0.0f; };
    // Example: start 1, end 3, variance 0.5 draw a size from 1..2; a size of 1.5 with a 2 s life
    // then grows 0.75 per second to reach 3.
    particle.size = R(info.fSizeStart, info.fSizeStart + (info.fSizeEnd - info.fSizeStart) * info.fSizeVar);
    particle.sizeDelta = perSecond(info.fSizeEnd - particle.size);
    particle.spin = R(info.fSpinStart, info.fSpinStart + (info.fSpinEnd - info.fSpinStart) * info.fSpinVar);
    particle.spinDelta = perSecond(info.fSpinEnd - particle.spin);
    particle.transform = mTransform;

    const ColorTiming timing(info, life);
    // Each key is drawn from colour k toward colour k + 1 by the variance, and its rate leads to
    // colour k + 1 itself by the segment's end; a zero-length segment gets no rate.
    for (int k = timing.segments - 1; k >= 0; --k) {
        const float start = timing.bounds[k];
        const float end = k == timing.segments - 1 ? life : timing.bounds[k + 1];
        const kpeColor& from = info.m_colors[k];
        const kpeColor& to = info.m_colors[k + 1];
        kpeColor& key = particle.colorKeys[k];
        key.r = R(from.r, from.r + (to.r - from.r) * info.fColorVar);
        key.g = R(from.g, from.g + (to.g - from.g) * info.fColorVar);
        key.b = R(from.b, from.b + (to.b - from.b) * info.fColorVar);
        key.a = R(from.a, from.a + (to.a - from.a) * info.fAlphaVar);
        particle.colorDeltas[k] = end - start > 0.0f ? (to - key) / (end - start) : kpeColor();
    }
    particle.color = particle.colorKeys[0];
}

void kpeParticleSystem::Fire()
{
    mPaused = false;
    if (mStartSound && !mStartSound->IsReleased())
        mStartSound->Play(mInfo.m_loopedSound);
    mExpired = false;
    // A lifetime of exactly -1 makes the system continuous.
    mAge = mInfo.fLifetime == -1.0f ? kContinuous : 0.0f;
    // Leftover time from before the fire is dropped.
    mUpdateClock = 0.0f;
    // The first step after a fire emits at least one particle.
    mEmissionResidue = 1.0f;
}

void kpeParticleSystem::FireAt(float x, float y, float delay)
{
    // A negative (or not-a-number) delay would never count down: it fires now.
    if (!(delay > 0.0f))
        delay = 0.0f;
    // Fires now with the emitter and its live particles moved to (x, y); the stored delay is then
    // 0, so nothing stays pending.
    if (delay == 0.0f) {
        SetTransform(Vela::Matrix3::MakeTranslation(x, y), false);
        Fire();
    }
    mPendingFireDelay = delay;
    mPendingFireX = x;
    mPendingFireY = y;
}

void kpeParticleSystem::SetTransform(const Vela::Matrix3& transform, bool systemOnly)
{
    mTransform = transform;
    if (systemOnly)
        return;
    // Each particle keeps its own transform for Render, and Spawn copies mTransform; with
    // systemOnly, live particles stay where they are and only new ones take the new transform.
    for (int i = 0; i < mLiveCount; ++i)
        mParticles[static_cast<size_t>(i)].transform = transform;
}

void kpeParticleSystem::SetPaused(bool paused)
{
    mPaused = paused;
    // Only an existing, unreleased start sound follows the pause.
    if (!mStartSound || mStartSound->IsReleased())
        return;
    if (paused)
        mStartSound->Pause();
    else
        mStartSound->Play(mInfo.m_loopedSound);
}

void kpeParticleSystem::SetScale(float scale)
{
    // Not-a-number takes the smallest size.
    mScale = scale > kMinScale ? std::min(scale, kMaxScale) : kMinScale;
}

void kpeParticleSystem::UpdateDrawColor()
{
    mDrawColor = kpeColor(mTint.r * mBaseColor.r, mTint.g * mBaseColor.g, mTint.b * mBaseColor.b,
                          mTint.a * mBaseColor.a);
}

void kpeParticleSystem::SetTint(int red, int green, int blue, int alpha)
{
    mTint = UnitColor(red, green, blue, alpha, true);
    UpdateDrawColor();
}

void kpeParticleSystem::SetColor(int red, int green, int blue, int alpha)
{
    mBaseColor = UnitColor(red, green, blue, alpha, false);
    // Example: channel 128 is about 0.502 in both, so the draw colour channel is about 0.252.
    mTint = UnitColor(red, green, blue, alpha, true);
    UpdateDrawColor();
}

void kpeParticleSystem::Render(Vela::Graphics& graphics)
{
    if (!mTexture || mLiveCount <= 0)
        return;
    // The render state is set on every call, as other drawing may have changed it.
    graphics.SetColor(Vela::Color(255, 255, 255, 255));
    graphics.SetDrawMode(mInfo.mbAdditiveBlend ? 1 : 0);
    graphics.SetStateFlag(true);
    graphics.SetBlendingEnabled(true);
    graphics.SetLinearFilter(true);
    graphics.SetPixelSnapping(false);
    graphics.SetWrapMode(Vela::kWrapClamp);

    std::vector<Vela::ImageBatchMatrixEntry>& batch = BatchBuffer();
    if (batch.size() < static_cast<size_t>(mLiveCount))
        batch.resize(static_cast<size_t>(mLiveCount));
    const float width = mTexture->GetWidth();
    const float height = mTexture->GetHeight();
    for (int i = 0; i < mLiveCount; ++i) {
        const kpeParticle& particle = mParticles[static_cast<size_t>(i)];
        Vela::ImageBatchMatrixEntry& entry = batch[static_cast<size_t>(i)];
        entry.argb = PackColor(particle.color, mDrawColor);
        // Rotation, then the uniform scale, then the translation, written out:
        // the same values as multiplying the three matrices, at a fraction of the cost.
        const float angle = particle.age * particle.spin + particle.transform.GetRotation();
        const float size = particle.size * mScale;
        const float cosine = std::cos(angle) * size;
        const float sine = std::sin(angle) * size;
        // The particle's offset from the emitter location goes through the particle's own
        // transform, which supplies the emitter's position.
        const Vela::VelaVector2 offset = particle.transform.TransformPoint(
            {particle.location.x - mInfo.vecLocation.x, particle.location.y - mInfo.vecLocation.y});
        float* m = entry.matrix.m;
        m[0] = cosine;
        m[1] = sine;
        m[2] = 0.0f;
        m[3] = -sine;
        m[4] = cosine;
        m[5] = 0.0f;
        // Entries 6 and 7 hold the translation; the first two pairs hold the rotation scaled by
        // size.
        m[6] = offset.x;
        m[7] = offset.y;
        m[8] = 1.0f;
        entry.w = width;
        entry.h = height;
        entry.srcX = 0.0f;
        entry.srcY = 0.0f;
        // The source rectangle covers the whole texture.
        entry.srcW = 1.0f;
        entry.srcH = 1.0f;
    }
    graphics.DrawImageBatchMatrix(mTexture.get(), batch.data(), mLiveCount);
}

} // namespace KPE
