/*
 * Wraps one sound-manager instance as a particle sound. Release hands the instance back and drops
 * the pointer. After that, Play and Pause do nothing and IsReleased is true. The destructor calls
 * Release too, so dropping the sound returns its instance.
 */
#include "Scene/Particles/kpeSoundInstanceSound.h"

#include "Base/Sound/SoundInstance.h"
#include "Base/Sound/SoundManager.h"

namespace KPE {

kpeSoundInstanceSound::kpeSoundInstanceSound(std::shared_ptr<Vela::SoundInstance> instance)
    : mInstance(std::move(instance))
{
}

kpeSoundInstanceSound::~kpeSoundInstanceSound()
{
    Release();
}

std::shared_ptr<kpeSound> kpeSoundInstanceSound::Create(const std::shared_ptr<Vela::SoundManager>& sounds, int soundId)
{
    if (!sounds)
        return nullptr;
    std::shared_ptr<Vela::SoundInstance> instance = sounds->GetSoundInstance(soundId);
    if (!instance)
        return nullptr;
    return std::make_shared<kpeSoundInstanceSound>(std::move(instance));
}

void kpeSoundInstanceSound::Play(bool looping)
{
    if (mInstance)
        mInstance->Play(looping, false);
}

void kpeSoundInstanceSound::Pause()
{
    if (mInstance)
        mInstance->Pause();
}

bool kpeSoundInstanceSound::IsReleased() const
{
    // A dropped instance counts as released, as does one the instance itself reports released,
    // such as a non-looping sound that ended.
    return !mInstance || mInstance->IsReleased();
}

void kpeSoundInstanceSound::Release()
{
    if (!mInstance)
        return;
    mInstance->Release();
    // Resetting makes any later Release, such as the destructor's after an explicit one, return
    // early.
    mInstance.reset();
}

} // namespace KPE
