/*
 * Opens and owns the process's single SDL audio output and hands out buffers and music streams
 * that feed its mixer. Acquire returns the live device if there is one. Otherwise it starts SDL
 * audio, opens a stereo 16-bit output whose callback renders the mixer, and keeps the device
 * weakly. The destructor closes that output and stops the subsystem. Offline devices skip SDL
 * entirely and mix only through Render, topping up the music on the caller's thread first.
 */
#include "Platform/AudioDevice.h"

#include "Platform/PlatformLog.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

// Samples per callback: about 23 ms of latency at 44.1 kHz.
constexpr Uint16 kCallbackFrames = 1024;

// Runs on SDL's audio thread. length is in bytes, so it is divided by the size of one frame: 4096
// bytes of stereo 16-bit audio is 1024 frames.
void AudioCallback(void* userData, Uint8* stream, int length)
{
    // userData is the raw mixer pointer set in Acquire. The destructor body closes the output
    // before the members are destroyed, so the mixer outlives every callback.
    auto* mixer = static_cast<SoundMixer*>(userData);
    mixer->Render(reinterpret_cast<std::int16_t*>(stream),
                  static_cast<std::size_t>(length) / (sizeof(std::int16_t) * kMixChannels));
}

// The device is held weakly, so it closes once its last holder drops it and a later Acquire opens
// a new one; the mutex keeps concurrent Acquire calls from opening two.
std::mutex gDeviceMutex;
std::weak_ptr<AudioDevice> gDevice;

} // namespace

AudioDevice::AudioDevice(MusicFeeder::Mode feeding)
    : mMixer(std::make_shared<SoundMixer>()), mFeeder(std::make_shared<MusicFeeder>(feeding))
{
}

AudioDevice::~AudioDevice()
{
    // An offline device never started the subsystem and has no output, so it has nothing to close.
    if (mOutput == 0)
        return;
    // Closing waits for a running callback, so the mixer is idle afterwards.
    SDL_CloseAudioDevice(mOutput);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioDevice> AudioDevice::CreateOffline()
{
    return std::shared_ptr<AudioDevice>(new AudioDevice(MusicFeeder::Mode::CalledByOwner));
}

std::shared_ptr<AudioDevice> AudioDevice::Acquire()
{
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    if (std::shared_ptr<AudioDevice> existing = gDevice.lock())
        return existing;
    // Each successful open adds one subsystem start, matched by the quit in the destructor or on
    // the failure path below.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PLATFORM_LOG_WARNING("no audio: the audio subsystem did not start: %s", SDL_GetError());
        return nullptr;
    }
    std::shared_ptr<AudioDevice> device(new AudioDevice(MusicFeeder::Mode::OwnThread));
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = AudioCallback;
    // The callback receives the mixer rather than the device, so it never touches the device
    // itself.
    wanted.userdata = device->mMixer.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts when the hardware wants another format.
    const SDL_AudioDeviceID output = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output == 0) {
        PLATFORM_LOG_WARNING("no audio: no output device could be opened: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->mOutput = output;
    // Unpausing starts the callbacks; the device becomes visible to other Acquire calls only after
    // this.
    SDL_PauseAudioDevice(output, 0);
    PLATFORM_LOG_INFO("audio output on driver \"%s\"", SDL_GetCurrentAudioDriver());
    gDevice = device;
    return device;
}

void AudioDevice::Render(std::int16_t* output, std::size_t frames)
{
    // In blocks no longer than the output's own, each after the music is decoded ahead.
    for (std::size_t done = 0; done < frames;) {
        // Example: 2500 frames are rendered as blocks of 1024, 1024 and 452.
        const std::size_t block = std::min<std::size_t>(frames - done, kCallbackFrames);
        if (!mFeeder->HasThread())
            mFeeder->FillAll();
        mMixer->Render(output + done * kMixChannels, block);
        done += block;
    }
}

std::shared_ptr<SoundBuffer> AudioDevice::CreateBuffer(const WaveFormat& format, std::vector<std::uint8_t> samples)
{
    if (!format.IsPlayable()) {
        PLATFORM_LOG_WARNING("sound buffer refused: %u channels, %u bits", format.channels, format.bitsPerSample);
        return nullptr;
    }
    auto data = std::make_shared<PcmData>();
    data->format = format;
    data->bytes = std::move(samples);
    return std::make_shared<SoundBuffer>(mMixer, std::move(data));
}

std::shared_ptr<SoundBuffer> AudioDevice::DuplicateBuffer(const SoundBuffer& source)
{
    return std::make_shared<SoundBuffer>(mMixer, source.GetData());
}

std::shared_ptr<MusicStream> AudioDevice::OpenStream(std::unique_ptr<AudioDecoder> decoder)
{
    // A null decoder yields no stream.
    if (!decoder)
        return nullptr;
    return std::make_shared<MusicStream>(mMixer, mFeeder, std::move(decoder));
}

} // namespace Platform
