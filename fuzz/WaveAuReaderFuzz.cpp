// Feeds arbitrary bytes to the WAVE and Sun audio readers; a sound they accept
// is played through a mixer without output for a few frames, at its own rate
// and at a changed pitch, so odd formats and lengths reach the mixing code.
#include "Base/Sound/SoundFileReader.h"
#include "Platform/AudioDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Play(Vela::DecodedSound& sound, std::uint8_t pitch)
{
    // Every accepted sound has a playable format and whole samples of it.
    if (!sound.format.IsPlayable() || sound.samples.size() > Vela::kMaxSoundBytes)
        std::abort();
    static const std::shared_ptr<Platform::AudioDevice> device = Platform::AudioDevice::CreateOffline();
    auto buffer = device->CreateBuffer(sound.format, std::move(sound.samples));
    if (!buffer)
        std::abort();
    buffer->SetFrequency(static_cast<std::uint32_t>(pitch) * 1000u);
    buffer->SetPan(static_cast<long>(pitch) * 80 - 10000);
    buffer->Play((pitch & 1) != 0);
    std::int16_t out[2 * 512];
    device->Render(out, 512);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t pitch = size > 0 ? data[size - 1] : 0;
    Vela::DecodedSound sound;
    std::string error;
    if (Vela::ParseWaveSound(data, size, sound, error))
        Play(sound, pitch);
    else if (error.empty())
        std::abort();
    sound = Vela::DecodedSound();
    error.clear();
    if (Vela::ParseAuSound(data, size, sound, error)) {
        if (sound.format.bitsPerSample == 16 && sound.samples.size() % 2 != 0)
            std::abort();
        Play(sound, pitch);
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
