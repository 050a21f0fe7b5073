/*
 * Wraps one sound instance taken from the scene services. Without an instance every call does
 * nothing except Stop clearing the playing flag.
 */
#include "Scene/SoundXAudio.h"

#include "Base/Sound/SoundInstance.h"
#include "Scene/SceneServices.h"

namespace Vela {

TSoundXAudio::TSoundXAudio(const std::string& path) { Obtain(path); }

TSoundXAudio::~TSoundXAudio()
{
    if (mInstance)
        mInstance->Release();
}

void TSoundXAudio::Obtain(const std::string& path)
{
    mInstance = SceneGetSoundInstance(path);
    // The path is recorded only on success, so a later SetFile with a path that failed before
    // tries again instead of returning early.
    if (mInstance)
        mPath = path;
}

void TSoundXAudio::SetVolume(float volume)
{
    if (mInstance)
        mInstance->SetVolume(volume);
}

void TSoundXAudio::Play()
{
    if (!mInstance)
        return;
    mInstance->Play(false, true);
    mPlaying = true;
}

void TSoundXAudio::Stop()
{
    if (mInstance)
        mInstance->Stop();
    mPlaying = false;
}

void TSoundXAudio::SetFile(const std::string& path)
{
    if (path == mPath)
        return;
    if (mInstance) {
        mInstance->Release();
        mPlaying = false;
    }
    mInstance.reset();
    Obtain(path);
}

} // namespace Vela
