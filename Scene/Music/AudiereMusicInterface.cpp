/*
 * Binds MusicInterface to an audio device. Each load opens the file through the archive file
 * layer, decodes it, opens a stream on the device and registers the stream with the base class
 * under the caller's id. When no device was obtained, every load returns false and Update does
 * nothing, so the rest of the game runs silently.
 */
#include "Scene/Music/AudiereMusicInterface.h"

#include "Base/Log.h"
#include "Base/Sound/AudiereMusicSource.h"
#include "Base/Sound/TAudiereFile.h"
#include "Platform/AudioDevice.h"

namespace Vela {

// A given opener replaces the default acquisition. A null result leaves mDevice empty, and every
// load and update checks for that.
AudiereMusicInterface::AudiereMusicInterface(DeviceOpener opener)
    : mDevice(opener ? opener() : Platform::AudioDevice::Acquire())
{
    if (!mDevice)
        LOG_WARNING("no audio device: music stays silent");
}

AudiereMusicInterface::~AudiereMusicInterface()
{
    // Each track is stopped and rewound before the map is cleared. This runs in the body, before
    // the mDevice member itself is released.
    RemoveAllMusic();
}

bool AudiereMusicInterface::LoadMusic(int id, const std::string& fileName)
{
    if (!mDevice)
        return false;
    std::shared_ptr<TAudiereFile> file = TAudiereFile::OpenMusic(fileName);
    if (!file) {
        LOG_WARNING("music file %s not found", fileName.c_str());
        return false;
    }
    std::string error;
    std::unique_ptr<Platform::AudioDecoder> decoder = Platform::OpenAudioDecoder(file, error);
    if (!decoder) {
        LOG_WARNING("music file %s not decodable: %s", file->GetName().c_str(), error.c_str());
        return false;
    }
    // The rate is read before the decoder is moved into the stream. GetMusicLength later divides
    // the stream's frame length by it.
    const int sampleRate = decoder->GetSampleRate();
    std::shared_ptr<Platform::MusicStream> stream = mDevice->OpenStream(std::move(decoder));
    if (!stream)
        return false;
    // A taken id still counts as success: the loaded track stays and the new stream is dropped.
    if (!InsertTrack(id, std::make_shared<AudiereMusicSource>(std::move(stream)), sampleRate))
        LOG_DEBUG("music id %d already loaded; %s dropped", id, fileName.c_str());
    return true;
}

bool AudiereMusicInterface::LoadMusicResource(int id, const std::string& resourceId)
{
    if (!mDevice)
        return false;
    return MusicInterface::LoadMusicResource(id, resourceId);
}

void AudiereMusicInterface::Update(float seconds)
{
    if (mDevice)
        MusicInterface::Update(seconds);
}

} // namespace Vela
