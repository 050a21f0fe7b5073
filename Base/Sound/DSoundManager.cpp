/*
 * Manages 256 sound slots and 32 play slots over an audio device opened on Init. Loading decodes a
 * file through ReadSoundFile (at once, or earlier through PrepareSound) and turns the samples into
 * a device buffer stored in a slot with its file name. GetSoundInstance makes a DSoundInstance
 * from a slot, hands it the slot's base volume and pan, and keeps it in a play slot until it
 * reports released. The manager's levels live in one DSoundLevels object shared with every
 * instance, so a change to them reaches existing instances through ApplyAllVolumes.
 */
#include "Base/Sound/DSoundManager.h"

#include "Base/Log.h"
#include "Base/Sound/SoundFileReader.h"
#include "Platform/AudioDevice.h"
#include "Platform/Clock.h"

#include <algorithm>

namespace Vela {

namespace {

constexpr std::uint32_t kSweepIntervalMs = 1000;

} // namespace

// An empty opener falls back to Platform::AudioDevice::Acquire; the levels object is made once
// here and shared with every instance for the manager's whole life.
DSoundManager::DSoundManager(DeviceOpener opener)
    : mOpener(opener ? std::move(opener) : DeviceOpener(Platform::AudioDevice::Acquire)),
      mLevels(std::make_shared<DSoundLevels>())
{
    mBaseVolumes.fill(1.0f);
}

// Resetting here also drops instances and buffers while mDirectSound still holds the device;
// implicit destruction would release the last-declared member, the device, first.
DSoundManager::~DSoundManager()
{
    // Instances go before the slot buffers they were duplicated from.
    for (auto& instance : mPlayingSounds)
        instance.reset();
    for (auto& buffer : mSourceSounds)
        buffer.reset();
}

bool DSoundManager::Init()
{
    mLevels->mMasterVolume = 1.0f;
    mLevels->mVolume = 1.0f;
    // The old device is dropped before the opener runs again, so a second Init never holds two
    // devices.
    mDirectSound.reset();
    mLastReleaseTick = 0;
    mBaseVolumes.fill(1.0f);
    mBasePans.fill(0);
    for (auto& instance : mPlayingSounds)
        instance.reset();
    // Without a device the manager still answers every call and plays nothing;
    // the answer tells the caller that sound did not start.
    mDirectSound = mOpener();
    return mDirectSound != nullptr;
}

bool DSoundManager::Initialized()
{
    return mDirectSound != nullptr;
}

int DSoundManager::LoadSoundFile(const std::string& fileName)
{
    // A name already loaded answers its existing slot, so loading the same file twice shares one
    // buffer.
    for (int id = 0; id < kSoundSlots; ++id) {
        if (mSourceSounds[id] && mSourceFileNames[id] == fileName)
            return id;
    }
    // Free slots are taken from 255 downward, while GetFreeSoundId scans upward from 0; on an
    // empty manager the first file lands in slot 255.
    for (int id = kSoundSlots - 1; id >= 0; --id) {
        if (mSourceSounds[id])
            continue;
        return LoadSound(id, fileName) ? id : -1;
    }
    LOG_WARNING("no free sound slot for %s", fileName.c_str());
    return -1;
}

namespace {

// A file read ahead: the decoded samples, or why they could not be read.
class DecodedSoundFile : public PreparedSound {
public:
    DecodedSound mSound;
    std::string mError;
    bool mRead = false;
};

} // namespace

std::shared_ptr<PreparedSound> DSoundManager::PrepareSound(const std::string& fileName)
{
    // Without a device LoadSound reads nothing.
    if (!mDirectSound)
        return nullptr;
    // A failed read is kept with its reason, so LoadPreparedSound reports it without reading the
    // file again.
    auto prepared = std::make_shared<DecodedSoundFile>();
    prepared->mRead = ReadSoundFile(fileName, prepared->mSound, prepared->mError);
    return prepared;
}

bool DSoundManager::LoadSound(int id, const std::string& fileName)
{
    // An empty DecodedSoundFile (not read, no error) makes LoadPreparedSound read the file itself.
    DecodedSoundFile file;
    return LoadPreparedSound(id, fileName, file);
}

bool DSoundManager::LoadPreparedSound(int id, const std::string& fileName, PreparedSound& prepared)
{
    if (!IsValidId(id)) {
        LOG_ERROR("sound id %d outside 0..%d", id, kSoundSlots - 1);
        return false;
    }
    // The slot is emptied before anything can fail, so every failure below leaves it empty.
    ReleaseSound(id);
    if (!mDirectSound)
        return true;
    auto* read = dynamic_cast<DecodedSoundFile*>(&prepared);
    DecodedSoundFile here;
    // Another PreparedSound type, or one never read, is read now; a read that already failed with
    // a reason is not retried.
    if (!read || (!read->mRead && read->mError.empty())) {
        here.mRead = ReadSoundFile(fileName, here.mSound, here.mError);
        read = &here;
    }
    DecodedSound& sound = read->mSound;
    const std::string& error = read->mError;
    if (!read->mRead) {
        LOG_ERROR("Failed to load sound %s: %s", fileName.c_str(), error.c_str());
        return false;
    }
    // Taken before the samples are moved into the buffer.
    const auto size = static_cast<std::uint32_t>(sound.samples.size());
    std::shared_ptr<Platform::SoundBuffer> buffer = mDirectSound->CreateBuffer(sound.format, std::move(sound.samples));
    if (!buffer) {
        LOG_ERROR("Failed to load sound %s: no buffer for its format", fileName.c_str());
        return false;
    }
    // The slot is filled only after the buffer exists.
    mSourceSounds[id] = std::move(buffer);
    mSourceFileNames[id] = fileName;
    mSourceDataSizes[id] = size;
    return true;
}

void DSoundManager::ReleaseSound(int id)
{
    if (!IsValidId(id) || !mSourceSounds[id])
        return;
    mSourceSounds[id].reset();
    mSourceFileNames[id].clear();
    mSourceDataSizes[id] = 0;
}

void DSoundManager::ReleaseSounds()
{
    for (auto& buffer : mSourceSounds)
        buffer.reset();
}

int DSoundManager::GetFreeSoundId()
{
    for (int id = 0; id < kSoundSlots; ++id) {
        if (!mSourceSounds[id])
            return id;
    }
    return -1;
}

int DSoundManager::GetNumSounds()
{
    return static_cast<int>(std::count_if(mSourceSounds.begin(), mSourceSounds.end(),
                                          [](const auto& buffer) { return buffer != nullptr; }));
}

const std::string& DSoundManager::GetSoundFileName(int id) const
{
    // A static empty string keeps the returned reference valid for an invalid id.
    static const std::string kNone;
    return IsValidId(id) ? mSourceFileNames[id] : kNone;
}

bool DSoundManager::SetBaseVolume(int id, float volume)
{
    if (!IsValidId(id))
        return false;
    // Only instances made afterwards get the new value; GetSoundInstance passes it at creation.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(int id, int pan)
{
    if (!IsValidId(id))
        return false;
    mBasePans[id] = pan;
    return true;
}

int DSoundManager::FindPlaySlot()
{
    const std::uint32_t now = Platform::GetTimeMs();
    // Unsigned subtraction keeps the interval right across clock wraparound: last 4294967000 and
    // now 500 give 796, so no sweep yet.
    if (now - mLastReleaseTick > kSweepIntervalMs) {
        for (auto& instance : mPlayingSounds) {
            if (instance && instance->IsReleased())
                instance.reset();
        }
        mLastReleaseTick = now;
    }
    for (int slot = 0; slot < kPlaySlots; ++slot) {
        std::shared_ptr<DSoundInstance>& instance = mPlayingSounds[slot];
        if (!instance)
            return slot;
        // A released instance is replaced at once, even between sweeps.
        if (instance->IsReleased()) {
            instance.reset();
            return slot;
        }
    }
    return -1;
}

int DSoundManager::GetPlaySlotsInUse() const
{
    return static_cast<int>(std::count_if(mPlayingSounds.begin(), mPlayingSounds.end(),
                                          [](const auto& instance) { return instance != nullptr; }));
}

std::shared_ptr<SoundInstance> DSoundManager::GetSoundInstance(int id)
{
    if (!IsValidId(id))
        return nullptr;
    // The slot is found before the sound is checked, so the sweep runs even for an empty slot.
    const int slot = FindPlaySlot();
    if (slot < 0) {
        LOG_DEBUG("all %d play slots busy; sound %d not played", kPlaySlots, id);
        return nullptr;
    }
    // Without a device an empty slot still yields an instance, which is silent since its device is
    // null.
    if (mDirectSound && !mSourceSounds[id])
        return nullptr;
    auto instance = std::make_shared<DSoundInstance>(mLevels, mDirectSound.get(), mSourceSounds[id]);
    mPlayingSounds[slot] = instance;
    instance->SetBasePan(mBasePans[id]);
    instance->SetBaseVolume(mBaseVolumes[id]);
    return instance;
}

float DSoundManager::GetSoundDuration(int id)
{
    if (!IsValidId(id) || !mSourceSounds[id])
        return 0.0f;
    // Duration is bytes over bytes per second: 88200 bytes of 16-bit mono at 44100 Hz give 1
    // second.
    const std::uint32_t perSecond = mSourceSounds[id]->GetFormat().AvgBytesPerSec();
    return static_cast<float>(mSourceSounds[id]->GetSize()) / static_cast<float>(perSecond);
}

void DSoundManager::ReleaseInstances()
{
    for (auto& instance : mPlayingSounds)
        instance.reset();
}

float DSoundManager::GetMasterVolume()
{
    return mLevels->mMasterVolume;
}

void DSoundManager::SetMasterVolume(float volume)
{
    // Unlike SetVolume, the master level is stored unclamped.
    mLevels->mMasterVolume = volume;
    ApplyAllVolumes();
}

void DSoundManager::SetVolume(float volume)
{
    mLevels->mVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyAllVolumes();
}

void DSoundManager::SetMuted(bool muted)
{
    // A factor of 0 silences every instance: DSoundVolumeFromFactor(0) gives -2333, below -2000,
    // hence -10000; the other levels are kept for unmuting.
    mLevels->mMuteFactor = muted ? 0.0f : 1.0f;
    ApplyAllVolumes();
}

void DSoundManager::ApplyAllVolumes()
{
    for (auto& instance : mPlayingSounds) {
        if (instance)
            instance->ApplyVolume();
    }
}

void DSoundManager::NoOperation() {}

void DSoundManager::StopAllInstances()
{
    // Instances without auto-release stay in their slots until their owners release them.
    for (auto& instance : mPlayingSounds) {
        if (instance)
            instance->StopKeepingAutoRelease();
    }
}

void DSoundManager::Update(float seconds)
{
    // Each instance takes one fade-out step per call.
    for (auto& instance : mPlayingSounds) {
        if (instance)
            instance->Update(seconds);
    }
}

} // namespace Vela
